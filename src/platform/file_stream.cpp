// src/platform/file_stream.cpp: an owned C stdio stream that remembers its mode and line end.
#include "platform/file_stream.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <cstring>
#include <new>

#include "platform/file_calls.h"
#include "platform/ini_file.h"

namespace vexa {

namespace {

// Work files and opened files are read through in one go, and a user's file written: large blocks make
// fewer system calls.
constexpr std::size_t kBufferSize = 64 * 1024;

}  // namespace

FileStream::~FileStream()
{
    Close();
}

FileStream& FileStream::operator=(FileStream&& other) noexcept
{
    if (this != &other) {
        Close();  // before its buffer goes
        buffer_ = std::move(other.buffer_);
        file_ = std::move(other.file_);
        path_ = std::move(other.path_);
        binary_ = other.binary_;
        failed_ = other.failed_;
    }
    return *this;
}

FileStream FileStream::ReadMemory(std::string_view bytes, const std::string& path)
{
    FileStream stream;
    // fmemopen refuses a size of 0 on some C libraries: an empty text reads as one NUL byte, which
    // every reader skips.
    static char empty[1] = {'\0'};
    char* data = bytes.empty() ? empty : const_cast<char*>(bytes.data());  // opened for reading only
    stream.file_.reset(::fmemopen(data, bytes.empty() ? 1 : bytes.size(), "rb"));
    if (stream.file_) {
        stream.path_ = path;
        stream.binary_ = true;
    }
    return stream;
}

FileStream FileStream::OverDescriptor(int fd, const std::string& path)
{
    FileStream stream;
    stream.file_.reset(SysWriteStream(fd));
    if (stream.file_) {
        stream.path_ = path;
        stream.binary_ = true;
        stream.buffer_.reset(new (std::nothrow) char[kBufferSize]);
        if (stream.buffer_)
            std::setvbuf(stream.file_.get(), stream.buffer_.get(), _IOFBF, kBufferSize);
    }
    return stream;
}

FileStream FileStream::Open(const std::string& path, const char* mode)
{
    FileStream stream;
    if (path.empty() || mode == nullptr)
        return stream;
    const bool writing = std::strpbrk(mode, "wa+") != nullptr;
    SyncProfileBeforeFileAccess(path, writing);
    stream.file_.reset(std::fopen(path.c_str(), mode));
    if (stream.file_) {
        stream.path_ = path;
        stream.binary_ = std::strchr(mode, 'b') != nullptr;
        if (!writing) {
            stream.buffer_.reset(new (std::nothrow) char[kBufferSize]);
            if (stream.buffer_)
                std::setvbuf(stream.file_.get(), stream.buffer_.get(), _IOFBF, kBufferSize);
        }
    }
    return stream;
}

bool FileStream::Write(std::string_view text)
{
    if (!file_)
        return false;
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file_.get()) != text.size())
        failed_ = true;
    return !failed_;
}

bool FileStream::WriteLine(std::string_view text)
{
    return Write(text) && Write(LineEnd());
}

bool FileStream::Close()
{
    if (!file_)
        return !failed_;
    FILE* f = file_.release();
    const bool errorBefore = std::ferror(f) != 0;
    const bool flushFailed = std::fflush(f) != 0;
    const bool closeFailed = std::fclose(f) != 0;
    if (errorBefore || flushFailed || closeFailed)
        failed_ = true;
    return !failed_;
}

FileContents::~FileContents()
{
    Release();
}

void FileContents::Release()
{
    if (mapped_ != nullptr)
        ::munmap(mapped_, mappedSize_);
    mapped_ = nullptr;
    mappedSize_ = 0;
    std::vector<char>().swap(read_);
    bytes_ = {};
}

bool FileContents::Load(const std::string& path)
{
    Release();
    FileStream file = FileStream::Open(path, "rb");
    if (!file)
        return false;
    struct stat info {};
    if (::fstat(::fileno(file.Get()), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        const auto size = static_cast<std::size_t>(info.st_size);
        void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, ::fileno(file.Get()), 0);
        if (data != MAP_FAILED) {
            mapped_ = data;
            mappedSize_ = size;
            bytes_ = {static_cast<const char*>(data), size};
            return true;
        }
    }
    // Read on to the end, whatever size the file claimed.
    char block[1 << 16];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, file.Get())) > 0;)
        read_.insert(read_.end(), block, block + got);
    if (std::ferror(file.Get()) != 0) {
        Release();
        return false;
    }
    bytes_ = {read_.data(), read_.size()};
    return true;
}

}  // namespace vexa

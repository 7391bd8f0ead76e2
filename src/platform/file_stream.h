// src/platform/file_stream.h: an owned C stdio stream that remembers its mode and line end.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vexa {

/// The bytes that |file| has read ahead and not yet given out, as the next getc calls would give
/// them (empty where the C library does not show its buffer: callers then read with getc).
/// ConsumeBuffered gives out the first |count| of them, |count| at most the size of that view.
[[nodiscard]] inline std::string_view BufferedInput(FILE* file)
{
#if defined(__GLIBC__)
    // The same fields that glibc's getc_unlocked reads inline.
    if (file->_IO_read_ptr < file->_IO_read_end)
        return {file->_IO_read_ptr, static_cast<size_t>(file->_IO_read_end - file->_IO_read_ptr)};
#else
    (void)file;
#endif
    return {};
}

inline void ConsumeBuffered(FILE* file, size_t count)
{
#if defined(__GLIBC__)
    file->_IO_read_ptr += count;
#else
    (void)file;
    (void)count;
#endif
}

/// A buffered file opened with an fopen mode. A mode with 'b' is binary: its writers end lines with
/// CR LF (the saved TMATS file). Without 'b' it is a text file: lines end with LF (work files).
/// Reading accepts both. Closing reports whether every write reached the file.
class FileStream {
public:
    FileStream() = default;
    FileStream(FileStream&&) noexcept = default;
    FileStream& operator=(FileStream&& other) noexcept;
    ~FileStream();

    /// Opens |path| with |mode|; an unopened stream (false) on failure, with errno set.
    /// Pending INI writes to |path| are flushed first (and the cached copy dropped for 'w' and 'a').
    [[nodiscard]] static FileStream Open(const std::string& path, const char* mode);
    /// A binary stream that reads |bytes| (which must outlive it) as a file would give them; its path is
    /// |path|, for messages. Unopened (false) when the stream cannot be made.
    [[nodiscard]] static FileStream ReadMemory(std::string_view bytes, const std::string& path);
    /// A binary stream that writes to |fd| through SysWrite (platform/file_calls.h); |fd| stays open when
    /// the stream is closed. Its path is |path|, for messages. Unopened (false) when it cannot be made.
    [[nodiscard]] static FileStream OverDescriptor(int fd, const std::string& path);

    explicit operator bool() const { return file_ != nullptr; }
    [[nodiscard]] FILE* Get() const { return file_.get(); }
    [[nodiscard]] bool IsBinary() const { return binary_; }
    [[nodiscard]] const char* LineEnd() const { return binary_ ? "\r\n" : "\n"; }
    [[nodiscard]] const std::string& Path() const { return path_; }

    /// Writes |text| (no line end); false when the stream is not open or the write failed.
    bool Write(std::string_view text);
    /// Writes |text| and the stream's line end.
    bool WriteLine(std::string_view text);

    /// Flushes and closes; false when a write, the flush or the close failed. Idempotent.
    bool Close();

private:
    struct Closer {
        void operator()(FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<char[]> buffer_;  // a stream opened for reading reads in large blocks
    std::unique_ptr<FILE, Closer> file_;
    std::string path_;
    bool binary_ = false;
    bool failed_ = false;
};

/// The bytes of a whole file, read-only: mapped where the system can (no copy, and no fresh memory
/// to clear), else read. They stay valid while the object lives, also after the file is removed.
class FileContents {
public:
    FileContents() = default;
    ~FileContents();
    FileContents(const FileContents&) = delete;
    FileContents& operator=(const FileContents&) = delete;

    /// Takes the bytes of |path| (pending INI writes to it flushed first); false when it could not be
    /// opened or read, leaving no bytes.
    [[nodiscard]] bool Load(const std::string& path);
    [[nodiscard]] std::string_view Bytes() const { return bytes_; }

private:
    void Release();

    void* mapped_ = nullptr;
    std::size_t mappedSize_ = 0;
    std::vector<char> read_;  // where the file could not be mapped
    std::string_view bytes_;
};

}  // namespace vexa

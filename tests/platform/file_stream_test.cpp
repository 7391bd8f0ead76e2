// tests/platform/file_stream_test.cpp: line ends by mode and honest failure reports of FileStream.
#include "platform/file_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/file_calls.h"
#include "support/test_env.h"

namespace vexa {
namespace {

TEST(FileStream, LineEndFollowsTheMode)
{
    struct Case {
        const char* mode;
        const char* expected;
    };
    const Case kCases[] = {
        {"w", "G\\DSI:x;\nG\\COM:a\x14\x15" "b;\n"},
        {"wb", "G\\DSI:x;\r\nG\\COM:a\x14\x15" "b;\r\n"},
        {"w+b", "G\\DSI:x;\r\nG\\COM:a\x14\x15" "b;\r\n"},
    };
    test::TempDir dir;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.mode);
        const std::string path = dir.File("out.tmats");
        FileStream stream = FileStream::Open(path, c.mode);
        ASSERT_TRUE(stream);
        EXPECT_TRUE(stream.WriteLine("G\\DSI:x;"));
        EXPECT_TRUE(stream.WriteLine("G\\COM:a\x14\x15" "b;"));
        EXPECT_TRUE(stream.Close());
        EXPECT_EQ(test::ReadFileBytes(path), c.expected);
    }
}

TEST(FileStream, AppendKeepsWhatIsThere)
{
    test::TempDir dir;
    const std::string path = dir.File("[vexa]GTMP.G");
    test::WriteFileBytes(path, "G\\DSI:x;\n");
    {
        FileStream stream = FileStream::Open(path, "a");
        ASSERT_TRUE(stream);
        EXPECT_TRUE(stream.WriteLine("G\\PN:y;"));
    }   // closing on destruction flushes
    EXPECT_EQ(test::ReadFileBytes(path), "G\\DSI:x;\nG\\PN:y;\n");
}

TEST(FileStream, FailedOpenWritesNothing)
{
    test::TempDir dir;
    FileStream stream = FileStream::Open(dir.File("missing/sub/file"), "w");
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(stream);
    EXPECT_FALSE(stream.Write("x"));
    EXPECT_FALSE(stream.WriteLine("x"));
    EXPECT_FALSE(FileStream::Open("", "w"));
    EXPECT_FALSE(FileStream::Open(dir.File("f"), nullptr));
}

TEST(FileStream, CloseReportsAWriteThatNeverReachedTheDisk)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    {
        FileStream stream = FileStream::Open("/dev/full", "wb");
        ASSERT_TRUE(stream);
        EXPECT_TRUE(stream.WriteLine("buffered, so not failed yet"));
        EXPECT_FALSE(stream.Close());
        EXPECT_FALSE(stream.Close());   // the failure is not forgotten by a second close
        EXPECT_FALSE(stream.Write("x"));
    }
    {
        FileStream stream = FileStream::Open("/dev/full", "w");
        ASSERT_TRUE(stream);
        const std::string block(1 << 20, 'x');   // larger than any stdio buffer
        EXPECT_FALSE(stream.Write(block));
        EXPECT_FALSE(stream.WriteLine("after the failure"));
        EXPECT_FALSE(stream.Close());
    }
}

// A stream over a descriptor writes through the one place the program's writes pass: a write that fails
// there, whichever of them it is, fails the Write that needed it (or the Close that flushes it), and no byte
// beyond the text is written in its place. The descriptor stays open for its owner.
TEST(FileStream, AWriteOverADescriptorThatFailsIsReportedWhereItFails)
{
    test::TempDir dir;
    const std::string text(300000, 'x');  // several times the stream's buffer
    for (int failing = 1; failing <= 2; ++failing) {  // the first write, and the one at the close
        SCOPED_TRACE(failing);
        const std::string path = dir.File("out.bin");
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        FileStream stream = FileStream::OverDescriptor(fd, path);
        ASSERT_TRUE(stream);
        CountFileCalls(failing, ENOSPC);
        const bool written = stream.Write(text);
        const bool closed = stream.Close();
        const size_t calls = CountedFileCalls().size();
        StopCountingFileCalls();
        EXPECT_FALSE(written && closed) << "a failed write is reported";
        ASSERT_GE(calls, static_cast<size_t>(failing));
        if (!written) {
            EXPECT_LT(std::filesystem::file_size(path), text.size());
        }
        EXPECT_EQ(::write(fd, "", 0), 0) << "the descriptor stays open";
        ::close(fd);
        EXPECT_EQ(test::ReadFileBytes(path).find_first_not_of('x'), std::string::npos);
    }
}

TEST(FileStream, MovedStreamKeepsFileAndMode)
{
    test::TempDir dir;
    const std::string path = dir.File("saved.tma");
    FileStream first = FileStream::Open(path, "wb");
    ASSERT_TRUE(first);
    FileStream second = std::move(first);
    EXPECT_TRUE(second.IsBinary());
    EXPECT_TRUE(second.WriteLine("V\\ID:1;"));
    EXPECT_TRUE(second.Close());
    EXPECT_EQ(test::ReadFileBytes(path), "V\\ID:1;\r\n");
}

// A stream read in large blocks keeps its block when it is moved, also onto a stream that is open: the
// rest of the file reads on as it is, and the stream moved onto was closed with its writes.
TEST(FileStream, MovedReadStreamReadsOnWithItsBlock)
{
    test::TempDir dir;
    std::string bytes;
    for (int i = 0; bytes.size() < 200000; ++i)
        bytes += "D-1\\MN-1-" + std::to_string(i) + ":NAME" + std::to_string(i * 7) + ";\n";
    const std::string path = dir.File("big.tmp");
    {
        FileStream out = FileStream::Open(path, "w");
        ASSERT_TRUE(out.Write(bytes));
        ASSERT_TRUE(out.Close());
    }
    std::string read(1000, '\0');
    FileStream target = FileStream::Open(dir.File("other.tmp"), "w");
    ASSERT_TRUE(target.Write("kept"));
    {
        FileStream first = FileStream::Open(path, "r");
        ASSERT_TRUE(first);
        ASSERT_EQ(std::fread(read.data(), 1, read.size(), first.Get()), read.size());
        target = std::move(first);
    }
    EXPECT_EQ(test::ReadFileBytes(dir.File("other.tmp")), "kept");
    char block[4096];
    for (size_t got; (got = std::fread(block, 1, sizeof block, target.Get())) > 0;)
        read.append(block, got);
    EXPECT_EQ(read, bytes);
}

// The whole bytes of a file, as the file holds them, whether mapped or read; they outlive the file.
TEST(FileContents, GivesTheFileBytesAndOutlivesTheFile)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string large;
    for (int i = 0; large.size() < 300000; ++i)
        large += "C-" + std::to_string(i) + "\\DCN:M" + std::to_string(i) + ";\r\n";
    const Case kCases[] = {
        {"empty", ""},
        {"nul bytes and line breaks", std::string("C-1\\COM:a\0b\r\n;\n", 15)},
        {"larger than a read block", large},
    };
    test::TempDir dir;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("scratch.tmp");
        test::WriteFileBytes(path, c.bytes);
        FileContents contents;
        ASSERT_TRUE(contents.Load(path));
        std::filesystem::remove(path);
        EXPECT_EQ(contents.Bytes(), c.bytes);
    }
    FileContents missing;
    EXPECT_FALSE(missing.Load(dir.File("missing.tmp")));
    EXPECT_TRUE(missing.Bytes().empty());
}

}  // namespace
}  // namespace vexa

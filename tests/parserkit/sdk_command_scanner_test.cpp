// tests/parserkit/sdk_command_scanner_test.cpp: the parse's block reader gives the reader's commands.
#include "parserkit/sdk_command_scanner.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/tmats_reader.h"
#include "platform/file_stream.h"
#include "support/test_env.h"

namespace vexa::test {
namespace {

// The expected side of the comparisons below: the reader alone takes the file from its first byte
// until NextCommand returns false. Where that false comes from a refused command and not from the
// end of the file, the list holds just the commands before it.
std::vector<std::string> ReaderCommands(const std::string& path)
{
    FileStream file = FileStream::Open(path, "rb");
    TmatsReader reader;
    std::vector<std::string> commands;
    for (std::string command; reader.NextCommand(file, command);)
        commands.push_back(command);
    return commands;
}

// A text of up to 200 of the characters the reader's rules tell apart, at random.
std::string RandomRuleText(std::mt19937& random)
{
    // The terminating zero is appended as a char because a std::string built from a literal stops
    // at the first zero byte. "\xe9" and "COMENT" are separate literals because a hex escape takes
    // in every hex digit that follows, and C is one.
    static const std::string kAlphabet = std::string("ab:;\\ \t\r\n\x1A\x01" "\xe9" "COMENT") + '\0';
    // The length runs from 0 to 199, so empty texts come up too. Plain remainders of the engine's
    // output are used, not a standard distribution, whose results may differ between library
    // implementations.
    std::string text(random() % 200, ' ');
    for (char& c : text)
        c = kAlphabet[random() % kAlphabet.size()];
    return text;
}

// The commands as the parse's pass reads them: the block reader, then the reader from a hand-over on.
std::vector<std::string> ScannedCommands(const std::string& path, size_t blockSize, int* handOvers = nullptr)
{
    FileStream file = FileStream::Open(path, "rb");
    // Scanner and reader share one stream. Nothing here repositions it at a hand-over, so the
    // comparison holds only if the scanner leaves the stream at the start of the first command it
    // has not given.
    SdkCommandScanner scanner(file.Get(), blockSize);
    TmatsReader reader;
    std::vector<std::string> commands;
    // Goes from true to false once and never back: after a hand-over the reader takes everything
    // up to the end.
    bool scanning = true;
    for (std::string command;;) {
        if (scanning) {
            const SdkCommandScanner::Result read = scanner.Next(command);
            if (read == SdkCommandScanner::Result::End)
                break;
            if (read == SdkCommandScanner::Result::HandOver) {
                scanning = false;
                if (handOvers != nullptr)
                    ++*handOvers;
                // A hand-over brings no command, so the push below must be skipped; the next round
                // asks the reader.
                continue;
            }
        } else if (!reader.NextCommand(file, command)) {
            break;
        }
        commands.push_back(command);
    }
    return commands;
}

// Size 1 puts a block boundary between any two bytes, the small sizes cut commands at shifting
// places, and 1048576 bytes hold each of the short texts below in a single block.
constexpr size_t kBlockSizes[] = {1, 2, 3, 7, 64, size_t{1} << 20};

TEST(SdkCommandScanner, GivesTheReadersCommandsOfEverySampleFile)
{
    VEXA_REQUIRE_ANCHOR_FOLDER("samples/text");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(AnchorPath("samples/text"))) {
        SCOPED_TRACE(entry.path().filename().string());
        ++files;
        const std::vector<std::string> expected = ReaderCommands(entry.path().string());
        // Without this, a file from which both sides read nothing would pass as equal.
        EXPECT_FALSE(expected.empty());
        for (const size_t blockSize : {size_t{5}, size_t{4096}, size_t{1} << 20})
            EXPECT_EQ(ScannedCommands(entry.path().string(), blockSize), expected) << "block size " << blockSize;
    }
    // An empty folder would otherwise pass without a single comparison.
    EXPECT_GT(files, 0);
}

TEST(SdkCommandScanner, GivesTheReadersCommandsWhateverTheBytes)
{
    TempDir dir;
    const std::string path = dir.File("hostile.tmt");
    // Texts with zero bytes inside carry an explicit length, 11 and 14 here, since they would
    // otherwise end at the first zero. A changed text needs its length counted again.
    const std::string cases[] = {
        "",
        ";",
        " \t\r\n\x1A",
        std::string("\0\0P-1\\A:1;\0", 11),
        "P-1\\A:1   ;P-1\\B:  ;  ;a ;ab ;abc  ;",
        "P-1\\C:multi\nline\r\rvalue\n\r\n;",
        "P-1\\D:\r;\n;\r\n\r\n;",
        "COMMENT:skipped;comment: also;  Comment:x\ny;COMMENTS:kept;COMMENT;",
        "P-1\\E:tab\there\v\f\x01;P-1\\F:\xff\xfe\x80;",
        std::string("P-1\\G:a\0b\r\0\nc;", 14),
        "P-1\\H:cut off by the end",
        "P-1\\I:1;P-1\\J:cut",
        "\x1A\x1A;;;",
    };
    for (const std::string& text : cases) {
        WriteFileBytes(path, text);
        const std::vector<std::string> expected = ReaderCommands(path);
        for (const size_t blockSize : kBlockSizes) {
            SCOPED_TRACE(::testing::PrintToString(text) + " block size " + std::to_string(blockSize));
            EXPECT_EQ(ScannedCommands(path, blockSize), expected);
        }
    }
    // Texts of the characters the rules tell apart, at random (the same every run).
    std::mt19937 random(28);
    // Counts every mismatch over 400 texts with three block sizes each, 1200 comparisons in all.
    int differing = 0;
    for (int n = 0; n < 400; ++n) {
        const std::string text = RandomRuleText(random);
        WriteFileBytes(path, text);
        const std::vector<std::string> expected = ReaderCommands(path);
        for (const size_t blockSize : {size_t{1}, size_t{3}, size_t{16}}) {
            // The increment runs only when the lists differ. The first five mismatches are printed
            // and later ones just counted, so a broad failure doesn't flood the log.
            if (ScannedCommands(path, blockSize) != expected && ++differing <= 5)
                ADD_FAILURE() << "differs: " << ::testing::PrintToString(text) << " block size " << blockSize;
        }
    }
    EXPECT_EQ(differing, 0);
}

// A command too long for the block reader is handed to the reader with the rest of the file, also
// one without ';' that the reader refuses.
TEST(SdkCommandScanner, HandsOverAVeryLongCommandAndTheRestOfTheFile)
{
    TempDir dir;
    const std::string path = dir.File("long.tmt");
    // One such value stays within what the reader accepts but is long enough to make the scanner
    // hand over; two in a row come to more than kMaxCommandLength, which the reader refuses.
    const std::string longValue(kMaxCommandLength / 2 + 10, 'v');
    struct Case {
        std::string text;
        size_t commands;  // what the reader gives
    };
    const Case cases[] = {
        {"P-1\\A:1;\nP-1\\LONG:" + longValue + ";\nP-1\\B:2;", 3},
        {"P-1\\A:1;\nP-1\\LONG:" + longValue + longValue + "\nP-1\\B:2;", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commands);
        WriteFileBytes(path, c.text);
        const std::vector<std::string> expected = ReaderCommands(path);
        // Pins down the reader itself first. In the second case it gives only P-1\A:1: no ';'
        // follows the long value until the end of the last line, so P-1\B:2 never becomes a
        // command of its own.
        ASSERT_EQ(expected.size(), c.commands);
        int handOvers = 0;
        EXPECT_EQ(ScannedCommands(path, 4096, &handOvers), expected);
        EXPECT_EQ(handOvers, 1);
    }
}

// The commands of |text| as the parse's pass reads a file held whole: views of the text where they
// lie there as the reader gives them, then the reader from a hand-over on. |views| counts the views.
std::vector<std::string> ViewedCommands(const std::string& path, const std::string& text, int* views = nullptr)
{
    // The braces matter: with parentheses this line would declare a function taking a parameter
    // named text. The scanner works on a view, so the text must outlive it.
    SdkCommandScanner scanner{std::string_view(text)};
    std::vector<std::string> commands;
    // Backs the commands that can't be given as views of the text. It is reused from call to call,
    // so each command is copied into the list before the next call.
    std::string copy;
    for (;;) {
        std::string_view command;
        const SdkCommandScanner::Result read = scanner.NextView(command, copy);
        if (read == SdkCommandScanner::Result::End)
            return commands;
        if (read == SdkCommandScanner::Result::HandOver)
            break;
        // A command that starts where the copy's buffer starts is not a view of the text. The
        // bounds below are checked only when the caller passes a counter, so not for the random
        // texts.
        if (views != nullptr && command.data() != copy.data()) {
            EXPECT_GE(command.data(), text.data());
            EXPECT_LE(command.data() + command.size(), text.data() + text.size());
            ++*views;
        }
        commands.emplace_back(command);
    }
    FileStream file = FileStream::Open(path, "rb");
    // The offset counts bytes of the text and is used as a file position, so the file must hold
    // exactly the same bytes. Opening it in binary mode keeps line ends from being translated and
    // shifting the two apart.
    std::fseek(file.Get(), static_cast<long>(scanner.HandOverOffset()), SEEK_SET);
    TmatsReader reader;
    for (std::string command; reader.NextCommand(file, command);)
        commands.push_back(command);
    return commands;
}

TEST(SdkCommandScanner, ViewsOfATextGiveTheReadersCommands)
{
    TempDir dir;
    const std::string path = dir.File("viewed.tmt");
    const std::string longValue(kMaxCommandLength / 2 + 10, 'v');
    struct Case {
        std::string text;
        int views;  // commands handed out as views of the text
    };
    // The counts tell views from copies, which the command lists alone can't show. In the first
    // long case the reader gives three commands but only P-1\A:1 is a view: the scanner hands over
    // at the long one, and the reader supplies the remaining two.
    const Case cases[] = {
        {"", 0},
        {"P-1\\A:1;\r\nP-1\\B:2;\nP-1\\C:3;P-1\\D:4;", 4},
        {"P-1\\A:1   ;P-1\\B:  ;  ;a ;ab ;abc  ;ab;", 2},
        {"P-1\\C:multi\nline\r\rvalue\n\r\n;P-1\\D:tab\there;P-1\\E:\xff\x80;", 1},
        {std::string("\0\0P-1\\A:1;\0P-1\\G:a\0b;", 21), 1},
        {"COMMENT:skipped;comment: also;COMMENTS:kept;P-1\\H:cut off by the end", 1},
        {"P-1\\A:1;\nP-1\\LONG:" + longValue + ";\nP-1\\B:2;", 1},
        {"P-1\\A:1;\nP-1\\LONG:" + longValue + longValue + "\nP-1\\B:2;", 1},
    };
    for (const Case& c : cases) {
        // Cut to 80 characters so that the long cases don't fill the failure message.
        SCOPED_TRACE(::testing::PrintToString(c.text.substr(0, 80)));
        WriteFileBytes(path, c.text);
        int views = 0;
        EXPECT_EQ(ViewedCommands(path, c.text, &views), ReaderCommands(path));
        EXPECT_EQ(views, c.views);
    }
    // Texts of the characters the rules tell apart, at random (the same every run).
    std::mt19937 random(29);
    int differing = 0;
    for (int n = 0; n < 400; ++n) {
        const std::string text = RandomRuleText(random);
        WriteFileBytes(path, text);
        // The file is written anew for each text because both sides may read it: ReaderCommands
        // from the start, ViewedCommands from the hand-over offset, if there is one.
        if (ViewedCommands(path, text) != ReaderCommands(path) && ++differing <= 5)
            ADD_FAILURE() << "differs: " << ::testing::PrintToString(text);
    }
    EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace vexa::test

// tests/document/tmats_reader_test.cpp: reading, finding, replacing and splitting TMATS commands; comment tags.
#include "document/tmats_reader.h"

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/text_format.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"

namespace vexa {
namespace {

// A reader of its own and a folder for the file it reads.
class TmatsReaderTest : public ::testing::Test {
protected:
    // Writes |bytes| to a fresh file and opens it for reading.
    FileStream OpenWith(const std::string& bytes)
    {
        test::WriteFileBytes(path_, bytes);
        return FileStream::Open(path_, "r");
    }
    // Every command NextCommand gives, in order.
    std::vector<std::string> ReadAll(FileStream& file, long* lineCounter = nullptr)
    {
        std::vector<std::string> commands;
        std::string command;
        while (reader_.NextCommand(file, command, lineCounter))
            commands.push_back(command);
        return commands;
    }
    // The files of the folder, by name.
    std::vector<std::string> FolderNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.Path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    test::TempDir dir_;
    std::string path_ = dir_.File("[vexa]PCMFMT.P01");
    TmatsReader reader_;
};

TEST_F(TmatsReaderTest, NextCommandNormalisesWhatItReads)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> commands;
    };
    const Case kCases[] = {
        {"lf line break inside a value", "G\\COM:one\ntwo;\n", {"G\\COM:one\r\ntwo;"}},
        {"cr lf line break inside a value", "G\\COM:one\r\ntwo;\r\n", {"G\\COM:one\r\ntwo;"}},
        {"doubled cr stored once", "G\\COM:one\r\r\ntwo;", {"G\\COM:one\r\ntwo;"}},
        {"leading white space and 0x1A", " \t\r\n\x1A" "A:1;\x1A", {"A:1;"}},
        {"blanks before ';' removed, tabs kept", "A:1   ;B:2\t;", {"A:1;", "B:2\t;"}},
        {"comment commands skipped in any case", "comment: x;A:1;\nCOMMENT:y;Comment:z;B:2;", {"A:1;", "B:2;"}},
        {"command cut off by the end discarded", "A:1;B:2", {"A:1;"}},
        {"nul bytes dropped", std::string("A:\0" "1;\0", 6), {"A:1;"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FileStream file = OpenWith(c.bytes);
        EXPECT_EQ(ReadAll(file), c.commands);
    }
}

TEST_F(TmatsReaderTest, CommentsAreGivenOnlyWhenAskedFor)
{
    FileStream file = OpenWith("COMMENT: first;\nG\\PN:P;\ncomment:second;G\\COMMENT:not one;");
    std::vector<std::string> read;
    std::string command;
    while (reader_.NextCommandOrComment(file, command))
        read.push_back(command);
    EXPECT_EQ(read, (std::vector<std::string>{"COMMENT: first;", "G\\PN:P;", "comment:second;",
                                              "G\\COMMENT:not one;"}));
    std::vector<bool> comments;
    for (const std::string& c : read)
        comments.push_back(TmatsReader::IsTopLevelComment(c));
    EXPECT_EQ(comments, (std::vector<bool>{true, false, true, false}));
}

TEST_F(TmatsReaderTest, NextCommandCountsLinesAndReportsAnUnfinishedCommand)
{
    FileStream file = OpenWith("A:1;\nB:two\nlines;\nC:3");
    long line = 1;
    size_t length = 99;
    std::string command;
    ASSERT_TRUE(reader_.NextCommand(file, command, &line, &length));
    EXPECT_EQ(line, 2);
    EXPECT_EQ(length, 4u);
    ASSERT_TRUE(reader_.NextCommand(file, command, &line, &length));
    EXPECT_EQ(line, 4);   // one line feed inside the command, one for the command
    EXPECT_FALSE(reader_.NextCommand(file, command, &line, &length));
    EXPECT_EQ(length, 3u);   // "C:3" was left unfinished
    EXPECT_TRUE(command.empty());
    EXPECT_FALSE(reader_.NextCommand(file, command, &line, &length));
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(reader_.ReadCommand(file), "");
}

// Plain characters are taken from the stream's buffer in runs: what a read gives (commands, lengths,
// line counts, the cap) must not depend on where the buffer's blocks end, so a stream without a
// buffer, read a character at a time, gives the same.
TEST_F(TmatsReaderTest, ReadingDoesNotDependOnTheStreamBuffer)
{
    std::string manyLines;
    for (int i = 0; manyLines.size() < 200000; ++i)
        manyLines += "D-1\\MN-1-" + std::to_string(i) + ":NAME" + std::string(static_cast<size_t>(i % 700), 'x') +
                     (i % 3 == 0 ? "\n" : i % 3 == 1 ? "\r\n" : "\r\r\n") + "more " + std::string(1, '\0') + "text;\n";
    std::string nearCap(kMaxCommandLength - 3, 'y');
    for (size_t i = 1000; i < nearCap.size(); i += 65536)
        nearCap[i] = '\n';
    const struct {
        const char* name;
        std::string bytes;
    } kCases[] = {
        {"short commands and line breaks", "A:1;\nB:two\nlines;\r\nC:3\r\r\n;  D:4   ;E:5"},
        {"many commands over many blocks", manyLines},
        {"a command longer than the blocks", "A:" + std::string(200000, 'z') + ";B:2;"},
        {"bare line feeds next to the cap", "A:" + nearCap + "\n\n\n\nrest;B:2;"},
        {"a command without its ';'", "A:1;" + std::string(kMaxCommandLength + 10, 'w') + ";B:2;"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        test::WriteFileBytes(path_, c.bytes);
        std::vector<std::string> read[2];
        for (const bool buffered : {true, false}) {
            FileStream file = FileStream::Open(path_, "rb");
            ASSERT_TRUE(file);
            if (!buffered) {
                ASSERT_EQ(std::setvbuf(file.Get(), nullptr, _IONBF, 0), 0);
            }
            TmatsReader reader;
            long line = 1;
            size_t length = 0;
            std::string command;
            for (bool more = true; more;) {
                more = reader.NextCommandOrComment(file, command, &line, &length);
                read[buffered].push_back(command + "|" + std::to_string(line) + "|" + std::to_string(length));
            }
            read[buffered].push_back(std::to_string(std::ftell(file.Get())));
        }
        EXPECT_EQ(read[true].size(), read[false].size());
        EXPECT_TRUE(read[true] == read[false]);
    }
}

TEST_F(TmatsReaderTest, SubstitutionsApplyInOrderBeforeComparing)
{
    reader_.AddSubstitution("&", "&amp;");
    reader_.AddSubstitution("<", "&lt;");
    reader_.AddSubstitution("&", "ignored: old text already there");
    reader_.AddSubstitution("", "ignored: empty old text");
    FileStream file = OpenWith("G\\COM:a&b<c&;G\\PN:x;");
    EXPECT_EQ(reader_.ReadCommand(file), "G\\COM:a&amp;b&lt;c&amp;;");
    const char* value = reader_.FindValue(nullptr, file, "G\\", "COM", 0);
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "a&amp;b&lt;c&amp;");

    reader_.AddSubstitution(nullptr, nullptr);
    std::rewind(file.Get());
    EXPECT_EQ(reader_.ReadCommand(file), "G\\COM:a&b<c&;");
}

TEST_F(TmatsReaderTest, FindValueMatchesCodesAndSkipsEmptyValues)
{
    struct Case {
        const char* name;
        const char* bytes;
        const char* prefix;
        const char* code;
        std::optional<std::string> value;
    };
    const Case kCases[] = {
        {"lower-case command found", "P-1\\TF:ONE;\np-1\\dln:LINK1;\n", "P-1\\", "DLN", "LINK1"},
        {"lower-case search found", "P-1\\DLN:LINK1;", "p-1\\", "dln", "LINK1"},
        {"empty value is missing, search goes on", "P-1\\DLN:;\nP-1\\DLN:LINK2;", "P-1\\", "DLN", "LINK2"},
        {"only an empty value", "P-1\\DLN:;\nP-1\\TF:ONE;", "P-1\\", "DLN", std::nullopt},
        {"longer code is no match", "P-1\\DLN2:X;", "P-1\\", "DLN", std::nullopt},
        {"colons inside the value kept", "G\\COM:a:b;", "G\\", "COM", "a:b"},
        {"comment never matched", "COMMENT:x;A:1;", "", "COMMENT", std::nullopt},
        {"null prefix", "A:1;", nullptr, "A", "1"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FileStream file = OpenWith(c.bytes);
        const char* value = reader_.FindValue(nullptr, file, c.prefix, "%s", 0, c.code);
        EXPECT_EQ(value ? std::optional<std::string>(value) : std::nullopt, c.value);
    }
    FileStream closed;
    EXPECT_EQ(reader_.FindValue(nullptr, closed, "P-1\\", "DLN", 0), nullptr);
}

TEST_F(TmatsReaderTest, FindValueWrapsAroundAndStaysBehindTheMatch)
{
    FileStream file = OpenWith("P-1\\DLN:LINK1;\nP-1\\TF:ONE;\nP-1\\F1:16;\nP-1\\F2:M;\n");
    ASSERT_EQ(reader_.ReadCommand(file), "P-1\\DLN:LINK1;");
    ASSERT_EQ(reader_.ReadCommand(file), "P-1\\TF:ONE;");
    const char* value = reader_.FindValue(nullptr, file, "P-1\\", "DLN", 0);
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "LINK1");
    EXPECT_EQ(reader_.ReadCommand(file), "P-1\\TF:ONE;");

    // A failed search reads every command once (plus one look at the end), never more.
    test::FakeUserInteraction ui;
    EXPECT_EQ(reader_.FindValue(&ui, file, "P-1\\", "MISSING", 0), nullptr);
    EXPECT_LE(ui.PumpCount(), 4 + 1);
    value = reader_.FindValue(nullptr, file, "P-1\\", "F%d", 0, 2);
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "M");
}

TEST_F(TmatsReaderTest, FindValueInFileOrderReadsEachCommandOnce)
{
    std::string bytes;
    const int kCommands = 200;
    for (int i = 1; i <= kCommands; ++i)
        bytes += FormatText("D-1\\MN-%d:M%d;\n", i, i);
    FileStream file = OpenWith(bytes);
    test::FakeUserInteraction ui;
    for (int i = 1; i <= kCommands; ++i) {
        const char* value = reader_.FindValue(&ui, file, "D-1\\", "MN-%d", 0, i);
        ASSERT_NE(value, nullptr);
        ASSERT_EQ(value, FormatText("M%d", i));
    }
    EXPECT_EQ(ui.PumpCount(), kCommands);   // one pump per command read
}

TEST_F(TmatsReaderTest, FindIntReadsDecimalAndClampsNegativeToZero)
{
    struct Case {
        const char* bytes;
        bool found;
        int value;
    };
    const Case kCases[] = {
        {"P-1\\MF\\N:12;", true, 12},  {"P-1\\MF\\N: 7 words;", true, 7}, {"P-1\\MF\\N:-3;", true, 0},
        {"P-1\\MF\\N:abc;", true, 0},  {"P-1\\TF:ONE;", false, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.bytes);
        FileStream file = OpenWith(c.bytes);
        int value = -1;
        EXPECT_EQ(reader_.FindInt(nullptr, file, "P-1\\", "MF\\N", &value), c.found);
        EXPECT_EQ(value, c.value);
    }
}

// A value longer than its maximum: cut (L > 0) or kept (L < 0), reported once, flag set.
struct LimitCase {
    int maxLength;
    const char* value;
    const char* title;
    const char* outcome;
};
const LimitCase kLimitCases[] = {
    {5, "ABCDE", "ERROR Parsing TMATS File", "This field has been truncated."},
    {-5, "ABCDEFG", "TMATS File Warning", "This field will be processed even though it was longer than expected."},
};

TEST_F(TmatsReaderTest, LongValueReportedInAMessageBox)
{
    for (const LimitCase& c : kLimitCases) {
        SCOPED_TRACE(c.maxLength);
        bool tooLong = false;
        reader_.SetLog("", &tooLong);
        FileStream file = OpenWith("P-1\\DLN:ABCDEFG;P-1\\TF:ONE;");
        test::FakeUserInteraction ui;
        ui.Expect("The TMATS command 'P-1\\DLN:ABCDEFG;'\nwas too long. This field can only be 5 characters long."
                  "\n\n" + std::string(c.outcome));
        const char* value = reader_.FindValue(&ui, file, "P-1\\", "DLN", c.maxLength);
        ASSERT_NE(value, nullptr);
        EXPECT_STREQ(value, c.value);
        ASSERT_EQ(ui.Messages().size(), 1u);
        EXPECT_EQ(ui.Messages()[0].caption, c.title);
        EXPECT_EQ(ui.Messages()[0].style & kIconMask, kIconStop);
        EXPECT_TRUE(tooLong);
        // Silent without an owner, flag still set.
        tooLong = false;
        EXPECT_STREQ(reader_.FindValue(nullptr, file, "P-1\\", "DLN", c.maxLength), c.value);
        EXPECT_TRUE(tooLong);
    }
}

TEST_F(TmatsReaderTest, LongValueReportedToTheLogFile)
{
    for (const LimitCase& c : kLimitCases) {
        SCOPED_TRACE(c.maxLength);
        const std::string log = dir_.File("VEXA9TMP.TMP");
        std::filesystem::remove(log);
        reader_.SetLog(log);
        FileStream file = OpenWith("P-1\\DLN:ABCDEFG;");
        test::FakeUserInteraction ui;   // fails on any message box
        EXPECT_STREQ(reader_.FindValue(&ui, file, "P-1\\", "DLN", c.maxLength), c.value);
        EXPECT_EQ(test::ReadFileBytes(log),
                  std::string(c.title) +
                      ":\n\n\tThe TMATS command 'P-1\\DLN:ABCDEFG;'\n\twas too long. This field can only be 5 "
                      "characters long.\n\t" + c.outcome + "\n\n");
    }
}

TEST_F(TmatsReaderTest, ValueWithinItsLimitIsNotReported)
{
    FileStream file = OpenWith("P-1\\DLN:ABCDE;");
    test::FakeUserInteraction ui;
    EXPECT_STREQ(reader_.FindValue(&ui, file, "P-1\\", "DLN", 5), "ABCDE");
    EXPECT_STREQ(reader_.FindValue(&ui, file, "P-1\\", "DLN", -5), "ABCDE");
}

TEST_F(TmatsReaderTest, CommandWithoutSemicolonIsCappedAndReported)
{
    FileStream file = OpenWith("A:1;\n" + std::string(kMaxCommandLength + 100, 'X') + ";B:2;");
    test::FakeUserInteraction ui;
    ui.Expect("has no ';' within");
    std::string command;
    size_t length = 0;
    ASSERT_TRUE(reader_.NextCommand(file, command, nullptr, &length, &ui));
    EXPECT_FALSE(reader_.NextCommand(file, command, nullptr, &length, &ui));
    EXPECT_GE(length, kMaxCommandLength);
    EXPECT_LE(length, kMaxCommandLength + 2);
    EXPECT_TRUE(command.empty());

    const std::string log = dir_.File("VEXA9TMP.TMP");
    reader_.SetLog(log);
    std::rewind(file.Get());
    EXPECT_EQ(reader_.FindValue(&ui, file, "", "B", 0), nullptr);   // the search ends at the cap
    EXPECT_NE(test::ReadFileBytes(log).find("ERROR Parsing TMATS File:\n\n\tA TMATS command beginning 'XXXX"),
              std::string::npos);
}

TEST_F(TmatsReaderTest, FindCommandTextReadsOnWithoutWrapping)
{
    FileStream file = OpenWith("M-1\\ID:MUX;\nR-1\\ID:REC1;\nR-1\\RID:X;\nT-1\\id:TX;\n");
    std::string text;
    ASSERT_TRUE(reader_.FindCommandText(file, "ID", &text));
    EXPECT_EQ(text, "M-1\\ID:MUX;");
    ASSERT_TRUE(reader_.FindCommandText(file, "%s", &text, "Id"));
    EXPECT_EQ(text, "R-1\\ID:REC1;");
    ASSERT_TRUE(reader_.FindCommandText(file, "ID", &text));
    EXPECT_EQ(text, "T-1\\id:TX;");
    EXPECT_FALSE(reader_.FindCommandText(file, "ID", &text));
    EXPECT_TRUE(text.empty());
}

TEST_F(TmatsReaderTest, ReplaceValueRewritesTheFile)
{
    struct Case {
        const char* name;
        std::string before;
        const char* code;
        const char* suffix;
        const char* newValue;
        bool matched;
        std::string after;
    };
    const Case kCases[] = {
        {"every G\\FN changed, the rest trimmed one per line with CR LF",
         "  G\\FN:old.tma;\nG\\106:07 ;\n\n\tCOMMENT:kept;G\\fn:other.tma;\r\nG\\DSI\\N:1;  tail",
         "G\\FN", nullptr, "new.tma", true,
         "G\\FN:new.tma;\r\nG\\106:07 ;\r\n\tCOMMENT:kept;\r\nG\\fn:new.tma;\r\nG\\DSI\\N:1;\r\ntail\r\n"},
        {"old value must match exactly: LINK10 and link1 stay",
         "P-1\\DLN:LINK1;\nP-1\\DLN:LINK10;\np-1\\dln:LINK1;\nP-1\\DLN:link1;\n",
         "P-1\\DLN", "LINK1", "LINK2", true,
         "P-1\\DLN:LINK2;\r\nP-1\\DLN:LINK10;\r\np-1\\dln:LINK2;\r\nP-1\\DLN:link1;\r\n"},
        {"code without its prefix", "T-1\\ID:SRC;\nR-1\\RID:SRC;\nT-1\\TID:SRC;\n", "id", "SRC", "NEW", true,
         "T-1\\ID:NEW;\r\nR-1\\RID:SRC;\r\nT-1\\TID:SRC;\r\n"},
        {"null value removes the command", "G\\DSI-1:A;\nG\\DSI-2:B;\nG\\DST-1:RCD;\n", "G\\DSI-1", nullptr,
         nullptr, true, "G\\DSI-2:B;\r\nG\\DST-1:RCD;\r\n"},
        {"nothing matched", "P-1\\TF:ONE;\n", "P-1\\DLN", nullptr, "X", false, "P-1\\TF:ONE;\r\n"},
        {"top-level comments only, not codes ending in COMMENT",
         "COMMENT: header;\nG\\COMMENT:x;\nG\\Comment:y;\ncomment:old;\nG\\PN:P;\n", "COMMENT", nullptr, nullptr,
         true, "G\\COMMENT:x;\r\nG\\Comment:y;\r\nG\\PN:P;\r\n"},
        {"the whole code: a nested code ending in G\\FN is another", "G\\X\\G\\FN:nested;\nG\\FN:old;\n", "G\\FN",
         nullptr, "new", true, "G\\X\\G\\FN:nested;\r\nG\\FN:new;\r\n"},
        {"nested code alone is no match", "G\\X\\G\\FN:nested;\n", "G\\FN", nullptr, "new", false,
         "G\\X\\G\\FN:nested;\r\n"},
        {"a group prefix that is no number does not count", "G\\ID:a;\nX-\\ID:b;\nP-2\\SUB\\ID:c;\n", "ID", nullptr,
         "new", false, "G\\ID:a;\r\nX-\\ID:b;\r\nP-2\\SUB\\ID:c;\r\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        test::WriteFileBytes(path_, c.before);
        EXPECT_EQ(reader_.ReplaceValue(path_, "%s", c.suffix, c.newValue, c.code), c.matched);
        test::ExpectSameBytes(test::ReadFileBytes(path_), c.after, "rewritten file");
        EXPECT_EQ(FolderNames(), std::vector<std::string>{"[vexa]PCMFMT.P01"});
    }
    test::WriteFileBytes(path_, "P-2\\DLN:LINK1;\n");
    EXPECT_TRUE(reader_.ReplaceValue(path_, "P-%d\\DLN", "LINK1", "LINK2", 2));
    EXPECT_EQ(test::ReadFileBytes(path_), "P-2\\DLN:LINK2;\r\n");
}

// While alive, writes to regular files beyond |bytes| fail (EFBIG) instead of raising SIGXFSZ:
// the one way to make a write fail in a folder that root may write to.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, old_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST_F(TmatsReaderTest, FailedRewriteLeavesTheFileAsItWas)
{
    std::string before;
    for (int i = 1; i <= 2000; ++i)
        before += "P-1\\X" + std::to_string(i) + ":VALUE;\n";
    test::WriteFileBytes(path_, before);
    bool replaced = true;
    bool renumbered = true;
    {
        const FileSizeLimit limit(1000);
        replaced = reader_.ReplaceValue(path_, "P-1\\X1", nullptr, "CHANGED");
        renumbered = reader_.RenumberGroup(path_, 2);
    }
    EXPECT_FALSE(replaced);
    EXPECT_FALSE(renumbered);
    test::ExpectSameBytes(test::ReadFileBytes(path_), before, "file after failed rewrites");
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"[vexa]PCMFMT.P01"});

    const std::string nowhere = dir_.File("missing-folder/[vexa]PCMFMT.P01");
    EXPECT_FALSE(reader_.ReplaceValue(nowhere, "P-1\\X1", nullptr, "CHANGED"));
    EXPECT_FALSE(reader_.RenumberGroup(nowhere, 2));
    EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "missing-folder"));
    EXPECT_FALSE(reader_.ReplaceValue("", "P-1\\X1", nullptr, "CHANGED"));
}

// One pass applies every edit in order; indexed codes match at any index of the right count.
TEST_F(TmatsReaderTest, ReplaceValuesAppliesEveryEditInOnePass)
{
    using Edit = TmatsReader::ValueEdit;
    const Edit kEdits[] = {
        {"M-1\\SIF2", 1, "OTH", "OT"},
        {"P-1\\ADM3", 2, nullptr, nullptr},
        {"T-1\\RF4", 0, "OTHER", "OTHR"},
        {"T-1\\RF4", 0, "OTHR", "CHAINED"},
    };
    struct Case {
        const char* name;
        std::string before;
        TmatsReader::Rewrite result;
        std::string after;
    };
    const Case kCases[] = {
        {"every index, in any case of the code; values compared exactly",
         "M-1\\SIF2-1:FM;\r\nM-1\\SIF2-2:OTH;\r\nm-1\\sif2-10:OTH;\r\nM-1\\SIF2-3:oth;\r\n",
         TmatsReader::Rewrite::Changed, "M-1\\SIF2-1:FM;\nM-1\\SIF2-2:OT;\nm-1\\sif2-10:OT;\nM-1\\SIF2-3:oth;\n"},
        {"the number of indices counts; a code that goes on is another",
         "P-1\\ADM3-1-2:5;\nP-1\\ADM3-1:6;\nP-1\\ADM3-1-2-3:7;\nP-1\\ADM30-1-2:8;\nP-1\\ADM3-1-x:9;\n",
         TmatsReader::Rewrite::Changed, "P-1\\ADM3-1:6;\nP-1\\ADM3-1-2-3:7;\nP-1\\ADM30-1-2:8;\nP-1\\ADM3-1-x:9;\n"},
        {"a command changed by one edit meets the next", "T-1\\RF4:OTHER;\nT-2\\RF4:OTHER;\n",
         TmatsReader::Rewrite::Changed, "T-1\\RF4:CHAINED;\nT-2\\RF4:OTHER;\n"},
        {"nothing to change: the file is not rewritten", "T-1\\RF4:FM;\r\n  M-1\\SIF2:OTH;\r\n",
         TmatsReader::Rewrite::Unchanged, "T-1\\RF4:FM;\r\n  M-1\\SIF2:OTH;\r\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        test::WriteFileBytes(path_, c.before);
        EXPECT_EQ(TmatsReader::ReplaceValues(path_, kEdits), c.result);
        test::ExpectSameBytes(test::ReadFileBytes(path_), c.after, "rewritten file");
        EXPECT_EQ(FolderNames(), std::vector<std::string>{"[vexa]PCMFMT.P01"});
    }
}

TEST_F(TmatsReaderTest, RewriteCommandsEditsDropsAndAppends)
{
    test::WriteFileBytes(path_, "B-1\\A:1;\r\nB-1\\B:2;\r\nCOMMENT:kept;\r\nB-1\\C:3;");
    const auto edit = [](std::string& command) {
        if (command.starts_with("B-1\\B"))
            return false;
        if (command.starts_with("B-1\\C"))
            command = "B-1\\C:33;";
        return true;
    };
    EXPECT_EQ(TmatsReader::RewriteCommands(path_, edit, "B-1\\D:4;\n"), TmatsReader::Rewrite::Changed);
    EXPECT_EQ(test::ReadFileBytes(path_), "B-1\\A:1;\nCOMMENT:kept;\nB-1\\C:33;\nB-1\\D:4;\n");

    // An empty file only takes the tail; keeping everything and appending nothing leaves it alone.
    test::WriteFileBytes(path_, "");
    EXPECT_EQ(TmatsReader::RewriteCommands(path_, edit, "G\\106:99;\n"), TmatsReader::Rewrite::Changed);
    EXPECT_EQ(test::ReadFileBytes(path_), "G\\106:99;\n");
    EXPECT_EQ(TmatsReader::RewriteCommands(path_, edit), TmatsReader::Rewrite::Unchanged);
}

TEST_F(TmatsReaderTest, FailedRewritesAreToldFromUnchangedFiles)
{
    std::string before;
    for (int i = 1; i <= 2000; ++i)
        before += "P-1\\X" + std::to_string(i) + ":VALUE;\n";
    test::WriteFileBytes(path_, before);
    const TmatsReader::ValueEdit change{"P-1\\X1", 0, nullptr, "CHANGED"};
    TmatsReader::Rewrite result = TmatsReader::Rewrite::Changed;
    {
        const FileSizeLimit limit(1000);
        result = TmatsReader::ReplaceValues(path_, {&change, 1});
    }
    EXPECT_EQ(result, TmatsReader::Rewrite::Failed);
    test::ExpectSameBytes(test::ReadFileBytes(path_), before, "file after a failed rewrite");
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"[vexa]PCMFMT.P01"});
    EXPECT_EQ(TmatsReader::ReplaceValues(dir_.File("missing.P01"), {&change, 1}), TmatsReader::Rewrite::Failed);
    EXPECT_EQ(TmatsReader::ReplaceValues("", {&change, 1}), TmatsReader::Rewrite::Failed);
}

// Only the group number changes: commands without '\\' or ':' and commands of other forms stay.
TEST_F(TmatsReaderTest, RenumberGroupChangesOnlyTheGroupNumber)
{
    test::WriteFileBytes(path_, "P-1\\DLN:LINK1;\r\nP-1\\TF:ONE;\nG\\DSI-1:X;\nCOMMENT:kept;\nP-12\\F1:16;\n"
                                "P-2X:value;\nP-2\\ABC;\np-03\\low:a\x14\x15" "b;\nP-\\NONE:n;\n");
    EXPECT_TRUE(reader_.RenumberGroup(path_, 7));
    EXPECT_EQ(test::ReadFileBytes(path_), "P-7\\DLN:LINK1;\nP-7\\TF:ONE;\nG\\DSI-1:X;\nCOMMENT:kept;\nP-7\\F1:16;\n"
                                          "P-7X:value;\nP-7\\ABC;\np-7\\low:a\x14\x15" "b;\nP-\\NONE:n;\n");
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"[vexa]PCMFMT.P01"});
}

TEST_F(TmatsReaderTest, RenumberGroupRefusesAFileCutOffByAnOverlongCommand)
{
    const std::string before = "P-1\\DLN:LINK1;\n" + std::string(kMaxCommandLength + 10, 'X');
    test::WriteFileBytes(path_, before);
    EXPECT_FALSE(reader_.RenumberGroup(path_, 2));
    EXPECT_EQ(test::ReadFileBytes(path_), before);
}

TEST(TmatsReaderParseCode, ReadsLetterGroupAndIndices)
{
    struct Case {
        const char* command;
        char letter;
        int group;
        int count;
        int indices[4];
    };
    const Case kCases[] = {
        {"P-3\\SF3-2-5:value;", 'P', 3, 2, {2, 5, 0, 0}},
        {"B-1\\BTF-1-2-3-4-5:x;", 'B', 1, 4, {1, 2, 3, 4}},
        {"D-12\\MN:x;", 'D', 12, 0, {0, 0, 0, 0}},
        {"G\\DSI-1:x;", 'G', 0, 1, {1, 0, 0, 0}},
        {"P-1\\X:a-1-2;", 'P', 1, 0, {0, 0, 0, 0}},
        {"C-9\\MN-x:1;", 'C', 9, 0, {0, 0, 0, 0}},
        {"", '\0', 0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.command);
        char letter = '?';
        int group = -1;
        int index[4] = {-1, -1, -1, -1};
        EXPECT_EQ(TmatsReader::ParseCode(c.command, &letter, &group, &index[0], &index[1], &index[2], &index[3]),
                  c.count);
        EXPECT_EQ(letter, c.letter);
        EXPECT_EQ(group, c.group);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(index[i], c.indices[i]) << "index " << i + 1;
    }
    EXPECT_EQ(TmatsReader::ParseCode("P-3\\SF3-2-5:v;", nullptr, nullptr, nullptr), 2);
}

TEST(TmatsReaderSplitCommand, SplitsPrefixCodeAndValue)
{
    struct Case {
        const char* command;
        const char* prefix;
        const char* code;
        const char* value;
    };
    const Case kCases[] = {
        {"P-1\\DLN:LINK;", "P-1", "DLN", "LINK"},
        {"G\\DSI\\N:2;", "G", "DSI\\N", "2"},
        {"G\\COM:a;b:c;", "G", "COM", "ab:c"},
        {"CODE:v;", "", "CODE", "v"},
        {"COMMENT:a\\b;", "", "COMMENT", "a\\b"},
        {"", "", "", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.command);
        std::string prefix = "old";
        std::string code = "old";
        std::string value = "old";
        TmatsReader::SplitCommand(c.command, &prefix, &code, &value);
        EXPECT_EQ(prefix, c.prefix);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(value, c.value);
    }
}

TEST(CommentTag, SplitAndGet)
{
    struct Case {
        const char* comment;
        const char* tag;
        const char* text;
        const char* alpha;   // null: no alpha key
    };
    const Case kCases[] = {
        {"Engine data [VEXA: alpha=1 beta=2] end", "[VEXA: alpha=1 beta=2]", "Engine data  end", "1"},
        {"[vexa: beta=2  alpha=x]", "[vexa: beta=2  alpha=x]", "", "x"},
        {"[VEXA: Alpha=1]", "[VEXA: Alpha=1]", "", nullptr},
        {"no tag here", "", "no tag here", nullptr},
        {"open [VEXA: alpha=1", "", "open [VEXA: alpha=1", nullptr},
        {"", "", "", nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.comment);
        std::string tag = "old";
        std::string text = "old";
        SplitCommentTag(c.comment, tag, text);
        EXPECT_EQ(tag, c.tag);
        EXPECT_EQ(text, c.text);
        std::string value = "old";
        EXPECT_EQ(GetCommentTagValue(c.comment, "alpha", value), c.alpha != nullptr);
        EXPECT_EQ(value, c.alpha ? c.alpha : "");
    }
}

TEST(CommentTag, SetAddsChangesAndRemovesPairs)
{
    struct Case {
        const char* tag;
        const char* key;
        const char* value;
        const char* result;
    };
    const Case kCases[] = {
        {"", "k", "v", "[VEXA: k=v]"},
        {"[VEXA: k=v]", "k", "", ""},
        {"", "k", "", ""},
        {"[VEXA: a=1 b=2]", "a", "3", "[VEXA: a=3 b=2]"},
        {"[VEXA:   a=1    b=2]", "b", "", "[VEXA: a=1]"},
        {"[VEXA: a=1]", "b", "2", "[VEXA: a=1 b=2]"},
        {"[VEXA: a=1]", "A", "2", "[VEXA: a=1 A=2]"},
        {"[vexa: a=1]", "a", "2", "[VEXA: a=2]"},
        {"not a tag", "k", "v", "not a tag"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.tag) + " / " + c.key + "=" + c.value);
        std::string tag = c.tag;
        SetCommentTagValue(tag, c.key, c.value);
        EXPECT_EQ(tag, c.result);
    }
}

TEST(TmatsReaderGlobal, ResetGivesAFreshReader)
{
    test::TempDir dir;
    const std::string log = dir.File("log.txt");
    Reader().SetLog(log);
    Reader().AddSubstitution("A", "B");
    ResetReader();
    test::WriteFileBytes(dir.File("f"), "A:1234567;");
    FileStream file = FileStream::Open(dir.File("f"), "r");
    EXPECT_EQ(Reader().ReadCommand(file), "A:1234567;");
    EXPECT_STREQ(Reader().FindValue(nullptr, file, "", "A", 3), "123");
    EXPECT_FALSE(std::filesystem::exists(log));
}

}  // namespace
}  // namespace vexa

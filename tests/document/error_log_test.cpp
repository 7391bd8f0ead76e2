// tests/document/error_log_test.cpp: error log entries (heading, indent, wrapping), last commands, showing the log.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "document/error_log.h"
#include "document/work_folder.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"

namespace vexa {
namespace {

// A working folder in the test's own temporary folder; the log is read back from there.
class ErrorLogTest : public ::testing::Test {
protected:
    // The folder is named after the temporary directory, and LogPath relies on both being the same
    // place. A failed assertion here makes googletest skip the test body but still run TearDown.
    // The name pointer belongs to a temporary path that dies at the end of this statement, so it
    // is valid only during the call.
    void SetUp() override { ASSERT_TRUE(MakeWorkFolder(nullptr, dir.Path().filename().c_str(), false)); }
    // Runs before the fixture's members are destroyed, so the working folder is given up while its
    // directory still exists.
    void TearDown() override { ResetWorkFolder(); }
    [[nodiscard]] std::string LogPath() const { return dir.File(kErrorLogName); }
    [[nodiscard]] std::string Log() const { return test::ReadFileBytes(LogPath()); }
    // Removing a file that is not there is no error for std::filesystem::remove, so a loop may
    // call this before its first entry.
    void RemoveLog() const { std::filesystem::remove(LogPath()); }

    test::TempDir dir;
    test::FakeUserInteraction ui;  // fails on any box nobody expected
};

TEST_F(ErrorLogTest, CaptionEntryIsIndentedAndWrapsAfterColumn70)
{
    // The argument "96" fills the placeholder in message 442; the box test below shows it as
    // "(G\106:96;)".
    WriteMessageToFile(&ui, kErrorLogName, 442, kCaptionErrorReadingTmats, "96", 11);
    test::ExpectMatchesGolden(Log(), "document/error_log_caption_75_message_442.txt");
}

TEST_F(ErrorLogTest, EntryWithoutCaptionIsNotIndentedAndWrapsAfterColumn80)
{
    // Caption 0 means no caption, which drops the tab before the text and moves the wrapping
    // column from 70 to 80.
    WriteMessageToFile(&ui, kErrorLogName, 443, 0, 13, 11);
    test::ExpectMatchesGolden(Log(), "document/error_log_no_caption_message_443.txt");
}

TEST_F(ErrorLogTest, HeadingDependsOnCaptionAndSignOfNumber)
{
    struct Case {
        const char* name;
        int message;
        int caption;
        const char* expected;
    };
    // The sign only decides whether " - (Vexa Error #159)" is added: 159 and -159 find the same
    // text. With a caption, blank lines surround a tabbed text; without one, the text starts on
    // the next line and ends with a single line break. A number that has no string gives a
    // placeholder instead of failing, and the two placeholders differ in their first letter.
    const Case kCases[] = {
        {"positive with caption", 159, 78,
         "Vexa-9 Error - (Vexa Error #159)\n\n\tINTERNAL ERROR: Unable to display dialog\n\n"},
        {"negative with caption", -159, 78, "Vexa-9 Error\n\n\tINTERNAL ERROR: Unable to display dialog\n\n"},
        {"positive without caption", 159, 0, " - (Vexa Error #159)\nINTERNAL ERROR: Unable to display dialog\n"},
        {"negative without caption", -159, 0, "\nINTERNAL ERROR: Unable to display dialog\n"},
        {"missing message", 3, 78, "Vexa-9 Error - (Vexa Error #3)\n\n\t<Internal error: String not found>\n\n"},
        {"missing caption", -159, 120, "<internal error: String not found>\n\n\tINTERNAL ERROR: Unable to display dialog\n\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Entries append, so without this each row would also read back the entries of the rows
        // before it.
        RemoveLog();
        WriteMessageToFile(&ui, kErrorLogName, c.message, c.caption);
        EXPECT_EQ(Log(), c.expected);
    }
}

TEST_F(ErrorLogTest, EntriesAppendAndEscapedLineBreaksAreRestored)
{
    // A value read from a work file carries its line breaks as 0x14 0x15; the log gets LF lines.
    WriteMessageToFile(&ui, kErrorLogName, -145, kCaptionVexa, "Data\x14\x15Group");
    // This entry lands behind the first. Its CR LF becomes one LF, and its second line starts at
    // the margin because it has no caption, while the captioned entry repeats the tab after its
    // break.
    WriteMessageToFile(&ui, kErrorLogName, -145, 0, "Two\r\nLines");
    EXPECT_EQ(Log(), "Vexa-9\n\n\tPrevious 'Data\n\tGroup' TMATS definition was not found. Creating new definition\n\n"
                     "\nPrevious 'Two\nLines' TMATS definition was not found. Creating new definition\n");
}

TEST_F(ErrorLogTest, LongArgumentIsCutToTheEntrySize)
{
    // "Unable to locate " takes 17 characters, so kMaxLogEntryLength - 17 of the 3000 x are left.
    // The limit covers the text but not the line breaks around it, and the long run without blanks
    // is not wrapped.
    WriteMessageToFile(&ui, kErrorLogName, -229, 0, std::string(3000, 'x'));
    const std::string log = Log();
    EXPECT_EQ(log, "\nUnable to locate " + std::string(kMaxLogEntryLength - 17, 'x') + "\n");
}

TEST_F(ErrorLogTest, WithoutLogNameTheMessageIsShownInABox)
{
    // The box has to be announced before the call, since the fake fails on an unexpected one. In a
    // box the error number leads the text, and the caption goes to the title.
    ui.Expect("Vexa Error #442\n\nInvalid Version Number found in TMATS file (G\\106:96;).");
    WriteMessageToFile(&ui, nullptr, 442, kCaptionErrorReadingTmats, "96", 11);
    // Fatal on purpose: the next lines index the first message, which must exist.
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].caption, "Error Reading TMATS File");
    EXPECT_EQ(ui.Messages()[0].style, kButtonsOk);
    EXPECT_FALSE(std::filesystem::exists(LogPath()));
}

TEST_F(ErrorLogTest, LogThatCannotBeOpenedLosesTheEntrySilently)
{
    // TearDown resets the folder a second time after this, so a repeated reset has to be harmless.
    ResetWorkFolder();  // no working folder: the log has no place
    // No box is announced on ui, so an attempt to report the lost entry to the user would fail the
    // test.
    WriteMessageToFile(&ui, kErrorLogName, 442, kCaptionErrorReadingTmats, "96", 11);
    WriteLastCommandsToLog(kErrorLogName, "P-1\\DLN:Link;");
    EXPECT_FALSE(std::filesystem::exists(LogPath()));
}

TEST_F(ErrorLogTest, LastCommandsAreIndentedOnePerLine)
{
    // Each semicolon is followed by a line break and two tabs, the last one included. Two commands
    // therefore leave a third line holding nothing but tabs.
    WriteLastCommandsToLog(kErrorLogName, "P-1\\DLN:Link;P-1\\D1:NRZ-L;");
    EXPECT_EQ(Log(), "\tLast TMATS commands read:\n\n\t\tP-1\\DLN:Link;\n\t\tP-1\\D1:NRZ-L;\n\t\t\n");
    RemoveLog();
    // An empty command text still creates the file but writes no heading, whereas a null text or a
    // null log name, tried below, does not create it at all.
    WriteLastCommandsToLog(kErrorLogName, "");
    EXPECT_TRUE(std::filesystem::exists(LogPath()));
    EXPECT_EQ(Log(), "");
    RemoveLog();
    WriteLastCommandsToLog(kErrorLogName, nullptr);
    WriteLastCommandsToLog(nullptr, "P-1\\DLN:Link;");
    EXPECT_FALSE(std::filesystem::exists(LogPath()));
}

// Records what the messages window would show (and reads the file while it is there).
class TextFileRecorder : public test::FakeUserInteraction {
public:
    // The file must be read during the call because ShowErrorLog deletes it afterwards. The views
    // are copied into strings so that the test can compare them once the call has returned.
    bool ShowTextFile(std::string_view shownTitle, std::string_view shownHeading, const std::string& path) override
    {
        ++calls;
        title = shownTitle;
        heading = shownHeading;
        content = test::ReadFileBytes(path);
        return true;
    }
    // Counts calls so that a test can prove no window was opened; the strings below keep only the
    // latest call.
    int calls = 0;
    std::string title;
    std::string heading;
    std::string content;
};

TEST_F(ErrorLogTest, ShowErrorLogShowsAndDeletesANonEmptyLog)
{
    TextFileRecorder window;
    WriteMessageToFile(&ui, kErrorLogName, -159, 0);
    // Taken before showing, because the log is gone afterwards.
    const std::string written = Log();
    ShowErrorLog(&window, kErrorLogName, nullptr, "/data/flight 7.tma");
    EXPECT_EQ(window.calls, 1);
    EXPECT_EQ(window.title, "Vexa-9 Error Messages");
    EXPECT_EQ(window.heading, "TMATS File: /data/flight 7.tma");
    EXPECT_EQ(window.content, written);
    EXPECT_FALSE(std::filesystem::exists(LogPath()));

    // The first showing deleted the log, so a new entry is needed to have something to show.
    WriteMessageToFile(&ui, kErrorLogName, -159, 0);
    // The stream name holds "%s" to check that it reaches the title as plain text and is not used
    // as a format.
    ShowErrorLog(&window, kErrorLogName, "PCM 100%s", "/data/flight 7.tma");
    EXPECT_EQ(window.title, "Vexa-9 Error Messages (Stream: PCM 100%s)");
}

TEST_F(ErrorLogTest, ShowErrorLogShowsNothingForMissingOrEmptyLogOrWithoutOwner)
{
    TextFileRecorder window;
    ShowErrorLog(&window, kErrorLogName, nullptr, "/data/a.tma");  // missing
    test::WriteFileBytes(LogPath(), "");
    ShowErrorLog(&window, kErrorLogName, "PCM", "/data/a.tma");  // empty
    EXPECT_EQ(window.calls, 0);

    WriteMessageToFile(&ui, kErrorLogName, -159, 0);
    // Without an owner the log is neither shown nor deleted, so the entry is still there for the
    // last check.
    ShowErrorLog(nullptr, kErrorLogName, nullptr, "/data/a.tma");  // no owner: kept for later
    ShowErrorLog(&window, nullptr, nullptr, "/data/a.tma");
    EXPECT_EQ(window.calls, 0);
    EXPECT_EQ(Log(), "\nINTERNAL ERROR: Unable to display dialog\n");
}

// A load that meets one problem a million times writes it a bounded number of times, then says how
// many more there were; its last commands follow only the entries that were written.
// Loads that start, show and delete a log of the same name leave what was set aside alone; what
// they leave unshown is kept behind it.
TEST_F(ErrorLogTest, ALogSetAsideComesBackFirstWithWhatWasNotShown)
{
    test::WriteFileBytes(LogPath(), "document entry\n");
    TextFileRecorder window;
    {
        // Construction moves the existing log out of the way, so the loads below start without a
        // file.
        ErrorLogSetAside aside(kErrorLogName);
        EXPECT_FALSE(std::filesystem::exists(LogPath()));
        AppendLogNote(kErrorLogName, "first stream, shown");
        ShowErrorLog(&window, kErrorLogName, "S1", "/data/a.tma");
        // The log was shown and deleted just before, so there is nothing to collect and that
        // stream must not come back later.
        aside.Collect();
        AppendLogNote(kErrorLogName, "second stream, not shown");
        aside.Collect();
        EXPECT_FALSE(std::filesystem::exists(LogPath()));
        // Left uncollected on purpose: the destructor has to pick it up and put it behind the
        // document entry and the second stream.
        AppendLogNote(kErrorLogName, "third stream, not shown");
    }
    EXPECT_EQ(window.content, "first stream, shown\n");
    EXPECT_EQ(Log(), "document entry\nsecond stream, not shown\nthird stream, not shown\n");

    // With no log to set aside and none written meanwhile, the destructor must not leave an empty
    // file.
    RemoveLog();
    { const ErrorLogSetAside aside(kErrorLogName); }
    EXPECT_FALSE(std::filesystem::exists(LogPath()));
}

TEST_F(ErrorLogTest, ASessionBoundsEachKindOfEntryAndCountsTheRest)
{
    {
        // The inner scope ends both sessions before the log is read, since the number of entries
        // left out is known only after the loops.
        const ErrorLogSession session(kErrorLogName);
        const ErrorLogSession joined(kErrorLogName);  // a nested load shares the outer session
        for (int i = 0; i < 100000; ++i) {
            // The last argument changes on every turn, yet all these entries are one kind. With 20
            // written, 100,000 - 20 = 99,980 are only counted.
            WriteMessageToFile(&ui, kErrorLogName, 284, kCaptionErrorReadingTmats, "M", i);
            WriteLastCommandsToLog(kErrorLogName, "D-1\\MN-1-1:M;");
        }
        WriteMessageToFile(&ui, kErrorLogName, 443, 0, 13, 11);
        // Notes have no message number, so their kind comes from the text with the varying part
        // replaced by "...". Of 30 notes, 20 are written and 10 counted.
        for (int i = 0; i < 30; ++i)
            AppendLogNote(kErrorLogName, "Measurement '" + std::to_string(i) + "': MML\\N is 9; only 3 are read.");
    }
    const std::string log = Log();
    auto count = [&log](const std::string& part) {
        size_t n = 0;
        for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1))
            ++n;
        return n;
    };
    // The parentheses matter: the closing line says "Vexa Error #284:" without them and so is not
    // counted as an entry.
    EXPECT_EQ(count("(Vexa Error #284)"), static_cast<size_t>(kMaxLogEntriesPerKind));
    EXPECT_EQ(count("Last TMATS commands read"), static_cast<size_t>(kMaxLogEntriesPerKind));
    EXPECT_EQ(count("(Vexa Error #443)"), 1u);
    EXPECT_EQ(count("only 3 are read"), static_cast<size_t>(kMaxLogEntriesPerKind));
    EXPECT_NE(log.find("Vexa Error #284: 99,980 more entries of this kind were not written (the first 20 are above)."), std::string::npos) << log;
    EXPECT_NE(log.find("Measurement ...: 10 more entries of this kind were not written"), std::string::npos);
    EXPECT_LT(log.size(), 20000u);
}

TEST_F(ErrorLogTest, WithoutASessionEveryEntryIsWrittenAndLastCommandsAreCut)
{
    // Five more than a session would allow, to show that the limit belongs to the session and not
    // to the writing itself.
    for (int i = 0; i < kMaxLogEntriesPerKind + 5; ++i)
        WriteMessageToFile(&ui, kErrorLogName, 443, 0, 13, 11);
    std::string commands;
    // The thousand commands come to 14,890 characters, more than the log takes at once.
    for (int i = 0; i < 1000; ++i)
        commands += "D-1\\MN-1-" + std::to_string(i) + ":X;";
    WriteLastCommandsToLog(kErrorLogName, commands.c_str());
    const std::string log = Log();
    size_t entries = 0;
    for (size_t at = log.find("(Vexa Error #443)"); at != std::string::npos; at = log.find("(Vexa Error #443)", at + 1))
        ++entries;
    EXPECT_EQ(entries, static_cast<size_t>(kMaxLogEntriesPerKind + 5));
    EXPECT_NE(log.find("MN-1-999:X;"), std::string::npos) << "the last commands are kept";
    // Only the very first command can match, because the 0 must directly follow "MN-1-"; numbers
    // such as 10 do not.
    EXPECT_EQ(log.find("MN-1-0:X;"), std::string::npos) << "the oldest are cut";
}

}  // namespace
}  // namespace vexa

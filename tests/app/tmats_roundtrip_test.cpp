// tests/app/tmats_roundtrip_test.cpp: real TMATS files open and save back without losing a command.
#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/document_road.h"
#include "document/error_log.h"
#include "document/irig_edition.h"
#include "app/tmats_commands.h"
#include "document/open_save_fixture.h"
#include "document/tmats_save.h"
#include "pcm/pcm_stream.h"
#include "pcm/pcm_stream_load.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"
#include "toolkit/file_helpers.h"

namespace vexa {
namespace {

namespace fs = std::filesystem;
using test::FakeUserInteraction;

using test::AfterGroupNumber;
using test::Command;
using test::ExpectSameCommands;
using test::GroupLetter;
using test::GroupNumber;
using test::NameConversionGroups;
using test::RankGroupNumbers;
using test::ReadCommands;

constexpr std::string_view kSaveOrder = "GTRMPDBSACHV";
const std::regex kHeaderTime(R"(on \d\d/\d\d/\d{4} at \d\d:\d\d:\d\d by the Vexa Software;)");

// The top-level comments of a TMATS file that are not the program's own header.
size_t CountTopLevelComments(const fs::path& path)
{
    FileStream file = FileStream::Open(path.string(), "rb");
    TmatsReader reader;
    std::vector<std::string> comments;
    std::string command;
    size_t read = 0;
    bool opensWithComments = true;  // the header of an earlier save is the first three commands
    while (reader.NextCommandOrComment(file, command)) {
        const bool comment = TmatsReader::IsTopLevelComment(command);
        opensWithComments = opensWithComments && (comment || read >= 3);
        if (comment)
            comments.push_back(command);
        if (++read == 3 && opensWithComments && IsGeneralHeader(comments))
            comments.clear();
    }
    return comments.size();
}

// The number of top-level comments that the error log of an open says will not be saved (0: no entry).
size_t LoggedCommentCount(const std::string& log)
{
    std::smatch found;
    if (!std::regex_search(log, found, std::regex(R"((\d+) top-level comment\(s\) \("COMMENT:"\) will not be saved)")))
        return 0;
    return std::stoul(found[1].str());
}

// The conversion writer completes every C group with the indicators of the lists that the group
// lacks (messages, alerts, pair sets, coefficients); those commands have no source in the file.
constexpr std::string_view kConversionCompletions[] = {"MC\\N", "MA\\N", "PS\\N", "PS1", "PS2", "CO1"};

void DropConversionCompletions(std::vector<Command>& saved, const std::vector<Command>& expected)
{
    std::erase_if(saved, [&expected](const Command& c) {
        const std::string_view code = std::string_view(c.first).substr(c.first.find('\\') + 1);
        return GroupLetter(c) == 'C' && !std::binary_search(expected.begin(), expected.end(), c) &&
               std::find(std::begin(kConversionCompletions), std::end(kConversionCompletions), code) !=
                   std::end(kConversionCompletions);
    });
}

// What the saved file must hold: the commands read, less what the edition and the save change.
std::vector<Command> ExpectedAfterSave(std::vector<Command> commands, int edition, const std::string& savedName)
{
    // Groups that the edition keeps out of the file.
    std::erase_if(commands, [edition](const Command& c) {
        return (GroupLetter(c) == 'S' && !HasMessageGroups(edition)) ||
               (GroupLetter(c) == 'V' && !HasVendorGroups(edition));
    });
    // From 106-09 on, G\FN names the saved file (once).
    if (HasFileNameCommand(edition)) {
        std::erase_if(commands, [](const Command& c) { return c.first == "G\\FN"; });
        commands.emplace_back("G\\FN", savedName);
    }
    NameConversionGroups(commands);
    RankGroupNumbers(commands);
    std::sort(commands.begin(), commands.end());
    return commands;
}

// Groups stand in the save table's order, each group instance in one run, numbers rising.
void ExpectSaveOrder(const std::vector<Command>& commands)
{
    std::pair<size_t, int> previous{0, 0};
    for (const Command& c : commands) {
        const std::pair<size_t, int> place{kSaveOrder.find(GroupLetter(c)), GroupNumber(c)};
        ASSERT_NE(place.first, std::string_view::npos) << c.first;
        ASSERT_GE(place, previous) << c.first << " comes after a group that the save puts behind it";
        previous = place;
    }
}

class TmatsRoundTripTest : public test::DocumentTest {
protected:
    // Opens |source| and saves it as |saved|; fails the test on any message. The error log of the open
    // must name every top-level comment that the save does not keep.
    void OpenAndSave(const fs::path& source, const std::string& saved)
    {
        FakeUserInteraction ui;
        ASSERT_TRUE(ProcessTmatsFile(&ui, source.string(), false, false));
        const std::string log = WorkFileExists("%s", kErrorLogName) ? ReadWorkFile(kErrorLogName) : "";
        EXPECT_EQ(LoggedCommentCount(log), CountTopLevelComments(source)) << log;
        openLog_ = log;
        ASSERT_TRUE(SaveTmatsFileAs(&ui, saved));
    }

    std::string openLog_;  // the error log of the last open

    void ExpectRoundTrip(const fs::path& source)
    {
        const std::string saved = dir_.File("first/" + source.filename().string());
        fs::create_directories(dir_.File("first"));
        ASSERT_NO_FATAL_FAILURE(OpenAndSave(source, saved));
        const int edition = Globals().documentEdition;
        const std::string bytes = test::ReadFileBytes(saved);

        std::vector<Command> actual = ReadCommands(saved);
        ExpectSaveOrder(actual);
        NameConversionGroups(actual);
        RankGroupNumbers(actual);
        std::sort(actual.begin(), actual.end());
        const std::vector<Command> expected = ExpectedAfterSave(ReadCommands(source), edition, PathFileName(saved));
        DropConversionCompletions(actual, expected);
        ExpectSameCommands(actual, expected);

        // The only top-level comments are the program's header (three lines at the top); the
        // free-standing comments of the source are not kept.
        const std::regex comment(R"((^|\n)COMMENT:)");
        const auto comments = std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), comment), {});
        EXPECT_EQ(comments, HasHeaderComment(edition) ? 3 : 0);
        if (HasHeaderComment(edition)) {
            EXPECT_TRUE(bytes.starts_with("COMMENT: *"));
            EXPECT_TRUE(std::regex_search(bytes, kHeaderTime));
        }

        // Opened and saved again (under the same name), the file comes out the same but for the time.
        const std::string again = dir_.File("second/" + source.filename().string());
        fs::create_directories(dir_.File("second"));
        ASSERT_NO_FATAL_FAILURE(OpenAndSave(saved, again));
        test::ExpectSameBytes(std::regex_replace(test::ReadFileBytes(again), kHeaderTime, "(time)"),
                              std::regex_replace(bytes, kHeaderTime, "(time)"), "second save");
        EXPECT_EQ(CloseTmatsFile(nullptr, false), CloseResult::Closed);
    }
};

TEST_F(TmatsRoundTripTest, EveryRecorderFileOpensAndSavesWithoutLoss)
{
    VEXA_REQUIRE_ANCHOR_FOLDER("samples/text");
    std::vector<fs::path> samples;
    for (const auto& entry : fs::directory_iterator(test::AnchorPath("samples/text")))
        samples.push_back(entry.path());
    std::sort(samples.begin(), samples.end());
    ASSERT_FALSE(samples.empty());
    for (const fs::path& sample : samples) {
        SCOPED_TRACE(sample.filename().string());
        ExpectRoundTrip(sample);
        fs::remove_all(dir_.File("first"));
        fs::remove_all(dir_.File("second"));
    }
}

// Files that lost commands on open and save before: codes that end in COMMENT or FN, commands
// without '\\' or ':' in a group renumbered at open, the bytes 0x14 and 0x15 in a value.
TEST_F(TmatsRoundTripTest, EveryReproFileKeepsEveryCommand)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(test::FixturePath("document/repro")))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        ExpectRoundTrip(file);
        fs::remove_all(dir_.File("first"));
        fs::remove_all(dir_.File("second"));
    }
}

// Raw bytes 0x14, 0x15 and 0x16 come back as they were, not as line breaks, in groups copied from
// work files and in the C groups the conversion store writes; real line breaks stay line breaks.
TEST_F(TmatsRoundTripTest, ControlBytesInAValueComeBackAsTheyWere)
{
    const std::string saved = dir_.File("bytes.tma");
    ASSERT_NO_FATAL_FAILURE(OpenAndSave(test::FixturePath("document/repro/dataloss-11-bytes-14-15.tma"), saved));
    EXPECT_NE(test::ReadFileBytes(saved).find("T-1\\COM:a\x14" "b\x15" "c;\r\n"), std::string::npos);

    const std::string input = dir_.File("c_bytes.tma");
    const std::string values[] = {
        "C-1\\COM:a\x14" "b\x15" "c\x16" "d\r\nsecond line;\r\n",
        "C-1\\SR:\x16" "x\x14;\r\n",
        "C-1\\MN1:  padded\x14;\r\n",
    };
    std::string text = "G\\106:07;\r\nG\\DSI\\N:1;\r\nG\\DSI-1:SRC;\r\nG\\DST-1:RF;\r\nT-1\\ID:SRC;\r\nC-1\\DCN:M1;\r\n";
    for (const std::string& value : values)
        text += value;
    test::WriteFileBytes(input, text);
    const std::string savedC = dir_.File("c_bytes.saved.tma");
    ASSERT_NO_FATAL_FAILURE(OpenAndSave(input, savedC));
    const std::string bytes = test::ReadFileBytes(savedC);
    for (const std::string& value : values)
        EXPECT_NE(bytes.find(value), std::string::npos) << value << "\n" << bytes.substr(bytes.find("C-1"));
}

// Keeps every error log the program shows, so that a lost command can be looked up in what the user
// was told.
class LogKeepingInteraction : public FakeUserInteraction {
public:
    LogKeepingInteraction() { AllowAnyMessage(Answer::Yes); }
    bool ShowTextFile(std::string_view, std::string_view, const std::string& path) override
    {
        logs_ += test::ReadFileBytes(path);
        return true;
    }
    [[nodiscard]] const std::string& Logs() const { return logs_; }

private:
    std::string logs_;
};

// The data link names of the P groups of a TMATS file.
std::vector<std::string> PcmLinkNames(const std::vector<Command>& commands)
{
    std::vector<std::string> links;
    for (const Command& c : commands)
        if (GroupLetter(c) == 'P' && AfterGroupNumber(c) == "\\DLN")
            links.push_back(c.second);
    return links;
}

// Every file made to show a hang, a flood or a loss (the repro folders of every store) opens, has
// each PCM link loaded, changed and committed, and saves; the logs stay small, and a command the saved
// file no longer holds is one the user was told about (its code or its value is in a log).
TEST_F(TmatsRoundTripTest, EveryReproFileOfEveryStoreLosesNothingUnsaid)
{
    std::vector<fs::path> files;
    for (const auto& store : fs::directory_iterator(test::FixturePath("")))
        if (fs::is_directory(store.path() / "repro"))
            for (const auto& entry : fs::directory_iterator(store.path() / "repro"))
                files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 10u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        LogKeepingInteraction ui;
        ASSERT_TRUE(ProcessTmatsFile(&ui, file.string(), false, false));
        const std::vector<Command> read = ReadCommands(file);
        for (const std::string& link : PcmLinkNames(read)) {
            if (LoadStream(&ui, link.c_str()) != kLoadPcm)
                continue;
            ThePcmStream().changed = true;
            EXPECT_TRUE(CommitChanges(&ui)) << link;
        }
        const std::string saved = dir_.File("saved.tma");
        ASSERT_TRUE(SaveTmatsFileAs(&ui, saved));
        EXPECT_LT(ui.Logs().size(), 64u * 1024u);

        std::vector<Command> actual = ReadCommands(saved);
        NameConversionGroups(actual);
        RankGroupNumbers(actual);
        std::sort(actual.begin(), actual.end());
        const std::vector<Command> expected = ExpectedAfterSave(read, Globals().documentEdition, PathFileName(saved));
        std::vector<Command> lost;
        std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(), std::back_inserter(lost));
        for (const Command& c : lost) {
            const std::string code = c.first.substr(c.first.find('\\') + 1);
            const bool told = ui.Logs().find(code) != std::string::npos ||
                              (!c.second.empty() && ui.Logs().find(c.second) != std::string::npos);
            EXPECT_TRUE(told) << "lost without a word: " << c.first << ":" << c.second << ";";
        }
        EXPECT_EQ(CloseTmatsFile(nullptr, false), CloseResult::Closed);
    }
}

TEST_F(TmatsRoundTripTest, EveryGroupLetterRoundTrips)
{
    ExpectRoundTrip(test::FixturePath("document/open_save/every_group.tma"));
}

TEST_F(TmatsRoundTripTest, EveryGroupLetterSavesAsTheGoldenFile)
{
    const std::string saved = dir_.File("every_group.tma");
    ASSERT_NO_FATAL_FAILURE(OpenAndSave(test::FixturePath("document/open_save/every_group.tma"), saved));
    const std::string bytes = test::ReadFileBytes(saved);
    ASSERT_TRUE(std::regex_search(bytes, kHeaderTime));
    test::ExpectMatchesGolden(std::regex_replace(bytes, kHeaderTime, "on 03/14/2024 at 09:26:53 by the Vexa Software;"),
                              "document/open_save/every_group.saved.tma");
}

}  // namespace
}  // namespace vexa

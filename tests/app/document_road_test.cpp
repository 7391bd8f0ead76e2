// tests/app/document_road_test.cpp: the split, opening, closing and new documents through the document road.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/data_source_copy.h"
#include "app/document_road.h"
#include "app/edition_conversion.h"
#include "document/data_links.h"
#include "document/data_sources.h"
#include "document/error_log.h"
#include "document/irig_edition.h"
#include "document/open_save_fixture.h"
#include "document/tmats_split.h"
#include "pcm/pcm_stream.h"
#include "pcm/pcm_stream_load.h"
#include "reports/report_header.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"

namespace vexa {
namespace {

namespace fs = std::filesystem;
using test::FakeUserInteraction;

// The names of the files in the working folder.
std::set<std::string> WorkFolderFiles()
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(TheWorkFolder().path))
        names.insert(entry.path().filename().string());
    return names;
}

class TmatsOpenTest : public test::DocumentTest {
protected:
    // Writes |bytes| as a TMATS file in the test's folder; answers its path.
    std::string WriteTmats(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir_.File(name);
        test::WriteFileBytes(path, bytes);
        return path;
    }
};

// Every group letter, a group in two runs, lower-case prefixes, a value over three lines, a
// free-standing comment and commands of no group; CR LF ends and trailing NULs as recorders write.
const char kMixedFile[] =
    "G\\PN:Program;\r\n"
    "COMMENT: free-standing;\r\n"
    "p-1\\DLN:LINK1;\r\n"
    "P-1\\D1:NRZ-L;\r\n"
    "D-1\\DLN:LINK1;\r\n"
    "P-1\\D2:1000;\r\n"
    "T-3\\ID:SRC3;\r\n"
    "R-12\\ID:TAPE;\r\n"
    "M-1\\ID:MUX;\r\n"
    "M-1\\BB\\DLN:LINK1;\r\n"
    "M-1\\SI\\DLN-1:BUS;\r\n"
    "M-1\\SI\\DLN-2:PAM;\r\n"
    "V-99\\ID:V;\r\n"
    "B-2\\DLN:BUS;\r\n"
    "A-1\\DLN:PAM;\r\n"
    "S-01\\DLN:MSG;\r\n"
    "h\\ID:HW;\r\n"
    "C-7\\DCN:TEMP1;\r\n"
    "C-8\\DCN:TEMP2;\r\n"
    "g\\COM:first line\r\nsecond line\nthird;\n"
    "G\\TA:bytes \x14 \x15 \x16 kept;\r\n"
    "I-1\\ID:unknown;\r\n"
    "P-0\\DLN:X;\r\n"
    "P-100\\DLN:Y;\r\n"
    "Q\\ID:Z;\r\n"
    "T-\\ID:none;\r\n"
    "\r\n\0\0";

TEST_F(TmatsOpenTest, SplitRoutesEveryCommandToTheWorkFileOfItsGroup)
{
    const std::string path = WriteTmats("mixed.tma", std::string(kMixedFile, sizeof kMixedFile - 1));
    SplitReport report;
    ASSERT_TRUE(SplitTmatsFile(nullptr, path, report));

    const std::map<std::string, std::string> kExpected = {
        {"[vexa]GTMP.G", "G\\PN:Program;\ng\\COM:first line\x14\x15second line\x14\x15third;\n"
                         "G\\TA:bytes \x16\x14 \x16\x15 \x16\x16 kept;\n"},
        {"[vexa]PCMFMT.P01", "p-1\\DLN:LINK1;\nP-1\\D1:NRZ-L;\nP-1\\D2:1000;\n"},
        {"[vexa]PCMMEAS.D01", "D-1\\DLN:LINK1;\n"},
        {"[vexa]DSRCE.T03", "T-3\\ID:SRC3;\n"},
        {"[vexa]DSRCE.R12", "R-12\\ID:TAPE;\n"},
        {"[vexa]MULT.M01", "M-1\\ID:MUX;\nM-1\\BB\\DLN:LINK1;\nM-1\\SI\\DLN-1:BUS;\nM-1\\SI\\DLN-2:PAM;\n"},
        {"[vexa]V.V99", "V-99\\ID:V;\n"},
        {"[vexa]PCM1553.B02", "B-2\\DLN:BUS;\n"},
        {"[vexa]PCMPAM.A01", "A-1\\DLN:PAM;\n"},
        {"[vexa]PCMS.S01", "S-1\\DLN:MSG;\n"},  // written as lookups ask for it
        {"[vexa]H.HHH", "h\\ID:HW;\n"},
        {"DATA1.TMP", "C-7\\DCN:TEMP1;\nC-8\\DCN:TEMP2;\n"},
    };
    std::set<std::string> expectedNames;
    for (const auto& [name, content] : kExpected) {
        SCOPED_TRACE(name);
        expectedNames.insert(name);
        test::ExpectSameBytes(ReadWorkFile(name), content, name);
    }
    EXPECT_EQ(WorkFolderFiles(), expectedNames);
    const std::vector<std::string> kDropped = {"I-1\\ID:unknown;", "P-0\\DLN:X;", "P-100\\DLN:Y;", "Q\\ID:Z;",
                                               "T-\\ID:none;"};
    EXPECT_EQ(report.dropped, kDropped);
    EXPECT_EQ(report.droppedCount, kDropped.size());
    EXPECT_EQ(report.commentCount, 1u);
    EXPECT_EQ(report.comments, std::vector<std::string>{"COMMENT: free-standing;"});
    EXPECT_EQ(report.paddedNumbers, 1u);
    EXPECT_EQ(report.paddedExample, "S-01");
}

// The log lists a bounded number of dropped commands, each cut to a readable length, and counts the rest.
TEST_F(TmatsOpenTest, ManyDroppedCommandsAreCountedAndTheFirstListed)
{
    std::string bytes = "Q\\LONG:" + std::string(300, 'x') + ";\r\n";
    for (int i = 1; i < 60; ++i)
        bytes += "Q\\N:" + std::to_string(i) + ";\r\n";
    SplitReport report;
    ASSERT_TRUE(SplitTmatsFile(nullptr, WriteTmats("junk.tma", bytes), report));
    EXPECT_EQ(report.droppedCount, 60u);
    ASSERT_EQ(report.dropped.size(), kMaxListedCommands);
    EXPECT_EQ(report.dropped.front(), "Q\\LONG:" + std::string(200 - 7, 'x') + "...");
    EXPECT_EQ(report.dropped.back(), "Q\\N:49;");
    {
        const ErrorLogSession session(kErrorLogName);
        LogSplitReport(report);
    }
    const std::string log = ReadWorkFile(kErrorLogName);
    EXPECT_NE(log.find("60 command(s) belong to no group"), std::string::npos) << log;
    EXPECT_NE(log.find("\t    ... and 10 more.\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Q\\N:50;"), std::string::npos) << log;
}

// The header an earlier save wrote (three comments opening the file) is not counted: the save writes
// it anew. Every other top-level comment is, and the first few are listed.
TEST_F(TmatsOpenTest, SplitCountsTopLevelCommentsButNotTheProgramsHeader)
{
    const std::string text = "This file saved on 03/14/2024 at 09:26:53 by the Vexa Software;";
    const std::string rule = "COMMENT: " + std::string(text.size() - 1, '*') + ";\r\n";
    const std::string header = rule + "COMMENT: " + text + "\r\n" + rule;
    struct Case {
        const char* name;
        std::string bytes;
        size_t count;
        std::vector<std::string> listed;
    };
    const Case kCases[] = {
        {"a header and a comment of the user", header + "G\\PN:P;\r\ncomment: mine;\r\n", 1, {"comment: mine;"}},
        {"nothing but a header", header, 0, {}},
        {"a rule of another length is no header", "COMMENT: **;\r\nCOMMENT: " + text + "\r\nCOMMENT: **;\r\n", 3,
         {"COMMENT: **;", "COMMENT: " + text, "COMMENT: **;"}},
        {"a header that does not open the file", "G\\PN:P;\r\n" + header, 3, {rule.substr(0, rule.size() - 2),
         "COMMENT: " + text, rule.substr(0, rule.size() - 2)}},
        {"the first five are listed", "COMMENT:1;COMMENT:2;G\\PN:P;COMMENT:3;COMMENT:4;COMMENT:5;COMMENT:6;", 6,
         {"COMMENT:1;", "COMMENT:2;", "COMMENT:3;", "COMMENT:4;", "COMMENT:5;"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SplitReport report;
        ASSERT_TRUE(SplitTmatsFile(nullptr, WriteTmats("comments.tma", c.bytes), report));
        EXPECT_EQ(report.commentCount, c.count);
        EXPECT_EQ(report.comments, c.listed);
        DeleteAllTempFiles(nullptr);
    }
}

TEST_F(TmatsOpenTest, SplitStopsOnAnUnfinishedCommandAndACancel)
{
    struct Case {
        const char* name;
        std::string bytes;
        int cancelAfterPolls;
        const char* message;  // null: none
        bool split;
    };
    const Case kCases[] = {
        {"blanks, line breaks and NULs after the last command", std::string("G\\PN:A;\r\n  \r\n\0\0", 15), 0, nullptr,
         true},
        {"the last command lacks its ';'", "G\\PN:A;\r\nG\\TA:B", 0,
         "Vexa Error #157\n\nIllegal or partial command detected at the end of the file. Last line read was line #2.",
         false},
        {"cancelled at the second command", "G\\PN:A;\r\nG\\TA:B;\r\nG\\106:07;\r\n", 2, nullptr, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FakeUserInteraction ui;
        if (c.message)
            ui.Expect(c.message);
        ui.CancelAfterPolls(c.cancelAfterPolls);
        SplitReport report;
        EXPECT_EQ(SplitTmatsFile(&ui, WriteTmats("case.tma", c.bytes), report), c.split);
        if (c.message) {
            EXPECT_EQ(ui.Messages().at(0).caption, "Error Reading TMATS File");
        }
        DeleteAllTempFiles(nullptr);
    }
}

TEST_F(TmatsOpenTest, SplitReportsFilesItCannotReadOrWrite)
{
    FakeUserInteraction ui;
    SplitReport report;
    ui.Expect("Unable to open '" + dir_.File("missing.tma") + "'");
    EXPECT_FALSE(SplitTmatsFile(&ui, dir_.File("missing.tma"), report));

    // A full disk while the G work file is written.
    std::string general;
    for (int i = 0; i < 2000; ++i)
        general += "G\\COM:comment line number " + std::to_string(i) + ";\r\n";
    const std::string path = WriteTmats("big.tma", general);
    ui.Expect("An error was detected while writing to the temporary file: '[vexa]GTMP.G'");
    {
        test::FileSizeLimit limit(16 * 1024);
        ASSERT_TRUE(limit.Active());
        EXPECT_FALSE(SplitTmatsFile(&ui, path, report));
    }
}

TEST(IsFileReadOnly, OnlyExistingFilesThatCannotBeWrittenAreReadOnly)
{
    test::TempDir dir;
    test::WriteFileBytes(dir.File("plain.tma"), "G\\PN:A;\r\n");
    EXPECT_FALSE(IsFileReadOnly(dir.File("plain.tma")));
    EXPECT_FALSE(IsFileReadOnly(dir.File("missing.tma")));
    EXPECT_FALSE(IsFileReadOnly(""));
    EXPECT_TRUE(IsFileReadOnly(dir.Path().string()));  // a folder cannot be opened for writing
    // Without any write permission: read-only also for a privileged user, who could open it.
    test::WriteFileBytes(dir.File("locked.tma"), "G\\PN:A;\r\n");
    fs::permissions(dir.File("locked.tma"), fs::perms(0444));
    EXPECT_TRUE(IsFileReadOnly(dir.File("locked.tma")));
    // Read-only for everybody, root included (the check runs as root in CI).
    const char* kKernelReadOnly = "/sys/kernel/uevent_seqnum";
    if (fs::exists(kKernelReadOnly)) {
        EXPECT_TRUE(IsFileReadOnly(kKernelReadOnly));
    }
}

TEST_F(TmatsOpenTest, OpenSetsTheDocumentStateAndLogsDroppedCommands)
{
    const std::string path = WriteTmats("mixed.tma", std::string(kMixedFile, sizeof kMixedFile - 1));
    FakeUserInteraction ui;
    Globals().changed = true;
    ASSERT_TRUE(ProcessTmatsFile(&ui, path, false, false));
    const AppGlobals& globals = Globals();
    EXPECT_TRUE(globals.fileOpen);
    EXPECT_FALSE(globals.changed);
    EXPECT_FALSE(globals.newFile);
    EXPECT_FALSE(globals.readOnly);
    EXPECT_EQ(globals.currentFile, path);
    EXPECT_EQ(globals.documentEdition, 2011);  // no G\106: the assumed edition

    const std::string log = ReadWorkFile(kErrorLogName);
    EXPECT_NE(log.find("5 command(s) belong to no group"), std::string::npos) << log;
    for (const char* command : {"I-1\\ID:unknown;", "P-0\\DLN:X;", "P-100\\DLN:Y;", "Q\\ID:Z;", "T-\\ID:none;"})
        EXPECT_NE(log.find(std::string("\t    ") + command + "\n"), std::string::npos) << command;
    // The save will not keep the top-level comment: the user is told, with the comment itself.
    EXPECT_NE(log.find("1 top-level comment(s) (\"COMMENT:\") will not be saved"), std::string::npos) << log;
    EXPECT_NE(log.find("\t    COMMENT: free-standing;\n"), std::string::npos) << log;
    EXPECT_NE(log.find("1 command(s) carry a group number with leading zeros (the first: \"S-01\")"),
              std::string::npos) << log;
    EXPECT_FALSE(WorkFileExists("DATA1.TMP")) << "the conversion store took the C groups";
    // The zero-padded group is found by its link name.
    EXPECT_EQ(FindDataLink(nullptr, 'S', "MSG"), 1);
    // The busy popup says what is being read.
    ASSERT_FALSE(ui.BusyTexts().empty());
    EXPECT_EQ(ui.BusyTexts().front().rfind("Reading General Information Section - Line: ", 0), 0u)
        << ui.BusyTexts().front();
}

// A file without a G group opens with an empty one (the log says so), and saves.
TEST_F(TmatsOpenTest, AFileWithoutGeneralInformationOpensAndSaves)
{
    const std::string path = WriteTmats("no-g.tma", "T-1\\ID:SRC;\r\nP-1\\DLN:L;\r\nM-1\\ID:SRC;\r\nM-1\\BB\\DLN:L;\r\n");
    FakeUserInteraction ui;
    ASSERT_TRUE(ProcessTmatsFile(&ui, path, false, false));
    EXPECT_TRUE(WorkFileExists(kWorkFileGeneral));
    const std::string log = ReadWorkFile(kErrorLogName);
    EXPECT_NE(log.find("The file holds no General Information (G) group"), std::string::npos) << log;
    const std::string saved = dir_.File("saved.tma");
    ASSERT_TRUE(SaveTmatsFileAs(&ui, saved));
    const std::string bytes = test::ReadFileBytes(saved);
    EXPECT_EQ(bytes.rfind("COMMENT: *", 0), 0u) << bytes;
    EXPECT_NE(bytes.find("G\\FN:saved.tma;\r\nT-1\\ID:SRC;\r\nM-1\\ID:SRC;\r\nM-1\\BB\\DLN:L;\r\nP-1\\DLN:L;\r\n"),
              std::string::npos) << bytes;
}

// Gaps in group numbers are closed at the open and G list entries beyond the count are kept: the log
// names both, the save writes the new numbers and the entries, and a data source added or deleted
// afterwards keeps the uncounted entries after its list.
TEST_F(TmatsOpenTest, TheOpenLogsClosedNumberGapsAndUncountedSourceEntries)
{
    const std::string path = WriteTmats(
        "odd.tma", "G\\106:07;\r\nG\\DSI\\N:1;\r\nG\\DSI-1:A;\r\nG\\DST-1:RF;\r\nG\\DSI-2:B;\r\nG\\DST-2:RF;\r\n"
                   "T-3\\ID:A;\r\nT-5\\ID:B;\r\nP-2\\DLN:L1;\r\nP-5\\DLN:L2;\r\n");
    FakeUserInteraction ui;
    ui.AllowAnyMessage(Answer::No);  // the links stay without a data source
    ASSERT_TRUE(ProcessTmatsFile(&ui, path, false, false));
    const std::string log = ReadWorkFile(kErrorLogName);
    EXPECT_NE(log.find("\t4 group(s) were numbered anew to close the gaps in the numbers of their kind\n"
                       "\t(a group is looked up by its number up to the first one missing).\n"
                       "\tThey will be saved with their new numbers:\n"
                       "\t    T-3 is now T-1\n\t    T-5 is now T-2\n\t    P-2 is now P-1\n\t    P-5 is now P-2\n\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("G\\DSI\\N counts 1 data source(s); 2 entries of the data source list are numbered beyond "
                       "it."),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\t    G\\DSI-2:B;\n"), std::string::npos) << log;

    // A source added takes number 2; the uncounted entries move one on. Deleting A keeps them.
    EXPECT_EQ(AppendDataSourceEntry(nullptr, "C", "RF"), 2);
    ui.Expect("permanently delete Data Source 'A'", Answer::Yes);
    EXPECT_TRUE(DeleteDataSource(&ui, "A"));
    Globals().changed = true;
    ASSERT_TRUE(SaveTmatsFile(&ui));
    const std::string saved = test::ReadFileBytes(path);
    for (const char* line : {"G\\DSI\\N:1;", "G\\DSI-1:C;", "G\\DST-1:RF;", "G\\DSI-3:B;", "G\\DST-3:RF;",
                             "T-1\\ID:B;", "P-1\\DLN:L1;", "P-2\\DLN:L2;"})
        EXPECT_NE(saved.find(std::string(line) + "\r\n"), std::string::npos) << line << "\n" << saved;
}

// Many groups numbered anew are listed one to a line, the first 20 of them and a count of the rest, so
// that the messages window showing the log stays narrow.
TEST_F(TmatsOpenTest, ManyGroupsNumberedAnewAreListedOneToALine)
{
    std::string text = "G\\106:07;\r\n";
    for (int n = 2; n <= 48; n += 2)
        text += "T-" + std::to_string(n) + "\\ID:S" + std::to_string(n) + ";\r\n";
    const std::string path = WriteTmats("gaps.tma", text);
    FakeUserInteraction ui;
    ui.AllowAnyMessage(Answer::No);
    ASSERT_TRUE(ProcessTmatsFile(&ui, path, false, false));
    const std::string log = ReadWorkFile(kErrorLogName);
    const size_t start = log.find("\t24 group(s) were numbered anew");
    ASSERT_NE(start, std::string::npos) << log;
    const std::string entry = log.substr(start, log.find("\n\n", start) - start);
    std::vector<std::string> lines;
    for (size_t at = 0; at < entry.size();) {
        const size_t end = std::min(entry.find('\n', at), entry.size());
        lines.push_back(entry.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(lines.size(), 24u) << entry;  // three lines of text, 20 groups, the rest counted
    EXPECT_EQ(lines[3], "\t    T-2 is now T-1");
    EXPECT_EQ(lines[22], "\t    T-40 is now T-20");
    EXPECT_EQ(lines[23], "\t    ... and 4 more.");
    for (const std::string& line : lines)
        EXPECT_LE(line.size(), 100u) << line;
}

// Link names beyond the standard's 32 characters are taken whole at the open, as the multiplex group
// gives them: the PCM, measurement and bus links find their multiplex names, the embedded stream its
// format's entry, and nothing is reported, asked or made.
TEST_F(TmatsOpenTest, LinkNamesBeyond32CharactersResolveWholeAtTheOpen)
{
    const std::string pcm = "PCM stream of the airframe's forward equipment bay";
    const std::string embedded = "Embedded stream of the airframe's forward equipment bay";
    const std::string bus = "1553 bus of the airframe's forward equipment bay";
    const std::string path = WriteTmats(
        "long.tma", "G\\106:07;\r\nG\\DSI\\N:1;\r\nG\\DSI-1:SRC;\r\nG\\DST-1:RF;\r\nT-1\\ID:SRC;\r\nM-1\\ID:SRC;\r\n"
                    "M-1\\BB\\DLN:" + pcm + ";\r\nM-1\\SI\\N:1;\r\nM-1\\SI\\DLN-1:" + bus + ";\r\n"
                    "P-1\\DLN:" + pcm + ";\r\nP-1\\AEF\\N:1;\r\nP-1\\AEF\\DLN-1:" + embedded + ";\r\n"
                    "P-2\\DLN:" + embedded + ";\r\nD-1\\DLN:" + pcm + ";\r\nD-2\\DLN:" + embedded + ";\r\n"
                    "B-1\\DLN:" + bus + ";\r\n");
    FakeUserInteraction ui;  // any message fails the test
    ASSERT_TRUE(ProcessTmatsFile(&ui, path, false, false));
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_TRUE(Globals().fileOpen);
    EXPECT_FALSE(Globals().changed);
    EXPECT_FALSE(WorkFileExists("[vexa]MULT.M02"));
    EXPECT_FALSE(WorkFileExists("[vexa]DSRCE.T02"));
    EXPECT_EQ(GetDataSourceCount(nullptr), 1);
    EXPECT_EQ(FindDataLink(nullptr, 'P', pcm), 1);
    EXPECT_EQ(FindDataLink(nullptr, 'P', embedded), 2);
    EXPECT_EQ(FindDataLink(nullptr, 'B', bus), 1);
}

TEST_F(TmatsOpenTest, AFailedOpenLeavesNoDocumentAndNoWorkFiles)
{
    FakeUserInteraction ui;
    ui.Expect("Vexa Error #157");
    EXPECT_FALSE(ProcessTmatsFile(&ui, WriteTmats("cut.tma", "G\\PN:A;\r\nT-1\\ID:S;\r\nG\\TA:B"), false, false));
    EXPECT_FALSE(Globals().fileOpen);
    EXPECT_EQ(Globals().currentFile, "");
    EXPECT_EQ(WorkFolderFiles(), std::set<std::string>{});
}

// With a fixed output edition the document is converted to that edition as it is opened: G\\106
// follows it, a document of 106-11 is downgraded to 106-96 as well, and the conversion says so.
TEST_F(TmatsOpenTest, AFixedOutputEditionConvertsTheDocumentAtTheOpen)
{
    struct Case {
        const char* name;
        const char* file;
        const char* outputVersion;
        const char* general;  // the G work file afterwards
        const char* converted;  // the message shown; none when nothing was converted
    };
    const Case kCases[] = {
        {"changed", "G\\PN:A;\r\nG\\106:11;\r\n", "2009", "G\\PN:A;\nG\\106:09;\n", "from 106-11 to 106-09"},
        {"added", "G\\PN:A;\r\n", "2009", "G\\PN:A;\nG\\106:09;\n", "from 106-11 to 106-09"},
        {"removed before 1999", "G\\PN:A;\r\nG\\106:11;\r\nT-1\\ID:RF1;\r\nT-1\\RF4:OTHR;\r\n", "1996",
         "G\\PN:A;\n", "from 106-11 to 106-96"},
        {"already the edition", "G\\PN:A;\r\nG\\106:09;\r\n", "2009", "G\\PN:A;\nG\\106:09;\n", nullptr},
    };
    SetSetting(kKeyIrigOutputMethod, "2");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SetSetting(kKeyIrigOutputVersion, c.outputVersion);
        FakeUserInteraction ui;
        if (c.converted != nullptr)
            ui.Expect(std::string("This TMATS file was successfully converted ") + c.converted);
        ASSERT_TRUE(ProcessTmatsFile(&ui, WriteTmats("a.tma", c.file), false, false));
        EXPECT_EQ(Globals().documentEdition, IrigRevToYear(std::atoi(c.outputVersion)));
        EXPECT_EQ(Globals().changed, c.converted != nullptr);
        test::ExpectSameBytes(ReadWorkFile(kWorkFileGeneral), c.general, "G work file");
        EXPECT_FALSE(WorkFileExists("%s", kErrorLogName)) << ReadWorkFile(kErrorLogName);
        if (WorkFileExists(kWorkFileRfSource, 1)) {
            EXPECT_EQ(ReadWorkFile(NumberedWorkFileName(kWorkFileRfSource, 1)), "T-1\\ID:RF1;\nT-1\\RF4:OTHER;\n");
        }
        EXPECT_EQ(CloseTmatsFile(nullptr, false), CloseResult::Closed);
    }
}

// A conversion at the open that loads streams leaves the open's own reports in the log it shows.
TEST_F(TmatsOpenTest, TheOpenShowsItsReportsAfterAConversionThatLoadsStreams)
{
    SetSetting(kKeyIrigOutputMethod, "2");
    SetSetting(kKeyIrigOutputVersion, "2011");
    const std::string file =
        WriteTmats("streams.tma", "COMMENT: free-standing;\r\nG\\106:07;\r\nG\\DSI\\N:1;\r\nG\\DSI-1:RF1;\r\n"
                                  "G\\DST-1:RF;\r\nT-1\\ID:RF1;\r\nM-1\\ID:RF1;\r\nM-1\\BB\\DLN:LINK;\r\n" +
                                      test::ReadFileBytes(test::FixturePath("pcm/d_writer/all_types_2007.p")) +
                                      test::ReadFileBytes(test::FixturePath("pcm/d_writer/all_types_2007.d")));
    struct Window : FakeUserInteraction {
        bool ShowTextFile(std::string_view title, std::string_view, const std::string& path) override
        {
            shown.push_back(std::string(title) + "\n" + test::ReadFileBytes(path));
            return true;
        }
        std::vector<std::string> shown;
    } ui;
    ui.Expect("This TMATS file was successfully converted from 106-07 to 106-11");
    ASSERT_TRUE(ProcessTmatsFile(&ui, file, false, false));
    EXPECT_EQ(Globals().documentEdition, 2011);
    EXPECT_NE(ReadWorkFile(NumberedWorkFileName(kWorkFilePcmMeasurement, 1)).find("D-1\\LT-1-1:WDFR;"),
              std::string::npos);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].rfind("Vexa-9 Error Messages\n", 0), 0u) << ui.shown[0];
    EXPECT_NE(ui.shown[0].find("top-level comment"), std::string::npos) << ui.shown[0];
}

TEST_F(TmatsOpenTest, OpeningAnotherFileClosesTheFirst)
{
    ASSERT_TRUE(ProcessTmatsFile(nullptr, WriteTmats("a.tma", "G\\106:07;\r\nT-1\\ID:S;\r\n"), false, false));
    EXPECT_TRUE(WorkFileExists(kWorkFileRfSource, 1));
    EXPECT_EQ(Globals().documentEdition, 2007);
    ASSERT_TRUE(ProcessTmatsFile(nullptr, WriteTmats("b.tma", "G\\106:09;\r\nR-1\\ID:S;\r\n"), false, false));
    EXPECT_FALSE(WorkFileExists(kWorkFileRfSource, 1));
    EXPECT_TRUE(WorkFileExists(kWorkFileTapeSource, 1));
    EXPECT_EQ(Globals().currentFile, dir_.File("b.tma"));
    EXPECT_EQ(Globals().documentEdition, 2009);
}

// A report written after its document closed, or another opened, or a PCM edit was cancelled, names no
// data link: the stream forgets its link's name with the rest of it.
TEST_F(TmatsOpenTest, NoReportHeaderNamesTheLinkOfAStreamThatIsGone)
{
    const std::string withLink = WriteTmats(
        "link.tma", "G\\106:07;\nG\\DSI\\N:1;\nG\\DSI-1:RF1;\nG\\DST-1:RF;\nT-1\\ID:RF1;\nM-1\\ID:RF1;\n"
                    "M-1\\BB\\DLN:LINK;\n" +
                        test::ReadFileBytes(test::FixturePath("pcm/d_writer/all_types_2007.p")) +
                        test::ReadFileBytes(test::FixturePath("pcm/d_writer/all_types_2007.d")));
    const std::string other = WriteTmats("other.tma", "G\\106:07;\r\nR-1\\ID:S;\r\n");
    const auto header = [this] {
        const std::string path = dir_.File("header.txt");
        {
            FileStream file = FileStream::Open(path, "w");
            WriteReportHeader(&file, nullptr, "Report", nullptr, nullptr, 8, true, "");
        }
        return test::ReadFileBytes(path);
    };
    const std::pair<const char*, std::function<void()>> kEnds[] = {
        {"closed", [] { EXPECT_EQ(CloseTmatsFile(nullptr, false), CloseResult::Closed); }},
        {"another opened", [&other] { EXPECT_TRUE(ProcessTmatsFile(nullptr, other, false, false)); }},
        {"edit cancelled", [] { ThePcmStream().Clear(); }},
    };
    for (const auto& [end, act] : kEnds) {
        SCOPED_TRACE(end);
        FakeUserInteraction ui;
        ASSERT_TRUE(ProcessTmatsFile(&ui, withLink, false, false));
        ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
        EXPECT_NE(header().find("\nData Link: LINK\n"), std::string::npos);
        act();
        EXPECT_EQ(header().find("Data Link"), std::string::npos) << header();
    }
}

// Two recorders share link A: SRC1 records X and A, SRC2 records A and B. A stream kept in memory outlives
// no road that changes the group numbers or rewrites the groups: afterwards no report header names a
// link, and an edit of A loaded again reaches A's own P group, every other link's P group as it was.
TEST_F(TmatsOpenTest, AStreamInMemoryOutlivesNoChangeOfTheGroupNumbers)
{
    std::string text = "G\\106:07;\nG\\DSI\\N:2;\nG\\DSI-1:SRC1;\nG\\DST-1:STO;\nG\\DSI-2:SRC2;\nG\\DST-2:STO;\n"
                       "R-1\\ID:SRC1;\nR-1\\N:2;\nR-1\\TK1-1:1;\nR-1\\CDT-1:PCMIN;\nR-1\\CDLN-1:X;\n"
                       "R-1\\TK1-2:2;\nR-1\\CDT-2:PCMIN;\nR-1\\CDLN-2:A;\n"
                       "R-2\\ID:SRC2;\nR-2\\N:2;\nR-2\\TK1-1:1;\nR-2\\CDT-1:PCMIN;\nR-2\\CDLN-1:A;\n"
                       "R-2\\TK1-2:2;\nR-2\\CDT-2:PCMIN;\nR-2\\CDLN-2:B;\n";
    int n = 0;
    for (const auto& [link, words] : std::vector<std::pair<std::string, int>>{{"X", 10}, {"A", 20}, {"B", 30}}) {
        const std::string p = "P-" + std::to_string(++n) + "\\";
        const std::string d = "D-" + std::to_string(n) + "\\";
        text += p + "DLN:" + link + ";\n" + p + "TF:ONE;\n" + p + "F1:16;\n" + p + "MF\\N:1;\n" + p + "MF1:" +
                std::to_string(words) + ";\n" + p + "MF2:" + std::to_string(words * 16) + ";\n" + p + "MF4:16;\n" + p +
                "MF5:1110101110010000;\n" + d + "DLN:" + link + ";\n" + d + "ML\\N:1;\n" + d + "MLN-1:L;\n" + d +
                "MN\\N-1:0;\n";
    }
    const std::string path = WriteTmats("shared.tma", text);
    struct Road {
        const char* what;
        const char* loaded;
        std::function<bool(UserInteraction*)> run;
        std::map<std::string, std::string> frames;  // words per minor frame of each P link afterwards
        bool groupsRenumbered = true;                // no header names a link afterwards
    };
    const Road roads[] = {
        {"the other source deleted", "A", [](UserInteraction* ui) { return DeleteDataSource(ui, "SRC1"); },
         {{"A", "20"}, {"B", "30"}}},
        {"the stream's source deleted", "B", [](UserInteraction* ui) { return DeleteDataSource(ui, "SRC2"); },
         {{"X", "10"}, {"A", "20"}}},
        {"a source duplicated", "A",
         [](UserInteraction* ui) {
             return CopyDataSourceFiles(ui, "SRC2", 'T', [](std::string&, std::string&) { return true; });
         },
         {{"X", "10"}, {"A", "20"}, {"B", "30"}, {"A-1", "20"}, {"B-1", "30"}}},
        {"an edition conversion", "A",
         [](UserInteraction* ui) { return ConvertTmatsVersion(ui, 2007, 2009); },
         {{"X", "10"}, {"A", "20"}, {"B", "30"}}},
        // The group numbers stay, but the kept stream's name now belongs to another link's group.
        {"its link renamed and the name given to another link", "A",
         [](UserInteraction* ui) { return RenameDataLink(ui, "A", "Z", true) && RenameDataLink(ui, "B", "A", true); },
         {{"X", "10"}, {"Z", "20"}, {"A", "30"}},
         false},
    };
    const auto header = [this] {
        const std::string file = dir_.File("header.txt");
        {
            FileStream out = FileStream::Open(file, "w");
            WriteReportHeader(&out, nullptr, "Report", nullptr, nullptr, 8, true, "");
        }
        return test::ReadFileBytes(file);
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        FakeUserInteraction ui;
        ui.AllowAnyMessage(Answer::Yes);
        ASSERT_TRUE(ProcessTmatsFile(&ui, path, false, false));
        ASSERT_EQ(LoadStream(&ui, road.loaded), kLoadPcm);
        ASSERT_TRUE(road.run(&ui));
        if (road.groupsRenumbered) {
            EXPECT_EQ(header().find("Data Link"), std::string::npos) << header();
        }
        ASSERT_EQ(LoadStream(&ui, "A"), kLoadPcm);
        ThePcmStream().comment = "edited A";
        ThePcmStream().changed = true;
        ASSERT_TRUE(CommitChanges(&ui));
        const std::string saved = dir_.File("saved.tma");
        ASSERT_TRUE(SaveTmatsFileAs(&ui, saved));
        // Each P group of the saved file: its link, its words per minor frame, its comment.
        std::map<std::string, std::map<std::string, std::string>> groups;
        std::istringstream lines(test::ReadFileBytes(saved));
        for (std::string line; std::getline(lines, line);) {
            const size_t slash = line.find('\\');
            const size_t colon = line.find(':');
            if (line.rfind("P-", 0) == 0 && slash != std::string::npos && colon != std::string::npos)
                groups[line.substr(0, slash)][line.substr(slash + 1, colon - slash - 1)] =
                    line.substr(colon + 1, line.find(';') - colon - 1);
        }
        std::map<std::string, std::string> frames;
        for (auto& [prefix, codes] : groups) {
            EXPECT_TRUE(frames.emplace(codes["DLN"], codes["MF1"]).second) << "two P groups of " << codes["DLN"];
            EXPECT_EQ(codes["COM"], codes["DLN"] == "A" ? "edited A" : "") << prefix;
        }
        EXPECT_EQ(frames, road.frames);
        EXPECT_EQ(CloseTmatsFile(nullptr, false), CloseResult::Closed);
    }
}

TEST_F(TmatsOpenTest, NamedFileIsFoundWithoutQuotesAndWithItsExtension)
{
    struct Case {
        const char* name;
        std::vector<const char*> files;  // created in the test folder
        const char* given;                // relative to the test folder
        const char* opened;               // null: nothing opens
    };
    const Case kCases[] = {
        {"quotes and leading blanks", {"flight.tma"}, "flight.tma", "flight.tma"},
        {".tma before .tmt", {"flight.tma", "flight.tmt"}, "flight", "flight.tma"},
        {".tmt", {"flight.tmt"}, "flight", "flight.tmt"},
        {"upper-case extension", {"flight.TMA"}, "flight", "flight.TMA"},
        {"no such file", {}, "flight", nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        test::TempDir folder;
        for (const char* file : c.files)
            test::WriteFileBytes(folder.File(file), "G\\PN:A;\r\n");
        FakeUserInteraction ui;
        if (!c.opened)
            ui.Expect("Unable to open");
        const std::string given = "  \"" + folder.File(c.given) + "\"";
        EXPECT_EQ(OpenNamedTmatsFile(&ui, given), c.opened != nullptr);
        EXPECT_EQ(Globals().currentFile, c.opened ? folder.File(c.opened) : "");
        EXPECT_EQ(CloseTmatsFile(nullptr, false), CloseResult::Closed);
    }
}

// Closing a changed document: message 76 and what each answer leads to.
TEST_F(TmatsOpenTest, ClosingAChangedDocumentAsksFirst)
{
    struct Case {
        const char* name;
        bool named;             // the document has a file name
        Answer answer;
        const char* chosenPath;  // what the Save As hook answers (null: no hook)
        CloseResult result;
        const char* savedAs;     // the file that must exist afterwards (null: none)
    };
    const Case kCases[] = {
        {"No discards", true, Answer::No, nullptr, CloseResult::Closed, nullptr},
        {"Cancel keeps", true, Answer::Cancel, nullptr, CloseResult::Kept, nullptr},
        {"Yes saves under the name", true, Answer::Yes, nullptr, CloseResult::Closed, "doc.tma"},
        {"Yes without name or hook keeps", false, Answer::Yes, nullptr, CloseResult::Kept, nullptr},
        {"Yes without name asks the hook", false, Answer::Yes, "chosen.tma", CloseResult::Closed, "chosen.tma"},
        {"Yes, hook cancelled, keeps", false, Answer::Yes, "", CloseResult::Kept, nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        test::TempDir folder;
        const std::string source = folder.File("source.tma");
        test::WriteFileBytes(source, "G\\106:07;\r\nG\\PN:A;\r\n");
        ASSERT_TRUE(ProcessTmatsFile(nullptr, source, false, false));
        Globals().changed = true;
        Globals().currentFile = c.named ? folder.File("doc.tma") : "";
        DocumentHooks hooks;
        if (c.chosenPath) {
            const std::string chosen = *c.chosenPath ? folder.File(c.chosenPath) : "";
            hooks.chooseSavePath = [chosen](UserInteraction*) { return chosen; };
        }
        FakeUserInteraction ui;
        ui.Expect("WARNING: The TMATS file you have been editing, has been modified.\n\nSave it first?", c.answer);
        EXPECT_EQ(CloseTmatsFile(&ui, true, hooks), c.result);
        EXPECT_EQ(Globals().fileOpen, c.result == CloseResult::Kept);
        EXPECT_EQ(Globals().changed, c.result == CloseResult::Kept);
        EXPECT_EQ(WorkFileExists(kWorkFileGeneral), c.result == CloseResult::Kept);
        for (const char* name : {"doc.tma", "chosen.tma"})
            EXPECT_EQ(fs::exists(folder.File(name)), c.savedAs && std::string(c.savedAs) == name) << name;
        EXPECT_EQ(CloseTmatsFile(nullptr, false), CloseResult::Closed);
    }
}

TEST_F(TmatsOpenTest, AFailedSaveOnCloseKeepsTheDocument)
{
    ASSERT_TRUE(ProcessTmatsFile(nullptr, WriteTmats("a.tma", "G\\106:07;\r\n"), false, false));
    test::WriteFileBytes(dir_.File("file"), "not a folder");
    Globals().currentFile = dir_.File("file") + "/a.tma";
    Globals().changed = true;
    FakeUserInteraction ui;
    ui.Expect("Save it first?", Answer::Yes);
    ui.Expect("Unable to save '" + Globals().currentFile + "'\n\nReason: Not a directory");
    EXPECT_EQ(CloseTmatsFile(&ui, true), CloseResult::Kept);
    EXPECT_TRUE(Globals().fileOpen);
    EXPECT_TRUE(Globals().changed);
}

TEST_F(TmatsOpenTest, CloseWithoutChangesOrWithoutAskingDoesNotAsk)
{
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed);
        ASSERT_TRUE(ProcessTmatsFile(nullptr, WriteTmats("a.tma", "G\\106:07;\r\nT-1\\ID:S;\r\n"), false, false));
        Globals().changed = changed;
        FakeUserInteraction ui;  // fails on any message
        EXPECT_EQ(CloseTmatsFile(&ui, !changed), CloseResult::Closed);
        EXPECT_FALSE(Globals().fileOpen);
        EXPECT_FALSE(Globals().changed);
        EXPECT_EQ(Globals().currentFile, "");
        EXPECT_EQ(WorkFolderFiles(), std::set<std::string>{});
    }
}

// Every group work file but G, by name, with its bytes.
std::map<std::string, std::string> GroupsBesidesGeneral()
{
    std::map<std::string, std::string> groups;
    for (const std::string& name : WorkFolderFiles()) {
        if (name.rfind("[vexa]", 0) == 0 && name != kWorkFileGeneral)
            groups[name] = test::ReadFileBytes(WorkFilePath("%s", name.c_str()));
    }
    return groups;
}

TEST_F(TmatsOpenTest, NewDocumentFromTheTemplateSavesAndOpensAgain)
{
    FakeUserInteraction ui;
    ui.Expect("also create a new 'TMATS Template'", Answer::Yes);
    ui.ExpectWithCaptions("Which kind of TMATS Data Source", 1);
    ui.Expect("Do you want to create a new stream, too?", Answer::Yes);
    ui.ExpectChoice("What Type Of Stream?", 0);
    ASSERT_TRUE(ProcessTmatsFile(&ui, "", true, true));
    EXPECT_TRUE(ui.AllExpectationsMet());
    EXPECT_TRUE(Globals().fileOpen);
    EXPECT_TRUE(Globals().newFile);
    EXPECT_TRUE(Globals().changed);
    EXPECT_EQ(Globals().currentFile, "");
    EXPECT_EQ(Globals().documentEdition, kNewestEdition);
    const std::map<std::string, std::string> made = GroupsBesidesGeneral();
    EXPECT_EQ(made.size(), 4u);  // T-1, M-1, P-1, D-1

    // Saved for the first time: the header says "created", G\FN names the file.
    const std::string saved = dir_.File("new.tma");
    ASSERT_TRUE(SaveTmatsFile(&ui, [&saved](UserInteraction*) { return saved; }));
    const std::string text = test::ReadFileBytes(saved);
    for (const char* part : {"COMMENT: This file created on ", "G\\FN:new.tma;\r\n", "G\\106:11;\r\n",
                             "G\\DSI-1:RF Data Source;\r\n", "T-1\\ID:RF Data Source;\r\n",
                             "M-1\\BB\\DLN:PCM Stream 1;\r\n", "P-1\\MF2:32;\r\n", "D-1\\DLN:PCM Stream 1;\r\n"}) {
        SCOPED_TRACE(part);
        EXPECT_NE(text.find(part), std::string::npos);
    }
    EXPECT_FALSE(Globals().newFile);
    EXPECT_FALSE(Globals().changed);
    EXPECT_EQ(Globals().currentFile, saved);

    // Opened again, the document holds the same groups, and its link needs no data source.
    ASSERT_TRUE(ProcessTmatsFile(&ui, saved, false, false));
    EXPECT_FALSE(Globals().changed);
    EXPECT_EQ(Globals().documentEdition, kNewestEdition);
    EXPECT_EQ(GroupsBesidesGeneral(), made);
    EXPECT_TRUE(ui.AllExpectationsMet());
}

TEST_F(TmatsOpenTest, NewDocumentWithoutTheTemplateIsOpenUnchangedAndSaves)
{
    FakeUserInteraction ui;
    ui.Expect("also create a new 'TMATS Template'", Answer::No);
    ASSERT_TRUE(ProcessTmatsFile(&ui, "", true, true));
    EXPECT_TRUE(Globals().fileOpen);
    EXPECT_FALSE(Globals().changed);
    EXPECT_EQ(WorkFolderFiles(), std::set<std::string>{kWorkFileGeneral});
    const std::string saved = dir_.File("empty.tma");
    ASSERT_TRUE(SaveTmatsFile(&ui, [&saved](UserInteraction*) { return saved; }));
    ASSERT_TRUE(ProcessTmatsFile(&ui, saved, false, false));
    EXPECT_TRUE(GroupsBesidesGeneral().empty());
}

}  // namespace
}  // namespace vexa

// tests/document/tmats_save_test.cpp: building the TMATS file from work files, the header, G\FN, backups, failures.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/document_road.h"
#include "document/error_log.h"
#include "document/open_save_fixture.h"
#include "document/tmats_save.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"

namespace vexa {
namespace {

namespace fs = std::filesystem;
using test::FakeUserInteraction;

// The header line with the time of the save, and the header's rule (as long as that line).
const std::regex kHeaderLine(R"(COMMENT: This file (saved|created) on \d\d/\d\d/\d{4} at \d\d:\d\d:\d\d by the Vexa Software;)");

// The saved text with the time of the header replaced, so that it can be compared whole.
std::string WithoutTime(std::string text)
{
    // Just the date and time are replaced, so the word "saved" or "created" still has to match.
    // The placeholders are as wide as the real values, which keeps the length of the line
    // unchanged.
    return std::regex_replace(text, std::regex(R"(on \d\d/\d\d/\d{4} at \d\d:\d\d:\d\d)"), "on MM/DD/YYYY at HH:MM:SS");
}

// Builds the header as WithoutTime leaves it: rule, text line, rule. An expected file can
// therefore be this string followed by its commands.
std::string Header(const std::string& word = "saved")
{
    // With "saved" this text is 63 characters long, with "created" 65, so the rule has to be
    // derived from it and can't be a constant.
    const std::string text = "This file " + word + " on MM/DD/YYYY at HH:MM:SS by the Vexa Software;";
    // One star fewer than the text, because the closing ';' takes the last place: 62 stars and ';'
    // stand under the 63 characters of the "saved" text.
    const std::string rule = "COMMENT: " + std::string(text.size() - 1, '*') + ";\r\n";
    return rule + "COMMENT: " + text + "\r\n" + rule;
}

// Files left in |folder| besides the expected ones (temporary files of a failed save).
std::vector<std::string> FilesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted to let two listings of the
    // same folder compare equal.
    std::sort(names.begin(), names.end());
    return names;
}

// The tests skip the real opening of a file: they write the work files and set the global state
// that a save reads. That state is shared, so a test that runs several cases must put back
// whatever an earlier case changed.
class TmatsSaveTest : public test::DocumentTest {
protected:
    // An open document of |edition| made of the given work files (name -> LF lines).
    void OpenDocument(int edition, const std::map<std::string, std::string>& workFiles)
    {
        // Work files from an earlier call are not cleared here. A test that loops overwrites the
        // ones it names again and must delete others itself.
        for (const auto& [name, content] : workFiles)
            WriteWorkFile(name, content);
        // The flags changed and newFile are left alone here; a test that depends on them sets them
        // after this call.
        AppGlobals& globals = Globals();
        globals.fileOpen = true;
        globals.documentEdition = edition;
        globals.currentFile = dir_.File("doc.tma");
    }
    // Reads whatever the document's current name is, so after SaveTmatsFileAs it reads the new
    // file and also shows that the name was taken over.
    [[nodiscard]] std::string Saved() const { return test::ReadFileBytes(Globals().currentFile); }
};

TEST_F(TmatsSaveTest, GroupsComeInTheirFixedOrderWithTheirOwnNumbers)
{
    // The map hands the files over sorted by name, which differs from the order expected in the
    // result. Numbers have gaps on purpose: T-1 and T-3 without T-2, and P-2 and D-2 without a
    // first link, so groups must keep their numbers and not be counted afresh.
    OpenDocument(2007, {
                           {"[vexa]V.V01", "V-1\\ID:V;\n"},
                           {"[vexa]H.HHH", "H\\ID:HW;\n"},
                           {"[vexa]PCMPAM.A01", "A-1\\DLN:PAM;\n"},
                           {"[vexa]PCMS.S01", "S-1\\DLN:MSG;\n"},
                           {"[vexa]PCM1553.B01", "B-1\\DLN:BUS;\n"},
                           {"[vexa]PCMMEAS.D02", "D-2\\DLN:LINK2;\nD-2\\MN-1-1:TEMP;\n"},
                           {"[vexa]PCMFMT.P02", "P-2\\DLN:LINK2;\n"},
                           {"[vexa]MULT.M01", "M-1\\ID:MUX;\n"},
                           {"[vexa]DSRCE.R01", "R-1\\ID:TAPE;\n"},
                           {"[vexa]DSRCE.T03", "T-3\\ID:RF3;\n"},
                           {"[vexa]DSRCE.T01", "T-1\\ID:RF1;\n"},
                           {"[vexa]GTMP.G", "G\\PN:Program;\nG\\106:07;\n"},
                       });
    Globals().changed = true;
    FakeUserInteraction ui;
    ASSERT_TRUE(SaveTmatsFile(&ui));
    test::ExpectSameBytes(WithoutTime(Saved()),
                          Header() +
                              "G\\PN:Program;\r\nG\\106:07;\r\n"
                              "T-1\\ID:RF1;\r\nT-3\\ID:RF3;\r\n"
                              "R-1\\ID:TAPE;\r\n"
                              "M-1\\ID:MUX;\r\n"
                              "P-2\\DLN:LINK2;\r\n"
                              "D-2\\DLN:LINK2;\r\nD-2\\MN-1-1:TEMP;\r\n"
                              "B-1\\DLN:BUS;\r\n"
                              "S-1\\DLN:MSG;\r\n"
                              "A-1\\DLN:PAM;\r\n"
                              "H\\ID:HW;\r\n"
                              "V-1\\ID:V;\r\n",
                          "saved file");
    EXPECT_FALSE(Globals().changed);
    // Temporary files are recognised by a leading dot in their name.
    for (const std::string& name : FilesIn(dir_.Path()))
        EXPECT_NE(name[0], '.') << "temporary file left: " << name;
}

// Each group is checked twice, in the saved file and in the error log: a work file is listed in
// the log exactly when its group was left out of the file.
TEST_F(TmatsSaveTest, TheEditionKeepsLaterGroupsOutAndSaysSo)
{
    struct Case {
        int edition;
        bool header, messageGroups, vendorGroups;
    };
    // The limits differ by part: the header is there from the 1999 case on, the V group from 2004
    // and the S group from 2005. The 2004 row is the one that tells the two groups apart, with V-1
    // saved and S-2 left out.
    const Case kCases[] = {
        {1996, false, false, false}, {1999, true, false, false}, {2004, true, false, true}, {2005, true, true, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.edition);
        OpenDocument(c.edition, {{"[vexa]GTMP.G", "G\\PN:P;\n"},
                                 {"[vexa]PCMS.S02", "S-2\\DLN:MSG;\n"},
                                 {"[vexa]V.V01", "V-1\\ID:V;\n"}});
        // The log of the pass before must go, or its entries could be taken for groups left out in
        // this pass.
        DeleteWorkFiles(nullptr, "%s", kErrorLogName);
        ASSERT_TRUE(SaveTmatsFile(nullptr));
        const std::string saved = Saved();
        EXPECT_EQ(saved.find("COMMENT: This file saved") != std::string::npos, c.header);
        EXPECT_EQ(saved.find("S-2\\DLN:MSG;\r\n") != std::string::npos, c.messageGroups);
        EXPECT_EQ(saved.find("V-1\\ID:V;\r\n") != std::string::npos, c.vendorGroups);
        const std::string log = ReadWorkFile(kErrorLogName);
        // The comparison is the reverse of the one on the saved text: not finding the name in the
        // log is right when the group was saved.
        EXPECT_EQ(log.find("\t    [vexa]PCMS.S02\n") == std::string::npos, c.messageGroups) << log;
        EXPECT_EQ(log.find("\t    [vexa]V.V01\n") == std::string::npos, c.vendorGroups) << log;
    }
}

TEST_F(TmatsSaveTest, EverySaveLeavesOneHeaderAndKeepsOtherComments)
{
    // G codes that end in COMMENT are commands of the group, not the header.
    OpenDocument(2007, {{"[vexa]GTMP.G",
                         "G\\PN:P;\nG\\COM:see COMMENT: here;\nG\\COMMENT:x;\nG\\Comment:y;\nG\\106:07;\n"}});
    // Makes the first save write "created". Nothing in the test resets the flag, so "saved" in the
    // second header shows that the first save cleared it.
    Globals().newFile = true;
    ASSERT_TRUE(SaveTmatsFile(nullptr));
    EXPECT_NE(Saved().find("COMMENT: This file created on"), std::string::npos);
    ASSERT_TRUE(SaveTmatsFile(nullptr));
    const std::string saved = Saved();
    std::smatch header;
    ASSERT_TRUE(std::regex_search(saved, header, kHeaderLine));
    EXPECT_EQ(header[1], "saved");
    // The whole file is compared, so a second header or a lost COMMENT command would show up here,
    // which the search above would miss.
    test::ExpectSameBytes(WithoutTime(saved),
                          Header() +
                              "G\\PN:P;\r\nG\\COM:see COMMENT: here;\r\nG\\COMMENT:x;\r\nG\\Comment:y;\r\nG\\106:07;\r\n",
                          "second save");
}

TEST_F(TmatsSaveTest, FileNameGoesIntoGFnFrom2009)
{
    struct Case {
        const char* name;
        int edition;
        const char* general;
        const char* fileName;
        const char* savedGeneral;  // after the header
    };
    // The old value "C:\old\x.tmt" holds a colon and backslashes of its own, so the replacement
    // has to run up to the ';'. In a file name, ';' would end the command early and becomes '_'.
    // In the nested case G\FN isn't at the start of the command, so a new G\FN is added in front
    // and the nested one stays.
    const Case kCases[] = {
        {"before 2009 nothing changes", 2007, "G\\PN:P;\nG\\FN:old.tma;\n", "doc.tma", "G\\PN:P;\r\nG\\FN:old.tma;\r\n"},
        {"added as the first command", 2009, "G\\PN:P;\n", "doc.tma", "G\\FN:doc.tma;\r\nG\\PN:P;\r\n"},
        {"replaced where it stands", 2011, "G\\PN:P;\nG\\FN:C:\\old\\x.tmt;\nG\\TA:T;\n", "doc.tma",
         "G\\PN:P;\r\nG\\FN:doc.tma;\r\nG\\TA:T;\r\n"},
        {"no ';' in a value", 2011, "G\\PN:P;\n", "a;b.tma", "G\\FN:a_b.tma;\r\nG\\PN:P;\r\n"},
        {"a nested code ending in FN is not G\\FN", 2009, "G\\X\\G\\FN:nested;\n", "doc.tma",
         "G\\FN:doc.tma;\r\nG\\X\\G\\FN:nested;\r\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        OpenDocument(c.edition, {{"[vexa]GTMP.G", c.general}});
        ASSERT_TRUE(SaveTmatsFileAs(nullptr, dir_.File(c.fileName)));
        test::ExpectSameBytes(WithoutTime(Saved()), Header() + c.savedGeneral, c.name);
    }
}

TEST_F(TmatsSaveTest, LineBreaksInsideValuesAreRestored)
{
    // In a work file \x14\x15 stands for CR LF, and \x16 marks the next byte as literal: \x16\x14
    // gives \x14 and \x16\x16 gives one \x16. The literals are split before "b" and "c" because
    // those letters are hex digits and would be read as part of the escape.
    OpenDocument(1996, {{"[vexa]GTMP.G", "G\\COM:first\x14\x15second  \x14\x15;\nG\\TA:a\x16\x14" "b\x16\x15" "c\x16\x16;\n"}});
    ASSERT_TRUE(SaveTmatsFile(nullptr));
    // Edition 1996 writes no header, so the file can be compared without WithoutTime. The two
    // blanks after "second" stay, as they stand before a line break inside the value.
    test::ExpectSameBytes(Saved(), "G\\COM:first\r\nsecond  \r\n;\r\nG\\TA:a\x14" "b\x15" "c\x16;\r\n", "saved file");
}

// A work file is read in blocks: commands that cross from one block to the next, or are longer than
// a block, come out whole, as do the blanks and line breaks around them; an unfinished end is dropped.
TEST_F(TmatsSaveTest, CommandsAcrossReadBlocksAreSavedWhole)
{
    std::string work;
    std::string expected;
    // The values run from 0 to 1499 characters, for example 37 for i = 1 and 17 for i = 41, so the
    // commands end at shifting places in the blocks. Command 50 alone has 150000 characters.
    for (int i = 0; work.size() < 400000; ++i) {
        const std::string command = "G\\COM-" + std::to_string(i) + ":" +
                                    std::string(i == 50 ? 150000 : static_cast<size_t>(i * 37 % 1500), 'v');
        // Every fifth command gets blanks and a line break in front, every third gets blanks
        // before its ';', and i = 0, 15, 30 and so on get both. None of these appear in the
        // expected text.
        work += (i % 5 == 0 ? " \r\n\t" : "") + command + (i % 3 == 0 ? "   ;\n" : ";\n");
        expected += command + ";\r\n";
    }
    // This command has no ';', so nothing is added to the expected text for it.
    work += "G\\COM-last:cut off";
    OpenDocument(1996, {{"[vexa]GTMP.G", work}});
    ASSERT_TRUE(SaveTmatsFile(nullptr));
    test::ExpectSameBytes(Saved(), expected, "saved file");
}

// The busy popup says what the save is doing: the build, then each group as it is written.
TEST_F(TmatsSaveTest, TheBusyPopupShowsTheGroupBeingWritten)
{
    OpenDocument(2007, {{"[vexa]GTMP.G", "G\\PN:P;\n"},
                        {"[vexa]DSRCE.T01", "T-1\\ID:RF1;\n"},
                        {"[vexa]PCMFMT.P02", "P-2\\DLN:L;\n"}});
    FakeUserInteraction ui;
    ASSERT_TRUE(SaveTmatsFile(&ui));
    // In this order (other parts of the save may show texts of their own in between).
    const std::vector<std::string> expected = {"Building TMATS file", "Saving General Information",
                                               "Saving RF Attributes - Data source 1",
                                               "Saving PCM Format Attributes - Data link 2"};
    const std::vector<std::string>& shown = ui.BusyTexts();
    auto at = shown.begin();
    for (const std::string& text : expected) {
        // Each search starts where the last match was found, so a text shown too early doesn't
        // count, while other texts in between are passed over.
        at = std::find(at, shown.end(), text);
        ASSERT_NE(at, shown.end()) << "not shown in order: " << text << "\n" << ::testing::PrintToString(shown);
    }
    EXPECT_EQ(shown.back(), "") << "the popup's own text comes back";
}

TEST_F(TmatsSaveTest, OverwritingKeepsABackupUnlessSwitchedOff)
{
    for (const char* setting : {"1", "0"}) {
        SCOPED_TRACE(setting);
        SetSetting(kKeyCreateBackup, setting);
        OpenDocument(1996, {{"[vexa]GTMP.G", "G\\PN:new;\n"}});
        // Must follow OpenDocument, which sets the current file, and gives the save an old file to
        // overwrite.
        test::WriteFileBytes(Globals().currentFile, "G\\PN:old;\r\n");
        // The backup from the "1" pass would otherwise still be there in the "0" pass and look
        // like a new one.
        fs::remove(dir_.File("doc.bak"));
        ASSERT_TRUE(SaveTmatsFile(nullptr));
        EXPECT_EQ(Saved(), "G\\PN:new;\r\n");
        EXPECT_EQ(fs::exists(dir_.File("doc.bak")), *setting == '1');
        if (*setting == '1') {
            EXPECT_EQ(test::ReadFileBytes(dir_.File("doc.bak")), "G\\PN:old;\r\n");
        }
    }
}

// A save that fails leaves the file on disk as it was, reports why and keeps the document changed.
TEST_F(TmatsSaveTest, AFailedSaveLeavesTheOldFileAndSaysWhy)
{
    std::string measurements;
    // These lines come to about 62 KB, well above the 32 KB limit of the full-disk case, and give
    // the cancel case enough work to be interrupted in.
    for (int m = 1; m <= 2000; ++m)
        measurements += "D-1\\MN-1-" + std::to_string(m) + ":MEASUREMENT_" + std::to_string(m) + ";\n";
    const std::string kOld = "G\\PN:old;\r\n";
    struct Case {
        const char* name;
        std::function<void(const std::string& target)> arrange;
        const char* message;  // null: nothing is shown (a cancel)
        int cancelAfterPolls = 0;
        rlim_t sizeLimit = 0;
    };
    // A folder under a work file's name makes reading fail while the name still exists, which
    // differs from the missing G file. The full disk is imitated by a limit on file size, hence
    // the reason "File too large".
    const Case kCases[] = {
        {"the target is a folder", [](const std::string& t) { fs::remove(t); fs::create_directory(t); },
         "Reason: Is a directory"},
        {"the disk fills up", nullptr, "Reason: File too large", 0, 32 * 1024},
        {"a work file cannot be read", [](const std::string&) { fs::create_directory(WorkFile("[vexa]DSRCE.T02")); },
         "Unable to read 'Transmission Attributes' temporary file ([vexa]DSRCE.T02)."},
        {"the G work file is missing", [](const std::string&) { fs::remove(WorkFile("[vexa]GTMP.G")); },
         "Unable to read 'General Information' temporary file ([vexa]GTMP.G)."},
        {"a conversion store file cannot be read",
         [](const std::string&) {
             test::WriteFileBytes(WorkFile("[vexa]00000000.C_O"), "[A]\nDCT=NON\n");
             fs::create_directory(WorkFile("[vexa]00000001.C_O"));
         },
         "Unable to read 'Data Conversion' temporary file ([vexa]00000001.C_O)"},
        {"the user cancels half-way", nullptr, nullptr, 500},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A backup would add doc.bak to the folder and upset the comparison of the listings.
        SetSetting(kKeyCreateBackup, "0");
        OpenDocument(2004, {{"[vexa]GTMP.G", "G\\PN:new;\n"},
                            {"[vexa]DSRCE.T01", "T-1\\ID:RF;\n"},
                            {"[vexa]PCMMEAS.D01", measurements}});
        Globals().changed = true;
        const std::string target = Globals().currentFile;
        test::WriteFileBytes(target, kOld);
        // Runs after the work files and the old target are written, since it removes or replaces
        // some of them.
        if (c.arrange)
            c.arrange(target);
        // Taken after the arrangement, so that its own changes to the folder are not counted
        // against the save.
        const std::vector<std::string> before = FilesIn(dir_.Path());
        FakeUserInteraction ui;
        if (c.message)
            ui.Expect(c.message);
        ui.CancelAfterPolls(c.cancelAfterPolls);
        {
            // The limit lives just for this block, so it is lifted before the checks and the next
            // pass write files again.
            std::optional<test::FileSizeLimit> limit;
            if (c.sizeLimit != 0)
                limit.emplace(c.sizeLimit);
            EXPECT_FALSE(SaveTmatsFile(&ui));
        }
        // In the folder case the target has no bytes to compare.
        if (fs::is_regular_file(target)) {
            EXPECT_EQ(test::ReadFileBytes(target), kOld);
        }
        EXPECT_EQ(FilesIn(dir_.Path()), before) << "no temporary file is left behind";
        EXPECT_TRUE(Globals().changed);
        // The target may be a folder by now, and the next pass has to write a plain file under
        // that name.
        fs::remove_all(target);
        // OpenDocument doesn't write T02, so the folder made for one case would make the following
        // cases fail for the wrong reason.
        fs::remove_all(WorkFile("[vexa]DSRCE.T02"));
    }
}

TEST_F(TmatsSaveTest, TargetsThatCannotBeMadeAreReported)
{
    OpenDocument(2011, {{"[vexa]GTMP.G", "G\\PN:P;\n"}});
    test::WriteFileBytes(dir_.File("file"), "a file, not a folder");
    struct Case {
        std::string path;
        const char* reason;
    };
    // The first path goes through a plain file as if it were a folder, the second through a folder
    // that doesn't exist; the system reports a different reason for each.
    const Case kCases[] = {
        {dir_.File("file") + "/doc.tma", "Reason: Not a directory"},
        {dir_.File("missing") + "/doc.tma", "Reason: No such file or directory"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        FakeUserInteraction ui;
        ui.Expect("Unable to save '" + c.path + "'\n\n" + c.reason);
        EXPECT_FALSE(SaveTmatsFileAs(&ui, c.path));
        // The new name may be taken over only after a successful save, or the next plain save
        // would go to a path that can't be written.
        EXPECT_EQ(Globals().currentFile, dir_.File("doc.tma")) << "the document keeps its old name";
        EXPECT_EQ(ui.Messages().at(0).caption, "Error Saving TMATS File");
    }
}

TEST_F(TmatsSaveTest, AWriteErrorEndsTheGroupsWithItsReason)
{
    std::string commands;
    // About 67 KB of commands, more than a usual stream buffer holds, so the error comes up while
    // the groups are still being written and not first at closing.
    for (int i = 0; i < 4000; ++i)
        commands += "G\\COM:line " + std::to_string(i) + ";\n";
    OpenDocument(2011, {{"[vexa]GTMP.G", commands}});
    // On Linux this device opens normally, but writing to it fails with ENOSPC, so the failure
    // comes from the write and not from the opening.
    FileStream full = FileStream::Open("/dev/full", "wb");
    ASSERT_TRUE(full);
    // Starts at 0, so the ENOSPC checked below can only have been stored by the call.
    int writeError = 0;
    EXPECT_EQ(WriteTmatsGroups(nullptr, full, &writeError), CopyResult::WriteFailed);
    EXPECT_EQ(writeError, ENOSPC);
}

}  // namespace
}  // namespace vexa

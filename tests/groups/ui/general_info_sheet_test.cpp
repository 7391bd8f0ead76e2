// The general information sheet driven offscreen as a user drives it.
#include "groups/ui/general_info_sheet.h"

#include <algorithm>
#include <filesystem>
#include <regex>

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/document_road.h"
#include "app/ui/main_window.h"
#include "app/ui/tmats_tree.h"
#include "document/app_globals.h"
#include "document/data_sources.h"
#include "document/open_save_fixture.h"
#include "document/work_folder.h"
#include "groups/group_work_file.h"
#include "groups/ui/group_sheet_test_support.h"
#include "pcm/ui/pcm_sheet_test_support.h"
#include "support/fake_user_interaction.h"
#include "toolkit/ui/list_row_editor.h"
#include "toolkit/ui/list_user_actions.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/sheet_driver.h"

namespace vexa::test {
namespace {

// Drives the general information sheet through its controls and checks what reaches the G group's
// file in the work folder. A test sets the document edition, writes the group, queues the expected
// questions and a script for the sheet, then opens the sheet, and reads the file back once it has
// closed. Scripts and expected questions must be in place before the step that raises them. The
// document edition and the changed flag live in Globals(), so tests set what they depend on.
constexpr const char* kGFile = "[vexa]GTMP.G";

// Two contacts and two sources, plus an unknown command and a comment line the sheet has no
// control for. Several tests compare the file with this text byte for byte, so line ends and order
// matter.
const std::string kGroup =
    "G\\106:07;\r\nG\\PN:Prog;\r\nG\\POC\\N:2;\r\nG\\POC1-1:Ann;\r\nG\\POC2-1:Agency;\r\nG\\POC1-2:Bob;\r\n"
    "COMMENT:kept;\r\nG\\DSI\\N:2;\r\nG\\DSI-1:SRC;\r\nG\\DST-1:RF;\r\nG\\DSI-2:TAPE1;\r\nG\\DST-2:STO;\r\n"
    "G\\SC:S;\r\nG\\XYZ:unknown;\r\n";

// The G group's commands read back, for values by code.
GroupWorkFile ReadGroup(const std::string& path) { return ReadGroupFile("G\\", path); }

// Adds one step to the shared sheet fixture: opening the sheet with a script, with questions
// answered by ui_.
class GeneralInfoSheetTest : public GroupSheetTest {
protected:
    bool RunSheet(std::function<void(QDialog*)> script)
    {
        // The script has to be queued first, because the sheet opens and closes within the call
        // below. The result is that call's: true when the group was changed and written.
        WhenSheetShown(1, std::move(script));
        return EditGeneralInformation(nullptr, ui_);
    }
};

// Each page's controls show the group; a change on each page reaches its command, the others stay.
TEST_F(GeneralInfoSheetTest, EditsOfEachPageReachTheirCommands)
{
    // The edition decides the form of the dates written: 2007 gives a four-digit year, while the
    // 1996 test further down expects two digits.
    Globals().documentEdition = 2007;
    WriteWorkFile(kGFile, kGroup);
    ui_.Expect("Delete This Entry?", Answer::Yes);
    QString shownClassification;
    std::vector<std::string> shownTypes;
    const bool changed = RunSheet([&](QDialog* sheet) {
        // Read before anything is chosen, so it shows how the stored S is presented and not the
        // new choice.
        shownClassification = Control<QComboBox>(sheet, kGeneralClassificationId)->currentText();
        TypeOver(sheet, kGeneralProgramNameId, "NEWPROG");
        ChooseEntry(Control<QComboBox>(sheet, kGeneralClassificationId), "Top Secret");
        ClickTab(sheet, 2);
        auto* contacts = Control<QTreeWidget>(sheet, kGeneralContactListId);
        // Rows count from 0, so this is Bob, the second contact. Deleting him takes POC\N from 2
        // to 1 and leaves Ann at number 1.
        ClickRow(contacts, 1);
        ClickButton(sheet, kGeneralContactDeleteId);
        ClickTab(sheet, 3);
        shownTypes = ColumnTexts(Control<QTreeWidget>(sheet, kGeneralSourceListId), 0);
        ClickTab(sheet, 4);
        TypeInto(sheet, kGeneralCommentsId, "one");
        // Return is pressed as a key of its own to break the line in the comments; the break is
        // stored as CR LF within the value of COM.
        QTest::keyClick(Control(sheet, kGeneralCommentsId), Qt::Key_Return);
        QTest::keyClicks(Control(sheet, kGeneralCommentsId), "two");
        ClickText(sheet, "OK");
    });
    EXPECT_TRUE(changed);
    EXPECT_TRUE(Globals().changed);
    EXPECT_EQ(shownClassification, "Secret");
    EXPECT_EQ(shownTypes, (std::vector<std::string>{"RF", "Storage"}));
    const GroupWorkFile group = ReadGroup(WorkFile(kGFile));
    EXPECT_EQ(group.Text("PN"), "NEWPROG");
    // The group written above has no OD, so this date comes from the sheet when it writes the
    // change.
    EXPECT_TRUE(std::regex_match(group.Text("OD"), std::regex(R"(\d\d-\d\d-\d{4})"))) << group.Text("OD");
    EXPECT_EQ(group.Text("SC"), "T");
    EXPECT_EQ(group.Text("POC\\N"), "1");
    EXPECT_EQ(group.Text("POC1-1"), "Ann");
    // Asks for the stored value, not the text, so the command itself must be gone.
    EXPECT_FALSE(group.StoredValue("POC1-2").has_value());
    EXPECT_EQ(group.Text("COM"), "one\r\ntwo");
    // What the user did not touch stays as it was, unknown commands included.
    for (const auto& [code, value] : std::vector<std::pair<const char*, const char*>>{
             {"106", "07"}, {"XYZ", "unknown"}, {"DSI\\N", "2"}, {"DSI-1", "SRC"}, {"DST-1", "RF"},
             {"DSI-2", "TAPE1"}, {"DST-2", "STO"}, {"POC2-1", "Agency"}})
        EXPECT_EQ(group.Text(code), value) << code;
    // The comment line is not a G command, so it is looked for in the raw bytes of the file.
    EXPECT_NE(ReadWorkFile(kGFile).find("COMMENT:kept;"), std::string::npos);
}

// The type choices of a data source row follow the document's edition; a row added and then cancelled
// goes again.
TEST_F(GeneralInfoSheetTest, SourceTypeChoicesFollowTheEdition)
{
    struct Case {
        int edition;
        QStringList types;
    };
    // The list grows with the edition and Other stays last: 2001 offers three types, 2004 puts
    // Storage before Other, and 2009 puts three more between Storage and Other.
    const Case cases[] = {
        {2001, {"RF", "Tape", "Other"}},
        {2004, {"RF", "Tape", "Storage", "Other"}},
        {2009, {"RF", "Tape", "Storage", "Distributed Source", "Direct Source", "Reproducer", "Other"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edition);
        Globals().documentEdition = c.edition;
        WriteWorkFile(kGFile, kGroup);
        QStringList offered;
        // Starts at a count no list can have, so the check for 2 rows fails if the script never
        // gets that far.
        int rows = -1;
        EXPECT_FALSE(RunSheet([&](QDialog* sheet) {
            ClickTab(sheet, 3);
            WhenShown<RowEditorDialog>([&](RowEditorDialog* editor) {
                WhenShown<EnterValueBox>([&](EnterValueBox* box) {
                    auto* choices = box->findChild<QComboBox*>(ControlName(kValueFieldId));
                    for (int i = 0; choices != nullptr && i < choices->count(); ++i)
                        offered << choices->itemText(i);
                    // Escape leaves the value box without a choice; the row editor is then
                    // cancelled too, which takes the new row out again.
                    QTest::keyClick(choices, Qt::Key_Escape);
                });
                DoubleClickRow(ListViewById(editor, kRowEditorListId), 0);
                QTest::mouseClick(ControlById(editor, kRowEditorCancelId), Qt::LeftButton);
            });
            ClickButton(sheet, kGeneralSourceAddId);
            // Counted while the sheet is still open: the two original rows remain, so OK finds no
            // change and the file keeps its bytes.
            rows = ListViewCount(PropertySheetPage(3), kGeneralSourceListId);
            ClickText(sheet, "OK");
        }));
        EXPECT_EQ(offered, c.types);
        EXPECT_EQ(rows, 2);
        EXPECT_EQ(ReadWorkFile(kGFile), kGroup);
    }
}

// A contact added through the row editor is written after the others.
TEST_F(GeneralInfoSheetTest, AddedContactIsWrittenAfterTheOthers)
{
    Globals().documentEdition = 2007;
    WriteWorkFile(kGFile, kGroup);
    EXPECT_TRUE(RunSheet([](QDialog* sheet) {
        ClickTab(sheet, 2);
        WhenShown<RowEditorDialog>([](RowEditorDialog* editor) {
            AnswerValueBoxes({"Cid", "Lab"});
            DoubleClickRow(ListViewById(editor, kRowEditorListId), 0);
            DoubleClickRow(ListViewById(editor, kRowEditorListId), 1);
            QTest::mouseClick(ControlById(editor, kRowEditorOkId), Qt::LeftButton);
        });
        ClickButton(sheet, kGeneralContactAddId);
        // The row joins the list as soon as its editor is closed with OK, before the sheet itself
        // writes anything.
        EXPECT_EQ(ListViewCount(PropertySheetPage(2), kGeneralContactListId), 3);
        ClickText(sheet, "OK");
    }));
    const GroupWorkFile group = ReadGroup(WorkFile(kGFile));
    EXPECT_EQ(group.Text("POC\\N"), "3");
    EXPECT_EQ(group.Text("POC1-3"), "Cid");
    EXPECT_EQ(group.Text("POC2-3"), "Lab");
    EXPECT_EQ(group.Text("POC1-2"), "Bob");
}

// Contacts beyond the list's nine are announced, kept and numbered on after the rows shown.
TEST_F(GeneralInfoSheetTest, ContactsBeyondTheListAreAnnouncedAndKept)
{
    Globals().documentEdition = 2007;
    std::string bytes = "G\\POC\\N:12;\r\n";
    // Each contact is named after its number, so a later check can tell which one moved where.
    for (int n = 1; n <= 12; ++n)
        bytes += "G\\POC1-" + std::to_string(n) + ":C" + std::to_string(n) + ";\r\n";
    WriteWorkFile(kGFile, bytes);
    // Two messages in this order: the first as the sheet opens on 12 contacts, the second when the
    // delete button is clicked.
    ui_.Expect("This group holds 12 points of contact; only the first 9 are shown.");
    ui_.Expect("Delete This Entry?", Answer::Yes);
    int rows = 0;
    bool addEnabled = true;
    EXPECT_TRUE(RunSheet([&](QDialog* sheet) {
        ClickTab(sheet, 2);
        rows = ListViewCount(PropertySheetPage(2), kGeneralContactListId);
        // Taken before the delete, while all nine rows are in use; a full list offers no Add.
        addEnabled = Control(sheet, kGeneralContactAddId)->isEnabled();
        ClickRow(Control<QTreeWidget>(sheet, kGeneralContactListId), 0);
        ClickButton(sheet, kGeneralContactDeleteId);
        ClickText(sheet, "OK");
    }));
    EXPECT_EQ(rows, 9);
    EXPECT_FALSE(addEnabled);
    const GroupWorkFile group = ReadGroup(WorkFile(kGFile));
    EXPECT_EQ(group.Text("POC\\N"), "11");
    // Everything moves down by one. The shown C2 to C9 take numbers 1 to 8, and C10 to C12, which
    // were never listed, follow as 9 to 11, so POC1-11 holds C12.
    for (int n = 1; n <= 11; ++n)
        EXPECT_EQ(group.Text("POC1-" + std::to_string(n)), "C" + std::to_string(n + 1));
    // The last old number must go, or C12 would be stored twice.
    EXPECT_FALSE(group.StoredValue("POC1-12").has_value());
}

// OK without a change and Cancel after a change (not saved) leave the file's bytes alone.
TEST_F(GeneralInfoSheetTest, UnchangedOkAndCancelLeaveTheFileAlone)
{
    Globals().documentEdition = 2007;
    WriteWorkFile(kGFile, kGroup);
    // OK alone is not a change: the call returns false and the file is not altered.
    EXPECT_FALSE(RunSheet([](QDialog* sheet) { ClickText(sheet, "OK"); }));
    EXPECT_EQ(ReadWorkFile(kGFile), kGroup);
    // Queued only for the second run, where Cancel meets unsaved edits. Edits on two pages still
    // lead to a single question.
    ui_.Expect("Save changes before closing?", Answer::No);
    EXPECT_FALSE(RunSheet([](QDialog* sheet) {
        TypeOver(sheet, kGeneralProgramNameId, "OTHER");
        ClickTab(sheet, 4);
        TypeInto(sheet, kGeneralCommentsId, "x");
        ClickText(sheet, "Cancel");
    }));
    EXPECT_EQ(ReadWorkFile(kGFile), kGroup);
    EXPECT_FALSE(Globals().changed);
}

// A missing group is announced; the sheet opens empty and a change creates the file.
TEST_F(GeneralInfoSheetTest, MissingGroupIsCreatedByAChange)
{
    // No G file is written here, which is what makes the group missing.
    Globals().documentEdition = 1996;
    ui_.Expect("Previous 'General Information (G)' TMATS definition was not found. Creating new definition");
    EXPECT_TRUE(RunSheet([](QDialog* sheet) {
        // The revision number is the only edit; both dates checked below are filled in by the
        // sheet.
        TypeOver(sheet, kGeneralRevisionNumberId, "2");
        ClickText(sheet, "OK");
    }));
    const GroupWorkFile group = ReadGroup(WorkFile(kGFile));
    EXPECT_EQ(group.Text("RN"), "2");
    // A 1996 document writes its dates with two digits of the year; the revision date comes with it.
    EXPECT_TRUE(std::regex_match(group.Text("OD"), std::regex(R"(\d\d-\d\d-\d\d)"))) << group.Text("OD");
    EXPECT_EQ(group.Text("RD"), group.Text("OD"));
}

// Renaming a source that has groups asks first; Yes renames it in every group and the Cancel button
// becomes Close; No puts the row back.
TEST_F(GeneralInfoSheetTest, RenamingASourceRenamesItEverywhere)
{
    Globals().documentEdition = 2007;
    // The same source name stands in the G list, a T group and an M group, so a rename has to
    // reach three files.
    WriteWorkFile(kGFile, "G\\DSI\\N:1;\r\nG\\DSI-1:SRC;\r\nG\\DST-1:RF;\r\n");
    WriteWorkFile("[vexa]DSRCE.T01", "T-1\\ID:SRC;\r\nT-1\\RF1:2200;\r\n");
    WriteWorkFile("[vexa]MULT.M01", "M-1\\ID:SRC;\r\n");
    const auto renameRow = [](QDialog* sheet, const QString& name) {
        ClickTab(sheet, 3);
        ClickRow(Control<QTreeWidget>(sheet, kGeneralSourceListId), 0);
        WhenShown<RowEditorDialog>([name](RowEditorDialog* editor) {
            AnswerValueBox(name);
            DoubleClickRow(ListViewById(editor, kRowEditorListId), 1);
            QTest::mouseClick(ControlById(editor, kRowEditorOkId), Qt::LeftButton);
        });
        ClickButton(sheet, kGeneralSourceEditId);
    };

    ui_.Expect("You are about to rename this data source from 'SRC' to 'KEEP'", Answer::No);
    std::vector<std::string> names;
    // A refused rename counts as no change, so OK returns false.
    EXPECT_FALSE(RunSheet([&](QDialog* sheet) {
        renameRow(sheet, "KEEP");
        // Read with the sheet still open, to show that the row itself went back to SRC.
        names = ColumnTexts(Control<QTreeWidget>(sheet, kGeneralSourceListId), 1);
        ClickText(sheet, "OK");
    }));
    EXPECT_EQ(names, std::vector<std::string>{"SRC"});
    EXPECT_EQ(ReadWorkFile("[vexa]DSRCE.T01"), "T-1\\ID:SRC;\r\nT-1\\RF1:2200;\r\n");

    ui_.Expect("You are about to rename this data source from 'SRC' to 'NEWNAME'", Answer::Yes);
    std::string renamedT;
    QString cancelText;
    EXPECT_TRUE(RunSheet([&](QDialog* sheet) {
        renameRow(sheet, "NEWNAME");
        // Read before OK: after Yes the T group already holds the new name on disk, so leaving the
        // sheet could no longer take the rename back.
        renamedT = ReadWorkFile("[vexa]DSRCE.T01");
        cancelText = Control<QPushButton>(sheet, kIdSheetCancel)->text();
        ClickText(sheet, "OK");
    }));
    EXPECT_NE(renamedT.find("T-1\\ID:NEWNAME;"), std::string::npos);
    EXPECT_EQ(cancelText, "Close");
    EXPECT_NE(ReadWorkFile("[vexa]MULT.M01").find("M-1\\ID:NEWNAME;"), std::string::npos);
    EXPECT_EQ(ReadGroup(WorkFile(kGFile)).Text("DSI-1"), "NEWNAME");
    EXPECT_TRUE(Globals().changed);
}

// Entries of the source list numbered beyond G\DSI\N describe no data source: a row added takes the
// next number and they move one on, a row deleted leaves their numbers, and neither loses its text; the
// data sources the document road reads afterwards are the rows.
TEST_F(GeneralInfoSheetTest, EntriesBeyondTheCountAreKeptAndMoveOn)
{
    // One way of editing the source list: what is done to it, the data sources read afterwards,
    // the G commands expected and the codes that must be gone.
    struct Case {
        const char* what;
        bool deleteFirst;
        bool add;
        std::vector<std::string> sources;
        std::vector<std::pair<const char*, const char*>> commands;
        std::vector<const char*> gone;
    };
    // Each case starts with A counted at number 1 and B beyond the count at number 2. Adding C
    // gives it number 2 and moves B to 3. Deleting A leaves the count at 0 and B at 2. Doing both
    // puts C at number 1, so B need not move and no number 3 appears.
    const Case cases[] = {
        {"add", false, true, {"A", "C"},
         {{"DSI\\N", "2"}, {"DSI-1", "A"}, {"DSI-2", "C"}, {"DST-2", "RF"}, {"DSI-3", "B"}, {"DST-3", "TAP"}},
         {}},
        {"delete", true, false, {}, {{"DSI\\N", "0"}, {"DSI-2", "B"}, {"DST-2", "TAP"}}, {"DSI-1", "DST-1"}},
        {"delete and add", true, true, {"C"},
         {{"DSI\\N", "1"}, {"DSI-1", "C"}, {"DST-1", "RF"}, {"DSI-2", "B"}, {"DST-2", "TAP"}},
         {"DSI-3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Globals().documentEdition = 2007;
        WriteWorkFile(kGFile, "G\\DSI\\N:1;\r\nG\\DSI-1:A;\r\nG\\DST-1:STO;\r\nG\\DSI-2:B;\r\nG\\DST-2:TAP;\r\n");
        // The question is expected only where a row is deleted; queued for the plain add it would
        // stay unanswered and fail the check at the end of the case.
        if (c.deleteFirst)
            ui_.Expect("Delete This Entry?", Answer::Yes);
        EXPECT_TRUE(RunSheet([&c](QDialog* sheet) {
            ClickTab(sheet, 3);
            if (c.deleteFirst) {
                ClickRow(Control<QTreeWidget>(sheet, kGeneralSourceListId), 0);
                ClickButton(sheet, kGeneralSourceDeleteId);
            }
            if (c.add) {
                WhenShown<RowEditorDialog>([](RowEditorDialog* editor) {
                    // Only the name is typed. The type stays as the new row came, which is why the
                    // cases expect RF for C.
                    AnswerValueBox("C");
                    DoubleClickRow(ListViewById(editor, kRowEditorListId), 1);
                    QTest::mouseClick(ControlById(editor, kRowEditorOkId), Qt::LeftButton);
                });
                ClickButton(sheet, kGeneralSourceAddId);
            }
            ClickText(sheet, "OK");
        }));
        const GroupWorkFile group = ReadGroup(WorkFile(kGFile));
        for (const auto& [code, value] : c.commands)
            EXPECT_EQ(group.Text(code), value) << code;
        for (const char* code : c.gone)
            EXPECT_FALSE(group.StoredValue(code).has_value()) << code;
        // Reads the sources as the rest of the program does. B is missing from every expected
        // list, since its number lies beyond DSI\N.
        std::vector<std::string> sources;
        (void)CollectDataSourceNames(nullptr, &sources);
        EXPECT_EQ(sources, c.sources);
        EXPECT_TRUE(ui_.AllExpectationsMet());
    }
}

// A source named beyond the standard's 32 characters is listed whole, and its definition opens its own
// T group, not a new one; the name stays whole in the G list.
TEST_F(GeneralInfoSheetTest, ASourceNamedBeyond32CharactersOpensItsOwnDefinition)
{
    Globals().documentEdition = 2007;
    // 38 characters long; cut to 32 it would end in "32_CH" and no longer match the ID of the T
    // group.
    const std::string name = "SOURCE_RF_NAME_LONGER_THAN_32_CHARS_XX";
    WriteWorkFile(kGFile, "G\\DSI\\N:1;\r\nG\\DSI-1:" + name + ";\r\nG\\DST-1:RF;\r\n");
    WriteWorkFile("[vexa]DSRCE.T01", "T-1\\ID:" + name + ";\r\nT-1\\RF1:2200;\r\n");
    std::vector<std::string> shown;
    // This first opening only looks at the name column and cancels, so nothing may be written
    // before the definition is opened.
    WhenSheetShown(1, [&shown](QDialog* general) {
        ClickTab(general, 3);
        shown = ColumnTexts(Control<QTreeWidget>(general, kGeneralSourceListId), 1);
        ClickText(general, "Cancel");
    });
    EXPECT_FALSE(EditGeneralInformation(nullptr, ui_));
    EXPECT_EQ(shown, std::vector<std::string>{name});
    // The script runs on the source's own definition sheet, not on the general one, and its choice
    // shows below as GST5 of the T group.
    EditFirstSourceFromGeneralSheet([](QDialog* sheet) {
        ClickTab(sheet, 2);
        ChooseEntry(Control<QComboBox>(sheet, 164), "APC");
        ClickText(sheet, "OK");
    });
    EXPECT_EQ(ReadGroupFile("T-1\\", WorkFile("[vexa]DSRCE.T01")).Text("GST5"), "APC");
    // A second T file would mean that the long name was not matched and a new definition was
    // begun.
    EXPECT_FALSE(WorkFileExists("%s", "[vexa]DSRCE.T02"));
    EXPECT_EQ(ReadGroup(WorkFile(kGFile)).Text("DSI-1"), name);
}

// Every G group of every real file keeps its commands when the sheet writes it back (a change taken
// back again makes the sheet write) and keeps its bytes at Cancel.
TEST_F(GeneralInfoSheetTest, RealGroupsKeepTheirCommands)
{
    VEXA_REQUIRE_ANCHOR_FOLDER("samples/text");
    ForEachRealDocument([&](FakeUserInteraction& ui) {
        const std::string path = WorkFile(kGFile);
        // Kept so that the second half can start from the original bytes after the first half has
        // rewritten the file.
        const std::string bytes = ReadWorkFile(kGFile);
        const std::vector<std::string> before = ReadGroup(path).Commands();
        WhenSheetShown(1, [](QDialog* sheet) {
            ClickTab(sheet, 4);
            // Leaves the comments as they were but still counts as an edit, so OK writes the whole
            // group without a real difference.
            TypeAndTakeBack(sheet, kGeneralCommentsId);
            ClickText(sheet, "OK");
        });
        EXPECT_TRUE(EditGeneralInformation(nullptr, ui));
        // After a write the commands and their order are compared, not the bytes; the bytes are
        // held to only after Cancel.
        EXPECT_EQ(ReadGroup(path).Commands(), before);

        WriteWorkFile(kGFile, bytes);
        // The expectation goes to the interaction object handed in for this document, the same one
        // the sheet is opened with.
        ui.Expect("Save changes before closing?", Answer::No);
        WhenSheetShown(1, [](QDialog* sheet) {
            ClickTab(sheet, 4);
            TypeInto(sheet, kGeneralCommentsId, "x");
            ClickText(sheet, "Cancel");
        });
        EXPECT_FALSE(EditGeneralInformation(nullptr, ui));
        EXPECT_EQ(ReadWorkFile(kGFile), bytes);
    });
}

// General Information is enabled with a document and opens the sheet, from the menu and from a double
// click on the tree's item; OK with a change marks the document changed.
TEST_F(GeneralInfoSheetTest, MenuAndTreeOpenTheSheet)
{
    MainWindow window;
    window.show();
    // No document is open yet, so the refreshed menu must keep the command disabled.
    window.UpdateEditMenu();
    EXPECT_FALSE(window.Command(kCmdEditGeneral)->isEnabled());
    ASSERT_NO_FATAL_FAILURE(OpenDocument(dir_.File("doc.tma"), "G\\106:07;\r\nG\\PN:P;\r\nG\\DSI\\N:1;\r\nG\\DSI-1:SRC;\r\n"
                                                                 "G\\DST-1:RF;\r\nT-1\\ID:SRC;\r\n"));
    // Cleared after opening, so that a set flag below can only come from the edit in the sheet.
    Globals().changed = false;
    window.UpdateEditMenu();
    ASSERT_TRUE(window.Command(kCmdEditGeneral)->isEnabled());
    // Each script serves one opening, so the double click on the tree further down gets its own.
    WhenSheetShown(1, [](QDialog* sheet) {
        TypeOver(sheet, kGeneralProgramNameId, "MENU");
        ClickText(sheet, "OK");
    });
    window.Command(kCmdEditGeneral)->trigger();
    EXPECT_TRUE(Globals().changed);
    EXPECT_EQ(ReadGroup(WorkFile(kGFile)).Text("PN"), "MENU");

    WhenSheetShown(1, [](QDialog* sheet) {
        TypeOver(sheet, kGeneralProgramNameId, "TREE");
        ClickText(sheet, "OK");
    });
    // The second name differs from the first, so finding TREE in the file proves that this opening
    // wrote it and not the menu's.
    ASSERT_NO_FATAL_FAILURE(DoubleClickTreeItem("General Information"));
    EXPECT_EQ(ReadGroup(WorkFile(kGFile)).Text("PN"), "TREE");
}

}  // namespace
}  // namespace vexa::test

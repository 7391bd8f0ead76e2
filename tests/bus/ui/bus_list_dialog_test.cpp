// The bus list driven offscreen as a user drives it, over a link's B group.
#include "bus/ui/bus_list_dialog.h"

#include <filesystem>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "bus/ui/bus_sheet.h"
#include "document/app_globals.h"
#include "document/open_save_fixture.h"
#include "pcm/measurement_name_registry.h"
#include "pcm/pcm_stream.h"
#include "pcm/ui/pcm_sheet_test_support.h"
#include "support/fake_user_interaction.h"
#include "toolkit/ui/list_user_actions.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/sheet_driver.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa::test {
namespace {

constexpr const char* kOtherFile = "[vexa]PCM1553.B01";
constexpr const char* kBFile = "[vexa]PCM1553.B02";
const std::string kOther = "B-1\\DLN:OTHER;\nB-1\\NBS\\N:1;\nB-1\\BID-1:111;\nB-1\\BNA-1:Elsewhere;\n";
// Two buses, each with one message; the first message has the measurement ALT.
const std::string kGroup =
    "B-2\\DLN:BUS1;\nB-2\\BP:OD;\nB-2\\NBS\\N:2;\n"
    "B-2\\BID-1:001;\nB-2\\BNA-1:First;\nB-2\\BT-1:1553;\nB-2\\NMS\\N-1:1;\nB-2\\MID-1-1:1;\nB-2\\MNA-1-1:M1;\n"
    "B-2\\MN\\N-1-1:1;\nB-2\\MN-1-1-1:ALT;\n"
    "B-2\\BID-2:010;\nB-2\\BNA-2:Second;\nB-2\\BT-2:A429;\nB-2\\NMS\\N-2:1;\nB-2\\MID-2-1:1;\nB-2\\MNA-2-1:M2;\n"
    "B-2\\TRN-2-1:NAV;\nB-2\\TRA-2-1:00101;\nB-2\\MN\\N-2-1:0;\nB-2\\COM:hello;\n";

// The list's rows, cells joined by '|'.
std::vector<std::string> Rows(QWidget* dialog)
{
    std::vector<std::string> rows;
    const QTreeWidget* list = ListViewById(dialog, kBusListId);
    for (int r = 0; list && r < list->topLevelItemCount(); ++r) {
        std::string row;
        for (int c = 0; c < list->columnCount(); ++c)
            row += (c ? "|" : "") + list->topLevelItem(r)->text(c).toStdString();
        rows.push_back(row);
    }
    return rows;
}

void Click(QWidget* dialog, int id)
{
    auto* button = qobject_cast<QPushButton*>(ControlById(dialog, id));
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

class BusListDialogTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        Globals().documentEdition = 2009;
        ThePcmStream().dataLinkName = "BUS1";
        WriteWorkFile(kOtherFile, kOther);
        WriteWorkFile(kBFile, kGroup);
        ASSERT_TRUE(RegisterMeasurementName(nullptr, "ALT", 2));
        EndMeasurementNameEdit(true);
    }
    void TearDown() override
    {
        ++StepGeneration();
        DocumentTest::TearDown();
    }
    bool Run(std::function<void(BusListDialog*)> script)
    {
        WhenShown<BusListDialog>(std::move(script));
        return EditBusLink(nullptr, ui_, "BUS1");
    }
    FakeUserInteraction ui_;
};

// Deleting the first bus and OK: the B group holds the former second bus, with its message, under
// index 1; the deleted bus's measurement name is free again; the other link's group is untouched.
TEST_F(BusListDialogTest, DeletingTheFirstBusMovesTheSecondToIndexOne)
{
    std::vector<std::string> before, after;
    std::string parity;
    ui_.Expect("Delete This Entry?", Answer::Yes);
    EXPECT_TRUE(Run([&](BusListDialog* dialog) {
        before = Rows(dialog);
        parity = qobject_cast<QComboBox*>(ControlById(dialog, kBusParityId))->currentText().toStdString();
        ClickRow(ListViewById(dialog, kBusListId), 0);
        Click(dialog, kBusDeleteId);
        after = Rows(dialog);
        Click(dialog, 1);
    }));
    EXPECT_EQ(before, (std::vector<std::string>{"001|First|1553", "010|Second|A429"}));
    EXPECT_EQ(parity, "ODD");
    EXPECT_EQ(after, (std::vector<std::string>{"010|Second|A429"}));
    EXPECT_EQ(ReadWorkFile(kBFile),
              "B-2\\DLN:BUS1;\nB-2\\BP:OD;\nB-2\\NBS\\N:1;\n"
              "B-2\\BID-1:010;\nB-2\\BNA-1:Second;\nB-2\\BT-1:A429;\nB-2\\TK\\N-1:0;\nB-2\\NMS\\N-1:1;\n"
              "B-2\\MID-1-1:1;\nB-2\\MNA-1-1:M2;\nB-2\\TRN-1-1:NAV;\nB-2\\TRA-1-1:00101;\nB-2\\MN\\N-1-1:0;\nB-2\\COM:hello;\n");
    EXPECT_EQ(ReadWorkFile(kOtherFile), kOther);
    EXPECT_EQ(MeasurementNameLinkNumber("ALT"), 0);
    EXPECT_TRUE(Globals().changed);
}

// The comments keep every byte when another edit is saved, no-break spaces (0xA0) too.
TEST_F(BusListDialogTest, CommentsKeepTheirNoBreakSpacesWhenTheListIsSaved)
{
    std::string group = kGroup;
    group.replace(group.find("COM:hello;"), 10, "COM:hel\xA0lo \x80\xA0;");
    WriteWorkFile(kBFile, group);
    ui_.Expect("Delete This Entry?", Answer::Yes);
    EXPECT_TRUE(Run([&](BusListDialog* dialog) {
        ClickRow(ListViewById(dialog, kBusListId), 0);
        Click(dialog, kBusDeleteId);
        Click(dialog, 1);
    }));
    const std::string written = ReadWorkFile(kBFile);
    EXPECT_NE(written.find("B-2\\NBS\\N:1;\n"), std::string::npos) << written;
    EXPECT_NE(written.find("B-2\\COM:hel\xA0lo \x80\xA0;\n"), std::string::npos) << written;
}

// A delete that the user discards (Cancel, then No to saving) leaves the group and the released
// name as they were; so does a group text that cannot be written, which keeps the list open.
TEST_F(BusListDialogTest, NothingIsCopiedBackUnlessTheGroupTextWasWritten)
{
    for (const bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "cancelled" : "write failed");
        std::error_code error;
        std::filesystem::remove_all(WorkFile("1553.TMP.new"), error);
        if (!writable)
            std::filesystem::create_directory(WorkFile("1553.TMP.new"));  // the new text cannot be written
        ui_.Expect("Delete This Entry?", Answer::Yes);
        if (!writable)
            ui_.Expect("Unable to open 1553 Definition File");
        ui_.Expect("Items have changed", Answer::No);
        bool stillOpen = false;
        EXPECT_FALSE(Run([&](BusListDialog* dialog) {
            ClickRow(ListViewById(dialog, kBusListId), 0);
            Click(dialog, kBusDeleteId);
            if (!writable) {
                Click(dialog, 1);
                stillOpen = dialog->isVisible();
            }
            Click(dialog, 2);
        }));
        EXPECT_EQ(stillOpen, !writable);
        EXPECT_EQ(ReadWorkFile(kBFile), kGroup);
        EXPECT_EQ(MeasurementNameLinkNumber("ALT"), 2);
        EXPECT_FALSE(Globals().changed);
        EXPECT_TRUE(ui_.AllExpectationsMet());
    }
}

// The columns and the parity list follow the edition; a bus number that is not three binary digits
// is reported with its key and value and gets no row.
TEST_F(BusListDialogTest, EditionAndBadBusNumbersShapeTheList)
{
    struct Case {
        int edition;
        std::vector<std::string> rows;
        bool parityEnabled;
    };
    for (const Case& c : {Case{2009, {"010|Second|A429"}, true}, Case{1999, {"010|Second"}, false}}) {
        SCOPED_TRACE(c.edition);
        Globals().documentEdition = c.edition;
        std::string group = kGroup;
        group.replace(group.find("BID-1:001"), 9, "BID-1:1000");
        WriteWorkFile(kBFile, group);
        ui_.Expect("TMATS command found: BID-1:1000");
        std::vector<std::string> rows;
        bool parityEnabled = true;
        std::string comment;
        EXPECT_FALSE(Run([&](BusListDialog* dialog) {
            rows = Rows(dialog);
            parityEnabled = ControlById(dialog, kBusParityId)->isEnabled();
            comment = qobject_cast<QPlainTextEdit*>(ControlById(dialog, kBusCommentsId))->toPlainText().toStdString();
            Click(dialog, 1);
        }));
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(parityEnabled, c.parityEnabled);
        EXPECT_EQ(comment, "hello");
        EXPECT_TRUE(ui_.AllExpectationsMet());
    }
}

}  // namespace
}  // namespace vexa::test

namespace vexa::test {
namespace {

// A bus whose number the list cannot show (message 319) keeps its place in the count: counted by the
// group it stays counted, numbered beyond NBS\N it stays beyond, through a comment-only OK and a delete
// of the bus before it; a bus added takes the index after it, which the count then reaches.
TEST_F(BusListDialogTest, AHiddenBusKeepsItsPlaceInTheCount)
{
    enum class Edit { Comment, DeleteFirst, Add };
    struct Case {
        const char* what;
        int count;
        Edit edit;
        std::vector<std::string> lines;  // commands the group holds afterwards
    };
    const Case cases[] = {
        {"counted, comment", 2, Edit::Comment, {"B-2\\NBS\\N:2", "B-2\\BID-2:10000000", "B-2\\COM:hello more"}},
        {"beyond the count, comment", 1, Edit::Comment,
         {"B-2\\NBS\\N:1", "B-2\\BID-2:10000000", "B-2\\BNA-2:Hidden", "B-2\\COM:hello more"}},
        {"beyond the count, first deleted", 1, Edit::DeleteFirst,
         {"B-2\\NBS\\N:0", "B-2\\BID-1:10000000", "B-2\\BNA-1:Hidden"}},
        {"beyond the count, bus added", 1, Edit::Add,
         {"B-2\\NBS\\N:3", "B-2\\BID-2:10000000", "B-2\\BNA-2:Hidden", "B-2\\BID-3:011", "B-2\\BNA-3:Bus #2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        WriteWorkFile(kBFile, "B-2\\DLN:BUS1;\nB-2\\NBS\\N:" + std::to_string(c.count) +
                                  ";\nB-2\\BID-1:001;\nB-2\\BNA-1:First;\nB-2\\BT-1:1553;\nB-2\\NMS\\N-1:0;\n"
                                  "B-2\\BID-2:10000000;\nB-2\\BNA-2:Hidden;\nB-2\\BT-2:1553;\nB-2\\NMS\\N-2:0;\n"
                                  "B-2\\COM:hello;\n");
        ui_ = FakeUserInteraction();
        ui_.Expect("TMATS command found: BID-2:10000000");
        if (c.edit == Edit::DeleteFirst)
            ui_.Expect("Delete This Entry?", Answer::Yes);
        EXPECT_TRUE(Run([&c](BusListDialog* dialog) {
            switch (c.edit) {
            case Edit::Comment: {
                auto* comments = qobject_cast<QPlainTextEdit*>(ControlById(dialog, kBusCommentsId));
                QApplication::setActiveWindow(dialog);
                comments->setFocus();
                comments->moveCursor(QTextCursor::End);
                QTest::keyClicks(comments, " more");
                break;
            }
            case Edit::DeleteFirst:
                ClickRow(ListViewById(dialog, kBusListId), 0);
                Click(dialog, kBusDeleteId);
                break;
            case Edit::Add:
                WhenSheetShown(1, [](QDialog* sheet) {
                    ChooseEntry(qobject_cast<QComboBox*>(ControlById(sheet, kBusNumberId)), "011");
                    ClickText(sheet, "OK");
                });
                Click(dialog, kBusAddId);
                break;
            }
            Click(dialog, 1);
        }));
        const std::string group = ReadWorkFile(kBFile);
        for (const std::string& line : c.lines)
            EXPECT_NE(group.find(line + ";\n"), std::string::npos) << line << "\n" << group;
        EXPECT_TRUE(ui_.AllExpectationsMet());
    }
}

}  // namespace
}  // namespace vexa::test

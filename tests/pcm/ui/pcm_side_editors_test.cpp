// tests/pcm/ui/pcm_side_editors_test.cpp: the ID counter, frame sync and measurement filter editors driven
// as a user drives them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "pcm/cell_creation.h"
#include "pcm/id_counters.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_d_group.h"
#include "pcm/ui/async_format_sheet.h"
#include "pcm/ui/cell_creation_dialogs.h"
#include "pcm/ui/frame_sync_dialog.h"
#include "pcm/ui/id_counter_dialog.h"
#include "pcm/ui/measurement_filter_dialog.h"
#include "pcm/ui/pcm_sheet_test_support.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "toolkit/ui/list_row_editor.h"
#include "toolkit/ui/list_user_actions.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/sheet_driver.h"

namespace vexa::test {
namespace {

class SideEditorUiTest : public PcmSheetTestBase {};

template <typename T = QWidget>
T* Find(QWidget* window, int id)
{
    T* control = qobject_cast<T*>(ControlById(window, id));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

// A click on a control; on a radio button, on its mark (the text may end before the middle).
void Click(QWidget* window, int id)
{
    QWidget* control = Find(window, id);
    if (control == nullptr)
        return;
    if (qobject_cast<QRadioButton*>(control))
        QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, QPoint(6, control->height() / 2));
    else
        QTest::mouseClick(control, Qt::LeftButton);
}

void Retype(QLineEdit* edit, const QString& text)
{
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// A new counter: its values entered, the end value following; OK keeps it, Cancel (after the
// question) takes it away again.
TEST_F(SideEditorUiTest, NewIdCounterIsKeptOnOkAndRemovedOnCancel)
{
    MakeFormat(8, 16, 2009);
    const PcmStream& s = ThePcmStream();
    std::string endValue;
    std::string caption;
    WhenShown<IdCounterDialog>([&](IdCounterDialog* dialog) {
        caption = dialog->windowTitle().toStdString();
        Retype(Find<QLineEdit>(dialog, 315), "FRAMES");
        AnswerValueBox("5");
        Click(dialog, 302);
        endValue = ControlText(dialog, 304);
        ChooseEntry(Find<QComboBox>(dialog, 306), "DECrease");
        EXPECT_EQ(ControlText(dialog, 304), "0");  // no counter value below 0
        ChooseEntry(Find<QComboBox>(dialog, 306), "INCrease");
        Click(dialog, 1);
    });
    EXPECT_EQ(CreateIdCounter(nullptr, ui_, 3), 1);
    EXPECT_EQ(caption, "Create New ID Counter Definition (FWP: 3)");
    EXPECT_EQ(endValue, "20");
    ASSERT_EQ(s.GetFwpType(3), kFwpIdCounterWord);
    const IdCounterDefinition* counter = s.GetIdCounter(s.GetFwpIdCounterIndex(3));
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->name, "FRAMES");
    EXPECT_EQ(counter->initialValue, "5");
    EXPECT_EQ(counter->endValue, "20");
    EXPECT_EQ(counter->countDirection, "INC");
    EXPECT_EQ(counter->transferOrder, "D");

    ui_.Expect("Items have changed", Answer::No);
    WhenShown<IdCounterDialog>([](IdCounterDialog* dialog) { Click(dialog, 2); });
    EXPECT_EQ(CreateIdCounter(nullptr, ui_, 5), 0);
    EXPECT_EQ(s.GetFwpType(5), kFwpDataWord);
    EXPECT_EQ(CountIdCounters(), 1);
}

// Frame numbers outside the frames or out of order are refused; a name of another counter keeps the
// dialog open; Delete frees the counter.
TEST_F(SideEditorUiTest, IdCounterEditsAreCheckedAndDeleteFreesTheCounter)
{
    MakeFormat(8, 16, 2007);
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 2));
    const PcmStream& s = ThePcmStream();
    ui_.Expect("The ending subframe number this ID COUNTER is invalid.");
    ui_.Expect("Ending subframe number must be greater than starting subframe number.");
    ui_.Expect("Another ID counter at frame word position #1 has the same name");
    int transferOrders = 0;
    WhenShown<IdCounterDialog>([&](IdCounterDialog* dialog) {
        transferOrders = Find<QComboBox>(dialog, 301)->count();
        AnswerValueBox("17");
        Click(dialog, 305);
        AnswerValueBox("1");
        Click(dialog, 305);
        EXPECT_EQ(ControlText(dialog, 305), "16");
        AnswerValueBox("8");
        Click(dialog, 305);
        Retype(Find<QLineEdit>(dialog, 315), "SFID");
        Click(dialog, 1);
        EXPECT_TRUE(dialog->isVisible());
        Retype(Find<QLineEdit>(dialog, 315), "sfid");  // case counts
        Click(dialog, 1);
    });
    EXPECT_EQ(ShowIdCounterDialog(nullptr, ui_, 2, true), 1);
    EXPECT_EQ(transferOrders, 2);  // "Default" only from 2009
    EXPECT_EQ(s.GetIdCounter(s.GetFwpIdCounterIndex(2))->name, "sfid");
    EXPECT_EQ(s.GetIdCounter(s.GetFwpIdCounterIndex(2))->endFrame, "8");

    WhenShown<IdCounterDialog>([](IdCounterDialog* dialog) { Click(dialog, 802); });
    EXPECT_EQ(ShowIdCounterDialog(nullptr, ui_, 1, true), 1);
    EXPECT_EQ(s.GetFwpType(1), kFwpDataWord);
    EXPECT_EQ(CountIdCounters(), 1);
}

// Delete names the measurements of the counter's subframes: No keeps the dialog open and the counter;
// Yes ends the dialog, the subframe's column a plain data word and its measurement gone.
TEST_F(SideEditorUiTest, IdCounterDeleteNamesTheMeasurementsThatGoWithIt)
{
    MakeFormat(8, 16, 2007);
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
    ASSERT_TRUE(SelectIdCounter(nullptr, 3, "SUBA", 0, 4, 1, 0));
    MeasurementLocation* record = GetCellByIndex(3, 2);
    ASSERT_NE(record, nullptr);
    record->name = "INSUB";
    record->locationType = "SF";
    const PcmStream& s = ThePcmStream();
    ui_.Expect("ID counter 'SFID' and the 1 measurement(s) it holds: INSUB?", Answer::No);
    ui_.Expect("ID counter 'SFID' and the 1 measurement(s) it holds: INSUB?", Answer::Yes);
    bool openAfterNo = false;
    WhenShown<IdCounterDialog>([&](IdCounterDialog* dialog) {
        Click(dialog, 802);
        openAfterNo = dialog->isVisible();
        Click(dialog, 802);
    });
    EXPECT_EQ(ShowIdCounterDialog(nullptr, ui_, 1, true), 1);
    EXPECT_TRUE(ui_.AllExpectationsMet());
    EXPECT_TRUE(openAfterNo);
    EXPECT_EQ(CountIdCounters(), 0);
    EXPECT_EQ(s.GetFwpType(1), kFwpDataWord);
    EXPECT_EQ(s.GetFwpType(3), kFwpDataWord);
    EXPECT_TRUE(GetCellByIndex(3, 1)->name.empty());
    EXPECT_FALSE(IsSubframeNameInUse("SUBA"));
}

// Lengths give their patterns, the radix converts the shown pattern, typing stores what is a pattern
// and refuses the rest with the stream's messages.
TEST_F(SideEditorUiTest, SyncPatternDialogRefusesInvalidPatterns)
{
    MakeFormat(8, 4, 2009);
    PcmStream& s = ThePcmStream();
    ASSERT_TRUE(s.SetFrameSyncPattern(nullptr, "111"));
    ui_.Expect("ERROR: Frame Sync Pattern can not be any longer than 33 characters");
    ui_.Expect("Invalid field in Frame Sync Pattern. The Frame Sync Pattern must be a string of 1's and 0's");
    std::string shownHex;
    WhenShown<FrameSyncPatternDialog>([&](FrameSyncPatternDialog* dialog) {
        auto* patterns = Find<QComboBox>(dialog, 101);
        ChooseEntry(Find<QComboBox>(dialog, 102), "16");
        EXPECT_EQ(patterns->currentText().toStdString(), RecommendedSyncPattern(16));
        Click(dialog, 565);
        shownHex = patterns->currentText().toStdString();
        ChooseEntry(Find<QComboBox>(dialog, 102), "4");
        EXPECT_EQ(patterns->currentText(), "F");
        QLineEdit* edit = patterns->lineEdit();
        Retype(edit, "3 FFFF FFFF");  // the last digit makes 34 bits
        Retype(edit, "EB9G");         // the G is refused; EB9 stays stored
        EXPECT_EQ(ControlText(dialog, 102), "12");
        Click(dialog, 564);
        Click(dialog, 1);
    });
    EXPECT_EQ(ShowFrameSyncPatternDialog(nullptr, ui_), 1);
    EXPECT_EQ(shownHex, "EB90");
    EXPECT_FALSE(s.hexSyncFlag);
    EXPECT_EQ(s.syncPattern, "111 010 111 001");
    EXPECT_EQ(s.GetFwpWordLength(0), 12);
}

// A double click steps a row's value; OK writes the list; a stream without measurements opens nothing.
TEST_F(SideEditorUiTest, FilterListIsSteppedByDoubleClicks)
{
    MakeFormat(6, 4, 2009);
    PcmStream& s = ThePcmStream();
    s.dGroupNumber = 1;
    ui_.Expect("There are no measurements defined in this PCM stream.");
    EXPECT_EQ(ShowMeasurementFilterList(nullptr, ui_), 0);
    s.fwps[2].rows[0].name = "PRES";
    s.fwps[3].rows[0].name = "ALT";
    Write(FormatText(kWorkFileMeasurementFilter, 1), "D-1\\SMF\\N-1:1;\nD-1\\SMF\\SMN-1-1:PRES;\n");
    WhenShown<MeasurementFilterDialog>([](MeasurementFilterDialog* dialog) {
        QTreeWidget* list = ListViewById(dialog, 806);
        DoubleClickRow(list, 0);
        DoubleClickRow(list, 1);
        Click(dialog, 1);
    });
    EXPECT_EQ(ShowMeasurementFilterList(nullptr, ui_), 1);
    EXPECT_EQ(Bytes(FormatText(kWorkFileMeasurementFilter, 1)), "D-1\\SMF\\N-1:1;\nD-1\\SMF\\SMN-1-1:ALT;\n");
}

}  // namespace
}  // namespace vexa::test

// ---- Asynchronous formats ------------------------------------------------------------------------------

namespace vexa::test {
namespace {

class AsyncSheetTest : public SideEditorUiTest {
protected:
    void SetUp() override
    {
        SideEditorUiTest::SetUp();
        MakeFormat(8, 4, 2009);
        // The stream's own link and two more PCM links.
        Write("[vexa]PCMFMT.P01", "P-1\\DLN:LINK;\n");
        for (int p = 2; p <= 3; ++p)
            Write(FormatText("[vexa]PCMFMT.P%2.2d", p), FormatText("P-%d\\DLN:EMB%d;\n", p, p - 1));
    }
    static void ChooseLink(QDialog* sheet, const QString& name)
    {
        ClickTab(sheet, 1);
        auto* list = Control<QListWidget>(sheet, 319);
        const QList<QListWidgetItem*> items = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(items.front()).center());
    }
    static std::vector<int> FormatsAt(int fwp, int frame)
    {
        std::vector<int> numbers;
        (void)CollectAsyncFormatsInRange(fwp, frame, numbers);
        return numbers;
    }
};

// A new embedded format: its data link chosen, supercommutated over three contiguous words, one mask
// refused as too long and then entered; a data merge format added in the same cell; Delete Stream on
// the first takes only that one away and the other is numbered 1.
TEST_F(AsyncSheetTest, FormatsAreAddedPlacedAndDeleted)
{
    const PcmStream& s = ThePcmStream();
    ui_.ExpectWithCaptions("Do you wish to create a new \"Async Embedded\" stream", 1);
    ui_.Expect("The word length for this Frame Word Position is 16.  You have entered a bitmask that is 17 characters");
    WhenSheetShown(1, [](QDialog* sheet) {
        ChooseLink(sheet, "EMB1");
        ClickTab(sheet, 2);
        ChooseEntry(Control<QComboBox>(sheet, 309), "Yes");
        AnswerValueBox("3");
        ClickButton(sheet, 310);
        ClickTab(sheet, 3);
        QTreeWidget* list = ListViewById(PropertySheetPage(3), 322);
        EXPECT_EQ(ListViewCount(PropertySheetPage(3), 322), 3);
        ClickListRow(list, 1);
        AnswerValueBoxes({"11111111111111111", "11110000"});
        ClickButton(sheet, 3222);
        ClickText(sheet, "OK");
    });
    EXPECT_EQ(EditAsyncFormatSheet(nullptr, ui_, nullptr, 3, 1), 1);
    ASSERT_EQ(s.asyncFormatCount, 1);
    EXPECT_EQ(s.GetAsyncName(1), "EMB1");
    EXPECT_EQ(s.GetAsyncSupercom(1), "3");
    EXPECT_EQ(s.GetAsyncLocationType(1), "CW");
    for (int fwp : {3, 4, 5})
        EXPECT_EQ(FormatsAt(fwp, 1), std::vector<int>{1}) << fwp;
    EXPECT_EQ(FindAsyncFormatCell(4, 1, 1)->bitMask, "11110000");
    EXPECT_EQ(FindAsyncFormatCell(5, 1, 1)->bitMask, std::string(16, '1'));

    ui_.ExpectWithCaptions("Do you wish to create a new \"Async Embedded\" stream", 2);
    WhenSheetShown(1, [](QDialog* sheet) {
        ChooseLink(sheet, "EMB2");  // EMB1 is carried already: not offered
        EXPECT_TRUE(Control<QListWidget>(sheet, 319)->findItems("EMB1", Qt::MatchExactly).isEmpty());
        ClickTab(sheet, 4);
        AnswerValueBox("8");
        ClickButton(sheet, 3227);
        ClickText(sheet, "OK");
    });
    EXPECT_EQ(EditAsyncFormatSheet(nullptr, ui_, nullptr, 3, 1), 1);
    ASSERT_EQ(s.asyncFormatCount, 2);
    EXPECT_EQ(s.GetAsyncKind(2), kAsyncDataMerge);
    EXPECT_EQ(s.GetAsyncDataBits(2), 8);
    EXPECT_EQ(FormatsAt(3, 1), (std::vector<int>{1, 2}));

    ui_.Expect("You are about to delete the link to this Asynchronous Embedded PCM Format definition.", Answer::Yes);
    WhenSheetShown(1, [](QDialog* sheet) { ClickText(sheet, "Delete Stream"); });
    EXPECT_EQ(EditAsyncFormatSheet(nullptr, ui_, "EMB1", 3, 1), 1);
    ASSERT_EQ(s.asyncFormatCount, 1);
    EXPECT_EQ(s.GetAsyncName(1), "EMB2");
    EXPECT_EQ(FormatsAt(3, 1), std::vector<int>{1});
    EXPECT_TRUE(FormatsAt(4, 1).empty());
    EXPECT_TRUE(FormatsAt(5, 1).empty());
}

// The box answers the button pressed, counted from 1: Cancel, and a box closed without a button, make no
// format and open no sheet.
TEST_F(AsyncSheetTest, CancelOrAClosedQuestionMakesNoFormat)
{
    for (const int answer : {3, 0}) {
        SCOPED_TRACE(answer);
        ui_.ExpectWithCaptions("Do you wish to create a new \"Async Embedded\" stream", answer);
        QString opened;
        QTimer closer;  // a sheet that opens is noted and cancelled, so that the test ends
        closer.setInterval(0);
        QObject::connect(&closer, &QTimer::timeout, [&opened] {
            if (auto* sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget()); sheet && sheet->isVisible()) {
                opened = sheet->windowTitle();
                sheet->done(0);
            }
        });
        closer.start();
        EXPECT_EQ(EditAsyncFormatSheet(nullptr, ui_, nullptr, 3, 1), 0);
        EXPECT_EQ(opened.toStdString(), "");
        EXPECT_EQ(ThePcmStream().asyncFormatCount, 0);
        EXPECT_TRUE(ui_.AllExpectationsMet());
    }
}

}  // namespace
}  // namespace vexa::test

// ---- The first ID counter chosen by the user; the measurement definition options -------------------

namespace vexa::test {
namespace {

// The question is answered Yes and the position chosen in the "Enter ID Counter FWP" box.
TEST_F(SideEditorUiTest, FirstIdCounterPositionIsChosenInTheChoiceBox)
{
    MakeFormat(8, 16, 2007);
    InstallIdCounterPositionChooser();
    ui_.Expect("Measurement 'TEMP' is a subcommutated measurement", Answer::Yes);
    std::string title;
    WhenShown<EnterValueBox>([&title](EnterValueBox* box) {
        title = box->windowTitle().toStdString();
        auto* choices = box->findChild<QComboBox*>(ControlName(kValueFieldId));
        ChooseEntry(choices, "4");
        QTest::keyClick(choices, Qt::Key_Return);
    });
    const bool made = SelectIdCounter(&ui_, 5, "TEMP", -1, 16, 1, 0);
    SetIdCounterPositionChooser({});
    EXPECT_TRUE(made);
    EXPECT_EQ(title, "Enter ID Counter FWP");
    EXPECT_EQ(ThePcmStream().GetFwpType(4), kFwpIdCounterWord);
    EXPECT_EQ(ThePcmStream().GetFwpType(5), kFwpSubframeColumn);
}

// A new, empty 2007 stream without the choice made: the options come up with Cancel disabled; "all
// methods" and Ok store "0" and turn word/frame-only creation off. Later openings do not ask.
TEST_F(SideEditorUiTest, MeasurementDefinitionOptionsAreAskedOnce)
{
    MakeFormat(8, 16, 2007);
    bool cancelEnabled = true;
    WhenShown<QDialog>([&cancelEnabled](QDialog* dialog) {
        cancelEnabled = Find(dialog, 2)->isEnabled();
        Click(dialog, 101);
        Click(dialog, 1);
    });
    DecideWdfrCreation(nullptr, ui_);
    EXPECT_FALSE(cancelEnabled);
    EXPECT_EQ(GetProfileText(kSectionVexa, kKeyWdFrCreation, "", Globals().iniPath), "0");
    EXPECT_FALSE(ThePcmStream().createWdfrEntries);
    SetIni(kKeyWdFrCreation, "1");
    DecideWdfrCreation(nullptr, ui_);  // no dialog now
    EXPECT_TRUE(ThePcmStream().createWdfrEntries);
    Globals().documentEdition = 1999;
    DecideWdfrCreation(nullptr, ui_);
    EXPECT_FALSE(ThePcmStream().createWdfrEntries);
}

// A data word column holding a measurement cannot become a subframe column before 106-11 (message 231).
TEST_F(SideEditorUiTest, ColumnWithMeasurementsTakesNoIdCounter)
{
    MakeFormat(8, 16, 2005);
    ThePcmStream().fwps[3].rows[0].name = "PRES";
    ui_.Expect("This Frame Word Position already contains measurements.");
    EXPECT_EQ(CreateSubcommutatedColumn(nullptr, ui_, 3), 0);
    EXPECT_EQ(ThePcmStream().GetFwpType(3), kFwpDataWord);
}

}  // namespace
}  // namespace vexa::test

namespace vexa::test {
namespace {

class AsyncFrameNumberTest : public SideEditorUiTest {
protected:
    void SetUp() override
    {
        SideEditorUiTest::SetUp();
        MakeFormat(8, 4, 2011);
        Write("[vexa]PCMFMT.P01", "P-1\\DLN:LINK;\n");
        Write("[vexa]PCMFMT.P02", "P-2\\DLN:EMB1;\n");
    }
};

// From 106-11 a new placement lists one triple over every frame; its end frame edited in the row editor
// is stored with the format.
TEST_F(AsyncFrameNumberTest, TriplesAreEditedOnTheFrameNumberPage)
{
    ui_.ExpectWithCaptions("Do you wish to create a new \"Async Embedded\" stream", 1);
    std::vector<std::string> firstRow(4);
    WhenSheetShown(1, [&firstRow](QDialog* sheet) {
        ClickTab(sheet, 1);
        auto* links = Control<QListWidget>(sheet, 319);
        const auto items = links->findItems("EMB1", Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        QTest::mouseClick(links->viewport(), Qt::LeftButton, Qt::NoModifier, links->visualItemRect(items.front()).center());
        ClickTab(sheet, 4);
        QWidget* page = PropertySheetPage(4);
        ASSERT_EQ(ListViewCount(page, 3223), 1);
        for (int column = 0; column < 4; ++column)
            (void)ListViewGetText(page, 3223, 0, column, &firstRow[static_cast<size_t>(column)]);
        ClickListRow(ListViewById(page, 3223), 0);
        WhenShown<RowEditorDialog>([](RowEditorDialog* editor) {
            WhenShown<EnterValueBox>([](EnterValueBox* box) {
                ChooseEntry(box->findChild<QComboBox*>(ControlName(kValueFieldId)), "2");
                QTest::keyClick(box->findChild<QComboBox*>(ControlName(kValueFieldId)), Qt::Key_Return);
            });
            DoubleClickRow(ListViewById(editor, kRowEditorListId), 3);
            QTest::mouseClick(ControlById(editor, kRowEditorOkId), Qt::LeftButton);
        });
        ClickButton(sheet, 3225);
        ClickText(sheet, "OK");
    });
    EXPECT_EQ(EditAsyncFormatSheet(nullptr, ui_, nullptr, 3, 1), 1);
    EXPECT_EQ(firstRow, (std::vector<std::string>{"3", "1", "1", "4"}));
    std::vector<FrameTriple> triples;
    ASSERT_TRUE(ThePcmStream().GetAsyncFrameTriples(1, 3, triples));
    ASSERT_EQ(triples.size(), 1u);
    EXPECT_EQ(triples[0].start, 1);
    EXPECT_EQ(triples[0].interval, 1);
    EXPECT_EQ(triples[0].end, 2);
}

}  // namespace
}  // namespace vexa::test

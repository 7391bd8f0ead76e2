// tests/reports/ui/report_generation_dialog_test.cpp: the Report Generation dialog driven as a user drives it.
#include "reports/ui/report_generation_dialog.h"

#include <string>

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "platform/ini_file.h"
#include "reports/measurement_fixture.h"
#include "toolkit/ui/modal_helper.h"
#include "toolkit/ui/modal_script.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {
namespace {

using test::ModalScript;

// Works on the real dialog through its controls, found by the name made from their numeric id.
// Choices travel through the settings file: a test stores them before it constructs the dialog,
// and reads them back after the dialog has closed.
class ReportGenerationDialogTest : public test::MeasurementReportTest {
protected:
    // A fatal ASSERT cannot be used in a function that returns a value, so a missing control is
    // reported with its id and null is returned.
    template <typename T>
    static T* Get(QWidget* dialog, int id)
    {
        T* control = dialog->findChild<T*>(ControlName(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    static void SetMain(const char* key, const char* value)
    {
        ASSERT_TRUE(WriteProfileText(kSectionVexa, key, value, Globals().iniPath));
    }
    // The default text lets a test tell a key that was never written from one stored as 0 or
    // empty.
    static std::string Main(const char* key) { return GetProfileText(kSectionVexa, key, "<missing>", Globals().iniPath); }
    // Printing is declined at the start, so a run with these hooks does not get as far as a print
    // job.
    static ReportRunHooks QuietHooks()
    {
        ReportRunHooks hooks;
        hooks.beginPrint = [] { return false; };
        return hooks;
    }
};

TEST_F(ReportGenerationDialogTest, OpensWithTheStoredChoices)
{
    SetMain("MesRpt", "1");
    SetMain("MesDel", "1");
    // Dest and Font are stored as list positions, not as values: 4 selects the plain text file and
    // 3 selects the size 9.
    SetReportKey("Dest", "4", Globals().iniPath);
    SetReportKey("Font", "3", Globals().iniPath);
    SetReportKey("ReportPath", home_.File("r.txt").c_str(), Globals().iniPath);
    SetReportKey("M7", "1", Globals().iniPath);
    SetReportKey("MesRptSort", "1", Globals().iniPath);
    // The starting page is kept in the shared layout settings in memory, so it is set there and
    // not through a key.
    TheReportLayoutSettings().startingPageNumber = 7;
    ReportGenerationDialog dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Report Generation");
    EXPECT_TRUE(Get<QCheckBox>(&dialog, kRptMeasurementsId)->isChecked());
    EXPECT_EQ(Get<QComboBox>(&dialog, kRptDestinationId)->currentText().toStdString(), "File (plain text)");
    EXPECT_EQ(Get<QComboBox>(&dialog, kRptFontSizeId)->currentText().toStdString(), "9");
    EXPECT_EQ(Get<QPushButton>(&dialog, kRptStartPageId)->text().toStdString(), "7");
    QListWidget* fields = Get<QListWidget>(&dialog, kRptFieldListId);
    // The 23 PCM fields correspond to the keys M0 to M22 by position, so M7 selects item 7.
    // Inserting a field in the middle would shift the meaning of stored selections.
    ASSERT_EQ(fields->count(), 23);
    EXPECT_EQ(fields->item(20)->text().toStdString(), "Sensor (from EU Comment)");
    EXPECT_TRUE(fields->item(7)->isSelected());
    EXPECT_EQ(fields->selectedItems().size(), 1);
    EXPECT_EQ(Get<QComboBox>(&dialog, kRptSortId)->currentText().toStdString(), "Measurement Name");
    // A plain-text file: path enabled, font size and starting page not.
    EXPECT_TRUE(Get<QLineEdit>(&dialog, kRptReportPathId)->isEnabled());
    EXPECT_FALSE(Get<QComboBox>(&dialog, kRptFontSizeId)->isEnabled());
    EXPECT_FALSE(Get<QPushButton>(&dialog, kRptStartPageId)->isEnabled());
}

// Starts with nothing checked and switches controls on step by step. The destination belongs to
// the ordinary reports alone, while the field list also serves the delimited file.
TEST_F(ReportGenerationDialogTest, EnablingFollowsTheCheckBoxesAndDestination)
{
    ReportGenerationDialog dialog(nullptr);
    QCheckBox* list = Get<QCheckBox>(&dialog, kRptMeasurementsId);
    QCheckBox* delimited = Get<QCheckBox>(&dialog, kRptDelimitedMeasurementsId);
    QComboBox* destination = Get<QComboBox>(&dialog, kRptDestinationId);
    QPushButton* generate = Get<QPushButton>(&dialog, kRptGenerateId);
    EXPECT_FALSE(generate->isEnabled());
    EXPECT_FALSE(dialog.MenuAction(kRptGenerateId)->isEnabled());
    EXPECT_FALSE(destination->isEnabled());
    EXPECT_FALSE(Get<QListWidget>(&dialog, kRptFieldListId)->isEnabled());
    delimited->setChecked(true);  // only a delimited file: Generate, the fields and the path, no destination
    EXPECT_TRUE(generate->isEnabled());
    EXPECT_TRUE(Get<QListWidget>(&dialog, kRptFieldListId)->isEnabled());
    EXPECT_TRUE(Get<QLineEdit>(&dialog, kRptDelimitedPathId)->isEnabled());
    EXPECT_FALSE(destination->isEnabled());
    list->setChecked(true);
    struct Case {
        ReportTarget target;
        bool path;
        bool font;
    };
    // The path goes with the two file targets; the font size and starting page go with XML and the
    // printer. Each case differs from the one before in at least one flag, so a control that was
    // not updated is noticed.
    for (const Case& c : {Case{ReportTarget::ScreenXml, false, true}, Case{ReportTarget::FileXml, true, true},
                          Case{ReportTarget::ScreenText, false, false}, Case{ReportTarget::Printer, false, true},
                          Case{ReportTarget::FileText, true, false}}) {
        // The enum value is used as the position in the list, so both must keep the same order.
        destination->setCurrentIndex(static_cast<int>(c.target));
        EXPECT_EQ(Get<QLineEdit>(&dialog, kRptReportPathId)->isEnabled(), c.path) << static_cast<int>(c.target);
        EXPECT_EQ(Get<QPushButton>(&dialog, kRptReportBrowseId)->isEnabled(), c.path);
        EXPECT_EQ(Get<QComboBox>(&dialog, kRptFontSizeId)->isEnabled(), c.font);
        EXPECT_EQ(Get<QPushButton>(&dialog, kRptStartPageId)->isEnabled(), c.font);
    }
}

// A 1553 stream has no major frame report. Its boxes must be off even though the settings say 1,
// and closing has to store that.
TEST_F(ReportGenerationDialogTest, BusStreamListsBusFieldsAndStoresNoMajorFrame)
{
    // Set before the dialog is constructed, because the field and sort lists depend on the kind of
    // stream.
    ThePcmStream().is1553 = true;
    SetMain("FrameRpt", "1");
    SetMain("FrameDel", "1");
    {
        ReportGenerationDialog dialog(nullptr);
        EXPECT_FALSE(Get<QCheckBox>(&dialog, kRptMajorFrameId)->isEnabled());
        EXPECT_FALSE(Get<QCheckBox>(&dialog, kRptMajorFrameId)->isChecked());
        EXPECT_FALSE(Get<QCheckBox>(&dialog, kRptDelimitedMajorFrameId)->isEnabled());
        EXPECT_EQ(Get<QListWidget>(&dialog, kRptFieldListId)->item(0)->text().toStdString(), "Bus Address");
        EXPECT_EQ(Get<QComboBox>(&dialog, kRptSortId)->count(), 3);
        EXPECT_TRUE(Get<QCheckBox>(&dialog, kRptMeasurementsId)->isEnabled());
        Get<QListWidget>(&dialog, kRptFieldListId)->item(1)->setSelected(true);
        // Closing is what stores the choices; the inner block then destroys the dialog before the
        // settings are examined.
        Get<QPushButton>(&dialog, kRptCloseId)->click();
    }
    FlushProfile(Globals().iniPath);
    EXPECT_EQ(Main("FrameRpt"), "0");
    EXPECT_EQ(Main("FrameDel"), "0");
    // Item 1 of the bus list has the key M15531. The PCM key M1 must stay unwritten, so that the
    // two selections do not mix.
    EXPECT_EQ(ReportKey("M15531", Globals().iniPath), "1");
    EXPECT_EQ(ReportKey("M1", Globals().iniPath), "<missing>");
}

// Runs both a delimited and a plain text report from one click, then checks the files, the closing
// message and the stored choices.
TEST_F(ReportGenerationDialogTest, GenerateWritesTheChosenFilesAndCloseStoresTheChoices)
{
    {
        ReportGenerationDialog dialog(nullptr);
        dialog.SetRunHooks(QuietHooks());
        Get<QCheckBox>(&dialog, kRptMeasurementsId)->setChecked(true);
        Get<QCheckBox>(&dialog, kRptDelimitedMeasurementsId)->setChecked(true);
        Get<QComboBox>(&dialog, kRptDestinationId)->setCurrentIndex(static_cast<int>(ReportTarget::FileText));
        Get<QLineEdit>(&dialog, kRptReportPathId)->setText(QString::fromStdString(home_.File("report.txt")));
        Get<QLineEdit>(&dialog, kRptDelimitedPathId)->setText(QString::fromStdString(home_.File("list.csv")));
        Get<QListWidget>(&dialog, kRptFieldListId)->item(7)->setSelected(true);  // Start Word
        QString said;  // where the files went
        // Has to be set up before the click: the message is modal, so click() returns only after
        // something has pressed OK.
        test::ClickWhenShown(QStringLiteral("OK"), &said);
        Get<QPushButton>(&dialog, kRptGenerateId)->click();
        // The delimited file is named first, ahead of the ordinary report.
        EXPECT_EQ(said.toStdString(), "The reports were written to:\n\n" + home_.File("list.csv") + "\n" +
                                          home_.File("report.txt"));
        // The name column is present although only Start Word was selected. TEMP has two lines,
        // one for start word 3 and one for 5, and the lines run in order of start word.
        EXPECT_EQ(test::ReadFileBytes(home_.File("list.csv")),
                  "Name;Start Word\nSFID;1\nALT;2\nTEMP;3\nPRES;3\nBETA;4\nALPHA;4\nTEMP;5\n");
        const std::string report = test::ReadFileBytes(home_.File("report.txt"));
        // The heading Start Word is split over two lines, and the 12 dashes match the width of the
        // second one with its trailing blanks. Data lines have no trailing blanks.
        EXPECT_NE(report.find("Start \nName  Word  \n------------\nSFID  1\nALT   2\n"), std::string::npos) << report;
        // Ending the dialog directly, without the Close button, must store the choices as well.
        dialog.done(0);
    }
    FlushProfile(Globals().iniPath);
    EXPECT_EQ(Main("MesRpt"), "1");
    EXPECT_EQ(Main("MesDel"), "1");
    EXPECT_EQ(ReportKey("Dest", Globals().iniPath), "4");
    EXPECT_EQ(ReportKey("ASCIIPath", Globals().iniPath), home_.File("list.csv"));
    EXPECT_EQ(ReportKey("M7", Globals().iniPath), "1");
    // Unselected fields are written as 0, not left out, so an earlier 1 cannot survive.
    EXPECT_EQ(ReportKey("M6", Globals().iniPath), "0");
}

// Follows one layout from opening to the save on closing. Selecting fields counts as a layout
// change only while a layout is open.
TEST_F(ReportGenerationDialogTest, LayoutFileChangesPromptWhenTheDialogCloses)
{
    const std::string layout = home_.File("team.rpt");
    SetReportKey("M0", "1", layout);
    DiscardProfile(layout);
    ReportGenerationDialog dialog(nullptr);
    // These replace the file dialogs: opening picks the layout above, and Save As behaves as if
    // cancelled.
    dialog.SetLayoutFileChoosers(
        [&](std::string& path) {
            path = layout;
            return true;
        },
        [](std::string&) { return false; });
    EXPECT_FALSE(dialog.MenuAction(kRptSaveLayoutId)->isEnabled());
    EXPECT_FALSE(dialog.MenuAction(kRptCloseLayoutId)->isEnabled());
    // The field list is disabled until a report is checked, so one is checked before fields are
    // selected.
    Get<QCheckBox>(&dialog, kRptMeasurementsId)->setChecked(true);
    Get<QPushButton>(&dialog, kRptSelectAllId)->click();  // no layout open: nothing to save
    EXPECT_FALSE(dialog.MenuAction(kRptSaveLayoutId)->isEnabled());
    // Opening replaces the 23 fields just selected with the layout's own selection, which is M0
    // alone.
    dialog.MenuAction(kRptOpenLayoutId)->trigger();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Report Generation (team.rpt)");
    EXPECT_TRUE(dialog.MenuAction(kRptCloseLayoutId)->isEnabled());
    EXPECT_EQ(Get<QListWidget>(&dialog, kRptFieldListId)->selectedItems().size(), 1);  // the layout's selection
    Get<QPushButton>(&dialog, kRptSelectAllId)->click();
    EXPECT_TRUE(dialog.MenuAction(kRptSaveLayoutId)->isEnabled());
    QString question;
    {
        // The script must exist before done() is called, since the question is modal and blocks
        // until it is answered.
        ModalScript script;
        script.AnswerMessage(QStringLiteral("Yes"), &question);
        dialog.done(1);
    }
    EXPECT_NE(question.toStdString().find("team.rpt'\n\nhas changed"), std::string::npos);
    // Dropping the cached profiles makes the last two checks read what was saved.
    DiscardAllProfiles();
    EXPECT_EQ(ReportKey("M22", layout), "1");  // saved: every field selected
    EXPECT_EQ(ReportKey("M22", Globals().iniPath), "<missing>");  // the user's own selection stays apart
}

}  // namespace
}  // namespace vexa

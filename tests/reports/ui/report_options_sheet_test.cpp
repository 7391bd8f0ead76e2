// tests/reports/ui/report_options_sheet_test.cpp: the Report Options sheet driven as a user drives it.
#include "reports/ui/report_options_sheet.h"

#include <string>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

#include "platform/ini_file.h"
#include "reports/report_fixture.h"
#include "toolkit/ui/modal_script.h"
#include "toolkit/ui/sheet_driver.h"

namespace vexa {
namespace {

using test::ModalScript;

class ReportOptionsSheetTest : public test::ReportTest {
protected:
    static std::string PropSheet(const char* key)
    {
        return GetProfileText("PropSheet", key, "<missing>", Globals().iniPath);
    }
};

template <typename T>
T* OnPage(int page, int id)
{
    T* control = qobject_cast<T*>(ControlById(PropertySheetPage(page), id));
    EXPECT_NE(control, nullptr) << page << " " << id;
    return control;
}

TEST_F(ReportOptionsSheetTest, EditsTheLayoutFileAndRemembersThePage)
{
    const std::string layout = home_.File("team.rpt");
    SetReportKey("MesReptTitle", "Old title", layout);
    SetReportKey("MFReptStyle", "4", layout);     // no style button fits
    SetReportKey("MFReptDupMes", "-1", layout);   // checks "only the first"
    std::string caption;
    bool styleChecked = true;
    bool firstOnlyChecked = false;
    test::WhenSheetShown(1, [&](QDialog* sheet) {
        caption = sheet->windowTitle().toStdString();
        EXPECT_EQ(OnPage<QPlainTextEdit>(1, kRoptMeasurementTitleId)->toPlainText().toStdString(), "Old title");
        auto* title = OnPage<QPlainTextEdit>(1, kRoptMeasurementTitleId);
        QTest::mouseClick(title->viewport(), Qt::LeftButton);
        title->selectAll();
        QTest::keyClick(title, Qt::Key_Delete);  // cleared: the key goes, the default applies again
        auto* left = OnPage<QWidget>(1, kRoptLeftHeaderId);
        QTest::mouseClick(left, Qt::LeftButton);
        QTest::keyClicks(left, "Left side");
        test::ClickTab(sheet, 5);
        styleChecked = OnPage<QRadioButton>(5, 512)->isChecked() || OnPage<QRadioButton>(5, 513)->isChecked() ||
                       OnPage<QRadioButton>(5, 514)->isChecked();
        firstOnlyChecked = OnPage<QRadioButton>(5, kRoptDupFirstId)->isChecked();
        QTest::mouseClick(OnPage<QRadioButton>(5, kRoptNoCompactId), Qt::LeftButton);
        test::ClickTab(sheet, 6);
        OnPage<QComboBox>(6, kRoptPageLocationId)->setCurrentIndex(5);
        SendPageCommand(OnPage<QComboBox>(6, kRoptPageLocationId), PageNotification::SelectionChange);
        test::ClickButton(sheet, kIdSheetOk);
    });
    EXPECT_TRUE(EditReportOptions(nullptr, layout));
    EXPECT_EQ(caption, "Report Options (team.rpt)");
    EXPECT_FALSE(styleChecked);
    EXPECT_TRUE(firstOnlyChecked);
    FlushAllProfiles();
    DiscardAllProfiles();  // read back from the files
    EXPECT_EQ(ReportKey("MesReptTitle", layout), "<missing>");
    EXPECT_EQ(ReportKey("MesReptLHdr", layout), "Left side");
    EXPECT_EQ(ReportKey("MFReptStyle", layout), "4");   // no style picked: left as it was
    EXPECT_EQ(ReportKey("MFReptDupMes", layout), "0");
    EXPECT_EQ(ReportKey("MFReptCompact", layout), "0");
    EXPECT_EQ(ReportKey("PNumLoc", layout), "5");
    EXPECT_EQ(ReportKey("MesReptTitle", Globals().iniPath), "<missing>");
    EXPECT_EQ(PropSheet("LastReptOpt"), "5");

    // The next opening starts on the page shown last.
    int shown = 0;
    test::WhenSheetShown(1, [&](QDialog* sheet) {
        shown = test::ShownPage(sheet);
        test::ClickButton(sheet, kIdSheetCancel);
    });
    EXPECT_FALSE(EditReportOptions(nullptr, layout));
    EXPECT_EQ(shown, 6);
}

TEST_F(ReportOptionsSheetTest, MainMenuAsksWhichSettingsFirst)
{
    {
        ModalScript script;
        script.AnswerMessage(QStringLiteral("Cancel"));
        EXPECT_FALSE(EditReportOptions(nullptr, ""));
    }
    ThePcmStream().is1553 = true;
    std::string caption;
    bool supercomEnabled = true;
    QString question;
    {
        ModalScript script;
        script.AnswerMessage(QStringLiteral("Default"), &question).On<QDialog>("the sheet", [&](QDialog* sheet) {
            caption = sheet->windowTitle().toStdString();
            supercomEnabled = OnPage<QComboBox>(1, kRoptSupercomId)->isEnabled();
            test::ClickButton(sheet, kIdSheetCancel);
        });
        EXPECT_FALSE(EditReportOptions(nullptr, ""));
    }
    EXPECT_TRUE(question.startsWith(QStringLiteral("Do you want to edit your default report settings")));
    EXPECT_EQ(caption, "Report Options (Using default settings)");
    EXPECT_FALSE(supercomEnabled);
    EXPECT_EQ(TheReportLayoutSettings().optionsTargetPath, Globals().iniPath);
}

}  // namespace
}  // namespace vexa

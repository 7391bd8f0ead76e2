// tests/app/ui/stream_format_menu_test.cpp: Edit > Stream Format Information: the data link picker, then
// the link's editor.
#include <gtest/gtest.h>

#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "app/document_road.h"
#include "app/ui/about_box.h"
#include "app/ui/data_source_pickers.h"
#include "app/ui/main_window.h"
#include "app/ui/stream_editing.h"
#include "bus/ui/bus_list_dialog.h"
#include "document/app_globals.h"
#include "pcm/ui/pcm_display_window.h"
#include "pcm/ui/pcm_sheet_test_support.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/modal_script.h"
#include "toolkit/ui/sheet_driver.h"

namespace vexa::test {
namespace {

// Work-file lines as TMATS text (CR LF).
std::string AsTmatsText(const std::string& workFile)
{
    std::string text;
    for (const char c : workFile)
        text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return text;
}

QStringList PickerRows(SelectPickerDialog* picker)
{
    QStringList rows;
    auto* list = picker->findChild<QListWidget*>(ControlName(kPickerListId));
    for (int row = 0; list != nullptr && row < list->count(); ++row)
        rows << list->item(row)->text();
    return rows;
}

void ClickPickerButton(SelectPickerDialog* picker, int id)
{
    auto* button = picker->findChild<QPushButton*>(ControlName(id));
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

class StreamFormatMenuTest : public PcmSheetTestBase {
protected:
    void TearDown() override
    {
        if (Globals().fileOpen) {
            EXPECT_EQ(CloseTmatsFile(nullptr, false), CloseResult::Closed);
        }
        PcmSheetTestBase::TearDown();
    }
    // A document with the PCM link LINK on the data source's multiplex group and the link OTHER on none.
    void OpenTwoLinks()
    {
        const std::string source = settings_.File("links.tma");
        WriteFileBytes(source, "G\\106:09;\r\nG\\DSI\\N:1;\r\nG\\DSI-1:AIRBORNE;\r\nG\\DST-1:RF;\r\nT-1\\ID:AIRBORNE;\r\n"
                               "M-1\\ID:AIRBORNE;\r\nM-1\\BB\\DLN:LINK;\r\n" +
                                   AsTmatsText(ReadFileBytes(FixturePath("pcm/sheet/class_one_2009.p"))) +
                                   AsTmatsText(ReadFileBytes(FixturePath("pcm/sheet/class_one_2009.d"))) +
                                   "P-2\\DLN:OTHER;\r\n");
        ui_.Expect("unresolved data link name (OTHER)", Answer::No);  // OTHER stays on no data source
        ASSERT_TRUE(ProcessTmatsFile(&ui_, source, false, false));
        Globals().changed = false;
    }
};

// The item is grayed without a document. With one, the picker lists every link; Cancel there opens
// nothing and changes nothing; the chosen link's PCM sheet opens, and OK after an edit commits it and
// marks the document changed.
TEST_F(StreamFormatMenuTest, TheChosenLinksSheetOpensFromTheEditMenu)
{
    MainWindow window;
    QAction* item = window.Command(kCmdStreamFormat);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isEnabled());
    OpenTwoLinks();
    window.UpdateEditMenu();
    ASSERT_TRUE(item->isEnabled());

    QStringList rows;
    WhenShown<SelectPickerDialog>([&](SelectPickerDialog* picker) {
        rows = PickerRows(picker);
        ClickPickerButton(picker, kPickerCancelId);
    });
    item->trigger();
    EXPECT_EQ(rows, (QStringList{"LINK", "OTHER"}));
    EXPECT_FALSE(Globals().changed);

    std::string caption;
    WhenShown<SelectPickerDialog>([&](SelectPickerDialog* picker) {
        auto* list = picker->findChild<QListWidget*>(ControlName(kPickerListId));
        ASSERT_NE(list, nullptr);
        const QList<QListWidgetItem*> found = list->findItems("LINK", Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(found.front()).center());
        WhenSheetShown(1, [&](QDialog* sheet) {
            caption = sheet->windowTitle().toStdString();
            ClickTab(sheet, 7);
            TypeInto(sheet, 356, " from the menu");
            ClickText(sheet, "OK");
        });
        ClickPickerButton(picker, kPickerOkId);
    });
    item->trigger();
    EXPECT_EQ(caption, "Edit PCM Attributes - Data Link: LINK");
    EXPECT_TRUE(Globals().changed);
    EXPECT_NE(Bytes(kSheetPFile).find("P-1\\COM:A comment from the menu;\n"), std::string::npos);
}

// The PCM sheet's OK, and its Cancel answered Yes to saving the changes, take the status bar's progress
// bar away with the sheet: writing the link leaves none behind.
TEST_F(StreamFormatMenuTest, ThePcmSheetLeavesNoProgressBar)
{
    OpenTwoLinks();
    struct Case {
        const char* name;
        const char* button;
    };
    const Case kCases[] = {
        {"OK", "OK"},
        {"Cancel, saving the changes", "Cancel"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const size_t before = ui_.ProgressValues().size();
        if (std::string(c.button) == "Cancel")
            ui_.Expect("Save changes before closing?", Answer::Yes);
        WhenSheetShown(1, [&](QDialog* sheet) {
            ClickTab(sheet, 7);
            TypeInto(sheet, 356, QStringLiteral(" ") + QString::fromLatin1(c.name));
            ClickText(sheet, c.button);
        });
        EXPECT_TRUE(EditStreamFormat(nullptr, ui_, "LINK"));
        EXPECT_NE(Bytes(kSheetPFile).find(std::string(" ") + c.name + ";\n"), std::string::npos);
        const std::vector<int> shown(ui_.ProgressValues().begin() + static_cast<std::ptrdiff_t>(before),
                                     ui_.ProgressValues().end());
        ASSERT_FALSE(shown.empty());  // the link is written with the progress bar
        EXPECT_EQ(shown.back(), -1);
    }
}

// A message data link (an S group, no P group) opens the message data editor; OK after an edit writes the
// link's S group and marks the document changed.
TEST_F(StreamFormatMenuTest, AMessageDataLinkOpensTheMessageEditor)
{
    const std::string source = settings_.File("messages.tma");
    WriteFileBytes(source, "G\\106:09;\r\nG\\DSI\\N:1;\r\nG\\DSI-1:AIRBORNE;\r\nG\\DST-1:RF;\r\nT-1\\ID:AIRBORNE;\r\n"
                           "S-1\\DLN:MSGS;\r\nS-1\\NS\\N:0;\r\n");
    ASSERT_TRUE(ProcessTmatsFile(&ui_, source, false, false));
    Globals().changed = false;
    std::string caption;
    WhenSheetShown(1, [&](QDialog* sheet) {
        caption = sheet->windowTitle().toStdString();
        ClickTab(sheet, 2);
        TypeInto(sheet, 111, "ITEM");
        ClickText(sheet, "OK");
    });
    EXPECT_TRUE(EditStreamFormat(nullptr, ui_, "MSGS"));
    EXPECT_EQ(caption, "Edit Message Attributes - Data Link: MSGS");
    EXPECT_TRUE(Globals().changed);
    EXPECT_EQ(Bytes("[vexa]PCMS.S01"), "S-1\\DLN:MSGS;\nS-1\\NS\\N:0;\nS-1\\TA:ITEM;\n");
}

// A bus data link of a recorder channel (a B group, no P group) opens the bus list; deleting its only
// bus and OK writes the link's B group without it (the parity list shows "NONE" when the group has
// none, and OK writes it) and marks the document changed.
TEST_F(StreamFormatMenuTest, ABusDataLinkOpensTheBusList)
{
    const std::string source = settings_.File("buses.tma");
    WriteFileBytes(source, "G\\106:09;\r\nG\\DSI\\N:1;\r\nG\\DSI-1:REC;\r\nG\\DST-1:STO;\r\nR-1\\ID:REC;\r\n"
                           "R-1\\N:1;\r\nR-1\\CDLN-1:BUSES;\r\nB-1\\DLN:BUSES;\r\nB-1\\NBS\\N:1;\r\n"
                           "B-1\\BID-1:001;\r\nB-1\\BNA-1:Only;\r\n");
    ASSERT_TRUE(ProcessTmatsFile(&ui_, source, false, false));
    Globals().changed = false;
    std::string caption;
    ui_.Expect("Delete This Entry?", Answer::Yes);
    WhenShown<BusListDialog>([&](BusListDialog* list) {
        caption = list->windowTitle().toStdString();
        (void)ListViewSelect(list, kBusListId, 0);
        QTest::mouseClick(ControlById(list, kBusDeleteId), Qt::LeftButton);
        QTest::mouseClick(ControlById(list, 1), Qt::LeftButton);
    });
    EXPECT_TRUE(EditStreamFormat(nullptr, ui_, "BUSES"));
    EXPECT_EQ(caption, "Edit Bus Attributes");
    EXPECT_TRUE(Globals().changed);
    EXPECT_EQ(Bytes("[vexa]PCM1553.B01"), "B-1\\DLN:BUSES;\nB-1\\BP:NO;\nB-1\\NBS\\N:0;\n");
}

// Help > About of the format display shows the program's About box, as the main window's Help does:
// the banner titled with the program's name over the display.
TEST_F(StreamFormatMenuTest, TheFormatDisplaysAboutShowsTheProgramsAboutBox)
{
    MainWindow window;
    OpenTwoLinks();
    QString title;
    QRect titleRect;
    std::string owner;
    WhenSheetShown(1, [&](QDialog* sheet) {
        {
            ModalScript script;
            script.On<PcmDisplayDialog>("format display", [](PcmDisplayDialog* display) {
                QAction* about = display->findChild<QAction*>(ControlName(kCmdAboutProgram));
                ASSERT_NE(about, nullptr);
                EXPECT_EQ(about->text(), "&About Vexa-9");
                about->trigger();
                QTest::mouseClick(display->findChild<QPushButton*>(ControlName(kCloseButtonId)), Qt::LeftButton);
            });
            script.On<BannerBox>("about box", [&](BannerBox* box) {
                title = box->windowTitle();
                titleRect = box->TitleRect();
                owner = box->parentWidget() ? box->parentWidget()->metaObject()->className() : "";
                QTest::mouseClick(box->findChild<QPushButton*>(ControlName(kBannerOkId)), Qt::LeftButton);
            });
            ClickButton(sheet, 357);
        }
        ClickText(sheet, "Cancel");
    });
    EXPECT_FALSE(EditStreamFormat(&window, ui_, "LINK"));
    EXPECT_EQ(title, "Vexa-9");
    EXPECT_FALSE(titleRect.isEmpty());  // the title, the program's name, is drawn large at the top
    EXPECT_EQ(owner, "vexa::PcmDisplayDialog");
    EXPECT_EQ(OpenBanner(), nullptr);
}

}  // namespace
}  // namespace vexa::test

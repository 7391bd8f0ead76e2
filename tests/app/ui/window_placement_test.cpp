// tests/app/ui/window_placement_test.cpp: every window a command opens lies on the screen and shows its
// buttons and column captions whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QCursor>
#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include "app/document_road.h"
#include "app/ui/application.h"
#include "app/ui/data_source_pickers.h"
#include "app/ui/main_window.h"
#include "app/ui/stream_editing.h"
#include "conversion/ui/conversion_detail_window.h"
#include "conversion/ui/data_conversion_sheet.h"
#include "document/app_globals.h"
#include "document/work_folder.h"
#include "mdb/ui/database_editor_dialog.h"
#include "pcm/data_word_edit.h"
#include "pcm/pcm_grid_fixture.h"
#include "pcm/ui/data_word_dialog.h"
#include "pcm/ui/measurement_picker.h"
#include "platform/ini_file.h"
#include "reports/ui/report_generation_dialog.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"
#include "toolkit/ui/list_choice_dialog.h"
#include "toolkit/ui/list_fit.h"
#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/file_dialogs.h"
#include "toolkit/ui/messages_window.h"
#include "toolkit/ui/modal_script.h"
#include "toolkit/ui/placement_checks.h"
#include "toolkit/ui/property_sheet.h"
#include "toolkit/ui/selection_dialog.h"
#include "toolkit/ui/sheet_driver.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {
namespace {

using test::CentredFrame;
using test::FrameOnceAt;
using test::PlacedFrame;
using test::PlacementFaults;
using test::WaitUntilPlaced;

// Walks the modal windows a command opens, as a user who looks at each and goes on: pickers are
// answered with their first choice (so that the editor behind them opens), questions with their default
// button (No to saving changes), every other window is cancelled. Each window is checked once.
class WindowWalker {
public:
    WindowWalker()
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Step(); });
        timer_.start();
    }
    std::vector<std::string> seen;    // titles of the windows checked
    std::vector<std::string> faults;
    // The user's own steps in a window, in place of the answer above; true when it took the window.
    std::function<bool(QWidget*)> drive;
    // While set (a step waits for the window system), no window is answered.
    bool paused = false;

    void Check(QWidget* window)
    {
        if (checked_.count(window) != 0)
            return;
        checked_.insert(window);
        seen.push_back(window->windowTitle().toStdString());
        for (std::string& fault : PlacementFaults(window))
            faults.push_back(std::move(fault));
    }

private:
    void Step()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (answering_ || paused || modal == nullptr || !modal->isVisible())
            return;
        Check(modal);
        if (++attempts_[modal] > 100) {  // a window that will not go: hidden, which ends its loop
            ADD_FAILURE() << modal->windowTitle().toStdString() << " does not close";
            modal->hide();
            return;
        }
        // Answered from the event loop, not from this timer's slot: an answer that opens another modal
        // window (a question on Cancel) runs that window's loop, in which this timer must go on.
        answering_ = true;
        QTimer::singleShot(0, &timer_, [this, window = QPointer<QWidget>(modal)] {
            answering_ = false;
            if (window && window->isVisible())
                Answer(window);
        });
    }

    void Answer(QWidget* modal)
    {
        if (drive && drive(modal))
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            QAbstractButton* answer = box->defaultButton();
            if (box->text().contains(QStringLiteral("Save changes")) || box->text().contains(QStringLiteral("save")))
                answer = box->button(QMessageBox::No) ? box->button(QMessageBox::No) : answer;
            if (answer)
                answer->click();
            else
                box->close();
        } else if (qobject_cast<SelectPickerDialog*>(modal)) {
            // Enter on the first row, which the picker holds chosen.
            if (pickersAnswered_.insert(modal).second) {
                for (QPushButton* button : modal->findChildren<QPushButton*>())
                    if (button->isDefault())
                        button->click();
            } else {
                qobject_cast<QDialog*>(modal)->reject();
            }
        } else if (qobject_cast<SelectionDialogWindow*>(modal) || qobject_cast<ListChoiceDialog*>(modal)) {
            if (pickersAnswered_.insert(modal).second)
                QMetaObject::invokeMethod(modal, "accept");
            else
                qobject_cast<QDialog*>(modal)->reject();
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
    }

    QTimer timer_;
    std::set<QWidget*> checked_;
    std::set<QWidget*> pickersAnswered_;
    std::map<QWidget*, int> attempts_;
    bool answering_ = false;
};

class WindowPlacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        ResetWorkFolder();
        ::setenv("XDG_DATA_HOME", dir_.File("data").c_str(), 1);
        std::filesystem::copy_file(test::FixturePath("document/open_save/every_group.tma"), source_);
        // A pair set conversion that defines a curve fit, whose window is the largest of the details.
        std::ofstream(source_, std::ios::app | std::ios::binary)
            << "C-3\\DCN:FLOW1;\r\nC-3\\MN3:GPM;\r\nC-3\\BFM:UNS;\r\nC-3\\DCT:PRS;\r\nC-3\\PS\\N:3;\r\n"
               "C-3\\PS1:Y;\r\nC-3\\PS2:2;\r\nC-3\\PS3-1:0;\r\nC-3\\PS4-1:-14.7;\r\nC-3\\PS3-2:2048;\r\n"
               "C-3\\PS4-2:112.65;\r\nC-3\\PS3-3:4095;\r\nC-3\\PS4-3:240.0;\r\n";
        InstallWindowPlacementRule();
    }
    void TearDown() override
    {
        RemoveWindowPlacementRule();
        RemoveWorkFolder();
        ::setenv("XDG_DATA_HOME", savedData_.c_str(), 1);
        DiscardAllProfiles();
        ResetGlobals();
    }
    test::TempDir dir_;
    std::string source_ = dir_.File("flight.tma");
    std::string savedData_ = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
};

// Placements of a window frame on a 1280 x 800 work area below a 40-pixel panel.
TEST(FitFrameInArea, MovesAndShrinksAFrameOntoTheWorkArea)
{
    const QRect area(0, 40, 1280, 760);
    struct Case {
        const char* name;
        QRect frame;
        QSize minimum;
        QRect placed;
    };
    const Case kCases[] = {
        {"inside stays", {100, 100, 400, 300}, {0, 0}, {100, 100, 400, 300}},
        {"tall dialog at the owner's centre moves up", {499, 459, 500, 818}, {0, 0}, {499, 40, 500, 760}},
        {"below the bottom moves up", {300, 700, 400, 300}, {0, 0}, {300, 500, 400, 300}},
        {"right of the screen moves left", {1200, 100, 400, 300}, {0, 0}, {880, 100, 400, 300}},
        {"above and left of the area moves in", {-50, 0, 400, 300}, {0, 0}, {0, 40, 400, 300}},
        {"a remembered place on a monitor that is gone", {2500, 900, 600, 400}, {0, 0}, {680, 400, 600, 400}},
        {"wider than the screen shrinks", {-100, 100, 1500, 300}, {0, 0}, {0, 100, 1280, 300}},
        {"one that cannot shrink keeps its title bar on the area", {200, 200, 600, 900}, {600, 850},
         {200, 40, 600, 850}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FitFrameInArea(c.frame, c.minimum, area), c.placed);
    }
}

// Message boxes (also those that wrap their text as they show), file dialogs, the pickers and a sheet
// opened from a tab page open centred over their owner (a window's frame, a page's place on the screen),
// kept on the work area, also where windows have frames: not where the window system's first placement
// left them.
TEST_F(WindowPlacementTest, DialogsOpenCentredOverTheirOwner)
{
    ASSERT_TRUE(MakeWorkFolder(nullptr, (dir_.Path().filename().string() + "/work").c_str(), false));
    Globals().iniPath = dir_.File("vexa.ini");
    test::FakeUserInteraction documentUi;
    documentUi.AllowAnyMessage(Answer::No);
    ASSERT_TRUE(ProcessTmatsFile(&documentUi, source_, false, false));
    // The owner holds a tab page well away from its centre, as a sheet's page or a panel lies in its window.
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("Owner"));
    owner.setGeometry(100, 100, 500, 360);
    auto* tabs = new QTabWidget(&owner);
    tabs->setGeometry(250, 150, 230, 180);
    auto* page = new QWidget;
    tabs->addTab(page, QStringLiteral("Messages"));
    owner.show();
    WaitUntilPlaced(&owner);
    ASSERT_NE(PlacedFrame(&owner), owner.geometry()) << "the window system gives windows no frame";
    const auto ownerFrame = [&owner] { return PlacedFrame(&owner); };

    struct Case {
        const char* kind;
        std::function<void()> open;  // opens the dialog over the owner and waits for its answer
        std::function<QRect()> over;  // what the dialog is centred over, on the screen
    };
    const Case kCases[] = {
        {"message box",
         [&owner] {
             QtUserInteraction ui(&owner);
             (void)ui.ShowMessage("Vexa-9", "Save it first?", kButtonsYesNoCancel | kIconExclamation);
         },
         ownerFrame},
        // QMessageBox wraps a long text, and shrinks, only as it shows.
        {"message box whose text wraps",
         [&owner] {
             QtUserInteraction ui(&owner);
             (void)ui.ShowMessage(
                 "Vexa-9",
                 "A PCM Format definition was found with an unresolved data link name (PIT_WDAU,0,WDAU-2016-1). This "
                 "means there was no corresponding RF Data Source or Multiplex/Modulation section found with this "
                 "data link name. Do you want Vexa to create one?\n\nIf you say 'yes', a new RF Data Source, and a "
                 "new Multiplex/Modulation definition will be created for this data link name. If you say 'no', no "
                 "linkages will be created.",
                 kButtonsYesNo | kIconQuestion);
         },
         ownerFrame},
        {"sheet opened from a tab page",
         [page] {
             test::FakeUserInteraction ui;
             const std::vector<SheetPage> pages = {
                 {{"PAGE1", "Message Definition",
                   [](QWidget* p) { (new QLabel(QStringLiteral("Message Name:"), p))->setGeometry(10, 10, 300, 20); }},
                  {}, {}, {}}};
             (void)ShowPropertySheet(page, ui, "Edit Bus Message", 0, nullptr, nullptr, {}, pages);
         },
         [page] { return QRect(page->mapToGlobal(QPoint(0, 0)), page->size()); }},
        {"file dialog",
         [&owner, this] {
             std::string path = source_;
             (void)ChooseOpenFile(&owner, path, "Open TMATS File", kOpenTmatsFilter, 1, kFileMustExist);
         },
         ownerFrame},
        {"data link picker",
         [&owner] {
             std::string name;
             (void)SelectDataLink(&owner, name);
         },
         ownerFrame},
        {"data source picker",
         [&owner] {
             std::string name;
             (void)SelectDataSource(&owner, 0, false, &name);
         },
         ownerFrame},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.kind);
        QRect frame;
        QRect area;
        bool seen = false;
        {
            test::ModalScript script;
            script.On<QDialog>(c.kind, [&](QDialog* dialog) {
                WaitUntilPlaced(dialog);
                frame = PlacedFrame(dialog);
                area = dialog->screen()->availableGeometry();
                seen = true;
                dialog->reject();
            });
            c.open();
        }
        ASSERT_TRUE(seen);
        const QRect wanted = CentredFrame(frame, c.over(), area);
        EXPECT_LE((frame.topLeft() - wanted.topLeft()).manhattanLength(), 4)
            << "frame at " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
            << ", centred over the owner at " << wanted.x() << "," << wanted.y();
    }
    EXPECT_EQ(CloseTmatsFile(nullptr, false), CloseResult::Closed);
}

// With the document open and the main window filling most of the screen, each command's windows open
// wholly on the work area, with every button and column caption whole.
TEST_F(WindowPlacementTest, EveryWindowOfTheCommandsLiesOnTheScreenWithItsCaptionsWhole)
{
    MainWindow window;
    ASSERT_TRUE(InitApplication(window));
    const QRect area = window.screen()->availableGeometry();
    window.setGeometry(area.adjusted(20, 20, -20, -20));
    // The document is opened as the file chooser would return it.
    {
        bool answered = false;
        QTimer timer;
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog && !answered) {
                answered = true;
                dialog->selectFile(QString::fromStdString(source_));
                QMetaObject::invokeMethod(dialog, "accept");
            } else if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                box->close();
            } else if (auto* messages = qobject_cast<MessagesWindow*>(QApplication::activeModalWidget())) {
                messages->accept();
            }
        });
        timer.start();
        window.Command(kCmdOpenFile)->trigger();
    }
    ASSERT_TRUE(Globals().fileOpen);

    const auto menu = [&window](int id) {
        return [&window, id] {
            QAction* action = window.Command(id);
            ASSERT_NE(action, nullptr);
            ASSERT_TRUE(action->isEnabled());
            action->trigger();
        };
    };
    // The pair set window beside the conversion sheet: "Show Conversion Details" on the telemetry page.
    bool detailsShown = false;
    const auto showPairSets = [&detailsShown](WindowWalker& walker, QWidget* modal) {
        auto* sheet = qobject_cast<QDialog*>(modal);
        if (detailsShown || sheet == nullptr || !sheet->windowTitle().startsWith(QStringLiteral("Data Conversion")))
            return false;
        detailsShown = true;
        // As a user clicks: once the sheet is on the screen, framed (a window placed over an owner the
        // window system has not framed yet has no frame to go by).
        walker.paused = true;
        WaitUntilPlaced(sheet);
        walker.paused = false;
        test::ClickTab(sheet, kConversionPageTelemetry);
        test::ClickButton(sheet, 384);
        QWidget* details = TheConversionDetailWindow();
        EXPECT_NE(details, nullptr);
        if (details && QTest::qWaitForWindowExposed(details))
            walker.Check(details);
        sheet->reject();
        return true;
    };
    struct Command {
        const char* name;
        std::function<void()> run;
        std::function<bool(WindowWalker&, QWidget*)> drive = {};
        const char* reaches = "";  // the start of the title of a window behind a picker or a sheet
    };
    const Command kCommands[] = {
        {"General Information", menu(kCmdEditGeneral)},
        {"Transmission Attributes", menu(kCmdEditTransmission)},
        {"Recorder/Reproducer Attributes", menu(kCmdEditRecorder)},
        {"Multiplexing/Modulation", menu(kCmdEditMultiplex), {}, "Multiplex/Modulation - Data Source: RF1"},
        {"Stream Format Information", menu(kCmdStreamFormat), {}, "Edit PCM Attributes - Data Link: LINK1"},
        {"Data Conversion Information", menu(kCmdDataConversion)},
        {"Airborne Hardware", menu(kCmdEditHardware)},
        {"Vendor Specific", menu(kCmdEditVendor), {}, "Create New TMATS 'V-Section' Information"},
        {"Display Plots", menu(kCmdViewPlots)},
        {"Report Options", menu(kCmdReportOptions)},
        {"Measurement Database Version/Location", menu(30)},
        {"Import External File", menu(31)},
        {"Sample Rate Options", menu(kCmdSampleRateOptions)},
        {"Comment Field Options", menu(kCmdCommentFieldOptions)},
        {"Vexa-Update Options", menu(kCmdUpdateOptions)},
        {"IRIG Versions", menu(kCmdIrigVersions)},
        {"Translator Defaults", menu(kCmdWyleDefaults)},
        {"About", menu(kCmdAbout)},
        {"Report Generation", [&window] { (void)ShowReportGeneration(&window); }},
        {"Measurement Database editor", [&window] { RunDatabaseEditor(&window, window.Interaction()); }},
        {"Edit Bus Attributes", [&window] { (void)EditStreamFormat(&window, window.Interaction(), "BUS1"); }},
        {"Pair Sets", [&window] { (void)EditDataConversion(&window, window.Interaction(), "FLOW1"); }, showPairSets,
         "Pair Sets (FLOW1)"},
    };
    std::vector<std::string> faults;
    for (const Command& command : kCommands) {
        SCOPED_TRACE(command.name);
        WindowWalker walker;
        if (command.drive)
            walker.drive = [&walker, &command](QWidget* modal) { return command.drive(walker, modal); };
        command.run();
        // Windows left open beside the main window (grids, viewers) count too.
        for (QWidget* other : QApplication::topLevelWidgets())
            if (other != &window && other->isVisible() && other->windowType() != Qt::Popup &&
                other->windowType() != Qt::ToolTip) {
                walker.Check(other);
                other->close();
            }
        EXPECT_FALSE(walker.seen.empty()) << "no window opened";
        EXPECT_TRUE(std::any_of(walker.seen.begin(), walker.seen.end(), [&command](const std::string& title) {
            return title.rfind(command.reaches, 0) == 0;
        })) << command.reaches << " not reached";
        faults.insert(faults.end(), walker.faults.begin(), walker.faults.end());
    }
    std::string all;
    for (const std::string& fault : faults)
        all += fault + "\n";
    EXPECT_TRUE(faults.empty()) << all;
    Globals().changed = false;
    EXPECT_TRUE(window.close());
}

// The data word editor and the cell's measurement picker, over a format of every location type.
class WindowPlacementOnGridTest : public test::PcmGridFixture {
protected:
    void SetUp() override
    {
        PcmGridFixture::SetUp();
        LoadAllTypes();
        ui_.AllowAnyMessage(Answer::No);
        InstallWindowPlacementRule();
        // The grid's window fills the bottom of the screen; the user works low on it.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        grid_.setWindowTitle(QStringLiteral("Grid"));
        grid_.setGeometry(area.left() + 40, area.top() + area.height() / 2, area.width() - 120, area.height() / 2 - 60);
        grid_.show();
        WaitUntilPlaced(&grid_);
        QCursor::setPos(area.center().x(), area.bottom() - 50);
    }
    void TearDown() override
    {
        RemoveWindowPlacementRule();
        PcmGridFixture::TearDown();
    }
    // Where |window| is and what a user sees of it cut, once placed.
    static std::string Faults(QWidget* window)
    {
        WaitUntilPlaced(window);
        std::string all;
        // The frame QWidget keeps may lag behind the window system's: the one the window system placed
        // counts (below).
        for (const std::string& fault : PlacementFaults(window))
            if (fault.find("runs off the work area") == std::string::npos)
                all += fault + "\n";
        const QRect area = window->screen()->availableGeometry();
        if (!area.contains(PlacedFrame(window)))
            all += "placed frame runs off the work area\n";
        return all;
    }
    test::FakeUserInteraction ui_;
    QWidget grid_;
};

// Opened low on the screen, the data word editor lies wholly on it, at 1280 x 800 too, with its word/frame
// locations whole where the screen has the room; the location form opens centred over the locations.
TEST_F(WindowPlacementOnGridTest, TheDataWordEditorFitsTheScreenWithItsLocationsWhole)
{
    bool formSeen = false;
    {
        test::ModalScript script;
        script.On<DataWordDialog>("editor of GPS", [&](DataWordDialog* editor) {
            EXPECT_EQ(Faults(editor), "");
            QGroupBox* panel = editor->Panel();
            ASSERT_NE(panel, nullptr);
            auto* list = panel->findChild<QTreeWidget*>(ControlName(kLocationListId));
            ASSERT_NE(list, nullptr);
            if (editor->screen()->availableGeometry().width() >= 1280) {
                EXPECT_TRUE(test::ListHasRoomForItsColumns(list->header()));
                EXPECT_LE(list->header()->length(), list->viewport()->width()) << "the locations scroll sideways";
            }
            auto* add = panel->findChild<QPushButton*>(ControlName(kWordFrameAddId));
            ASSERT_NE(add, nullptr);
            add->click();
            editor->reject();
        });
        script.On<QDialog>("location form", [&](QDialog* form) {
            EXPECT_EQ(form->objectName(), "WDFREditEntry");
            WaitUntilPlaced(form);
            const QWidget* panel = form->parentWidget();
            const auto centred = [&](const QRect& placed) {
                return CentredFrame(placed, QRect(panel->mapToGlobal(QPoint(0, 0)), panel->size()),
                                    form->screen()->availableGeometry());
            };
            const QRect frame = FrameOnceAt(form, centred);
            const QRect wanted = centred(frame);
            EXPECT_LE((frame.topLeft() - wanted.topLeft()).manhattanLength(), 4)
                << "form at " << frame.x() << "," << frame.y() << ", centred over the locations at " << wanted.x()
                << "," << wanted.y();
            formSeen = true;
            form->reject();
        });
        (void)EditDataWordAtCell(&grid_, ui_, 15, 1, "GPS", nullptr);
    }
    EXPECT_TRUE(formSeen);
}

// The cell's measurement picker opens centred at the cursor, at its own size; Enter edits the selected
// measurement, as Edit (the dialog's OK) does.
TEST_F(WindowPlacementOnGridTest, SelectMeasurementOpensAtTheCursorAndEnterEditsTheSelected)
{
    std::string edited = "(none)";
    {
        test::ModalScript script;
        script.On<QDialog>("picker", [&](QDialog* picker) {
            EXPECT_EQ(picker->windowTitle(), "Select Measurement");
            EXPECT_EQ(Faults(picker), "");
            const auto atCursor = [&](const QRect& placed) {
                QRect at(QPoint(), placed.size());
                at.moveCenter(QCursor::pos());
                return KeepRectInArea(at, picker->screen()->availableGeometry().adjusted(10, 10, -10, -10));
            };
            const QRect frame = FrameOnceAt(picker, atCursor);
            const QRect wanted = atCursor(frame);
            EXPECT_LE((frame.topLeft() - wanted.topLeft()).manhattanLength(), 4)
                << "picker at " << frame.x() << "," << frame.y() << ", centred at the cursor at " << wanted.x()
                << "," << wanted.y();
            auto* list = picker->findChild<QTreeWidget*>(ControlName(kCellPickerListId));
            ASSERT_NE(list, nullptr);
            ASSERT_GE(list->topLevelItemCount(), 2);
            list->setCurrentItem(list->topLevelItem(1));
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Return);
            picker->reject();
        });
        script.On<DataWordDialog>("editor", [&](DataWordDialog* editor) {
            edited = ControlText(editor, kDataWordNameId);
            editor->reject();
        });
        (void)SelectMeasurementAtLocation(&grid_, ui_, 2, 1);
    }
    EXPECT_EQ(edited, ListCellContents(2, 1).at(1).name);  // the second row, the one selected
}

}  // namespace
}  // namespace vexa

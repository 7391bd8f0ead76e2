// src/app/ui/application.cpp: start-up sequence, settings at start and exit, and the orderly close.
#include "app/ui/application.h"

#include <clocale>
#include <memory>

#include <QApplication>
#include <QScreen>
#include <QSessionManager>

#include "app/document_road.h"
#include "app/ui/about_box.h"
#include "app/ui/main_window.h"
#include "app/ui/splash_window.h"
#include "app/ui/status_bar.h"
#include "app/ui/tmats_tree.h"
#include "document/app_globals.h"
#include "document/app_settings.h"
#include "document/messages.h"
#include "document/work_folder.h"
#include "mdb/database_settings.h"
#include "pcm/measurement_name_registry.h"
#include "platform/file_calls.h"
#include "platform/folders.h"
#include "platform/ini_file.h"
#include "toolkit/file_helpers.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

// Set when the settings had no database file and the default one was named (it is created, not checked).
bool& DefaultDatabasePathSet()
{
    static bool set = false;
    return set;
}

constexpr int kMinimumScreenWidth = 800;
constexpr int kMinimumScreenHeight = 600;
constexpr int kMessageSmallScreen = 153;

// The stored placement kept on the screen: a window stored beyond it (a monitor that is gone) is
// pulled back whole. A placement without a size (the first start) gets the usual size, so that the
// window can be seen at all.
QRect PlacementOnScreen(const WindowPlacement& stored)
{
    int placement[] = {stored.x, stored.y, stored.width > 0 ? stored.width : kMinimumScreenWidth,
                       stored.height > 0 ? stored.height : kMinimumScreenHeight};
    ClampRectToMaximizedArea(placement);
    return {placement[0], placement[1], placement[2], placement[3]};
}

bool PlaceMainWindow(MainWindow& window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect full = screen ? screen->geometry() : QRect(0, 0, kMinimumScreenWidth, kMinimumScreenHeight);
    if (full.width() < kMinimumScreenWidth || full.height() < kMinimumScreenHeight) {
        if (DisplayErrorMessage(nullptr, kMessageSmallScreen, kCaptionVexaError, kButtonsYesNo | kIconQuestion,
                                full.width(), full.height(), kMinimumScreenWidth, kMinimumScreenHeight) != Answer::Yes)
            return false;
    }
    window.setGeometry(PlacementOnScreen(ReadWindowPlacement(IniFile(Globals().iniPath))));
    window.show();
    return true;
}

void OnSessionEnd(MainWindow& window, QSessionManager& manager)
{
    if (!QueryEndSession(window))
        manager.cancel();
}

int RunMainWindow()
{
    MainWindow window;
    SetApplicationUserInteraction(&window.Interaction());
    if (!InitApplication(window))
        return 1;  // start-up stopped: the application has been closed already
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager& manager) { OnSessionEnd(window, manager); });
    QApplication::exec();
    // The loop also ends without the window's close: the end of the desktop session closes no window.
    // The application then closes here, as Exit would.
    if (Globals().startCount > 0)
        (void)CloseApplication(window, true);
    FlushAllProfiles();
    return 0;
}

}  // namespace

int RunVexa9(int argc, char** argv)
{
    // A registration request of the classic program ends it before anything is made.
    if (IsServerSwitchArguments(argc, argv))
        return 0;
    // A write past the file-size limit (ulimit -f) fails and is reported as any failed write: the signal
    // would end the program in the middle of a save, its unsaved edits lost.
    IgnoreFileSizeSignal();
    std::unique_ptr<QApplication> application;
    if (QCoreApplication::instance() == nullptr)
        application = std::make_unique<QApplication>(argc, argv);
    // Qt takes the user's locale for the C library too; numbers in files are read and written with a
    // point whatever it is (the core formats them in the C locale itself, this covers the rest).
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Vexa-9"));
    InstallWindowPlacementRule();
    return RunMainWindow();
}

bool QueryEndSession(MainWindow& window)
{
    if (BusyFlag()) {
        QApplication::beep();
        window.Interaction().ShowMessage("Unable To Exit Windows",
                                         "The Vexa-9 TMATS editor is still active. Please close Vexa-9 windows before "
                                         "exiting.", kIconStop);
        return false;
    }
    return !Globals().fileOpen || !Globals().changed ||
           CloseTmatsFile(&window.Interaction(), true, window.Hooks()) == CloseResult::Closed;
}

bool LoadSettings(MainWindow& window)
{
    if (!EnsureSupportFilesFolder(&window.Interaction()))
        return false;
    AppGlobals& globals = Globals();
    globals.iniPath = SupportFilePath(kIniFileName);
    if (globals.startCount == 0 && !PlaceMainWindow(window))
        return false;
    IniFile ini(globals.iniPath);
    DefaultDatabasePathSet() = ini.GetText(kSectionVexa, kKeyMdbPath, "").empty();
    LoadShellSettings(ini, globals);
    LoadTreeExpansionFlags();  // the tree was made with the window, before the file was named
    LoadCheckForDupMeasurements();
    window.UpdateCheckMarks();
    return true;
}

bool InitApplication(MainWindow& window)
{
    AppGlobals& globals = Globals();
    globals.helpPath = ProgramFolderPath(nullptr) + "vexa.hlp";
    if (!LoadSettings(window)) {
        (void)CloseApplication(window, false);
        return false;
    }
    QtUserInteraction& ui = window.Interaction();
    ShowSplash(&window, kSplashBitmapId, kSplashMilliseconds);
    ui.SetWaitCursor(true);
    TheStatusBar().SetStatusText(kStatusPartMessage, "Verifying no Vexa temporary files exist");
    if (++globals.startCount == 1) {
        if (!CreateWorkFolder(&ui, kSectionVexa)) {
            ui.SetWaitCursor(false);
            (void)CloseApplication(window, false);
            return false;
        }
        DeleteAllDocumentFilesQuietly(&ui);
    }
    UpdateStatusFileInfo();
    ui.SetWaitCursor(false);
    window.StartDatabase(DefaultDatabasePathSet());
    ShowWelcomeText(window);
    return true;
}

int CloseApplication(MainWindow& window, bool ask)
{
    AppGlobals& globals = Globals();
    if (globals.fileOpen) {
        ShowSplash(&window, kSplashBitmapId, kSplashMilliseconds);
        if (CloseTmatsFile(&window.Interaction(), ask, window.Hooks()) != CloseResult::Closed) {
            ShowSplash(&window, kSplashBitmapId, 0);
            return 0;
        }
    }
    DestroyTmatsTree();
    if (!globals.iniPath.empty()) {
        IniFile ini(globals.iniPath);
        const QRect placement = window.geometry();
        // A window never shown (start-up stopped before placing it) keeps the stored placement.
        SaveShellSettings(ini, globals, {placement.x(), placement.y(), placement.width(), placement.height()},
                          window.isMinimized() || !window.isVisible());
        ini.Flush();
    }
    RemoveWorkFolder();
    CloseBanner();
    ShowSplash(&window, kSplashBitmapId, 0);
    if (globals.startCount > 0)
        --globals.startCount;
    return 1;
}

void ShowWelcomeText(MainWindow& window)
{
    const std::string text = ReadWelcomeText(WelcomeTextPath());
    if (text.empty())
        return;
    window.show();
    window.Interaction().ShowMessage("Message", text, kButtonsOk | kIconNone);
}

}  // namespace vexa

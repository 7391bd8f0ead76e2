// tests/app/ui/application_test.cpp: server switches, start-up and the orderly close of the program.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include "app/ui/application.h"
#include "app/ui/main_window.h"
#include "app/ui/status_bar.h"
#include "app/ui/tmats_tree.h"
#include "document/app_globals.h"
#include "document/work_folder.h"
#include "platform/folders.h"
#include "platform/ini_file.h"
#include "support/test_env.h"
#include "toolkit/ui/modal_helper.h"

namespace vexa {
namespace {

TEST(RunVexa9, ServerSwitchesEndAtOnceWithoutWindowOrWorkFolder)
{
    ResetGlobals();
    ResetWorkFolder();
    const QWidgetList before = QApplication::topLevelWidgets();
    for (const char* word : {"-RegServer", "/embedding", "-UNREGSERVER"}) {
        SCOPED_TRACE(word);
        char program[] = "vexa9";
        std::string argument = word;
        char* argv[] = {program, argument.data(), nullptr};
        EXPECT_EQ(RunVexa9(2, argv), 0);
        EXPECT_EQ(QApplication::topLevelWidgets().size(), before.size());
        EXPECT_TRUE(TheWorkFolder().path.empty());
        EXPECT_TRUE(Globals().iniPath.empty());
    }
}

// A start-up in the test's own folders: the support folder, the INI file and the work folder.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        ResetWorkFolder();
        ::setenv("XDG_DATA_HOME", dir_.File("data").c_str(), 1);
        ::setenv("VEXA_ALL_USERS_DIR", dir_.File("all").c_str(), 1);
    }
    void TearDown() override
    {
        RemoveWorkFolder();
        ::setenv("XDG_DATA_HOME", savedData_.c_str(), 1);
        ::unsetenv("VEXA_ALL_USERS_DIR");
        DiscardAllProfiles();
        ResetGlobals();
    }
    test::TempDir dir_;
    std::string savedData_ = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
};

TEST_F(ApplicationTest, StartUpMakesTheFoldersAndExitWritesThePlacement)
{
    MainWindow window;
    ASSERT_TRUE(InitApplication(window));
    const std::string ini = dir_.File("data") + "/VexaSupportFiles/vexa.ini";
    EXPECT_EQ(Globals().iniPath, ini);
    EXPECT_EQ(Globals().startCount, 1);
    const std::string workFolder = TheWorkFolder().path;
    ASSERT_FALSE(workFolder.empty());
    EXPECT_TRUE(std::filesystem::is_directory(workFolder));
    EXPECT_EQ(std::filesystem::path(workFolder).filename().string().rfind("Vexa-9-", 0), 0u);
    EXPECT_TRUE(window.isVisible());
    EXPECT_GT(window.width(), 0);  // a first start without placement still gives a usable window
    EXPECT_EQ(TheStatusBar().PartText(kStatusPartFile), "File: None");
    window.setGeometry(20, 30, 640, 480);
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(std::filesystem::exists(workFolder));
    EXPECT_EQ(Globals().startCount, 0);
    DiscardAllProfiles();  // read the file as written
    EXPECT_EQ(GetProfileText("Vexa-9", "X", "", ini), "20");
    EXPECT_EQ(GetProfileText("Vexa-9", "DY", "", ini), "480");
    EXPECT_EQ(GetProfileText("Vexa-9", "MDBAddRoot", "", ini), "0");
}

TEST_F(ApplicationTest, TheStoredPlacementIsUsedAndTheWelcomeNoticeShown)
{
    std::filesystem::create_directories(dir_.File("data") + "/VexaSupportFiles");
    test::WriteFileBytes(dir_.File("data") + "/VexaSupportFiles/vexa.ini", "[Vexa-9]\nX=40\nY=50\nDX=500\nDY=400\n");
    std::filesystem::create_directories(dir_.File("all") + "/VexaSupportFiles");
    test::WriteFileBytes(dir_.File("all") + "/VexaSupportFiles/welcome.txt", "\n  Site notice.  \n");
    MainWindow window;
    QString shown;
    test::ClickWhenShown(QStringLiteral("OK"), &shown);
    ASSERT_TRUE(InitApplication(window));
    EXPECT_EQ(shown, QStringLiteral("Site notice."));
    EXPECT_EQ(window.geometry().size(), QSize(500, 400));
    EXPECT_TRUE(window.close());
}

// A placement stored on a screen that is gone (a second monitor unplugged) or partly beyond this one
// is pulled back so that the whole window lies on the screen's work area.
TEST_F(ApplicationTest, AStoredPlacementBeyondTheScreenIsPulledBackOntoIt)
{
    struct Case {
        const char* ini;
        QSize size;  // expected; empty: cut to the work area
    };
    const Case kCases[] = {
        {"X=5000\nY=100\nDX=400\nDY=300\n", QSize(400, 300)},
        {"X=-3000\nY=-2000\nDX=400\nDY=300\n", QSize(400, 300)},
        {"X=300\nY=200\nDX=20000\nDY=20000\n", QSize()},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.ini);
        ResetGlobals();
        ResetWorkFolder();
        DiscardAllProfiles();
        std::filesystem::create_directories(dir_.File("data") + "/VexaSupportFiles");
        test::WriteFileBytes(dir_.File("data") + "/VexaSupportFiles/vexa.ini", std::string("[Vexa-9]\n") + c.ini);
        MainWindow window;
        ASSERT_TRUE(InitApplication(window));
        const QRect area = window.screen()->availableGeometry();
        const QRect placed = window.geometry();
        // The window system may add its frame around the placed client area.
        constexpr int kFrame = 8;
        EXPECT_TRUE(area.adjusted(-kFrame, -kFrame, kFrame, kFrame).contains(placed))
            << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height() << " on "
            << area.width() << "x" << area.height();
        EXPECT_EQ(placed.size(), c.size.isEmpty() ? area.size() : c.size.expandedTo(window.minimumSizeHint()));
        EXPECT_TRUE(window.close());
    }
}

// The end of the desktop session ends the event loop without the window's close: the program still
// closes as Exit does (settings written, working folder removed).
TEST_F(ApplicationTest, TheEndOfTheSessionClosesTheApplication)
{
    const QWidgetList before = QApplication::topLevelWidgets();
    // As the session manager ends the program. The exit only counts once the loop runs (events are also
    // handled during the start-up), so it is asked for again until the loop has ended.
    QTimer ending;
    QObject::connect(&ending, &QTimer::timeout, [] { QCoreApplication::exit(0); });
    ending.start(20);
    char program[] = "vexa9";
    char* argv[] = {program, nullptr};
    EXPECT_EQ(RunVexa9(1, argv), 0);
    EXPECT_TRUE(TheWorkFolder().path.empty());
    EXPECT_EQ(Globals().startCount, 0);
    DiscardAllProfiles();
    EXPECT_NE(GetProfileText("Vexa-9", "DX", "", dir_.File("data") + "/VexaSupportFiles/vexa.ini"), "");
}

// The tree keeps its branches across runs: the program's own start reads the flags the last exit
// stored (its window and tree are made before the settings file is named), a file opened shows them,
// and an exit that did not touch the tree stores them unchanged.
TEST_F(ApplicationTest, TheTreesBranchesStoredAtTheLastExitOpenAtTheNextStart)
{
    const std::string ini = dir_.File("data") + "/VexaSupportFiles/vexa.ini";
    std::filesystem::create_directories(dir_.File("data") + "/VexaSupportFiles");
    test::WriteFileBytes(ini, "[Vexa-9]\nExpG=1\nExpE=1\nExpR=1\nExpT=1\n");
    const std::string file = dir_.File("sources.tma");
    test::WriteFileBytes(file, "G\\106:07;\r\nG\\DSI\\N:1;\r\nG\\DSI-1:RF1;\r\nG\\DST-1:RF;\r\nT-1\\ID:RF1;\r\n");
    std::vector<bool> expanded;  // General Information, its two heads
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        MainWindow* window = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            window = window != nullptr ? window : qobject_cast<MainWindow*>(widget);
        if (window == nullptr || Globals().startCount == 0 || !expanded.empty())
            return;  // the start is not over yet, or the user is done
        user.stop();
        EXPECT_TRUE(window->OpenDroppedFiles({QUrl::fromLocalFile(QString::fromStdString(file))}));
        const QTreeWidgetItem* general = TheTmatsTree().tree->topLevelItem(0);
        expanded = {general->isExpanded(), general->child(0)->isExpanded(), general->child(1)->isExpanded()};
        test::ClickWhenShown(QStringLiteral("OK"));  // the splash at the exit: its picture is not beside the tests
        window->RunCommand(kCmdExit);
    });
    user.start(20);
    char program[] = "vexa9";
    char* argv[] = {program, nullptr};
    EXPECT_EQ(RunVexa9(1, argv), 0);
    EXPECT_EQ(expanded, (std::vector<bool>{true, true, true}));
    DiscardAllProfiles();  // read the file as written
    for (const char* key : {"ExpG", "ExpE", "ExpR", "ExpT"})
        EXPECT_EQ(GetProfileText("Vexa-9", key, "", ini), "1") << key;
}

TEST_F(ApplicationTest, AnUnusableSupportFolderStopsTheStartUp)
{
    test::WriteFileBytes(dir_.File("data"), "not a folder");
    MainWindow window;
    test::ClickWhenShown(QStringLiteral("Cancel"));
    EXPECT_FALSE(InitApplication(window));
    EXPECT_TRUE(TheWorkFolder().path.empty());
    EXPECT_EQ(Globals().startCount, 0);
}

TEST_F(ApplicationTest, TheDatabaseAtStartUp)
{
    {
        // No database named yet: the default file is named and created, without a check.
        MainWindow window;
        ASSERT_TRUE(InitApplication(window));
        const std::string database = dir_.File("data") + "/VexaSupportFiles/vexa.mdb";
        EXPECT_EQ(Globals().databasePath, database);
        EXPECT_TRUE(std::filesystem::is_regular_file(database));
        EXPECT_TRUE(window.close());
    }
    DiscardAllProfiles();
    ResetGlobals();
    // An enabled database whose file is missing: the user declines to create it, so it is switched off.
    const std::string ini = dir_.File("data") + "/VexaSupportFiles/vexa.ini";
    const std::string missing = dir_.File("missing.vxb");
    test::WriteFileBytes(ini, "[Vexa-9]\nMDB=" + missing + "\nMDBEnabled=1\n");
    QStringList texts;
    std::function<void(QStringList)> answer = [&](QStringList buttons) {
        test::WhenModalShown([&, buttons](QWidget* modal) mutable {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                texts << box->text();
            const QString words = buttons.takeFirst();
            if (!buttons.isEmpty())
                answer(buttons);
            for (QAbstractButton* button : modal->findChildren<QAbstractButton*>())
                if (button->text().remove(QLatin1Char('&')) == words) {
                    button->click();
                    return;
                }
            modal->close();
        });
    };
    answer({QStringLiteral("No"), QStringLiteral("OK")});
    MainWindow window;
    ASSERT_TRUE(InitApplication(window));
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("does not exist. Would you like to create it?")));
    EXPECT_TRUE(texts[1].contains(QStringLiteral("Unable to open measurement database")));
    EXPECT_FALSE(Globals().databaseEnabled);
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_TRUE(window.Command(33)->isChecked());
    EXPECT_EQ(GetProfileText("Vexa-9", "MDBEnabled", "", ini), "0");
    EXPECT_TRUE(window.close());
}

// The program as the system starts it, in this child process: the signal a write past the file-size limit
// raises ends the process unless the program itself ignores it. A TMATS file larger than the limit is opened,
// changed and saved under the limit (ulimit -f); every box is answered Yes or OK. Ends the process with 0
// when the save failed and said why, and the program, its unsaved edit and the old file lived on with
// nothing left beside it; else with 1, saying what went wrong.
[[noreturn]] void SaveBeyondTheFileSizeLimit(const std::string& file)
{
    std::signal(SIGXFSZ, SIG_DFL);
    const std::string before = test::ReadFileBytes(file);
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    std::string failure = "the save was not reached";
    QStringList boxes;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (modal != nullptr && box == nullptr && modal->isVisible())
            modal->close();  // the error log of the file opened
        if (box == nullptr || !box->isVisible())
            return;
        boxes << box->text();
        for (QAbstractButton* button : box->buttons())
            if (button->text().remove(QLatin1Char('&')) == QStringLiteral("Yes") ||
                button->text().remove(QLatin1Char('&')) == QStringLiteral("OK")) {
                button->click();
                return;
            }
    });
    answerer.start(5);
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        MainWindow* window = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            window = window != nullptr ? window : qobject_cast<MainWindow*>(widget);
        if (window == nullptr || Globals().startCount == 0)
            return;  // the start is not over yet
        user.stop();
        if (!window->OpenDroppedFiles({QUrl::fromLocalFile(QString::fromStdString(file))})) {
            failure = "the file did not open";
        } else {
            Globals().changed = true;
            // The limit lets every group's work file be written, not the whole file.
            std::uintmax_t largest = 0;
            for (const auto& entry : std::filesystem::directory_iterator(TheWorkFolder().path))
                largest = std::max(largest, entry.file_size());
            rlimit saved {};
            ::getrlimit(RLIMIT_FSIZE, &saved);
            rlimit lowered = saved;
            lowered.rlim_cur = largest + 1024;
            ::setrlimit(RLIMIT_FSIZE, &lowered);
            window->RunCommand(kCmdSaveFile);
            ::setrlimit(RLIMIT_FSIZE, &saved);
            std::vector<std::string> left;
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                if (entry.path() != file)
                    left.push_back(entry.path().filename().string());
            failure.clear();
            if (before.size() < lowered.rlim_cur + 2048)
                failure += "the file is too small for the limit; ";
            if (!boxes.join(QLatin1Char('\n')).contains(QStringLiteral("File too large")))
                failure += "no box said why the save failed (" + boxes.join(QLatin1Char('|')).toStdString() + "); ";
            if (!Globals().changed)
                failure += "the edit counts as saved; ";
            if (test::ReadFileBytes(file) != before)
                failure += "the file is not the old one; ";
            if (!left.empty())
                failure += "left beside the file: " + left.front() + "; ";
            Globals().changed = false;
        }
        window->RunCommand(kCmdExit);
    });
    user.start(20);
    char program[] = "vexa9";
    char* argv[] = {program, nullptr};
    (void)RunVexa9(1, argv);
    std::fprintf(stderr, "%s\n", failure.c_str());
    std::fflush(stderr);
    std::_Exit(failure.empty() ? 0 : 1);
}

TEST_F(ApplicationTest, ASaveBeyondTheFileSizeLimitIsReportedAndTheProgramLivesOn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::filesystem::create_directories(dir_.File("files"));
    const std::string file = dir_.File("files/limit.tma");
    std::string text = "G\\106:07;\r\nG\\DSI\\N:200;\r\n";
    for (int n = 1; n <= 200; ++n)
        text += "G\\DSI-" + std::to_string(n) + ":SOURCE" + std::to_string(n) + ";\r\nG\\DST-" + std::to_string(n) +
                ":RF;\r\n";
    for (int n = 1; n <= 200; ++n)
        text += "T-" + std::to_string(n) + "\\ID:SOURCE" + std::to_string(n) + ";\r\n";
    test::WriteFileBytes(file, text);
    EXPECT_EXIT(SaveBeyondTheFileSizeLimit(file), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vexa

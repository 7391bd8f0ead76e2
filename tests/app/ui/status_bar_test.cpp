// tests/app/ui/status_bar_test.cpp: the status parts, the progress bar, the file panes and the splash.
#include <gtest/gtest.h>

#include <QMainWindow>

#include "app/ui/splash_window.h"
#include "app/ui/status_bar.h"
#include "document/app_globals.h"
#include "toolkit/ui/modal_helper.h"

namespace vexa {
namespace {

class StatusBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        window_.resize(900, 300);
        bar_.CreateStatusBar(&window_, kStatusBarId, kStatusParts);
        bar_.SetStatusPartLimits(kStatusPartFile, 0, 60);
        bar_.SetStatusPartLimits(kStatusPartProgress, 0, 10);
        window_.show();
    }
    void TearDown() override
    {
        bar_.DestroyStatusBar();
        ResetGlobals();
    }
    QMainWindow window_;
    StatusBar& bar_ = TheStatusBar();
};

// The message part takes the room that is left: a long message is cut, never a reason for the window
// to grow (a window placed to fit the screen would otherwise leave it).
TEST_F(StatusBarTest, ALongMessageDoesNotWidenTheWindow)
{
    bar_.SetStatusText(kStatusPartMessage, "");
    const int before = window_.minimumSizeHint().width();
    bar_.SetStatusText(kStatusPartMessage, std::string(400, 'M'));
    EXPECT_EQ(window_.minimumSizeHint().width(), before);
    window_.resize(500, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(window_.width(), 500);
    bar_.SetStatusText(kStatusPartMessage, "");
}

TEST_F(StatusBarTest, FilePanesFollowTheDocument)
{
    struct Case {
        const char* name;
        bool open, newFile, readOnly;
        int edition;
        const char* file;
        const char* edition1;
    };
    const Case kCases[] = {
        {"none", false, false, false, 2011, "File: None", ""},
        {"1996 read-only", true, false, true, 1996, "File: /data/a.tma", "IRIG 106-96 (Read Only)"},
        {"2011", true, false, false, 2011, "File: /data/a.tma", "IRIG 106-11 "},
        {"new", true, true, false, 2007, "New File Being Created", "IRIG 106-07 "},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        AppGlobals& globals = Globals();
        globals.fileOpen = c.open;
        globals.newFile = c.newFile;
        globals.readOnly = c.readOnly;
        globals.documentEdition = c.edition;
        globals.currentFile = c.newFile ? "" : "/data/a.tma";
        UpdateStatusFileInfo();
        EXPECT_EQ(bar_.PartText(kStatusPartFile), c.file);
        EXPECT_EQ(bar_.PartText(kStatusPartEdition), c.edition1);
    }
}

TEST_F(StatusBarTest, APathTooLongForItsPartIsShortened)
{
    Globals().fileOpen = true;
    Globals().currentFile = "/data/" + std::string(200, 'x') + "/flights/flight.tma";
    UpdateStatusFileInfo();
    EXPECT_EQ(bar_.PartText(kStatusPartFile), "File: /.../flight.tma");
}

TEST_F(StatusBarTest, ProgressBarAndPartsOutOfRange)
{
    EXPECT_EQ(bar_.SetStatusText(5, "x"), 0);
    EXPECT_EQ(bar_.SetStatusText(-1, "x"), 0);
    EXPECT_EQ(bar_.GetStatusPartWidth(kStatusPartProgress), 0);  // empty: no room taken
    bar_.StatusProgress(kStatusPartProgress, -1);  // no bar yet: nothing
    EXPECT_EQ(bar_.ProgressValue(), -1);
    bar_.StatusProgress(kStatusPartProgress, 150);
    EXPECT_EQ(bar_.ProgressValue(), 100);
    EXPECT_EQ(bar_.GetStatusPartWidth(kStatusPartProgress), kStatusProgressWidth);
    bar_.StatusProgress(kStatusPartProgress, 40);
    EXPECT_EQ(bar_.ProgressValue(), 40);
    bar_.StatusProgress(kStatusPartProgress, -1);
    EXPECT_EQ(bar_.ProgressValue(), -1);
    EXPECT_EQ(bar_.GetStatusPartWidth(kStatusPartProgress), 0);
    EXPECT_EQ(bar_.SetStatusText(kStatusPartMessage, "Reading"), 1);
}

TEST(Splash, OneAtATimeAndClosedOnRequest)
{
    QWidget owner;
    owner.show();
    EXPECT_EQ(ShowSplash(nullptr, kSplashBitmapId, 750), 0);
    ASSERT_EQ(ShowSplash(&owner, kSplashBitmapId, 60000), 1);
    QWidget* first = SplashWindow();
    ASSERT_NE(first, nullptr);
    QString message;
    test::ClickWhenShown(QStringLiteral("OK"), &message);
    EXPECT_EQ(ShowSplash(&owner, kSplashBitmapId, 750), 0);
    EXPECT_EQ(message, QStringLiteral("Unable to display Splash Screen"));
    EXPECT_EQ(SplashWindow(), first);  // the first one is left alone
    EXPECT_EQ(ShowSplash(&owner, kSplashBitmapId, 0), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(SplashWindow(), nullptr);
}

}  // namespace
}  // namespace vexa

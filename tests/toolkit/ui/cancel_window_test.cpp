// tests/toolkit/ui/cancel_window_test.cpp: the busy popup: held-back input, Esc/Enter/Cancel and the question.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "support/test_env.h"
#include "toolkit/ui/cancel_window.h"
#include "toolkit/ui/modal_helper.h"

namespace vexa {
namespace {

using test::ClickWhenShown;

// A main window with a button that counts its clicks (input that must be held back).
class CancelWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        command_ = new QPushButton(QStringLiteral("Command"), &owner_);
        QObject::connect(command_, &QPushButton::clicked, [this] { ++commands_; });
        owner_.setCentralWidget(command_);
        owner_.resize(400, 300);
        owner_.show();
        owner_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&owner_));
    }
    void TearDown() override
    {
        ShowCancelWindow(&owner_, 0, 0);
        TheCancelWindow().cancelRequested = false;
        TheCancelWindow().escapePressed = false;
    }
    // Queues a key press as the window system would deliver it.
    void PostKey(QWidget* target, Qt::Key key)
    {
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
    }

    QMainWindow owner_;
    QPushButton* command_ = nullptr;
    int commands_ = 0;
};

TEST_F(CancelWindowTest, EscAsksAndYesStopsTheOperation)
{
    ASSERT_EQ(ShowCancelWindow(&owner_, 1, 0), 0);
    EXPECT_EQ(CheckCancel(&owner_), 0);  // nothing pressed yet
    PostKey(command_, Qt::Key_Escape);
    QString question;
    ClickWhenShown(QStringLiteral("Yes"), &question);
    EXPECT_EQ(CheckCancel(&owner_), 1);
    EXPECT_EQ(question, QStringLiteral("Do you really want to cancel?"));
    EXPECT_EQ(CheckCancel(&owner_), 0);  // the request was consumed
}

TEST_F(CancelWindowTest, EnterAnywhereAsksAndNoGoesOn)
{
    ShowCancelWindow(&owner_, 1, 0);
    PostKey(command_, Qt::Key_Return);  // would click the focused button if it were let through
    ClickWhenShown(QStringLiteral("No"));
    EXPECT_EQ(CheckCancel(&owner_), 0);
    EXPECT_EQ(commands_, 0);
    EXPECT_FALSE(TheCancelWindow().cancelRequested);
}

TEST_F(CancelWindowTest, TheCancelButtonAsks)
{
    ShowCancelWindow(&owner_, 1, 0);
    auto* cancel = TheCancelWindow().popup->findChild<QPushButton*>(QStringLiteral("id2"));
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    ClickWhenShown(QStringLiteral("Yes"));
    EXPECT_EQ(CheckCancel(&owner_), 1);
}

TEST_F(CancelWindowTest, StandByFormConsumesEscWithoutAsking)
{
    ASSERT_EQ(ShowCancelWindow(&owner_, -1, 0), 0);
    EXPECT_EQ(TheCancelWindow().popup->findChild<QPushButton*>(QStringLiteral("id2")), nullptr);
    PostKey(command_, Qt::Key_Escape);
    PostKey(command_, Qt::Key_Return);
    bool asked = false;
    test::WhenModalShown([&asked](QWidget* modal) { asked = true; modal->close(); }, 50);
    EXPECT_EQ(CheckCancel(&owner_), 0);
    for (int i = 0; i < 60; ++i)  // let the armed answerer run out before the next test
        QCoreApplication::processEvents();
    EXPECT_FALSE(asked);
    EXPECT_FALSE(TheCancelWindow().escapePressed);
    EXPECT_FALSE(TheCancelWindow().cancelRequested);
}

TEST_F(CancelWindowTest, PumpHoldsBackClicksAndCloseRequests)
{
    ShowCancelWindow(&owner_, 1, 0);
    const QPoint centre = command_->rect().center();
    QCoreApplication::postEvent(command_, new QMouseEvent(QEvent::MouseButtonPress, centre, command_->mapToGlobal(centre),
                                                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(command_, new QMouseEvent(QEvent::MouseButtonRelease, centre,
                                                          command_->mapToGlobal(centre), Qt::LeftButton,
                                                          Qt::NoButton, Qt::NoModifier));
    QCoreApplication::postEvent(owner_.windowHandle(), new QCloseEvent());  // Alt+F4, as the window system sends it
    PumpCancelWindowMessages(&owner_);
    EXPECT_EQ(commands_, 0);
    EXPECT_TRUE(owner_.isVisible());
}

TEST_F(CancelWindowTest, NestedOpenSharesThePopupAndEscBeforeOpeningDoesNotCount)
{
    TheCancelWindow().escapePressed = true;  // pressed before the operation began
    ASSERT_EQ(ShowCancelWindow(&owner_, -1, 1), 0);
    QWidget* popup = TheCancelWindow().popup;
    EXPECT_FALSE(TheCancelWindow().escapePressed);
    {
        BusyScope nested(&owner_, 1, false);
        EXPECT_EQ(TheCancelWindow().popup, popup);            // the outer popup, its form unchanged
        EXPECT_EQ(TheCancelWindow().cancelButton, nullptr);
    }
    EXPECT_EQ(TheCancelWindow().popup, popup);  // the nested scope leaves it to the outer operation
    EXPECT_EQ(ShowCancelWindow(&owner_, 0, 0), 1);
    EXPECT_TRUE(TheCancelWindow().popup.isNull());
}

TEST_F(CancelWindowTest, NullOwnerShowsNothingAndNeverCancels)
{
    EXPECT_EQ(ShowCancelWindow(nullptr, 1, 1), 1);
    EXPECT_TRUE(TheCancelWindow().popup.isNull());
    TheCancelWindow().cancelRequested = true;
    EXPECT_EQ(CheckCancel(nullptr), 0);
}

TEST_F(CancelWindowTest, TextTitleAndProgress)
{
    ShowCancelWindow(&owner_, 1, 1);
    auto* text = TheCancelWindow().popup->findChild<QLabel*>(QStringLiteral("id1001"));
    auto* bar = TheCancelWindow().popup->findChild<QProgressBar*>(QStringLiteral("id1002"));
    ASSERT_TRUE(text && bar);
    EXPECT_EQ(TheCancelWindow().popup->windowTitle(), QStringLiteral("Operation In Progress"));
    SetCancelText(&owner_, "Sorting list by 'Name'\n40% Complete");
    EXPECT_EQ(text->text(), QStringLiteral("Press <ESC> Or Cancel To Abort\n\nSorting list by 'Name'\n40% Complete"));
    EXPECT_EQ(GetCancelText(), "Sorting list by 'Name'\n40% Complete");
    SetCancelText(&owner_, "");
    EXPECT_EQ(GetCancelText(), "");
    FormatCancelText(&owner_, "Reading %s\n%d%% Complete", "P-1", 40);
    EXPECT_EQ(GetCancelText(), "Reading P-1\n40% Complete");
    SetCancelWindowTitle(&owner_, "");
    EXPECT_EQ(TheCancelWindow().popup->windowTitle(), QStringLiteral("Operation in Progress"));
    SetCancelProgress(-5);
    EXPECT_EQ(bar->value(), 0);
    SetCancelProgress(150);
    EXPECT_EQ(bar->value(), 100);
}

// While the user answers a question of the operation (save changes? which file?) nothing runs: the
// popup is out of the way while the question is up, nested questions included, and is back with its
// text once the last is answered. Its own question (cancel?) does not hide it.
TEST_F(CancelWindowTest, ThePopupGivesWayToQuestionsAndComesBackWithItsText)
{
    struct Case {
        const char* name;
        int mode;
        bool nested;
    };
    const Case kCases[] = {{"stand-by", -1, false}, {"cancellable", 1, false}, {"question within a question", -1, true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        BusyScope busy(&owner_, c.mode, false);
        SetCancelText(&owner_, "Reading TMATS file");
        QPointer<QWidget> popup = TheCancelWindow().popup;
        ASSERT_TRUE(popup && popup->isVisible());
        std::vector<bool> shownDuringQuestions;
        test::WhenModalShown([&](QWidget* question) {
            shownDuringQuestions.push_back(popup->isVisible());
            if (c.nested) {
                test::WhenModalShown([&](QWidget* inner) {
                    shownDuringQuestions.push_back(popup->isVisible());
                    static_cast<QMessageBox*>(inner)->button(QMessageBox::Ok)->click();
                });
                QMessageBox::information(question, QStringLiteral("Save As"), QStringLiteral("Which file?"));
                shownDuringQuestions.push_back(popup->isVisible());
            }
            static_cast<QMessageBox*>(question)->button(QMessageBox::No)->click();
        });
        EXPECT_EQ(QMessageBox::question(&owner_, QStringLiteral("Close TMATS File"), QStringLiteral("Save changes?"),
                                        QMessageBox::Yes | QMessageBox::No),
                  QMessageBox::No);
        EXPECT_EQ(shownDuringQuestions, std::vector<bool>(c.nested ? 3 : 1, false));
        ASSERT_TRUE(popup);
        EXPECT_TRUE(popup->isVisible());
        EXPECT_EQ(GetCancelText(), "Reading TMATS file");
    }
    // The popup's own question leaves it up.
    ShowCancelWindow(&owner_, 1, 0);
    bool shownDuringOwnQuestion = false;
    test::WhenModalShown([&](QWidget* question) {
        shownDuringOwnQuestion = TheCancelWindow().popup->isVisible();
        static_cast<QMessageBox*>(question)->button(QMessageBox::No)->click();
    });
    TheCancelWindow().cancelRequested = true;
    EXPECT_EQ(CheckCancel(&owner_), 0);
    EXPECT_TRUE(shownDuringOwnQuestion);
}

TEST(BusyTimeTexts, NowAndElapsedTimes)
{
    {
        test::ScopedEnv zone("TZ", "UTC");
        ::tzset();
        EXPECT_EQ(DateTimeText(1294218187), "01/05/2011 09:03:07");  // 5 January 2011, 09:03:07
        EXPECT_EQ(DateTimeText(0), "01/01/1970 00:00:00");
        std::time_t used = 0;
        std::string now;
        NowDateTimeText(now, &used);
        EXPECT_EQ(now, DateTimeText(used));
        EXPECT_NE(used, 0);
        NowDateTimeText(now);  // the time argument may be left out
        EXPECT_EQ(now.size(), std::string("MM/DD/YYYY hh:mm:ss").size());
    }
    ::tzset();
    struct Case {
        std::time_t end, start;
        const char* text;
    };
    const Case kCases[] = {
        {3725, 0, "01:02:05"}, {1000, 1000, "00:00:00"}, {360000, 0, "100:00:00"}, {5, 10, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        std::string text = "stale";
        ElapsedTimeText(text, c.end, c.start);
        EXPECT_EQ(text, c.text);
    }
}

}  // namespace
}  // namespace vexa

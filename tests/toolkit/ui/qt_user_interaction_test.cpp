// tests/toolkit/ui/qt_user_interaction_test.cpp: message boxes of the Qt interaction, driven as a user would.
#include <filesystem>

#include <gtest/gtest.h>

#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "toolkit/message_box_captions.h"
#include "toolkit/ui/cancel_window.h"
#include "toolkit/ui/list_row_editor.h"
#include "toolkit/ui/list_user_actions.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/modal_helper.h"
#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/window_helpers.h"
#include "support/test_env.h"

namespace vexa {
namespace {

using test::ClickWhenShown;

TEST(QtUserInteraction, StyleGivesButtonsIconDefaultAndEscape)
{
    using B = QMessageBox;
    struct Case {
        const char* name;
        MessageStyle style;
        std::vector<Answer> answers;
        B::Icon icon;
        B::StandardButton defaultButton;
        B::StandardButton escapeButton;  // NoButton: none chosen by us
    };
    const Case kCases[] = {
        {"ok", kButtonsOk, {Answer::Ok}, B::NoIcon, B::Ok, B::Ok},
        {"ok cancel stop", kButtonsOkCancel | kIconStop, {Answer::Ok, Answer::Cancel}, B::Critical, B::Ok, B::Cancel},
        {"yes no question default 2", kButtonsYesNo | kIconQuestion | kDefaultButton2, {Answer::Yes, Answer::No},
         B::Question, B::No, B::NoButton},
        {"yes no cancel default 3", kButtonsYesNoCancel | kIconExclamation | kDefaultButton3,
         {Answer::Yes, Answer::No, Answer::Cancel}, B::Warning, B::Cancel, B::Cancel},
        {"abort retry ignore default 2", kButtonsAbortRetryIgnore | kIconInformation | kDefaultButton2,
         {Answer::Abort, Answer::Retry, Answer::Ignore}, B::Information, B::Retry, B::NoButton},
        {"retry cancel system modal", kButtonsRetryCancel | kSystemModal, {Answer::Retry, Answer::Cancel}, B::NoIcon,
         B::Retry, B::Cancel},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        QMessageBox box;
        std::vector<Answer> answers;
        BuildMessageBox(box, c.style, &answers);
        EXPECT_EQ(answers, c.answers);
        EXPECT_EQ(box.buttons().size(), static_cast<qsizetype>(c.answers.size()));
        EXPECT_EQ(box.icon(), c.icon);
        EXPECT_EQ(box.standardButton(box.defaultButton()), c.defaultButton);
        if (c.escapeButton != B::NoButton) {
            EXPECT_EQ(box.standardButton(box.escapeButton()), c.escapeButton);
        }
    }
}

TEST(QtUserInteraction, AnswersTheButtonTheUserClicks)
{
    struct Case {
        MessageStyle style;
        const char* click;
        Answer answer;
    };
    const Case kCases[] = {
        {kButtonsYesNo, "No", Answer::No},
        {kButtonsYesNoCancel, "Cancel", Answer::Cancel},
        {kButtonsYesNoCancel, "Yes", Answer::Yes},
        {kButtonsOk, "OK", Answer::Ok},
        {kButtonsRetryCancel, "Retry", Answer::Retry},
    };
    QtUserInteraction ui(nullptr);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.click);
        QString shownText;
        ClickWhenShown(QString::fromLatin1(c.click), &shownText);
        EXPECT_EQ(ui.ShowMessage("Caption", "Text \x14 caf\xE9", c.style), c.answer);
        EXPECT_EQ(shownText, QStringLiteral("Text \x14 caf\u00E9"));  // Windows-1252 shown as such
    }
}

TEST(QtUserInteraction, OwnCaptionsAnswerTheIndexOfTheClickedButton)
{
    QtUserInteraction ui(nullptr);
    const std::vector<std::string> words{"Embedded", "Data Merge", "Cancel"};
    ClickWhenShown(QStringLiteral("Data Merge"));
    EXPECT_EQ(ui.ShowMessageWithCaptions("Create", "Which stream?", kIconQuestion, words), 2);
    ClickWhenShown(QStringLiteral("Cancel"));
    EXPECT_EQ(ui.ShowMessageWithCaptions("Create", "Which stream?", kIconQuestion, words), 3);
}

TEST(QtUserInteraction, MessageBoxWithCaptionsShowsTheWordsAndAnswersTheButtonId)
{
    ResetMessageBoxCaptions();
    SetMessageBoxCaption(kFirstButtonId - 1, "ignored");
    SetMessageBoxCaption(kLastButtonId + 1, "ignored");
    SetMessageBoxCaption(static_cast<int>(Answer::Yes), "Template");
    SetMessageBoxCaption(static_cast<int>(Answer::No), "Import");
    SetMessageBoxCaption(static_cast<int>(Answer::Ok), "Unused here");
    QtUserInteraction ui(nullptr);
    ClickWhenShown(QStringLiteral("Import"));
    EXPECT_EQ(MessageBoxWithCaptions(&ui, "100% new source?", "New Data Source", kButtonsYesNoCancel), Answer::No);
    ClickWhenShown(QStringLiteral("Cancel"));  // the standard word stays on the button without an entry
    EXPECT_EQ(MessageBoxWithCaptions(&ui, "Again?", "New Data Source", kButtonsYesNoCancel), Answer::Cancel);
    SetMessageBoxCaption(static_cast<int>(Answer::Yes), "");
    ClickWhenShown(QStringLiteral("Yes"));  // an empty entry restores the standard word
    EXPECT_EQ(MessageBoxWithCaptions(&ui, "Once more?", "New Data Source", kButtonsYesNo), Answer::Yes);
    EXPECT_EQ(MessageBoxCaption(static_cast<int>(Answer::Ok)), "Unused here");
    ResetMessageBoxCaptions();
}

class RecordingSink : public StatusSink {
public:
    void ShowStatusText(int part, std::string_view text) override { texts[part] = std::string(text); }
    void ShowStatusProgress(int percent) override { progress.push_back(percent); }
    std::map<int, std::string> texts;
    std::vector<int> progress;
};

TEST(QtUserInteraction, StatusTextsAndProgressGoToTheStatusSink)
{
    RecordingSink sink;
    SetStatusSink(&sink);
    QtUserInteraction ui(nullptr);
    SetStatusText(&ui, 2, "Reading P-1");
    SetProgress(&ui, 40);
    SetProgress(&ui, -1);
    SetStatusSink(nullptr);
    SetStatusText(&ui, 2, "nowhere");  // no sink: nothing happens
    EXPECT_EQ(sink.texts[2], "Reading P-1");
    EXPECT_EQ(sink.progress, (std::vector<int>{40, -1}));
}

// What the long operation is doing shows in the busy popup, and its progress moves the popup's bar
// (besides the status bar's).
TEST(QtUserInteraction, BusyTextAndProgressShowInTheBusyPopup)
{
    QMainWindow owner;
    owner.resize(400, 300);
    owner.show();
    RecordingSink sink;
    SetStatusSink(&sink);
    QtUserInteraction ui(&owner);
    SetBusyText(&ui, "nothing open: nothing happens");
    ASSERT_EQ(ShowCancelWindow(&owner, 1, 1), 0);
    auto* text = TheCancelWindow().popup->findChild<QLabel*>(QStringLiteral("id1001"));
    auto* bar = TheCancelWindow().popup->findChild<QProgressBar*>(QStringLiteral("id1002"));
    ASSERT_TRUE(text && bar);
    EXPECT_EQ(GetCancelText(), "");
    SetBusyText(&ui, "Building TMATS file");
    EXPECT_EQ(text->text(), QStringLiteral("Press <ESC> Or Cancel To Abort\n\nBuilding TMATS file"));
    SetBusyText(&ui, "Rebulding Tree View");
    EXPECT_EQ(GetCancelText(), "Rebulding Tree View");
    SetProgress(&ui, 40);
    EXPECT_EQ(bar->value(), 40);
    SetProgress(&ui, -1);  // the status bar's bar goes; the popup's stays until the popup closes
    EXPECT_EQ(bar->value(), 40);
    SetBusyText(&ui, "");
    EXPECT_EQ(text->text(), QStringLiteral("Press <ESC> Or Cancel To Abort"));
    ShowCancelWindow(&owner, 0, 0);
    SetStatusSink(nullptr);
    EXPECT_EQ(sink.progress, (std::vector<int>{40, -1}));
}

// Long loops poll after every item; the pump behind the poll runs only when kBusyPollMilliseconds have
// passed since the last one, on the interaction's own clock (stepped here by hand).
TEST(QtUserInteraction, PollsThePopupByTimeNotByCall)
{
    QMainWindow owner;
    owner.resize(400, 300);
    owner.show();
    owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    QtUserInteraction ui(&owner);
    std::int64_t now = 1000;
    ui.SetPollClock([&now] { return now; });
    BusyScope busy(&owner, 1, false);
    int delivered = 0;  // queued work the pump lets through: one per pump that ran
    const auto queueWork = [&] { QMetaObject::invokeMethod(&owner, [&delivered] { ++delivered; }, Qt::QueuedConnection); };

    queueWork();
    EXPECT_FALSE(ui.CancelRequested());  // the first poll pumps
    EXPECT_EQ(delivered, 1);
    queueWork();
    for (int i = 0; i < 1000; ++i) {
        EXPECT_FALSE(ui.CancelRequested());
        ui.Pump();
    }
    now += kBusyPollMilliseconds - 1;
    EXPECT_FALSE(ui.CancelRequested());
    EXPECT_EQ(delivered, 1);  // no pump within the interval
    now += 1;
    ui.Pump();
    EXPECT_EQ(delivered, 2);

    // An Esc that a pump has seen is asked about at the next poll, due or not.
    QCoreApplication::postEvent(&owner, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    now += kBusyPollMilliseconds;
    ui.Pump();
    QString question;
    ClickWhenShown(QStringLiteral("Yes"), &question);
    EXPECT_TRUE(ui.CancelRequested());
    EXPECT_EQ(question, QStringLiteral("Do you really want to cancel?"));
}

TEST(QtUserInteraction, AskTextAnswersWhatTheUserTyped)
{
    QtUserInteraction ui(nullptr);
    test::WhenModalShown([](QWidget* modal) {
        auto* edit = modal->findChild<QLineEdit*>();
        EXPECT_EQ(edit->text(), QStringLiteral("OLD_NAME"));
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("NEW_NAME"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    std::string text = "OLD_NAME";
    EXPECT_TRUE(ui.AskText("Enter New Name", "Name:", text));
    EXPECT_EQ(text, "NEW_NAME");
    test::ClickWhenShown(QStringLiteral("Cancel"));
    EXPECT_FALSE(ui.AskText("Enter New Name", "Name:", text));
    EXPECT_EQ(text, "NEW_NAME");  // unchanged on Cancel
}

TEST(QtUserInteraction, AskTicksShowsTheLinesTickedAndAnswersTheMarksChosen)
{
    QtUserInteraction ui(nullptr);
    QString title;
    std::vector<QString> names;
    std::vector<QString> values;
    test::WhenModalShown([&](QWidget* modal) {
        title = modal->windowTitle();
        auto* list = qobject_cast<QTreeWidget*>(ControlById(modal, kRowEditorListId));
        ASSERT_NE(list, nullptr);
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            names.push_back(list->topLevelItem(row)->text(0));
            values.push_back(list->topLevelItem(row)->text(1));
        }
        test::ClickRow(list, 1);  // untick the second line
        qobject_cast<QPushButton*>(ControlById(modal, kRowEditorOkId))->click();
    });
    std::vector<bool> ticked = {true, true, true};
    EXPECT_TRUE(ui.AskTicks("Select Streams To Convert", "Convert?", "Stream Name", {"Stream #1", "Stream #2", "Stream #3"},
                            {"Link-A", "Link-B", "Link-C"}, ticked));
    EXPECT_EQ(title, QStringLiteral("Select Streams To Convert"));
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("Stream #1"), QStringLiteral("Stream #2"),
                                           QStringLiteral("Stream #3")}));
    EXPECT_EQ(values, (std::vector<QString>{QStringLiteral("Link-A"), QStringLiteral("Link-B"),
                                            QStringLiteral("Link-C")}));
    EXPECT_EQ(ticked, (std::vector<bool>{true, false, true}));
    std::vector<bool> mismatched = {true};
    EXPECT_FALSE(ui.AskTicks("t", "a", "b", {"x", "y"}, {"1", "2"}, mismatched));  // nothing shown
}

TEST(QtUserInteraction, WaitCursorIsRestoredEvenWhenLeftOn)
{
    {
        QtUserInteraction ui(nullptr);
        ui.SetWaitCursor(true);
        ui.SetWaitCursor(true);
        ui.SetWaitCursor(false);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A name whose bytes are not UTF-8 reaches Qt with U+FFFD in its place: the path Qt gives back is matched
// to the one name of its folder that Qt shows so, and refused when two names of the folder look alike
// (never the other file), or when none does.
TEST(PathFromQtChecked, ANameQtCannotShowIsTheOneNameShownSoOrRefused)
{
    const test::TempDir dir;
    const std::string folder = dir.File("bad\xE9");
    std::filesystem::create_directory(folder);
    const std::string latin = folder + "/x\xE9.tma";
    test::WriteFileBytes(latin, "latin");
    std::string path;
    ASSERT_TRUE(PathFromQtChecked(PathToQt(latin), path));
    EXPECT_EQ(path, latin);
    const QString shown = QFile::decodeName(QByteArray::fromStdString(latin));
    EXPECT_TRUE(shown.contains(QChar(0xFFFD)));
    // The name as UTF-8 text of U+FFFD itself: now two names look alike.
    test::WriteFileBytes(folder + "/x\xEF\xBF\xBD.tma", "twin");
    EXPECT_FALSE(PathFromQtChecked(shown, path));
    EXPECT_TRUE(path.empty());
    EXPECT_FALSE(PathFromQtChecked(PathToQt(folder + "/y\xE9.tma"), path)) << "no such name";
    // Plain names go as they are.
    ASSERT_TRUE(PathFromQtChecked(PathToQt(dir.File("caf\xC3\xA9.tma")), path));
    EXPECT_EQ(path, dir.File("caf\xC3\xA9.tma"));
}

// A path field keeps the bytes it was filled with until its text is edited.
TEST(PathField, KeepsTheStoredBytesUntilEdited)
{
    QLineEdit field;
    SetPathField(&field, "/tmp/Donn\xE9" "es/upd.txt");
    EXPECT_EQ(PathOfField(&field), "/tmp/Donn\xE9" "es/upd.txt");
    field.setText(field.text() + QStringLiteral("x"));
    EXPECT_EQ(PathOfField(&field), "/tmp/Donn\xEF\xBF\xBD" "es/upd.txtx");
    QLineEdit plain;
    plain.setText(QStringLiteral("/data/caf\u00e9"));
    EXPECT_EQ(PathOfField(&plain), "/data/caf\xC3\xA9");
}

}  // namespace
}  // namespace vexa

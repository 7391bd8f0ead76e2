// tests/toolkit/ui/enter_value_box_test.cpp: the value input boxes driven as a user would.
#include <gtest/gtest.h>

#include <cstring>

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "toolkit/ui/enter_value_box.h"
#include "toolkit/ui/modal_script.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {
namespace {

using test::ModalScript;
using test::TypeAndEnter;

QLineEdit* Field(EnterValueBox* box)
{
    return box->findChild<QLineEdit*>(QStringLiteral("id101"));
}

QComboBox* ChoiceField(EnterValueBox* box)
{
    return box->findChild<QComboBox*>(QStringLiteral("id101"));
}

QPushButton* Button(EnterValueBox* box, int id)
{
    return box->findChild<QPushButton*>(ControlName(id));
}

class EnterValueBoxTest : public ::testing::Test {
protected:
    void SetUp() override { ResetValueBoxStates(); }
    void TearDown() override { ResetValueBoxStates(); }
};

TEST_F(EnterValueBoxTest, IntegerBlanksAreRemovedAndTheRangeIsChecked)
{
    int value = 7;
    QString rangeText;
    QString rangeTitle;
    ModalScript script;
    script.On<EnterValueBox>("shows the value, typed out of range", [](EnterValueBox* box) {
              EXPECT_EQ(box->windowTitle(), QStringLiteral("Enter Word Count"));
              EXPECT_EQ(Field(box)->text(), QStringLiteral("7"));
              TypeAndEnter(Field(box), QStringLiteral("2147483648"));
          })
        .AnswerMessage(QStringLiteral("OK"), &rangeText, &rangeTitle)
        .On<EnterValueBox>("stays open with the text, typed with blanks", [](EnterValueBox* box) {
            EXPECT_EQ(Field(box)->text(), QStringLiteral("2147483648"));
            TypeAndEnter(Field(box), QStringLiteral(" 1 2 3 "));
        });
    EXPECT_EQ(EnterInteger(nullptr, 0, value, "Enter Word Count"), 1);
    EXPECT_EQ(value, 123);
    EXPECT_EQ(rangeText,
              QStringLiteral("Integer number out of range. You must enter a number between -2147483648 and 2147483647"));
    EXPECT_EQ(rangeTitle, QStringLiteral("ERROR: Illegal Value Entered"));

    ModalScript lowest;
    lowest.On<EnterValueBox>("lowest integer", [](EnterValueBox* box) {
        TypeAndEnter(Field(box), QStringLiteral("-2147483648"));
    });
    EXPECT_EQ(EnterInteger(nullptr, 0, value, ""), 1);
    EXPECT_EQ(value, -2147483647 - 1);
}

TEST_F(EnterValueBoxTest, FloatTextRefusesTwoExponentsAndCancelKeepsTheValue)
{
    std::string value = "2.5";
    QString message;
    ModalScript script;
    script.On<EnterValueBox>("two exponents", [](EnterValueBox* box) {
              EXPECT_EQ(box->windowTitle(), QStringLiteral("Enter Value"));  // no prompt
              TypeAndEnter(Field(box), QStringLiteral("1e2e3"));
          })
        .AnswerMessage(QStringLiteral("OK"), &message)
        .On<EnterValueBox>("Esc", [](EnterValueBox* box) { QTest::keyClick(Field(box), Qt::Key_Escape); });
    EXPECT_EQ(EnterFloatText(nullptr, 0, value, ""), 0);
    EXPECT_EQ(value, "2.5");
    EXPECT_EQ(message, QStringLiteral("Value entered is not a valid floating point number. Please re-enter."));

    ModalScript accepted;
    accepted.On<EnterValueBox>("1.5e3", [](EnterValueBox* box) { TypeAndEnter(Field(box), QStringLiteral("1.5 e3")); });
    EXPECT_EQ(EnterFloatText(nullptr, 0, value, "Scale"), 1);
    EXPECT_EQ(value, "1.5e3");
}

TEST_F(EnterValueBoxTest, FirstFormBufferTakesSizeLessOneCharacters)
{
    char buffer[10] = "abc";
    ModalScript script;
    script.On<EnterValueBox>("too long a text", [](EnterValueBox* box) {
        EXPECT_EQ(Field(box)->text(), QStringLiteral("abc"));
        TypeAndEnter(Field(box), QStringLiteral("123456789ABC"));
    });
    EXPECT_EQ(InputBoxStringBuf(nullptr, 0, buffer, sizeof buffer, "Name"), 1);
    EXPECT_STREQ(buffer, "123456789");

    // The first form takes numbers as typed (no blanks removed) and refuses blanks inside.
    char number[20] = "1";
    QString message;
    ModalScript floats;
    floats.On<EnterValueBox>("blank inside", [](EnterValueBox* box) { TypeAndEnter(Field(box), QStringLiteral("1 .5")); })
        .AnswerMessage(QStringLiteral("OK"), &message)
        .On<EnterValueBox>("blanks around", [](EnterValueBox* box) { TypeAndEnter(Field(box), QStringLiteral(" 0.5")); });
    EXPECT_EQ(InputBoxFloatText(nullptr, 0, number, sizeof number, "Rate"), 1);
    EXPECT_STREQ(number, " 0.5");
    EXPECT_FALSE(message.isEmpty());

    int count = 3;
    ModalScript integers;
    integers.On<EnterValueBox>("integer", [](EnterValueBox* box) { TypeAndEnter(Field(box), QStringLiteral("-42")); });
    EXPECT_EQ(InputBoxInteger(nullptr, 0, count, "Count"), 1);
    EXPECT_EQ(count, -42);

    std::string text = "0123456789";
    ModalScript strings;
    strings.On<EnterValueBox>("cut to the maximum", [](EnterValueBox* box) {
        EXPECT_EQ(Field(box)->text(), QStringLiteral("01234"));
        TypeAndEnter(Field(box), QStringLiteral("abcdefgh"));
    });
    EXPECT_EQ(InputBoxString(nullptr, 0, text, 5, "Short"), 1);
    EXPECT_EQ(text, "abcde");
}

TEST_F(EnterValueBoxTest, SecondFormTextLimitsAndBuffers)
{
    char buffer[4] = "xy";
    ModalScript script;
    script.On<EnterValueBox>("buffer of 4", [](EnterValueBox* box) { TypeAndEnter(Field(box), QStringLiteral("1 234")); });
    EXPECT_EQ(EnterIntegerTextBuf(nullptr, 0, buffer, sizeof buffer, "Id"), 1);
    EXPECT_STREQ(buffer, "12");  // the field took "1 2" (3 characters); blanks removed

    std::string text = "old";
    ModalScript strings;
    strings.On<EnterValueBox>("a text as typed", [](EnterValueBox* box) {
        TypeAndEnter(Field(box), QStringLiteral(" a;b "));
    });
    EXPECT_EQ(EnterString(nullptr, 0, text, 0, "Text"), 1);
    EXPECT_EQ(text, " a;b ");

    std::string id = "12";
    ModalScript maximum;
    maximum.On<EnterValueBox>("16 characters at most", [](EnterValueBox* box) {
        EXPECT_EQ(Field(box)->maxLength(), 16);
        TypeAndEnter(Field(box), QStringLiteral("00000000000000000042"));
    });
    EXPECT_EQ(EnterIntegerTextMax(nullptr, 0, id, 0, "Id"), 1);
    EXPECT_EQ(id, "0000000000000000");

    char none[1] = {'\0'};
    EXPECT_EQ(EnterStringBuf(nullptr, 0, none, 0, "no room"), 0);  // no box for a size below 1
}

TEST_F(EnterValueBoxTest, ALongPromptWidensTheBox)
{
    const std::string prompt(120, 'W');
    int width = 0;
    int titleWidth = 0;
    ModalScript script;
    script.On<EnterValueBox>("wide box", [&](EnterValueBox* box) {
        width = box->width();
        titleWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
        box->reject();
    });
    std::string text;
    EXPECT_EQ(EnterString(nullptr, 0, text, 0, prompt), 0);
    EXPECT_GT(width, 250);
    EXPECT_GT(width, titleWidth);
}

// A short prompt in the smallest box still shows whole in the title bar, in the bold caption font beside
// the bar's icon and buttons, and the lock's caption shows whole.
TEST_F(EnterValueBoxTest, TheTitleAndTheLockCaptionShowWhole)
{
    for (const char* prompt : {"Enter Precision", "Enter Measurement Name", "Enter Data Source Name"}) {
        SCOPED_TRACE(prompt);
        ModalScript script;
        script.On<EnterValueBox>("box", [prompt](EnterValueBox* box) {
            QFont bold = box->font();
            bold.setBold(true);
            EXPECT_GE(box->width(), QFontMetrics(bold).horizontalAdvance(QString::fromLatin1(prompt)) + 60);
            auto* lock = box->findChild<QCheckBox*>(QStringLiteral("id102"));
            ASSERT_NE(lock, nullptr);
            EXPECT_GE(lock->width(), lock->sizeHint().width());
            EXPECT_LE(lock->x() + lock->sizeHint().width(), box->width());
            box->reject();
        });
        std::string text = "x";
        EXPECT_EQ(InputBoxString(nullptr, 0, text, 0, prompt), 0);
    }
}

TEST_F(EnterValueBoxTest, LockedPositionHoldsForTheSameFormOnly)
{
    QWidget owner;
    owner.setGeometry(100, 100, 300, 200);
    auto* left = WithId(new QLineEdit(&owner), 5);
    left->setGeometry(10, 10, 60, 20);
    auto* right = WithId(new QLineEdit(&owner), 6);
    right->setGeometry(220, 150, 60, 20);
    owner.show();

    std::string text;
    ModalScript lockIt;
    lockIt.On<EnterValueBox>("lock and move", [](EnterValueBox* box) {
        auto* lock = box->findChild<QCheckBox*>(QStringLiteral("id102"));
        ASSERT_NE(lock, nullptr);
        EXPECT_EQ(lock->text(), QStringLiteral("Lock this window's position on screen"));
        EXPECT_FALSE(lock->isChecked());
        QTest::mouseClick(lock, Qt::LeftButton);
        box->move(123, 77);  // the user drags the box
        QTest::mouseClick(Button(box, 2), Qt::LeftButton);
    });
    EXPECT_EQ(EnterString(&owner, -5, text, 0, "First"), 0);

    QPoint second;
    bool lockShown = false;
    ModalScript again;
    again.On<EnterValueBox>("same form, other anchor", [&](EnterValueBox* box) {
        second = box->pos();
        lockShown = box->findChild<QCheckBox*>(QStringLiteral("id102"))->isChecked();
        box->reject();
    });
    EXPECT_EQ(EnterString(&owner, -6, text, 0, "Second"), 0);
    EXPECT_EQ(second, QPoint(123, 77));
    EXPECT_TRUE(lockShown);

    QPoint other;
    ModalScript firstForm;
    firstForm.On<EnterValueBox>("other form", [&](EnterValueBox* box) {
        other = box->pos();
        box->reject();
    });
    EXPECT_EQ(InputBoxString(&owner, -6, text, 0, "Other"), 0);
    EXPECT_NE(other, QPoint(123, 77));
    const QRect anchor(right->mapToGlobal(QPoint(0, 0)), right->size());
    EXPECT_EQ(other.y(), anchor.top() + anchor.height() / 2 - 50);  // placed at its own anchor
}

TEST_F(EnterValueBoxTest, ABoxAtTheScreensRightEdgeEndsTenPixelsInside)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QWidget owner;
    owner.setGeometry(screen.right() - 199, 200, 200, 100);
    auto* edge = WithId(new QLineEdit(&owner), 9);
    edge->setGeometry(140, 10, 60, 20);
    owner.show();
    QRect placed;
    ModalScript script;
    script.On<EnterValueBox>("at the edge", [&](EnterValueBox* box) {
        placed = QRect(box->pos(), box->size());
        box->reject();
    });
    int value = 0;
    EXPECT_EQ(EnterInteger(&owner, -9, value, "Edge"), 0);
    EXPECT_EQ(placed.left() + placed.width(), screen.left() + screen.width() - 10);
}

TEST_F(EnterValueBoxTest, ChoiceListsAreOfferedInOrderAndChosenByText)
{
    const std::vector<std::string> lists = {"Red\nGreen", "  Blue  \n\nGrey"};
    std::string value = "blue";
    QStringList offered;
    ModalScript script;
    script.On<EnterValueBox>("offers and starts on Blue", [&](EnterValueBox* box) {
        QComboBox* combo = ChoiceField(box);
        for (int i = 0; i < combo->count(); ++i)
            offered << combo->itemText(i);
        EXPECT_EQ(combo->currentText(), QStringLiteral("Blue"));
        QTest::mouseClick(Button(box, 2), Qt::LeftButton);
    });
    EXPECT_EQ(EnterChoiceText(nullptr, 0, &value, "Colour", lists), -1);
    EXPECT_EQ(offered, (QStringList{"Red", "Green", "Blue", "Grey"}));
    EXPECT_EQ(value, "blue");

    ModalScript choose;
    choose.On<EnterValueBox>("the next entry, Enter", [](EnterValueBox* box) {
        QComboBox* combo = ChoiceField(box);
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
        QTest::keyClick(combo, Qt::Key_Return);
    });
    EXPECT_EQ(EnterChoiceText(nullptr, 0, &value, "Colour", lists), 3);
    EXPECT_EQ(value, "Grey");

    std::string none = "nothing of the list";
    EXPECT_EQ(EnterChoiceFromArray(nullptr, 0, none, {}, "Empty"), -1);  // no box without entries

    std::string picked = "GREEN";
    ModalScript fromArray;
    fromArray.On<EnterValueBox>("array", [](EnterValueBox* box) {
        EXPECT_EQ(ChoiceField(box)->currentText(), QStringLiteral("Green"));
        QTest::mouseClick(Button(box, 1), Qt::LeftButton);
    });
    EXPECT_EQ(EnterChoiceFromArray(nullptr, 0, picked, {"Red", "Green"}, "Array"), 1);
    EXPECT_EQ(picked, "Green");
}

TEST_F(EnterValueBoxTest, ChoiceByFirstIndexOrIntoABuffer)
{
    const std::vector<std::string> lists = {"One\nTwo\nThree"};
    QString start;
    ModalScript script;
    script.On<EnterValueBox>("starts on the third", [&](EnterValueBox* box) {
        start = ChoiceField(box)->currentText();
        QTest::mouseClick(Button(box, 1), Qt::LeftButton);
    });
    EXPECT_EQ(EnterChoice(nullptr, 0, nullptr, 2, "Pick", lists), 2);
    EXPECT_EQ(start, QStringLiteral("Three"));

    char buffer[4] = "two";
    ModalScript intoBuffer;
    intoBuffer.On<EnterValueBox>("by the buffer's text, then Three", [](EnterValueBox* box) {
        EXPECT_EQ(ChoiceField(box)->currentText(), QStringLiteral("Two"));
        ChoiceField(box)->setFocus();
        QTest::keyClick(ChoiceField(box), Qt::Key_Down);
        QTest::keyClick(ChoiceField(box), Qt::Key_Return);
    });
    EXPECT_EQ(EnterChoice(nullptr, 0, buffer, sizeof buffer, "Pick", lists), 2);
    EXPECT_STREQ(buffer, "Thr");  // cut to the buffer
}

TEST_F(EnterValueBoxTest, BinaryStringIsAskedForAgainAndPadded)
{
    std::string value = "1";
    QString message;
    QString title;
    ModalScript script;
    script.On<EnterValueBox>("not binary", [](EnterValueBox* box) { TypeAndEnter(Field(box), QStringLiteral("102")); })
        .AnswerMessage(QStringLiteral("OK"), &message, &title)
        .On<EnterValueBox>("asked again with the rejected text", [](EnterValueBox* box) {
            EXPECT_EQ(Field(box)->text(), QStringLiteral("102"));
            TypeAndEnter(Field(box), QStringLiteral("101"));
        });
    EXPECT_EQ(EnterBinaryString(nullptr, 0, value, 8, "Enter Test Article ID"), 1);
    EXPECT_EQ(value, "00000101");
    EXPECT_EQ(message, QStringLiteral("You must enter a binary string of 0's or 1's. "
                                      "This string must be no more than 8 characters long."));
    EXPECT_EQ(title, QStringLiteral("Illegal Value Entered"));

    ModalScript blanks;
    blanks.On<EnterValueBox>("blanks only", [](EnterValueBox* box) { TypeAndEnter(Field(box), QStringLiteral("   ")); });
    EXPECT_EQ(EnterBinaryString(nullptr, 0, value, 8, "Bits"), 1);
    EXPECT_EQ(value, "00000000");

    ModalScript cancel;
    cancel.On<EnterValueBox>("cancel", [](EnterValueBox* box) { box->reject(); });
    EXPECT_EQ(EnterBinaryString(nullptr, 0, value, 8, "Bits"), 0);
    EXPECT_EQ(value, "00000000");
}

TEST_F(EnterValueBoxTest, RequireNonEmptyHoldsForTheNextBoxOnly)
{
    std::string text;
    RequireNonEmptyValue(true);
    ModalScript script;
    script.On<EnterValueBox>("OK only with text", [](EnterValueBox* box) {
        EXPECT_FALSE(Button(box, 1)->isEnabled());
        QTest::keyClick(Field(box), Qt::Key_Return);  // Enter does nothing either
        EXPECT_TRUE(box->isVisible());
        QTest::keyClicks(Field(box), QStringLiteral("x"));
        EXPECT_TRUE(Button(box, 1)->isEnabled());
        QTest::keyClick(Field(box), Qt::Key_Backspace);
        EXPECT_FALSE(Button(box, 1)->isEnabled());
        QTest::keyClicks(Field(box), QStringLiteral("N1"));
        QTest::keyClick(Field(box), Qt::Key_Return);
    });
    EXPECT_EQ(EnterString(nullptr, 0, text, 0, "Name"), 1);
    EXPECT_EQ(text, "N1");

    text.clear();
    ModalScript next;
    next.On<EnterValueBox>("normal again", [](EnterValueBox* box) {
        EXPECT_TRUE(Button(box, 1)->isEnabled());
        QTest::mouseClick(Button(box, 1), Qt::LeftButton);
    });
    EXPECT_EQ(EnterString(nullptr, 0, text, 0, "Name"), 1);
    EXPECT_EQ(text, "");
}

TEST_F(EnterValueBoxTest, LockOptionCanBeHiddenInTheSecondForm)
{
    ShowValueBoxLockOption(false);
    bool secondHasLock = true;
    bool firstHasLock = false;
    ModalScript script;
    script.On<EnterValueBox>("second form", [&](EnterValueBox* box) {
        secondHasLock = box->findChild<QCheckBox*>() != nullptr;
        box->reject();
    });
    std::string text;
    EXPECT_EQ(EnterString(nullptr, 0, text, 0, "A"), 0);
    ModalScript first;
    first.On<EnterValueBox>("first form", [&](EnterValueBox* box) {
        firstHasLock = box->findChild<QCheckBox*>() != nullptr;
        box->reject();
    });
    EXPECT_EQ(InputBoxString(nullptr, 0, text, 0, "B"), 0);
    EXPECT_FALSE(secondHasLock);
    EXPECT_TRUE(firstHasLock);
}

TEST_F(EnterValueBoxTest, PositiveAnchorTakesTheFirstValueFromTheControl)
{
    QWidget owner;
    auto* list = WithId(new QListWidget(&owner), 20);
    list->addItems({"alpha", "beta"});
    auto* edit = WithId(new QLineEdit(QStringLiteral("from the edit"), &owner), 21);
    (void)edit;
    owner.show();

    // A first-form box anchored to a list without a selection does not open.
    std::string text = "kept";
    EXPECT_EQ(InputBoxString(&owner, 20, text, 0, "List"), 0);
    EXPECT_EQ(text, "kept");

    list->setCurrentRow(1);
    ModalScript script;
    script.On<EnterValueBox>("the selected entry", [](EnterValueBox* box) {
        EXPECT_EQ(Field(box)->text(), QStringLiteral("beta"));
        QTest::keyClick(Field(box), Qt::Key_Return);
    });
    EXPECT_EQ(InputBoxString(&owner, 20, text, 0, "List"), 1);
    EXPECT_EQ(text, "beta");

    ModalScript second;
    second.On<EnterValueBox>("the control's text", [](EnterValueBox* box) {
        EXPECT_EQ(Field(box)->text(), QStringLiteral("from the edit"));
        QTest::keyClick(Field(box), Qt::Key_Return);
    });
    EXPECT_EQ(EnterString(&owner, 21, text, 0, "Edit"), 1);
    EXPECT_EQ(text, "from the edit");
}

}  // namespace
}  // namespace vexa

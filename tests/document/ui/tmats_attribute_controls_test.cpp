// tests/document/ui/tmats_attribute_controls_test.cpp: TMATS attributes into controls and back, and edit changes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "document/tmats_reader.h"
#include "document/ui/tmats_attribute_controls.h"
#include "platform/file_stream.h"
#include "support/test_env.h"
#include "toolkit/ui/modal_script.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {
namespace {

using test::ModalScript;

constexpr int kLineId = 301;
constexpr int kTextId = 302;
constexpr int kComboId = 303;
constexpr int kButtonId = 304;

class AttributeControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetReader();
        line_ = WithId(new QLineEdit(&dialog_), kLineId);
        text_ = WithId(new QPlainTextEdit(&dialog_), kTextId);
        combo_ = WithId(new QComboBox(&dialog_), kComboId);
        combo_->addItems({"RZ", "NRZ-L", "NRZ-M", "BIO-L"});
        combo_->setCurrentIndex(0);
        WithId(new QPushButton(&dialog_), kButtonId);
        dialog_.show();
        test::WriteFileBytes(input_, "P-1\\D1:PCM Data Link;\n"
                                     "P-1\\COM:first line\x14\x15second line;\n"
                                     "P-1\\TF:n;\n"
                                     "P-1\\F1:16;\n");
    }
    void TearDown() override { ResetReader(); }

    test::TempDir dir_;
    std::string input_ = dir_.File("[vexa]P01.TMP");
    std::string output_ = dir_.File("[vexa]P01.NEW");
    QWidget dialog_;
    QLineEdit* line_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QComboBox* combo_ = nullptr;
};

TEST_F(AttributeControlsTest, AMultiLineValueLoadsAsLinesAndSavesAsOneLine)
{
    FileStream in = FileStream::Open(input_, "r");
    ASSERT_TRUE(in);
    const auto value = LoadAttributeToEdit(&dialog_, in, "P-1\\", "com", kTextId, 0);
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, "first line\r\nsecond line");
    EXPECT_EQ(text_->toPlainText(), QStringLiteral("first line\nsecond line"));
    EXPECT_TRUE(LoadAttributeToEdit(&dialog_, in, "P-1\\", "D1", kLineId, 0));
    EXPECT_EQ(line_->text(), QStringLiteral("PCM Data Link"));
    EXPECT_FALSE(LoadAttributeToEdit(&dialog_, in, "P-1\\", "D2", kLineId, 0));
    EXPECT_EQ(line_->text(), QStringLiteral("PCM Data Link"));  // nothing found: the edit stays

    FileStream out = FileStream::Open(output_, "w");
    ASSERT_TRUE(out);
    EXPECT_TRUE(SaveEditToAttribute(&dialog_, out, "P-1\\", "COM", kTextId, 0));
    EXPECT_TRUE(SaveEditToAttribute(&dialog_, out, "P-1\\", "D1", kLineId, 5));
    line_->clear();
    EXPECT_FALSE(SaveEditToAttribute(&dialog_, out, "P-1\\", "D2", kLineId, 0));  // empty: nothing
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(test::ReadFileBytes(output_), "P-1\\COM:first line\x14\x15second line;\nP-1\\D1:PCM D;\n");
}

TEST_F(AttributeControlsTest, ATooLongValueIsCutAndReportedToTheDialogOnly)
{
    FileStream in = FileStream::Open(input_, "r");
    ASSERT_TRUE(in);
    QString title;
    ModalScript script;
    script.AnswerMessage(QStringLiteral("OK"), nullptr, &title);
    EXPECT_EQ(LoadAttributeToEdit(&dialog_, in, "P-1\\", "D1", kLineId, 3), "PCM");
    EXPECT_EQ(title, QStringLiteral("ERROR Parsing TMATS File"));
    EXPECT_EQ(line_->text(), QStringLiteral("PCM"));
    // Without a dialog the value is read, cut, silently.
    EXPECT_EQ(LoadAttributeToEdit(nullptr, in, "P-1\\", "D1", kLineId, 3), "PCM");
}

TEST_F(AttributeControlsTest, ComboSelectsTheFirstEntryBeginningWithTheValue)
{
    FileStream in = FileStream::Open(input_, "r");
    ASSERT_TRUE(in);
    EXPECT_EQ(LoadAttributeToCombo(&dialog_, in, "P-1\\", "TF", kComboId, 0), "n");
    EXPECT_EQ(combo_->currentText(), QStringLiteral("NRZ-L"));
    EXPECT_EQ(LoadAttributeToCombo(&dialog_, in, "P-1\\", "F1", kComboId, 0), "16");
    EXPECT_EQ(combo_->currentText(), QStringLiteral("NRZ-L"));  // no entry begins with it

    FileStream out = FileStream::Open(output_, "w");
    ASSERT_TRUE(out);
    combo_->setItemText(3, QStringLiteral("BIO-L   "));
    combo_->setCurrentIndex(3);
    EXPECT_TRUE(SaveComboToAttribute(&dialog_, out, "P-1\\", "TF", kComboId, 0));
    EXPECT_TRUE(SaveComboToAttribute(&dialog_, out, "P-1\\", "TF", kComboId, 3));
    combo_->setCurrentIndex(-1);
    EXPECT_FALSE(SaveComboToAttribute(&dialog_, out, "P-1\\", "TF", kComboId, 0));  // no selection
    SetDlgItemNumber(&dialog_, kLineId, -12);
    EXPECT_TRUE(SaveEditToAttribute(&dialog_, out, "P-1\\", "F1", kLineId, 0));
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(test::ReadFileBytes(output_), "P-1\\TF:BIO-L;\nP-1\\TF:BIO;\nP-1\\F1:-12;\n");
}

TEST_F(AttributeControlsTest, TypedChangesAreTakenWarnedAboutAndMarkTheDialogChanged)
{
    std::string buffer = "old";
    std::string whole;
    bool changed = false;
    QObject::connect(line_, &QLineEdit::textEdited, &dialog_, [&] {
        (void)OnEditChangeText(&dialog_, kLineId, buffer, 3, changed);
        OnEditChangeCString(&dialog_, kLineId, whole, changed);
    });
    line_->setText(QStringLiteral("filled by the program"));
    EXPECT_FALSE(changed);

    line_->clear();
    QTest::keyClicks(line_, QStringLiteral("ab"));
    EXPECT_TRUE(changed);
    EXPECT_EQ(buffer, "ab");
    EXPECT_EQ(whole, "ab");

    // A ';' is warned about at every change while it is there (once for each of the two helpers).
    QString warning;
    QString caption;
    ModalScript script;
    script.AnswerMessage(QStringLiteral("OK"), &warning, &caption).AnswerMessage(QStringLiteral("OK"));
    QTest::keyClicks(line_, QStringLiteral(";"));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(warning, QStringLiteral("Vexa Error #402\n\nYou are not allowed to use a semi-colon (;) as part of any "
                                      "field. Please remove the semi-colon."));
    EXPECT_EQ(caption, QStringLiteral("Vexa-9 Warning - Illegal Character Entered"));
    EXPECT_EQ(line_->text(), QStringLiteral("ab;"));  // kept as typed
    EXPECT_EQ(buffer, "ab");                          // size 3: two characters
    EXPECT_EQ(whole, "ab;");

    std::string all;
    bool otherChanged = false;
    EXPECT_EQ(OnEditChangeText(&dialog_, kTextId, all, 0, otherChanged), "");
    EXPECT_TRUE(otherChanged);
    text_->setPlainText(QStringLiteral("one\ntwo"));
    EXPECT_EQ(OnEditChangeText(&dialog_, kTextId, all, 0, otherChanged), "one\r\ntwo");

    // Only text edits count: a button's text is not an edit.
    bool buttonChanged = false;
    std::string untouched = "same";
    OnEditChangeCString(&dialog_, kButtonId, untouched, buttonChanged);
    EXPECT_FALSE(buttonChanged);
    EXPECT_EQ(untouched, "same");
}

}  // namespace
}  // namespace vexa

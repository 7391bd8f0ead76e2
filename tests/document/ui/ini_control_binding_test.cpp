// tests/document/ui/ini_control_binding_test.cpp: dialog controls loaded from INI keys and stored back.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

#include "document/app_globals.h"
#include "document/ui/ini_control_binding.h"
#include "platform/ini_file.h"
#include "support/test_env.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {
namespace {

constexpr int kLineId = 311;
constexpr int kTextId = 312;
constexpr int kComboId = 313;
constexpr int kCheckId = 314;

class IniControlBindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DiscardAllProfiles();
        ResetGlobals();
        Globals().iniPath = dir_.File("vexa.ini");
        line_ = WithId(new QLineEdit(&dialog_), kLineId);
        text_ = WithId(new QPlainTextEdit(&dialog_), kTextId);
        combo_ = WithId(new QComboBox(&dialog_), kComboId);
        combo_->addItems({"Binary", "Offset Binary", "Ones Complement", "Twos Complement"});
        combo_->setCurrentIndex(1);
        check_ = WithId(new QCheckBox(&dialog_), kCheckId);
    }
    void TearDown() override
    {
        DiscardAllProfiles();
        ResetGlobals();
    }
    [[nodiscard]] std::string Read(const char* key) const { return GetProfileText("Reports", key, "<none>", ini_); }

    test::TempDir dir_;
    std::string ini_ = dir_.File("layout.rpt");
    QWidget dialog_;
    QLineEdit* line_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QComboBox* combo_ = nullptr;
    QCheckBox* check_ = nullptr;
};

TEST_F(IniControlBindingTest, MultiLineEditsAreStoredAsOneLineAndComeBackAsLines)
{
    text_->setPlainText(QStringLiteral("Title line\nSecond line"));
    EditToIni(&dialog_, kTextId, "Reports", "Header", ini_, 0);
    ASSERT_TRUE(FlushProfile(ini_));
    const std::string bytes = test::ReadFileBytes(ini_);
    EXPECT_NE(bytes.find("Header=Title line\x14\x15Second line\n"), std::string::npos) << bytes;

    text_->clear();
    IniToEdit(&dialog_, kTextId, "Reports", "Header", "", ini_, 0);
    EXPECT_EQ(text_->toPlainText(), QStringLiteral("Title line\nSecond line"));
    IniToEdit(&dialog_, kLineId, "Reports", "Header", "", ini_, 7);
    EXPECT_EQ(line_->text(), QStringLiteral("Title l"));

    // A byte that the escape itself uses comes back as it was typed.
    line_->setText(QString::fromLatin1("a\x16" "b\x14" "c"));
    EditToIni(&dialog_, kLineId, "Reports", "Bytes", ini_, 0);
    line_->clear();
    IniToEdit(&dialog_, kLineId, "Reports", "Bytes", "", ini_, 0);
    EXPECT_EQ(line_->text(), QString::fromLatin1("a\x16" "b\x14" "c"));

    // The limit counts the stored text: a line break takes two characters, and a cut may split it.
    EditToIni(&dialog_, kTextId, "Reports", "Short", ini_, 12);
    EXPECT_EQ(Read("Short"), "Title line\x14\x15");
    EditToIni(&dialog_, kTextId, "Reports", "Split", ini_, 11);
    EXPECT_EQ(Read("Split"), "Title line\x14");
}

TEST_F(IniControlBindingTest, EmptyTextsDeleteOrKeepAsEachFunctionSays)
{
    (void)WriteProfileText("Reports", "Header", "kept", ini_);
    (void)WriteProfileText("Reports", "Footer", "old", ini_);
    ControlToIni(&dialog_, kLineId, "Reports", "Footer", ini_, 0);  // empty control
    EXPECT_EQ(Read("Footer"), "old");
    EditToIni(&dialog_, kLineId, "Reports", "Header", ini_, 0);     // empty edit
    EXPECT_EQ(Read("Header"), "<none>");

    line_->setText(QStringLiteral("as shown"));
    IniToEdit(&dialog_, kLineId, "Reports", "Header", "", ini_, 0);  // empty value: the edit stays
    EXPECT_EQ(line_->text(), QStringLiteral("as shown"));
    ControlToIni(&dialog_, kLineId, "Reports", "Footer", ini_, 2);
    EXPECT_EQ(Read("Footer"), "as");
    ControlToIni(&dialog_, kComboId, "Reports", "Format", ini_, 0);
    EXPECT_EQ(Read("Format"), "Offset Binary");
}

TEST_F(IniControlBindingTest, ComboSelectsTheFirstEntryBeginningWithTheStoredValue)
{
    struct Case { const char* stored; int answer; const char* selected; };
    const Case kCases[] = {
        {"tw", 3, "Twos Complement"},
        {"o", 1, "Offset Binary"},       // the first of two entries beginning with it
        {"Gray", -1, "Offset Binary"},   // no entry: the selection stays
        {"", 1, "Offset Binary"},        // empty: the current selection
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.stored);
        combo_->setCurrentIndex(1);
        (void)WriteProfileText("Reports", "Format", c.stored, ini_);
        EXPECT_EQ(IniToCombo(&dialog_, kComboId, "Reports", "Format", "", ini_), c.answer);
        EXPECT_EQ(combo_->currentText().toStdString(), c.selected);
    }
    EXPECT_EQ(IniToCombo(&dialog_, kComboId, "Reports", "Missing", "ones", ini_), 2);  // the default
    EXPECT_EQ(IniToCombo(&dialog_, kComboId, "Reports", nullptr, "ones", ini_), 2);
}

TEST_F(IniControlBindingTest, CheckBoxesFollowTheProgramSettings)
{
    (void)WriteProfileText("Vexa-9", "ShowAll", "2", Globals().iniPath);
    EXPECT_EQ(IniToCheck(&dialog_, kCheckId, "ShowAll"), 1);
    EXPECT_TRUE(check_->isChecked());
    EXPECT_EQ(IniToCheck(&dialog_, kCheckId, "Missing"), 0);
    EXPECT_FALSE(check_->isChecked());
    EXPECT_EQ(IniToCheck(&dialog_, 0, "ShowAll"), 1);  // no control: only the answer

    CheckToIni(&dialog_, kCheckId, "ShowAll");
    EXPECT_EQ(GetProfileText("Vexa-9", "ShowAll", "", Globals().iniPath), "0");
    check_->setChecked(true);
    CheckToIni(&dialog_, kCheckId, "Other");
    EXPECT_EQ(GetProfileText("Vexa-9", "Other", "", Globals().iniPath), "1");
    CheckToIni(&dialog_, 999, "Other");  // no such check box: the setting stays
    EXPECT_EQ(GetProfileText("Vexa-9", "Other", "", Globals().iniPath), "1");
}

}  // namespace
}  // namespace vexa

// tests/pcm/ui/bit_mask_entry_test.cpp: the Binary/Hex pair, mask controls, the mask prompt and mask columns, as a user drives them.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "document/app_globals.h"
#include "pcm/ui/bit_mask_entry.h"
#include "platform/ini_file.h"
#include "support/test_env.h"
#include "toolkit/ui/enter_value_box.h"
#include "toolkit/ui/modal_script.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {
namespace {

using test::ModalScript;
using test::TypeAndEnter;

constexpr int kMaskButtonId = 340;
constexpr int kListId = 400;

// A dialog as the mask editors build it: the radio pair, a mask button whose caption is the mask, a
// list with a mask column; the radios call OnMaskRadixChange for the button and convert the column.
class MaskDialog : public QDialog {
public:
    MaskDialog()
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(CreateMaskRadixButtons(this));
        mask = WithId(new QPushButton(this), kMaskButtonId);
        layout->addWidget(mask);
        list = WithId(new QTreeWidget(this), kListId);
        list->setColumnCount(2);
        layout->addWidget(list);
        for (int id : {kMaskBinaryRadioId, kMaskHexRadioId})
            connect(Radio(id), &QRadioButton::clicked, this, [this, id] {
                if (OnMaskRadixChange(this, id, kMaskButtonId)) {
                    ++changes;
                    ConvertMaskColumn(this, kListId, 1);
                }
            });
        connect(mask, &QPushButton::clicked, this, [this] { entered = EnterMaskValue(this, kMaskButtonId, "DMask", width); });
    }
    QRadioButton* Radio(int id) { return findChild<QRadioButton*>(ControlName(id)); }
    QString Mask() const { return mask->text(); }

    QPushButton* mask = nullptr;
    QTreeWidget* list = nullptr;
    int changes = 0;
    int width = 12;
    bool entered = false;
};

// A click on the radio's indicator (its middle may lie beyond its text, where a click does nothing).
void ClickRadio(QRadioButton* radio)
{
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
}

class BitMaskEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DiscardAllProfiles();
        ResetGlobals();
        ResetValueBoxStates();
        Globals().iniPath = dir_.File("vexa.ini");
    }
    void TearDown() override
    {
        DiscardAllProfiles();
        ResetGlobals();
        ResetValueBoxStates();
    }
    void SetIni(const char* key, const char* value) { (void)WriteProfileText("Vexa-9", key, value, Globals().iniPath); }
    [[nodiscard]] std::string Ini(const char* key) const { return GetProfileText("Vexa-9", key, "<none>", Globals().iniPath); }

    test::TempDir dir_;
};

TEST_F(BitMaskEntryTest, RadioPairFollowsTheStoredRadix)
{
    MaskDialog dialog;
    EXPECT_FALSE(IsHexMaskMode(&dialog, "HexBM"));  // absent: binary
    EXPECT_TRUE(dialog.Radio(564)->isChecked());
    EXPECT_FALSE(dialog.Radio(565)->isChecked());
    SetIni("HexBM", "565");
    EXPECT_TRUE(IsHexMaskMode(&dialog, "HexBM"));
    EXPECT_TRUE(dialog.Radio(565)->isChecked());
    EXPECT_FALSE(dialog.Radio(564)->isChecked());
    SetIni("HexBM", "7");
    EXPECT_FALSE(IsHexMaskMode(&dialog, "HexBM"));
    EXPECT_TRUE(dialog.Radio(564)->isChecked());
}

TEST_F(BitMaskEntryTest, StoredMasksAreShownFittedInTheRadix)
{
    struct Case { const char* hexBm; const char* mask; bool inRadix; const char* shown; };
    const Case kCases[] = {
        {"564", "101", false, "000000000101"},
        {"565", "101", false, "005"},
        {"564", "1111", false, "FW"},
        {"564", "1110000000001", false, "110000000001"},
        {"565", "0F", true, "00F"},     // a hexadecimal text, fitted as bits
        {"564", "", false, "000000110000"},  // the key's default mask
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.hexBm) + " " + c.mask);
        SetIni("HexBM", c.hexBm);
        SetIni("DMask", "110000");
        MaskDialog dialog;
        EXPECT_EQ(MaskDisplayText(&dialog, kMaskButtonId, "DMask", c.mask, c.inRadix, 12), c.shown);
        EXPECT_EQ(dialog.Mask().toStdString(), c.shown);
        EXPECT_EQ(dialog.Radio(565)->isChecked(), std::string(c.hexBm) == "565");
    }
    MaskDialog dialog;
    EXPECT_EQ(MaskDisplayText(&dialog, kMaskButtonId, "NoSuchKey", "", false, 12), "FW");
}

TEST_F(BitMaskEntryTest, ClickingARadioShowsTheMaskInTheNewRadix)
{
    MaskDialog dialog;
    dialog.show();
    (void)MaskDisplayText(&dialog, kMaskButtonId, "DMask", "101", false, 12);
    // Binary clicked while the key is absent (binary): nothing changes, nothing is converted.
    ClickRadio(dialog.Radio(564));
    EXPECT_EQ(dialog.changes, 0);
    EXPECT_EQ(dialog.Mask(), QStringLiteral("000000000101"));

    ClickRadio(dialog.Radio(565));
    EXPECT_EQ(dialog.changes, 1);
    EXPECT_EQ(dialog.Mask(), QStringLiteral("005"));
    EXPECT_EQ(Ini("HexBM"), "565");
    ClickRadio(dialog.Radio(565));  // already hexadecimal
    EXPECT_EQ(dialog.changes, 1);
    EXPECT_EQ(dialog.Mask(), QStringLiteral("005"));
    ClickRadio(dialog.Radio(564));
    EXPECT_EQ(dialog.changes, 2);
    EXPECT_EQ(dialog.Mask(), QStringLiteral("000000000101"));
    EXPECT_EQ(Ini("HexBM"), "564");
    EXPECT_EQ(GetMaskFromControl(&dialog, kMaskButtonId, false), "000000000101");
}

TEST_F(BitMaskEntryTest, ADialogFollowsARadixThatAnotherWindowSet)
{
    MaskDialog dialog;
    (void)MaskDisplayText(&dialog, kMaskButtonId, "DMask", "11110000", false, 8);
    EXPECT_FALSE(OnMaskRadixChange(&dialog, 0, kMaskButtonId));
    SetIni("HexBM", "565");
    EXPECT_TRUE(OnMaskRadixChange(&dialog, 0, kMaskButtonId));
    EXPECT_TRUE(dialog.Radio(565)->isChecked());
    EXPECT_EQ(dialog.Mask(), QStringLiteral("F0"));
    EXPECT_FALSE(OnMaskRadixChange(&dialog, 0, kMaskButtonId));
    EXPECT_EQ(dialog.Mask(), QStringLiteral("F0"));
}

TEST_F(BitMaskEntryTest, EnteredMasksAreFittedShownAndStoredInBinary)
{
    struct Case { const char* hexBm; const char* typed; const char* shown; const char* stored; };
    const Case kCases[] = {
        {"564", "11", "110000000000", "110000000000"},
        {"565", "F", "F00", "111100000000"},
        {"565", " f 0", "F00", "111100000000"},
        {"564", "fw", "FW", "FW"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.hexBm) + " " + c.typed);
        SetIni("HexBM", c.hexBm);
        MaskDialog dialog;
        dialog.show();
        (void)MaskDisplayText(&dialog, kMaskButtonId, "DMask", "FW", false, 12);
        QString title;
        ModalScript script;
        script.On<EnterValueBox>("type the mask", [&](EnterValueBox* box) {
            title = box->windowTitle();
            auto* field = box->findChild<QLineEdit*>(QStringLiteral("id101"));
            EXPECT_EQ(field->text(), QStringLiteral("FW"));  // starts from the control
            TypeAndEnter(field, QString::fromLatin1(c.typed));
        });
        QTest::mouseClick(dialog.mask, Qt::LeftButton);
        EXPECT_TRUE(dialog.entered);
        EXPECT_EQ(dialog.Mask().toStdString(), c.shown);
        EXPECT_EQ(Ini("DMask"), c.stored);
        EXPECT_EQ(title, std::string(c.hexBm) == "565" ? QStringLiteral("Enter Hex Bitmask (or FW)")
                                                       : QStringLiteral("Enter Binary Bitmask (or FW)"));
    }
}

TEST_F(BitMaskEntryTest, AnInvalidMaskIsAskedForAgainAndCancelRestoresTheControl)
{
    SetIni("DMask", "101");
    MaskDialog dialog;
    dialog.show();
    (void)MaskDisplayText(&dialog, kMaskButtonId, "DMask", "0110", false, 4);
    QString message;
    QString title;
    ModalScript script;
    script.On<EnterValueBox>("not binary", [](EnterValueBox* box) {
              TypeAndEnter(box->findChild<QLineEdit*>(QStringLiteral("id101")), QStringLiteral("12"));
          })
        .AnswerMessage(QStringLiteral("OK"), &message, &title)
        .On<EnterValueBox>("shown again with the rejected text, then Cancel", [](EnterValueBox* box) {
            EXPECT_EQ(box->findChild<QLineEdit*>(QStringLiteral("id101"))->text(), QStringLiteral("12"));
            box->reject();
        });
    dialog.width = 4;
    QTest::mouseClick(dialog.mask, Qt::LeftButton);
    EXPECT_FALSE(dialog.entered);
    EXPECT_EQ(dialog.Mask(), QStringLiteral("0110"));
    EXPECT_EQ(Ini("DMask"), "101");  // the default is kept
    EXPECT_TRUE(message.contains(QStringLiteral("a binary string of 1's and 0's")));
    EXPECT_EQ(title, QStringLiteral("Illegal Value Entered"));
}

TEST_F(BitMaskEntryTest, MaskColumnsFollowTheRadixAndReadBackInBinary)
{
    MaskDialog dialog;
    dialog.show();
    (void)IsHexMaskMode(&dialog, "HexBM");
    for (const char* mask : {"1010", "FW", "11110000"})
        dialog.list->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("M"), QString::fromLatin1(mask)}));
    // No row selected: the column is converted all the same, so that it never holds masks of the
    // other radix.
    ClickRadio(dialog.Radio(565));
    ASSERT_EQ(dialog.changes, 1);
    EXPECT_EQ(dialog.list->topLevelItem(0)->text(1), QStringLiteral("A"));
    EXPECT_EQ(dialog.list->topLevelItem(1)->text(1), QStringLiteral("FW"));
    EXPECT_EQ(dialog.list->topLevelItem(2)->text(1), QStringLiteral("F0"));
    EXPECT_EQ(GetMaskFromListCell(&dialog, kListId, 0, 1), "1010");
    EXPECT_EQ(GetMaskFromListCell(&dialog, kListId, -1, 1), "");  // no selected row

    dialog.list->setCurrentItem(dialog.list->topLevelItem(2));
    EXPECT_EQ(GetMaskFromListCell(&dialog, kListId, -1, 1), "11110000");
    EXPECT_EQ(GetMaskFromListCell(&dialog, kListId, 1, 1), "FW");
    ClickRadio(dialog.Radio(564));
    EXPECT_EQ(dialog.list->topLevelItem(0)->text(1), QStringLiteral("1010"));
    EXPECT_EQ(dialog.list->topLevelItem(2)->text(1), QStringLiteral("11110000"));
    EXPECT_TRUE(dialog.list->topLevelItem(2)->isSelected());
    EXPECT_EQ(GetMaskFromListCell(&dialog, kListId, -1, 1), "11110000");
}

}  // namespace
}  // namespace vexa

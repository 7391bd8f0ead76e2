// tests/mdb/ui/database_update_dialog_test.cpp: the choice of fields the stream takes over from the database.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include "document/app_globals.h"
#include "mdb/measurement_record.h"
#include "mdb/ui/database_update_dialog.h"
#include "pcm/pcm_stream.h"
#include "platform/ini_file.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {
namespace {

// Drives the database update dialog through its own buttons and check boxes, then reads back the
// MDBU entries it stored in the INI file. Both tests start from a fresh temporary folder whose INI
// file sets box 104 and clears box 128, beside a text database of one record. The globals must
// name both files before a dialog is built, since its first state comes from them.
class DatabaseUpdateDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        ResetPcmStream();
        Globals().iniPath = dir_.File("vexa.ini");
        Globals().databasePath = dir_.File("db.vxb");
        Globals().databaseVersion = kDatabaseTextV2;
        test::WriteFileBytes(Globals().databasePath, "TEMP1;;;FF\r\n");
        test::WriteFileBytes(Globals().iniPath, "[Vexa-9]\r\nMDBU104=1\r\nMDBU128=0\r\n");
    }
    void TearDown() override
    {
        DiscardAllProfiles();
        ResetGlobals();
    }
    static void Click(QWidget* dialog, int id)
    {
        // The ASSERT leaves only this helper; the calling test goes on with its next line.
        auto* button = dialog->findChild<QPushButton*>(ControlName(id));
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    [[nodiscard]] static std::string Stored(int id)
    {
        // The default "none" keeps a key that was never written apart from a stored "0".
        return IniFile(Globals().iniPath).GetText(kSectionVexa, ("MDBU" + std::to_string(id)).c_str(), "none");
    }

    test::TempDir dir_;
    test::FakeUserInteraction ui_;
};

TEST_F(DatabaseUpdateDialogTest, OkFollowsTheBoxesAndCancelStoresThem)
{
    DatabaseUpdateDialog dialog(ui_, nullptr);
    dialog.show();
    auto* ok = dialog.findChild<QPushButton*>(ControlName(1));
    EXPECT_TRUE(dialog.findChild<QCheckBox*>(ControlName(104))->isChecked());
    EXPECT_FALSE(dialog.findChild<QCheckBox*>(ControlName(128))->isChecked());
    EXPECT_EQ(dialog.findChild<QPushButton*>(ControlName(kIdUpdateDatabasePath))->text(),
              QFile::decodeName(QByteArray::fromStdString(Globals().databasePath)));
    EXPECT_TRUE(ok->isEnabled());
    Click(&dialog, kIdUpdateClearAll);
    EXPECT_FALSE(ok->isEnabled());
    QTest::mouseClick(dialog.findChild<QCheckBox*>(ControlName(126)), Qt::LeftButton);
    EXPECT_TRUE(ok->isEnabled());
    // Cancel stores the boxes too: 104 went from 1 to 0 by the clear button, 126 was clicked on
    // afterwards, and 128 stays 0.
    Click(&dialog, 2);
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(Stored(104), "0");
    EXPECT_EQ(Stored(126), "1");
    EXPECT_EQ(Stored(128), "0");
}

TEST_F(DatabaseUpdateDialogTest, OkUpdatesAndReportsTheCounts)
{
    DatabaseUpdateDialog dialog(ui_, nullptr);
    dialog.show();
    Click(&dialog, kIdUpdateSelectAll);
    // No format is loaded: the database measurement is found nowhere, nothing changes.
    ui_.Expect("0 measurements were updated.\n0 new EU definitions");
    // The expected message is registered first because it appears during this click. The result is
    // 0 after OK as well, so the stored 128, changed from 0 to 1, shows that the selection was
    // kept.
    Click(&dialog, 1);
    EXPECT_TRUE(ui_.AllExpectationsMet());
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(Stored(128), "1");
}

}  // namespace
}  // namespace vexa

// tests/support/settings_dialog_fixture.h: a settings dialog test over a settings file of its own, with
// the dialog's controls found by id and the stored keys read back.
#pragma once

#include <string>
#include <utility>

#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <QString>
#include <QTest>

#include "document/app_globals.h"
#include "platform/ini_file.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"

namespace vexa::test {

class SettingsDialogTest : public ::testing::Test {
protected:
    /// |settings|: the text of the settings file each test starts with.
    explicit SettingsDialogTest(std::string settings) : settings_(std::move(settings)) {}

    void SetUp() override
    {
        ResetGlobals();
        WriteFileBytes(dir_.File("vexa.ini"), settings_);
    }
    void TearDown() override
    {
        DiscardAllProfiles();
        ResetGlobals();
    }
    template <typename T>
    T* Control(QDialog& dialog, int id)
    {
        T* control = dialog.findChild<T*>(QStringLiteral("id%1").arg(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    /// A click on push button |id| (1 is OK, 2 Cancel).
    void Click(QDialog& dialog, int id) { QTest::mouseClick(Control<QPushButton>(dialog, id), Qt::LeftButton); }
    /// The stored value of |key| in the program's section; |absent| when there is none.
    [[nodiscard]] std::string Stored(const char* key, const char* absent = "absent") const
    {
        return ini_.GetText("Vexa-9", key, absent);
    }

    TempDir dir_;
    IniFile ini_{dir_.File("vexa.ini")};
    FakeUserInteraction ui_;

private:
    std::string settings_;
};

}  // namespace vexa::test

// Ok and Cancel of a settings dialog: when its values are stored, when it closes and with what result.
#include "toolkit/ui/settings_dialog.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QVBoxLayout>

#include "support/fake_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa::test {
namespace {

class ScriptedSettingsDialog : public SettingsDialog {
public:
    ScriptedSettingsDialog(UserInteraction& ui, bool changed, bool storeSucceeds)
        : SettingsDialog(ui, "Test Options", nullptr), storeSucceeds_(storeSucceeds)
    {
        changed_ = changed;
        (new QVBoxLayout(this))->addLayout(OkCancelRow());
    }

    int applied = 0;
    int doneWith = -1;  // -1: still open

    void done(int result) override
    {
        doneWith = result;
        SettingsDialog::done(result);
    }

private:
    bool ApplyDialog() override
    {
        ++applied;
        return Stored(storeSucceeds_, "/tmp/user.ini");
    }

    bool storeSucceeds_;
};

TEST(SettingsDialog, OkAndCancelStoreOnlyAChangeAndCloseOnlyWhenItIsStoredOrDropped)
{
    struct Case {
        const char* what;
        bool changed;
        bool storeSucceeds;
        bool ok;               // Ok, else Cancel
        Answer saveAnswer;     // the answer to "Save changes", Answer::None: not asked
        int applied;
        int doneWith;
        bool storeFailureShown;
    };
    const Case cases[] = {
        {"unchanged Ok", false, true, true, Answer::None, 0, 0, false},
        {"changed Ok", true, true, true, Answer::None, 1, 1, false},
        {"changed Ok, store fails", true, false, true, Answer::None, 1, -1, true},
        {"unchanged Cancel", false, true, false, Answer::None, 0, 0, false},
        {"changed Cancel, save", true, true, false, Answer::Yes, 1, 1, false},
        {"changed Cancel, save fails", true, false, false, Answer::Yes, 1, -1, true},
        {"changed Cancel, drop", true, true, false, Answer::No, 0, 0, false},
        {"changed Cancel, stay", true, true, false, Answer::Cancel, 0, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeUserInteraction ui;
        if (c.saveAnswer != Answer::None)
            ui.Expect("Save changes", c.saveAnswer);
        if (c.storeFailureShown)
            ui.Expect("Unable to store the settings in '/tmp/user.ini'.");
        ScriptedSettingsDialog dialog(ui, c.changed, c.storeSucceeds);
        if (c.ok)
            dialog.accept();
        else
            dialog.reject();
        EXPECT_EQ(dialog.applied, c.applied);
        EXPECT_EQ(dialog.doneWith, c.doneWith);
        EXPECT_TRUE(ui.AllExpectationsMet());
        if (c.storeFailureShown) {
            EXPECT_EQ(ui.Messages().back().caption, "Test Options");
        }
    }
}

TEST(SettingsDialog, TheOkAndCancelButtonsAcceptAndReject)
{
    FakeUserInteraction ui;
    {
        ScriptedSettingsDialog dialog(ui, true, true);
        auto* ok = dialog.findChild<QPushButton*>(ControlName(1));
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->text(), "Ok");
        EXPECT_TRUE(ok->isDefault());
        ok->click();
        EXPECT_EQ(dialog.applied, 1);
        EXPECT_EQ(dialog.doneWith, 1);
    }
    ScriptedSettingsDialog dialog(ui, true, true);
    auto* cancel = dialog.findChild<QPushButton*>(ControlName(2));
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "Cancel");
    ui.Expect("Save changes", Answer::No);
    cancel->click();
    EXPECT_EQ(dialog.applied, 0);
    EXPECT_EQ(dialog.doneWith, 0);
    EXPECT_TRUE(ui.AllExpectationsMet());
}

}  // namespace
}  // namespace vexa::test

// tests/mdb/ui/select_database_dialog_test.cpp: the database file and version dialog driven as a user would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "document/app_globals.h"
#include "mdb/database_settings.h"
#include "mdb/measurement_record.h"
#include "mdb/ui/select_database_dialog.h"
#include "platform/ini_file.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"
#include "toolkit/ui/modal_helper.h"
#include "toolkit/ui/modal_script.h"

namespace vexa {
namespace {

// Works the dialog that picks the database file and its version, using typed text, keys, clicks
// and a scripted file dialog, and compares the result code, the INI entries and the settings
// object afterwards. The dialog gets the fixture's own globals_ and ini_ instead of the
// program-wide settings. Each test starts from an existing XML-version database, so a change is
// measured against that path and version.
class SelectDatabaseDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        globals_.databasePath = dir_.File("Current.vxb");
        globals_.databaseVersion = kDatabaseXml;
        test::WriteFileBytes(globals_.databasePath, "");
        test::WriteFileBytes(dir_.File("other.xml"), "");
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
    void Click(QDialog& dialog, int id) { QTest::mouseClick(Control<QPushButton>(dialog, id), Qt::LeftButton); }
    // Browse, choosing |path| in the file dialog.
    void BrowseTo(QDialog& dialog, const std::string& path)
    {
        QString title;
        // The click on Browse does not return until the file dialog closes, so the handler has to
        // be in place beforehand. It fills |title| by reference, which is still alive because the
        // handler runs during that click.
        test::WhenModalShown([path, &title](QWidget* modal) {
            auto* files = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(files, nullptr);
            title = files->windowTitle();
            files->selectFile(QString::fromStdString(path));
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object system.
            QMetaObject::invokeMethod(files, "accept");
        });
        Click(dialog, kIdDatabaseBrowse);
        EXPECT_EQ(title, QString::fromLatin1(kChooseDatabaseTitle));
    }
    [[nodiscard]] std::string Stored(const char* key) const { return ini_.GetText(kSectionVexa, key, "none"); }

    test::TempDir dir_;
    AppGlobals globals_;
    // Built from dir_, so it must stay declared after it: members are initialized in the order of
    // their declaration.
    IniFile ini_{dir_.File("vexa.ini")};
    test::FakeUserInteraction ui_;
};

TEST_F(SelectDatabaseDialogTest, ShowsTheSettingsAndOkWithoutChangeWritesNothing)
{
    SelectDatabaseDialog dialog(globals_, ini_, ui_, nullptr);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Measurement Database"));
    EXPECT_EQ(Control<QLineEdit>(dialog, kIdDatabasePath)->text().toStdString(), globals_.databasePath);
    QComboBox* versions = Control<QComboBox>(dialog, kIdDatabaseVersion);
    ASSERT_EQ(versions->count(), 3);
    EXPECT_EQ(versions->itemText(0), QStringLiteral("Version 1 - Measurement information only"));
    EXPECT_EQ(versions->itemText(1), QStringLiteral("Version 2 - Measurement information, and additional 1553 fields"));
    EXPECT_EQ(versions->currentText(), QStringLiteral("Version 3 - XML (Recommended)"));
    // OK without a change ends with 0, the same result as a discarded Cancel, and leaves both keys
    // absent rather than writing the current values again.
    Click(dialog, kIdDatabaseOk);
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(Stored(kKeyMdbPath), "none");
    EXPECT_EQ(Stored(kKeyMdbVersion), "none");
}

TEST_F(SelectDatabaseDialogTest, TypedPathAndChosenVersionAreStoredByOk)
{
    SelectDatabaseDialog dialog(globals_, ini_, ui_, nullptr);
    dialog.show();
    QLineEdit* path = Control<QLineEdit>(dialog, kIdDatabasePath);
    // Selecting the shown path first makes the typed text replace it instead of being added to it.
    path->selectAll();
    test::TypeText(path, QString::fromStdString(dir_.File("typed.vxb")));
    QComboBox* versions = Control<QComboBox>(dialog, kIdDatabaseVersion);
    versions->setFocus();
    // Home moves to the first entry, version 1. The stored number is the entry's position, so "0"
    // is expected for the text version 1.
    QTest::keyClick(versions, Qt::Key_Home);
    Click(dialog, kIdDatabaseOk);
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(Stored(kKeyMdbPath), dir_.File("typed.vxb"));
    EXPECT_EQ(Stored(kKeyMdbVersion), "0");
    EXPECT_EQ(globals_.databasePath, dir_.File("typed.vxb"));
    EXPECT_EQ(globals_.databaseVersion, kDatabaseTextV1);
}

TEST_F(SelectDatabaseDialogTest, BrowsingToTheFileInUseIsNoChangeAndToANameInOtherCaseIsThatFile)
{
    SelectDatabaseDialog dialog(globals_, ini_, ui_, nullptr);
    dialog.show();
    // Choosing the path already in the settings must not count as a change, although the file
    // dialog was accepted.
    BrowseTo(dialog, globals_.databasePath);
    EXPECT_FALSE(dialog.Changed());
    // A name in other letter case is another file here.
    const std::string otherCase = dir_.File("CURRENT.vxb");
    test::WriteFileBytes(otherCase, "");
    BrowseTo(dialog, otherCase);
    EXPECT_TRUE(dialog.Changed());
    EXPECT_EQ(Control<QLineEdit>(dialog, kIdDatabasePath)->text().toStdString(), otherCase);
    BrowseTo(dialog, dir_.File("other.xml"));
    EXPECT_TRUE(dialog.Changed());
    EXPECT_EQ(Control<QLineEdit>(dialog, kIdDatabasePath)->text().toStdString(), dir_.File("other.xml"));
    Click(dialog, kIdDatabaseOk);
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(Stored(kKeyMdbPath), dir_.File("other.xml"));
    // Only the path was changed, yet OK stores the version with it: "2", the position of the
    // unchanged XML entry.
    EXPECT_EQ(Stored(kKeyMdbVersion), "2");
}

// Runs the three answers to the question Escape brings up after a change. Cancel keeps the dialog
// open, No closes it with 0 and stores nothing, and Yes closes it with 1 and stores the new
// version.
TEST_F(SelectDatabaseDialogTest, CancelAfterAChangeAsksWhetherToKeepIt)
{
    const struct {
        const char* name;
        Answer answer;
        bool open;            // the dialog stays open
        std::string stored;   // MDBVer afterwards
    } cases[] = {
        {"Cancel stays", Answer::Cancel, true, "none"},
        {"No discards", Answer::No, false, "none"},
        {"Yes keeps", Answer::Yes, false, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one ini_, so entries held from the case before are dropped; otherwise an
        // expected "none" could meet an older value.
        DiscardAllProfiles();
        SelectDatabaseDialog dialog(globals_, ini_, ui_, nullptr);
        dialog.show();
        QComboBox* versions = Control<QComboBox>(dialog, kIdDatabaseVersion);
        versions->setFocus();
        // Up moves one entry, from XML at position 2 to version 2 at position 1, which is why Yes
        // expects "1".
        QTest::keyClick(versions, Qt::Key_Up);
        ui_.Expect("have changed", c.answer);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QApplication::processEvents();  // Yes clicks Ok once the key is handled
        EXPECT_TRUE(ui_.AllExpectationsMet());
        EXPECT_EQ(dialog.isVisible(), c.open);
        EXPECT_EQ(Stored(kKeyMdbVersion), c.stored);
        // A result is compared only once the dialog has closed; after the Cancel answer it is
        // still waiting for the user.
        if (!c.open) {
            EXPECT_EQ(dialog.result(), c.answer == Answer::Yes ? 1 : 0);
        }
        // A kept change also alters globals_. The version goes back to XML so that a following
        // case starts at position 2 and Up again reaches 1.
        globals_.databaseVersion = kDatabaseXml;
    }
}

}  // namespace
}  // namespace vexa

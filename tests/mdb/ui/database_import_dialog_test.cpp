// tests/mdb/ui/database_import_dialog_test.cpp: the import dialog driven as a user would: its settings, the
// field layout, a delimited import, and the real dBase tables listed and imported.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include <QComboBox>
#include <QLineEdit>
#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "document/app_globals.h"
#include "document/work_folder.h"
#include "mdb/dbase_file.h"
#include "mdb/measurement_db.h"
#include "mdb/ui/database_import_dialog.h"
#include "platform/ini_file.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"
#include "toolkit/ui/enter_value_box.h"
#include "toolkit/ui/list_user_actions.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/modal_script.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {
namespace {

using test::ModalScript;

// The fake that also keeps what the messages window was given to show.
class RecordingUi : public test::FakeUserInteraction {
public:
    bool ShowTextFile(std::string_view title, std::string_view heading, const std::string& path) override
    {
        shownTitle = std::string(title);
        shownHeading = std::string(heading);
        shownText = test::ReadFileBytes(path);
        return true;
    }
    std::string shownTitle;
    std::string shownHeading;
    std::string shownText;
};

class DatabaseImportDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        ASSERT_TRUE(MakeWorkFolder(nullptr, "vexa-mdb-import-test", false));
        Globals().iniPath = dir_.File("vexa.ini");
        Globals().databaseVersion = kDatabaseTextV2;
        Globals().databasePath = dir_.File("in-use.vxb");
    }
    void TearDown() override
    {
        ResetWorkFolder();
        DiscardAllProfiles();
        ResetGlobals();
    }
    template <typename T>
    static T* Control(QWidget* dialog, int id)
    {
        T* control = dialog->findChild<T*>(ControlName(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    static std::string Cell(QWidget* dialog, int row, int column)
    {
        std::string text;
        (void)ListViewGetText(dialog, kIdImportFieldList, row, column, &text);
        return text;
    }
    static std::vector<MeasurementRecord> Records(int version, const std::string& path)
    {
        std::vector<MeasurementRecord> records;
        MeasurementDb db(version);
        MeasurementRecord record;
        if (db.Open(nullptr, path) && db.Restart())
            while (records.size() < 100000 && db.Get(nullptr, record))
                records.push_back(record);
        return records;
    }

    test::TempDir dir_;
    RecordingUi ui_;
};

TEST_F(DatabaseImportDialogTest, TheFieldLayoutFollowsTypeAndVersion)
{
    DatabaseImportDialog dialog(ui_, nullptr);
    // Without stored settings: the first entries and the program's database version.
    EXPECT_EQ(Control<QComboBox>(&dialog, kIdImportFileType)->currentText(), QStringLiteral("Dbase File"));
    EXPECT_EQ(Control<QComboBox>(&dialog, kIdImportDelimiter)->currentText(), QStringLiteral("Tab (0x09)"));
    EXPECT_EQ(dialog.LayoutVersion(), kDatabaseTextV2);
    EXPECT_EQ(Control<QComboBox>(&dialog, kIdImportMode)->currentText(), QStringLiteral("Overwrite Existing Database"));
    EXPECT_FALSE(Control<QComboBox>(&dialog, kIdImportDelimiter)->isEnabled());
    EXPECT_TRUE(Control<QPushButton>(&dialog, kIdImportShowFields)->isVisibleTo(&dialog));
    EXPECT_EQ(ListViewCount(&dialog, kIdImportFieldList), 36);
    EXPECT_EQ(ListViewGetColumnTitle(&dialog, kIdImportFieldList, 2), "Dbase Field Name");
    EXPECT_EQ(Cell(&dialog, 0, 2), "");
    Control<QComboBox>(&dialog, kIdImportVersion)->setCurrentIndex(kDatabaseTextV1);
    ASSERT_EQ(ListViewCount(&dialog, kIdImportFieldList), 28);
    EXPECT_EQ(Cell(&dialog, 7, 1), "Transducer Type");  // version 1 has no 1553 fields
    Control<QComboBox>(&dialog, kIdImportFileType)->setCurrentIndex(1);
    EXPECT_EQ(ListViewGetColumnTitle(&dialog, kIdImportFieldList, 2), "Field #");
    EXPECT_EQ(Cell(&dialog, 7, 2), "8");  // a delimited row without a stored source takes its own number
    EXPECT_TRUE(Control<QComboBox>(&dialog, kIdImportDelimiter)->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(&dialog, kIdImportShowFields)->isVisibleTo(&dialog));
    Control<QComboBox>(&dialog, kIdImportFileType)->setCurrentIndex(2);
    EXPECT_EQ(ListViewColumnCount(&dialog, kIdImportFieldList), 4);
    EXPECT_EQ(ListViewGetColumnTitle(&dialog, kIdImportFieldList, 3), "Field Size");
}

TEST_F(DatabaseImportDialogTest, FieldSourcesAreCheckedAndStoredAsTheyAreEdited)
{
    DatabaseImportDialog dialog(ui_, nullptr);
    dialog.show();
    Control<QComboBox>(&dialog, kIdImportFileType)->setCurrentIndex(1);
    auto* list = ListViewById(&dialog, kIdImportFieldList);
    const auto enter = [](ModalScript& script, const QString& text) {
        script.On<EnterValueBox>("enter " + text.toStdString(), [text](EnterValueBox* box) {
            auto* edit = box->findChild<QLineEdit*>(ControlName(kValueFieldId));
            ASSERT_NE(edit, nullptr);
            edit->selectAll();
            QTest::keyClicks(edit, text);
            QTest::keyClick(edit, Qt::Key_Return);
        });
    };
    const std::string key = "D1_1_1_2";  // delimited, version 2, slot 2
    {
        ModalScript script;
        enter(script, QStringLiteral("0"));
        ui_.Expect("You must enter a number greater than 0.");
        test::DoubleClickRow(list, 2);
        EXPECT_TRUE(script.Done());
    }
    EXPECT_EQ(Cell(&dialog, 2, 2), "");
    EXPECT_EQ(IniFile(Globals().iniPath).GetText(kSectionDbfImport, key.c_str(), "none"), "none");
    {
        ModalScript script;
        enter(script, QStringLiteral("5"));
        test::DoubleClickRow(list, 2);
        EXPECT_TRUE(script.Done());
    }
    EXPECT_EQ(Cell(&dialog, 2, 2), "5");
    EXPECT_EQ(IniFile(Globals().iniPath).GetText(kSectionDbfImport, key.c_str(), "none"), "5");
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

TEST_F(DatabaseImportDialogTest, ADelimitedFileIsImportedAndTheSettingsKept)
{
    const std::string input = dir_.File("in.csv");
    const std::string output = dir_.File("out.vxb");
    test::WriteFileBytes(input, "TEMP1,ROOT,12\r\nPRESS,,16\r\ntemp1,X,1\r\n");
    {
        DatabaseImportDialog dialog(ui_, nullptr);
        dialog.show();
        Control<QLineEdit>(&dialog, kIdImportInput)->setText(QString::fromStdString(input));
        Control<QLineEdit>(&dialog, kIdImportOutput)->setText(QString::fromStdString(output));
        Control<QComboBox>(&dialog, kIdImportFileType)->setCurrentIndex(1);
        Control<QComboBox>(&dialog, kIdImportDelimiter)->setCurrentIndex(1);  // comma
        ui_.Expect("There are only 3 fields", Answer::Yes);
        QTest::mouseClick(Control<QPushButton>(&dialog, kIdImportConvert), Qt::LeftButton);
        EXPECT_TRUE(ui_.AllExpectationsMet());
        EXPECT_EQ(ui_.shownTitle, "Import Results");
        EXPECT_NE(ui_.shownText.find("2 measurements were converted"), std::string::npos) << ui_.shownText;
        EXPECT_NE(ui_.shownText.find("\ttemp1\n"), std::string::npos) << ui_.shownText;
        QTest::mouseClick(Control<QPushButton>(&dialog, kIdImportClose), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), 1);
    }
    const std::vector<MeasurementRecord> records = Records(kDatabaseTextV2, output);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ((std::vector<std::string>{records[0][0], records[0][1], records[0][2]}),
              (std::vector<std::string>{"TEMP1", "ROOT", "12"}));
    EXPECT_EQ((std::vector<std::string>{records[1][0], records[1][1], records[1][2]}),
              (std::vector<std::string>{"PRESS", "", "16"}));
    // The choices come back with the next dialog.
    DatabaseImportDialog again(ui_, nullptr);
    EXPECT_EQ(Control<QLineEdit>(&again, kIdImportInput)->text().toStdString(), input);
    EXPECT_EQ(Control<QLineEdit>(&again, kIdImportOutput)->text().toStdString(), output);
    EXPECT_EQ(Control<QComboBox>(&again, kIdImportFileType)->currentText(), QStringLiteral("Delimited File"));
    EXPECT_EQ(Control<QComboBox>(&again, kIdImportDelimiter)->currentText(), QStringLiteral(", (Comma)"));
}

TEST_F(DatabaseImportDialogTest, AProfileKeepsTheSettingsAndTheFieldLayout)
{
    DatabaseImportDialog dialog(ui_, nullptr);
    dialog.show();
    Control<QComboBox>(&dialog, kIdImportFileType)->setCurrentIndex(1);
    Control<QComboBox>(&dialog, kIdImportDelimiter)->setCurrentIndex(2);
    Control<QLineEdit>(&dialog, kIdImportInput)->setText(QStringLiteral("a.csv"));
    ListViewSetText(&dialog, kIdImportFieldList, 2, 2, "7");
    ListViewSetText(&dialog, kIdImportFieldList, 3, 2, "");
    const auto saveAs = [](ModalScript& script, const QString& title) {
        script.On<SaveImportProfileDialog>("save as " + title.toStdString(), [title](SaveImportProfileDialog* box) {
            QTest::mouseClick(box->findChild<QRadioButton*>(ControlName(kIdProfileNew)), Qt::LeftButton);
            box->findChild<QLineEdit*>(ControlName(kIdProfileTitle))->setText(title);
            QTest::mouseClick(box->findChild<QPushButton*>(ControlName(1)), Qt::LeftButton);
        });
    };
    {
        ModalScript script;
        saveAs(script, QStringLiteral("Mine"));
        dialog.findChild<QAction*>(ControlName(kCmdImportSaveProfile))->trigger();
        EXPECT_TRUE(script.Done());
    }
    // The same title again asks first; No keeps the profile dialog open.
    {
        ModalScript script;
        script.On<SaveImportProfileDialog>("save as Mine, refused, closed", [](SaveImportProfileDialog* box) {
            QTest::mouseClick(box->findChild<QRadioButton*>(ControlName(kIdProfileNew)), Qt::LeftButton);
            box->findChild<QLineEdit*>(ControlName(kIdProfileTitle))->setText(QStringLiteral("Mine"));
            QTest::mouseClick(box->findChild<QPushButton*>(ControlName(1)), Qt::LeftButton);
            EXPECT_TRUE(box->isVisible());
            QTest::mouseClick(box->findChild<QPushButton*>(ControlName(2)), Qt::LeftButton);
        });
        ui_.Expect("Overwrite the profile, \"Mine\"?", Answer::No);
        dialog.findChild<QAction*>(ControlName(kCmdImportSaveProfile))->trigger();
        EXPECT_TRUE(script.Done());
    }
    EXPECT_EQ(IniFile(ImportProfilesPath()).GetText("Mine", "D1_3", "none"), "7");
    Control<QComboBox>(&dialog, kIdImportFileType)->setCurrentIndex(0);
    Control<QLineEdit>(&dialog, kIdImportInput)->setText(QStringLiteral("other.dbf"));
    {
        ModalScript script;
        script.On<LoadImportProfileDialog>("load Mine", [](LoadImportProfileDialog* box) {
            auto* list = ListViewById(box, kIdProfileList);
            ASSERT_EQ(ListViewCount(box, kIdProfileList), 1);
            test::ClickRow(list, 0);
            QTest::mouseClick(box->findChild<QPushButton*>(ControlName(1)), Qt::LeftButton);
        });
        dialog.findChild<QAction*>(ControlName(kCmdImportLoadProfile))->trigger();
        EXPECT_TRUE(script.Done());
    }
    EXPECT_EQ(dialog.FileType(), ImportFileType::Delimited);
    EXPECT_EQ(dialog.Delimiter(), ';');
    EXPECT_EQ(Control<QLineEdit>(&dialog, kIdImportInput)->text(), QStringLiteral("a.csv"));
    EXPECT_EQ((std::vector<std::string>{Cell(&dialog, 0, 2), Cell(&dialog, 2, 2), Cell(&dialog, 3, 2)}),
              (std::vector<std::string>{"1", "7", ""}));
    // Deleted from the load dialog.
    {
        ModalScript script;
        script.On<LoadImportProfileDialog>("delete Mine", [](LoadImportProfileDialog* box) {
            test::ClickRow(ListViewById(box, kIdProfileList), 0);
            QTest::mouseClick(box->findChild<QPushButton*>(ControlName(kIdProfileDelete)), Qt::LeftButton);
            EXPECT_EQ(ListViewCount(box, kIdProfileList), 0);
            QTest::mouseClick(box->findChild<QPushButton*>(ControlName(2)), Qt::LeftButton);
        });
        ui_.Expect("Delete This Entry?", Answer::Yes);
        dialog.findChild<QAction*>(ControlName(kCmdImportLoadProfile))->trigger();
        EXPECT_TRUE(script.Done());
    }
    EXPECT_TRUE(ui_.AllExpectationsMet());
    EXPECT_TRUE(IniFile(ImportProfilesPath()).SectionNames().empty());
}

// Every real table the reader opens is listed by "Show Fields In Dbase File" and imported with its first
// column as the name: the database then holds each live, non-blank name once.
// Convert with no database named (the dialog's first use) or one in a missing folder: the user is told
// why, no "Conversion complete" is claimed and nothing is written.
TEST_F(DatabaseImportDialogTest, AnOutputThatCannotBeWrittenIsReportedNotClaimedDone)
{
    const std::string input = dir_.File("in.csv");
    test::WriteFileBytes(input, "TEMP1,ROOT,12\r\nPRESS,,16\r\n");
    const struct {
        const char* what;
        int version;
        std::string output;
        const char* message;
    } cases[] = {
        {"no output named, XML", kDatabaseXml, "", "No file was named for the database."},
        {"no output named, text", kDatabaseTextV2, "", "No file was named for the database."},
        {"missing folder, text", kDatabaseTextV2, dir_.File("missing/out.vxb"), "does not exist"},
        {"missing folder, XML", kDatabaseXml, dir_.File("missing/out.xml"), "does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Globals().databaseVersion = c.version;
        DatabaseImportDialog dialog(ui_, nullptr);
        dialog.show();
        Control<QLineEdit>(&dialog, kIdImportInput)->setText(QString::fromStdString(input));
        Control<QLineEdit>(&dialog, kIdImportOutput)->setText(QString::fromStdString(c.output));
        Control<QComboBox>(&dialog, kIdImportFileType)->setCurrentIndex(1);
        Control<QComboBox>(&dialog, kIdImportDelimiter)->setCurrentIndex(1);  // comma
        ui_.Expect(c.message);
        QTest::mouseClick(Control<QPushButton>(&dialog, kIdImportConvert), Qt::LeftButton);
        EXPECT_TRUE(ui_.AllExpectationsMet());
        EXPECT_FALSE(std::filesystem::exists(dir_.File("missing")));
        QTest::mouseClick(Control<QPushButton>(&dialog, kIdImportClose), Qt::LeftButton);
    }
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.Path()))
        files.insert(entry.path().filename().string());
    files.erase("vexa.ini");  // the dialog's settings
    EXPECT_EQ(files, (std::set<std::string>{"in.csv"}));
}

TEST_F(DatabaseImportDialogTest, RealDbaseTablesAreListedAndImported)
{
    VEXA_REQUIRE_ANCHOR_FOLDER("dbase");
    int imported = 0;
    size_t totalNames = 0;
    for (const auto& entry : std::filesystem::directory_iterator(test::AnchorPath("dbase"))) {
        std::string extension = entry.path().extension().string();
        for (char& c : extension)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (extension != ".dbf")
            continue;
        const std::string path = entry.path().string();
        SCOPED_TRACE(path);
        DbaseFile table;
        if (!table.Open(nullptr, path))
            continue;  // the malformed tables: their refusals are the reader's own tests
        std::set<std::string, NameLessNoCase> names;
        for (long r = 0; r < table.GetRecordCount(); ++r)
            if (!table.IsDeleted(r) && !table.ReadCellText(r, 0).empty())
                names.insert(table.ReadCellText(r, 0));
        const std::string first = table.GetColumnName(0);
        const int columns = table.GetColumnCount();
        table.Close();

        const std::string output = dir_.File("out" + std::to_string(imported) + ".vxb");
        DatabaseImportDialog dialog(ui_, nullptr);
        Control<QLineEdit>(&dialog, kIdImportInput)->setText(QString::fromStdString(path));
        Control<QLineEdit>(&dialog, kIdImportOutput)->setText(QString::fromStdString(output));
        ui_.shownText.clear();
        QTest::mouseClick(Control<QPushButton>(&dialog, kIdImportShowFields), Qt::LeftButton);
        EXPECT_EQ(ui_.shownTitle, "Database Contents");
        EXPECT_EQ(ui_.shownHeading, "Dbase File: " + path);
        EXPECT_EQ(ui_.shownText.rfind("Dbase File: " + path + "\nNumber of columns in this database: " +
                                          std::to_string(columns) + "\n\n#1:\t" + first + "\n",
                                      0),
                  0u)
            << ui_.shownText;
        EXPECT_NE(ui_.shownText.find("#" + std::to_string(columns) + ":\t"), std::string::npos);

        ListViewSetText(&dialog, kIdImportFieldList, 0, 2, first);
        ui_.AllowAnyMessage();
        QTest::mouseClick(Control<QPushButton>(&dialog, kIdImportConvert), Qt::LeftButton);
        EXPECT_EQ(Records(kDatabaseTextV2, output).size(), names.size());
        totalNames += names.size();
        ++imported;
    }
    EXPECT_GT(imported, 0);
    EXPECT_GT(totalNames, 0u);
}

}  // namespace
}  // namespace vexa

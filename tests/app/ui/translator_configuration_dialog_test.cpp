// The translator "Edit Configuration" dialog driven offscreen, and the menu commands that find no converter.
#include "app/ui/translator_configuration_dialog.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "app/ui/main_window.h"
#include "document/app_globals.h"
#include "document/ini_reading.h"
#include "document/work_folder.h"
#include "parserkit/translator_sdk.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"
#include "toolkit/ui/enter_value_box.h"
#include "toolkit/ui/list_user_actions.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/modal_helper.h"
#include "toolkit/ui/modal_script.h"
#include "toolkit/ui/window_helpers.h"
#include "tsdk/translator_registry.h"
#include "tsdk/translator_run.h"

namespace vexa::test {
namespace {

// The defaults writer of the test converter.
void WriteTestDefaults(UserInteraction* ui, const std::string& section, const std::string& settingsPath)
{
    AddVendorDefault(ui, section, settingsPath, "Output Rate", "4800");
    AddVendorDefault(ui, section, settingsPath, "Port", "COM1");
}

// The converter of the convert command's test: each stream's data link and measurement count, read
// through the kit, in the file "<TMATS file>.lst".
void ListStreams(UserInteraction*, FileStream& log, std::int32_t, const std::string& tmatsPath, std::int32_t,
                 const std::string&, std::int32_t, ParserKit& kit)
{
    TranslatorSdk& sdk = kit.Sdk();
    std::string text;
    for (int stream = 1; stream <= kit.GetNumberOfPcmStreams(); ++stream) {
        const std::string link = kit.GetDataLinkName(stream);
        int count = -1;
        if (sdk.ParseTmatsPcmFormatInfo(stream, nullptr))
            (void)sdk.InitMeasurements(link, nullptr, nullptr, &count);
        text += FormatText("%s %d\n", link.c_str(), count);
    }
    FileStream out = FileStream::Open(tmatsPath + ".lst", "w");
    out.Write(text);
    log.Write("Streams listed.\n");
}

class TranslatorConfigurationDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetWorkFolder();
        ASSERT_TRUE(CreateWorkFolder(nullptr, "Vexa-9"));
        DiscardAllProfiles();
    }
    void TearDown() override
    {
        DiscardAllProfiles();
        RemoveWorkFolder();
    }

    TranslatorConfiguration Configuration(std::string section, std::string helpFile = "", int helpContext = 0)
    {
        return {std::move(section), "Test Export Translator", helpContext, std::move(helpFile), &WriteTestDefaults,
                settings_};
    }
    static QTreeWidget* Items(QWidget* dialog) { return ListViewById(dialog, kIdTranslatorItems); }
    static std::vector<std::string> Column(QWidget* dialog, int column)
    {
        std::vector<std::string> texts;
        for (int row = 0; row < ListViewCount(dialog, kIdTranslatorItems); ++row) {
            std::string text;
            ListViewGetText(dialog, kIdTranslatorItems, row, column, &text);
            texts.push_back(text);
        }
        return texts;
    }
    template <typename T>
    static T* Control(QWidget* dialog, int id)
    {
        return qobject_cast<T*>(ControlById(dialog, id));
    }

    TempDir dir_;
    std::string settings_ = dir_.File("translat.ini");
    FakeUserInteraction ui_;
};

TEST_F(TranslatorConfigurationDialogTest, WithoutVendorItemsOkStoresOnlyTheSharedSettings)
{
    WriteFileBytes(settings_, "[Translator]\nEditorName=less\n[Other]\nk=v\n");
    TranslatorConfigurationDialog dialog(Configuration(""), ui_, nullptr);
    dialog.show();
    EXPECT_EQ(Column(&dialog, 0), (std::vector<std::string>{"(No Vendor configurable items available)"}));
    EXPECT_FALSE(Items(&dialog)->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(&dialog, kIdTranslatorDefaults)->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(&dialog, kIdTranslatorHelp)->isVisible());
    EXPECT_FALSE(Control<QPushButton>(&dialog, kIdTranslatorItemHelp)->isVisible());
    EXPECT_EQ(Control<QLabel>(&dialog, kIdTranslatorDescription)->text(),
              QStringLiteral("Test Export Translator\nDefault Values (double-click any item to edit)"));
    auto* editor = Control<QLineEdit>(&dialog, kIdTranslatorEditor);
    auto* streams = Control<QComboBox>(&dialog, kIdTranslatorStreams);
    EXPECT_EQ(editor->text(), QStringLiteral("less"));
    EXPECT_EQ(streams->currentIndex(), 1);  // ProcessAllStreams defaults to 1
    EXPECT_FALSE(dialog.Changed());

    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral(" -R"));
    streams->setFocus();
    QTest::keyClick(streams, Qt::Key_Up);  // a user's choice: "Ask which streams ..."
    EXPECT_TRUE(dialog.Changed());
    QTest::mouseClick(Control<QPushButton>(&dialog, 1), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(ReadFileBytes(settings_), "[Translator]\nEditorName=less -R\nProcessAllStreams=0\n[Other]\nk=v\n");
}

TEST_F(TranslatorConfigurationDialogTest, OkWithoutAChangeWritesNothingAndCancelAfterOneAsks)
{
    const std::string before = "[Translator]\nEditorName = less\n[Wyle]\nPort=COM1   \n";
    WriteFileBytes(settings_, before);
    {
        TranslatorConfigurationDialog dialog(Configuration("Wyle"), ui_, nullptr);
        EXPECT_EQ(Column(&dialog, 1), (std::vector<std::string>{"COM1"}));  // trailing blanks dropped
        dialog.accept();
        EXPECT_EQ(dialog.result(), 1);
    }
    {
        TranslatorConfigurationDialog dialog(Configuration("Wyle"), ui_, nullptr);
        dialog.show();
        QTest::keyClicks(Control<QLineEdit>(&dialog, kIdTranslatorEditor), QStringLiteral("x"));
        ui_.Expect("Save changes before closing?", Answer::No);
        dialog.reject();
        EXPECT_EQ(dialog.result(), 0);
    }
    EXPECT_EQ(ReadFileBytes(settings_), before);
}

TEST_F(TranslatorConfigurationDialogTest, AnItemEmptiedByDoubleClickIsRemovedOnOk)
{
    WriteFileBytes(settings_, "[Wyle]\nOutput Rate=9600\nPort=COM2\nParity=none\n");
    TranslatorConfigurationDialog dialog(Configuration("Wyle"), ui_, nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(Column(&dialog, 0), (std::vector<std::string>{"Output Rate", "Port", "Parity"}));
    EXPECT_EQ(ListViewSelection(&dialog, kIdTranslatorItems), 0);
    std::string prompt;
    ModalScript script;
    script.On<EnterValueBox>("emptied", [&](EnterValueBox* box) {
              prompt = FromQt(box->windowTitle());
              TypeAndEnter(box->findChild<QLineEdit*>(ControlName(kValueFieldId)), QString());
          })
        .On<EnterValueBox>("changed", [](EnterValueBox* box) {
            TypeAndEnter(box->findChild<QLineEdit*>(ControlName(kValueFieldId)), QStringLiteral("4800"));
        });
    DoubleClickRow(Items(&dialog), 1);
    DoubleClickRow(Items(&dialog), 0);
    EXPECT_EQ(prompt, "Enter New Default Value");
    EXPECT_EQ(Column(&dialog, 1), (std::vector<std::string>{"4800", "", "none"}));
    dialog.accept();
    EXPECT_EQ(ReadFileBytes(settings_),
              "[Wyle]\nOutput Rate=4800\nParity=none\n[Translator]\nEditorName=xdg-open\nProcessAllStreams=1\n");

    TranslatorConfigurationDialog again(Configuration("Wyle"), ui_, nullptr);
    EXPECT_EQ(Column(&again, 0), (std::vector<std::string>{"Output Rate", "Parity"}));
}

TEST_F(TranslatorConfigurationDialogTest, DefaultsRebuildTheVendorSectionAtOnce)
{
    WriteFileBytes(settings_, "[Wyle]\nOutput Rate=9600\nStale=1\n[Translator]\nEditorName=less\n");
    TranslatorConfigurationDialog dialog(Configuration("Wyle"), ui_, nullptr);
    ui_.Expect("restore all vendor configuration items", Answer::No);
    EXPECT_FALSE(dialog.RestoreDefaults());
    EXPECT_FALSE(dialog.Changed());
    ui_.Expect("restore all vendor configuration items", Answer::Yes);
    EXPECT_TRUE(dialog.RestoreDefaults());
    EXPECT_TRUE(dialog.Changed());
    EXPECT_EQ(Column(&dialog, 0), (std::vector<std::string>{"Output Rate", "Port"}));
    EXPECT_EQ(Column(&dialog, 1), (std::vector<std::string>{"4800", "COM1"}));
    // Written before any Ok, and kept when the dialog is then left without saving.
    ui_.Expect("Save changes before closing?", Answer::No);
    dialog.reject();
    EXPECT_EQ(ReadFileBytes(settings_), "[Translator]\nEditorName=less\n\n[Wyle]\nOutput Rate=4800\nPort=COM1\n");
}

TEST_F(TranslatorConfigurationDialogTest, AMissingVendorSectionIsReportedAndHelpButtonsFollowTheHelpFile)
{
    WriteFileBytes(settings_, "[Translator]\n");
    ui_.Expect("ERROR: Unable to locate default settings");
    TranslatorConfigurationDialog dialog(Configuration("Wyle", "wyle.html", 0), ui_, nullptr);
    dialog.show();
    EXPECT_EQ(ListViewCount(&dialog, kIdTranslatorItems), 0);
    EXPECT_TRUE(Control<QPushButton>(&dialog, kIdTranslatorHelp)->isVisible());
    EXPECT_FALSE(Control<QPushButton>(&dialog, kIdTranslatorItemHelp)->isVisible());

    WriteFileBytes(settings_, "[Wyle]\nPort=COM1\n");
    DiscardAllProfiles();
    TranslatorConfigurationDialog withTopic(Configuration("Wyle", "wyle.html", 5), ui_, nullptr);
    withTopic.show();
    EXPECT_TRUE(Control<QPushButton>(&withTopic, kIdTranslatorItemHelp)->isVisible());
}

// A converter installed for one target: its commands run it; the convert commands of the others say
// that none is installed.
TEST_F(TranslatorConfigurationDialogTest, MenuCommandsSayWhenNoConverterIsInstalled)
{
    ResetGlobals();
    Globals().iniPath = dir_.File("vexa.ini");
    MainWindow window;
    for (int id : {kCmdConvertWyle, kCmdConvertL3Com550, kCmdConvertL3ComVts}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(window.Command(id)->isEnabled());
        QString text;
        ClickWhenShown(QStringLiteral("OK"), &text);
        window.RunCommand(id);
        EXPECT_EQ(text, QStringLiteral("No converter for this format is installed."));
    }

    TranslatorEntry entry;
    entry.vendorSection = "Test";
    entry.description = "Test Export Translator";
    entry.writeDefaults = &WriteTestDefaults;
    InstallTranslator(TranslatorTarget::L3ComVts, entry);
    AddVendorDefault(nullptr, "Test", TranslatorIniPath(), "Port", "COM1");
    ASSERT_TRUE(InitVendorSection(nullptr, "Test", TranslatorIniPath()));
    std::vector<std::string> shown;
    ModalScript script;
    script.On<TranslatorConfigurationDialog>("cancelled", [&](TranslatorConfigurationDialog* dialog) {
        shown = Column(dialog, 0);
        dialog->reject();
    });
    window.RunCommand(kCmdVtsDefaults);
    EXPECT_EQ(shown, (std::vector<std::string>{"Port"}));
    ResetTranslators();
    std::filesystem::remove_all(std::filesystem::path(TranslatorIniPath()).parent_path());
    Globals().fileOpen = false;
    ResetGlobals();
}

// The convert command runs the installed converter over the file the user chose, on the program's kit.
TEST_F(TranslatorConfigurationDialogTest, AnInstalledConverterReadsTheChosenFileThroughTheKit)
{
    ResetGlobals();
    Globals().iniPath = dir_.File("vexa.ini");
    MainWindow window;
    const std::string tmats = dir_.File("two links.tmt");
    WriteFileBytes(tmats, ReadFileBytes(FixturePath("tsdk/two_links.tmt")));
    TranslatorEntry entry;
    entry.convert = &ListStreams;
    InstallTranslator(TranslatorTarget::WyleExport, entry);
    QString asked;
    {
        ModalScript script;
        script
            .On<QFileDialog>("the TMATS file",
                             [&tmats](QFileDialog* dialog) {
                                 dialog->selectFile(QString::fromStdString(tmats));
                                 QMetaObject::invokeMethod(dialog, "accept");
                             })
            .AnswerMessage(QStringLiteral("No"), &asked);
        window.RunCommand(kCmdConvertWyle);
        EXPECT_TRUE(script.Done());
    }
    EXPECT_EQ(asked, QStringLiteral("Do you wish to view, save or print the conversion messages?"));
    EXPECT_EQ(ReadFileBytes(tmats + ".lst"), "FAST 2\nSLOW 1\n");
    const std::string log = ReadFileBytes(TranslatorLogPath());
    EXPECT_EQ(log.substr(log.find("\n\n") + 2), "Streams listed.\n");
    ResetTranslators();
    std::filesystem::remove_all(std::filesystem::path(TranslatorIniPath()).parent_path());
    ResetGlobals();
}

// Without any converter the Vexa Options commands still open the dialog: no vendor items, and the log
// viewer and stream option saved by Ok and shown again the next time.
TEST_F(TranslatorConfigurationDialogTest, DefaultsCommandsOpenTheDialogWithoutAConverter)
{
    ResetGlobals();
    Globals().iniPath = dir_.File("vexa.ini");
    MainWindow window;
    struct Case {
        int id;
        const char* target;
        const char* viewer;     // typed over the field
        Qt::Key streamKey;      // pressed on the stream option; Qt::Key_unknown: left alone
        const char* written;    // the settings file after Ok
    };
    const Case kCases[] = {
        {kCmdWyleDefaults, "Wyle Export Format", "less", Qt::Key_Up,
         "[Translator]\nEditorName=less\nProcessAllStreams=0\n"},
        {kCmdL3ComDefaults, "L-3Com 550 Format", "/opt/view it/bin/view", Qt::Key_Down,
         "[Translator]\nEditorName=/opt/view it/bin/view\nProcessAllStreams=1\n"},
        {kCmdVtsDefaults, "L-3Com VTS Format", "more", Qt::Key_unknown,
         "[Translator]\nEditorName=more\nProcessAllStreams=1\n"},
    };
    std::string shownViewer = kDefaultEditorName;
    int shownStreams = 1;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.target);
        ModalScript script;
        script.On<TranslatorConfigurationDialog>("saved", [&](TranslatorConfigurationDialog* dialog) {
            EXPECT_EQ(Control<QLabel>(dialog, kIdTranslatorDescription)->text().toStdString(),
                      std::string(c.target) +
                          "\nNo converter for this format is installed.\nDefault Values (double-click any item to edit)");
            EXPECT_EQ(Column(dialog, 0), (std::vector<std::string>{"(No Vendor configurable items available)"}));
            EXPECT_FALSE(Items(dialog)->isEnabled());
            EXPECT_FALSE(Control<QPushButton>(dialog, kIdTranslatorDefaults)->isEnabled());
            // What the last Ok saved.
            auto* editor = Control<QLineEdit>(dialog, kIdTranslatorEditor);
            auto* streams = Control<QComboBox>(dialog, kIdTranslatorStreams);
            EXPECT_EQ(editor->text().toStdString(), shownViewer);
            EXPECT_EQ(streams->currentIndex(), shownStreams);
            editor->setFocus();
            editor->selectAll();
            QTest::keyClicks(editor, QString::fromUtf8(c.viewer));
            if (c.streamKey != Qt::Key_unknown) {
                streams->setFocus();
                QTest::keyClick(streams, c.streamKey);
            }
            QTest::mouseClick(Control<QPushButton>(dialog, 1), Qt::LeftButton);
        });
        window.RunCommand(c.id);
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(ReadFileBytes(TranslatorIniPath()), c.written);
        shownViewer = c.viewer;
        if (c.streamKey != Qt::Key_unknown)
            shownStreams = c.streamKey == Qt::Key_Up ? 0 : 1;
    }
    std::filesystem::remove_all(std::filesystem::path(TranslatorIniPath()).parent_path());
    ResetGlobals();
}

}  // namespace
}  // namespace vexa::test

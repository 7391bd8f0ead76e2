// tests/app/ui/file_names_outside_ascii_test.cpp: every file chooser with folder and file names outside ASCII
// (and outside Windows-1252): the file opened or written is the one the user chose, under its name, and it
// opens again; messages and fields naming it show it as it is named.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include "app/ui/application.h"
#include "app/ui/main_window.h"
#include "document/app_globals.h"
#include "document/work_folder.h"
#include "mdb/database_settings.h"
#include "mdb/ui/database_import_dialog.h"
#include "mdb/ui/select_database_dialog.h"
#include "platform/ini_file.h"
#include "platform/text_codec.h"
#include "reports/measurement_fixture.h"
#include "reports/ui/report_generation_dialog.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"
#include "toolkit/ui/messages_window.h"
#include "toolkit/ui/pdf_text.h"
#include "toolkit/ui/print_job.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {
namespace {

namespace fs = std::filesystem;

// A folder and file names as the file system holds them (UTF-8): letters of Windows-1252 and one beyond it.
constexpr const char* kFolder = "Dossier \xC3\xA9t\xC3\xA9 \xC3\x84 \xE4\xB8\xAD";
constexpr const char* kStem = "Pr\xC3\xBC" "fung \xC3\x84rger \xE4\xB8\xAD";

constexpr const char* kTmats = "G\\106:09;\r\nG\\PN:NAMES;\r\nG\\DSI\\N:1;\r\nG\\DSI-1:SRC;\r\nG\\DST-1:RF;\r\n"
                               "T-1\\ID:SRC;\r\nT-1\\TID:TX;\r\n";

// A file name as a user sees it in a file dialog or a file manager.
QString Shown(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// Answers the modal windows as a user would: a file dialog takes the next of |files|, chosen by the name the
// dialog shows; a message box is recorded and answered with Yes or its default; a messages window is closed.
class Answerer {
public:
    Answerer()
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
        timer_.start();
    }
    std::deque<std::string> files;
    QStringList boxes;

private:
    void Answer()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible())
            return;
        // A file dialog that did not take its name, or that no file was queued for, is cancelled: the
        // test then fails on what it finds instead of waiting for ever.
        if (modal == accepted_) {
            if (++waited_ > 100)
                qobject_cast<QDialog*>(modal)->reject();
            return;
        }
        if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && files.empty()) {
            dialog->reject();
        } else if (dialog) {
            dialog->selectFile(Shown(files.front()));
            files.pop_front();
            accepted_ = dialog;
            waited_ = 0;
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes << box->text();
            if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                yes->click();
            else if (box->defaultButton())
                box->defaultButton()->click();
            else
                box->close();
        } else if (auto* messages = qobject_cast<MessagesWindow*>(modal)) {
            messages->accept();
        }
    }
    QTimer timer_;
    QPointer<QWidget> accepted_;
    int waited_ = 0;
};

class FileNamesOutsideAsciiTest : public test::MeasurementReportTest {
protected:
    // Each row sets up its own road: the main window, or the report fixture's PCM stream.
    void SetUp() override {}
    void TearDown() override {}

    // The names of the files in the folder, as the file system holds them.
    [[nodiscard]] std::set<std::string> OnDisk() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_))
            names.insert(entry.path().filename().string());
        return names;
    }
    [[nodiscard]] std::string Chosen(const char* extension) const { return folder_ + "/" + kStem + extension; }

    void StartMainWindow()
    {
        ResetGlobals();
        ResetWorkFolder();
        ::setenv("XDG_DATA_HOME", home_.File("data").c_str(), 1);
        window_ = std::make_unique<MainWindow>();
        ASSERT_TRUE(InitApplication(*window_));
    }
    void EndMainWindow()
    {
        Globals().changed = false;
        EXPECT_TRUE(window_->close());
        window_.reset();
        RemoveWorkFolder();
        ::setenv("XDG_DATA_HOME", savedData_.c_str(), 1);
        DiscardAllProfiles();
        ResetGlobals();
    }
    void Trigger(int command, const std::deque<std::string>& files)
    {
        answerer_.files = files;
        answerer_.boxes.clear();
        window_->Command(command)->trigger();
        EXPECT_TRUE(answerer_.files.empty());
    }
    // Opens |path| through File > Open, choosing it as the dialog lists it.
    void OpenThroughTheMenu(const std::string& path)
    {
        if (Globals().fileOpen)
            Trigger(kCmdCloseFile, {});
        Trigger(kCmdOpenFile, {path});
        EXPECT_TRUE(Globals().fileOpen) << answerer_.boxes.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(Globals().currentFile, path);
        EXPECT_TRUE(answerer_.boxes.isEmpty()) << answerer_.boxes.join(QStringLiteral(" | ")).toStdString();
    }
    // The Report Generation dialog over the report fixture's stream, with |setUp| done before Generate;
    // answers the message that says where the reports went.
    QString Generate(const std::function<void(ReportGenerationDialog&)>& setUp, bool print = false)
    {
        ReportGenerationDialog dialog(nullptr);
        if (!print) {
            ReportRunHooks hooks;
            hooks.beginPrint = [] { return false; };
            dialog.SetRunHooks(hooks);
        }
        setUp(dialog);
        answerer_.boxes.clear();
        dialog.findChild<QPushButton*>(ControlName(kRptGenerateId))->click();
        EXPECT_TRUE(answerer_.files.empty());
        dialog.done(0);
        return answerer_.boxes.join(QStringLiteral(" | "));
    }
    static void Browse(QWidget* dialog, int buttonId)
    {
        dialog->findChild<QPushButton*>(ControlName(buttonId))->click();
    }
    template <typename T>
    static T* Get(QWidget* dialog, int id)
    {
        return dialog->findChild<T*>(ControlName(id));
    }

    std::string folder_ = home_.File(kFolder);
    std::unique_ptr<MainWindow> window_;
    Answerer answerer_;
    std::string savedData_ = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
};

TEST_F(FileNamesOutsideAsciiTest, EveryChooserOpensAndWritesTheFileTheUserChose)
{
    struct ChooserCase {
        const char* what;
        std::function<void()> run;
    };
    const ChooserCase kCases[] = {
        {"File > Open, then Save: the file keeps its name, G\\FN names it in Windows-1252",
         [this] {
             const std::string chosen = Chosen(".tma");
             test::WriteFileBytes(chosen, kTmats);
             StartMainWindow();
             OpenThroughTheMenu(chosen);
             Globals().changed = true;
             Trigger(kCmdSaveFile, {});
             // The backup of the saved file is named after it too.
             EXPECT_EQ(OnDisk(), (std::set<std::string>{fs::path(chosen).filename().string(),
                                                       std::string(kStem) + ".bak"}));
             EXPECT_NE(test::ReadFileBytes(chosen).find("G\\FN:Pr\xFC" "fung \xC4rger ?.tma;\r\n"), std::string::npos);
             OpenThroughTheMenu(chosen);
             EndMainWindow();
         }},
        {"File > Save As, then File > Open of the saved file",
         [this] {
             const std::string plain = home_.File("plain.tma");
             test::WriteFileBytes(plain, kTmats);
             StartMainWindow();
             OpenThroughTheMenu(plain);
             const std::string chosen = Chosen(".tma");
             Trigger(kCmdSaveFileAs, {chosen});
             EXPECT_EQ(Globals().currentFile, chosen);
             EXPECT_EQ(OnDisk(), std::set<std::string>{fs::path(chosen).filename().string()});
             OpenThroughTheMenu(chosen);
             EndMainWindow();
         }},
        {"File > Open of a name that is not UTF-8, then Save As onto another such name: the files of those "
         "names, asked before the second is replaced, no file under the names Qt shows",
         [this] {
             fs::create_directories(folder_);
             const std::string first = folder_ + "/\xE9.tma";
             const std::string second = folder_ + "/\xE8 2.tma";
             test::WriteFileBytes(first, kTmats);
             test::WriteFileBytes(second, "the file to replace");
             StartMainWindow();
             OpenThroughTheMenu(first);
             Globals().changed = true;
             Trigger(kCmdSaveFileAs, {second});
             EXPECT_TRUE(answerer_.boxes.join(QStringLiteral(" | ")).contains(QStringLiteral("already exists")))
                 << answerer_.boxes.join(QStringLiteral(" | ")).toStdString();
             EXPECT_EQ(Globals().currentFile, second);
             EXPECT_FALSE(Globals().changed);
             EXPECT_NE(test::ReadFileBytes(second).find("G\\PN:NAMES;"), std::string::npos);
             // The replaced file's backup is named after it.
             EXPECT_EQ(OnDisk(), (std::set<std::string>{"\xE9.tma", "\xE8 2.tma", "\xE8 2.bak"}));
             EndMainWindow();
         }},
        {"a file dropped on the window",
         [this] {
             const std::string chosen = Chosen(".tma");
             test::WriteFileBytes(chosen, kTmats);
             StartMainWindow();
             EXPECT_TRUE(window_->OpenDroppedFiles({QUrl::fromLocalFile(Shown(chosen))}));
             EXPECT_TRUE(Globals().fileOpen) << answerer_.boxes.join(QStringLiteral(" | ")).toStdString();
             EXPECT_EQ(Globals().currentFile, chosen);
             EndMainWindow();
         }},
        {"a file that is not there: the message names it as it is named",
         [this] {
             const std::string missing = Chosen(".tma");
             StartMainWindow();
             EXPECT_TRUE(window_->OpenDroppedFiles({QUrl::fromLocalFile(Shown(missing))}));
             EXPECT_FALSE(Globals().fileOpen);
             ASSERT_FALSE(answerer_.boxes.isEmpty());
             EXPECT_TRUE(answerer_.boxes.last().contains(QLatin1Char('\'') + Shown(missing) + QLatin1Char('\'')))
                 << answerer_.boxes.join(QStringLiteral(" | ")).toStdString();
             EndMainWindow();
         }},
        {"File > Export TMATS XML, then File > Import TMATS XML File of it",
         [this] {
             const std::string tmats = Chosen(".tma");
             test::WriteFileBytes(tmats, kTmats);
             StartMainWindow();
             OpenThroughTheMenu(tmats);
             const std::string xml = Chosen(".xml");
             Trigger(kCmdExportXml, {xml});
             ASSERT_TRUE(fs::exists(xml));
             EXPECT_NE(test::ReadFileBytes(xml).find("NAMES"), std::string::npos);
             const std::string imported = folder_ + "/" + kStem + " 2.tmt";
             Trigger(kCmdImportXml, {xml, imported});
             EXPECT_EQ(Globals().currentFile, imported);
             EXPECT_EQ(test::ReadFileBytes(imported).rfind("G\\PN:NAMES;\r\n", 0), 0u);
             EXPECT_EQ(OnDisk().size(), 3u);
             EndMainWindow();
         }},
        {"the database selection's Browse: the chosen database is used, no second one made",
         [this] {
             StartMainWindow();
             const std::string chosen = Chosen(".vxb");
             test::WriteFileBytes(chosen, "");
             test::FakeUserInteraction ui;
             ui.AllowAnyMessage(Answer::Yes);
             IniFile ini(Globals().iniPath);
             {
                 SelectDatabaseDialog dialog(Globals(), ini, ui, nullptr);
                 dialog.show();
                 answerer_.files = {chosen};
                 Browse(&dialog, kIdDatabaseBrowse);
                 EXPECT_EQ(Get<QLineEdit>(&dialog, kIdDatabasePath)->text(), Shown(chosen));
                 Browse(&dialog, kIdDatabaseOk);
             }
             EXPECT_EQ(Globals().databasePath, chosen);
             EXPECT_EQ(ini.GetText(kSectionVexa, kKeyMdbPath, ""), chosen);
             EXPECT_EQ(ValidateMeasurementDatabase(&ui, Globals()), 1);
             EXPECT_TRUE(ui.Messages().empty()) << ui.Messages().front().text;
             EXPECT_EQ(OnDisk(), std::set<std::string>{fs::path(chosen).filename().string()});
             // Opened again, the dialog shows the database as it is named.
             SelectDatabaseDialog again(Globals(), ini, ui, nullptr);
             EXPECT_EQ(Get<QLineEdit>(&again, kIdDatabasePath)->text(), Shown(chosen));
             EndMainWindow();
         }},
        {"the import's Browse for the input and the database to create",
         [this] {
             StartMainWindow();
             const std::string input = Chosen(".csv");
             const std::string output = Chosen(".vxb");
             test::WriteFileBytes(input, "TEMP1,ROOT,12\r\nPRESS,,16\r\n");
             test::FakeUserInteraction ui;
             ui.AllowAnyMessage(Answer::Yes);
             {
                 DatabaseImportDialog dialog(ui, nullptr);
                 dialog.show();
                 Get<QComboBox>(&dialog, kIdImportFileType)->setCurrentIndex(1);
                 Get<QComboBox>(&dialog, kIdImportDelimiter)->setCurrentIndex(1);
                 answerer_.files = {input, output};
                 Browse(&dialog, kIdImportInputBrowse);
                 Browse(&dialog, kIdImportOutputBrowse);
                 EXPECT_EQ(Get<QLineEdit>(&dialog, kIdImportInput)->text(), Shown(input));
                 Browse(&dialog, kIdImportConvert);
                 ASSERT_FALSE(ui.Messages().empty());
                 EXPECT_EQ(ui.Messages().back().text, "Conversion complete. 2 measurements were converted.");
                 dialog.reject();
             }
             EXPECT_EQ(OnDisk(), (std::set<std::string>{fs::path(input).filename().string(),
                                                         fs::path(output).filename().string()}));
             EXPECT_NE(test::ReadFileBytes(output).find("PRESS"), std::string::npos);
             // Opened again, the dialog shows the files as they are named (kept in the settings).
             DatabaseImportDialog again(ui, nullptr);
             EXPECT_EQ(Get<QLineEdit>(&again, kIdImportInput)->text(), Shown(input));
             EXPECT_EQ(Get<QLineEdit>(&again, kIdImportOutput)->text(), Shown(output));
             EndMainWindow();
         }},
        {"the report file and the delimited file; the report names the TMATS file",
         [this] {
             MeasurementReportTest::SetUp();
             Globals().currentFile = folder_ + "/" + kStem + ".tmt";
             const std::string report = Chosen(".txt");
             const std::string list = Chosen(".csv");
             const QString said = Generate([this, report, list](ReportGenerationDialog& dialog) {
                 Get<QCheckBox>(&dialog, kRptMeasurementsId)->setChecked(true);
                 Get<QCheckBox>(&dialog, kRptDelimitedMeasurementsId)->setChecked(true);
                 Get<QComboBox>(&dialog, kRptDestinationId)->setCurrentIndex(static_cast<int>(ReportTarget::FileText));
                 answerer_.files = {report, list};
                 Browse(&dialog, kRptReportBrowseId);
                 Browse(&dialog, kRptDelimitedBrowseId);
             });
             EXPECT_EQ(said, QStringLiteral("The reports were written to:\n\n") + Shown(list) + QLatin1Char('\n') +
                                 Shown(report));
             EXPECT_EQ(OnDisk(), (std::set<std::string>{fs::path(report).filename().string(),
                                                         fs::path(list).filename().string()}));
             EXPECT_NE(test::ReadFileBytes(report).find("TMATS File: " + FileNameToCp1252(Globals().currentFile)),
                       std::string::npos);
             EXPECT_EQ(test::ReadFileBytes(list).rfind("Name\n", 0), 0u);
             // Opened again, the dialog shows the files as they are named (kept in the settings).
             ReportGenerationDialog again(nullptr);
             EXPECT_EQ(Get<QLineEdit>(&again, kRptReportPathId)->text(), Shown(report));
             EXPECT_EQ(Get<QLineEdit>(&again, kRptDelimitedPathId)->text(), Shown(list));
             again.done(0);
             MeasurementReportTest::TearDown();
         }},
        {"the workbook (XML spreadsheet) report",
         [this] {
             MeasurementReportTest::SetUp();
             const std::string workbook = Chosen(".xml");
             (void)Generate([this, workbook](ReportGenerationDialog& dialog) {
                 Get<QCheckBox>(&dialog, kRptMeasurementsId)->setChecked(true);
                 Get<QComboBox>(&dialog, kRptDestinationId)->setCurrentIndex(static_cast<int>(ReportTarget::FileXml));
                 answerer_.files = {workbook};
                 Browse(&dialog, kRptReportBrowseId);
             });
             EXPECT_EQ(OnDisk(), std::set<std::string>{fs::path(workbook).filename().string()});
             EXPECT_EQ(test::ReadFileBytes(workbook).rfind("<?xml", 0), 0u);
             MeasurementReportTest::TearDown();
         }},
        {"the report printed into a PDF file, naming the TMATS file as Windows-1252 text does",
         [this] {
             MeasurementReportTest::SetUp();
             Globals().currentFile = folder_ + "/" + kStem + ".tmt";
             const std::string pdf = Chosen(".pdf");
             SetPrintDialogHook([pdf](QPrinter& printer) {  // the file named in the print dialog
                 printer.setOutputFormat(QPrinter::PdfFormat);
                 printer.setOutputFileName(Shown(pdf));
                 return true;
             });
             (void)Generate(
                 [](ReportGenerationDialog& dialog) {
                     Get<QCheckBox>(&dialog, kRptMeasurementsId)->setChecked(true);
                     Get<QComboBox>(&dialog, kRptDestinationId)
                         ->setCurrentIndex(static_cast<int>(ReportTarget::Printer));
                 },
                 true);
             SetPrintDialogHook({});
             EXPECT_EQ(OnDisk(), std::set<std::string>{fs::path(pdf).filename().string()});
             const std::vector<std::string> pages = test::PdfPageTexts(pdf);
             ASSERT_FALSE(pages.empty());
             EXPECT_NE(pages[0].find("/Pr\xC3\xBC" "fung \xC3\x84rger ?.tmt"), std::string::npos) << pages[0];
             MeasurementReportTest::TearDown();
         }},
    };
    for (const ChooserCase& c : kCases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder_);
        ASSERT_TRUE(fs::create_directories(folder_));
        c.run();
    }
}

}  // namespace
}  // namespace vexa

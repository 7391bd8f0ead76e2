// tests/app/ui/xml_export_command_test.cpp: File > Export TMATS File As XML: the file, the busy popup's cancel.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <pugixml.hpp>

#include "app/ui/application.h"
#include "app/ui/main_window.h"
#include "document/app_globals.h"
#include "document/work_folder.h"
#include "platform/ini_file.h"
#include "support/test_env.h"
#include "toolkit/ui/cancel_window.h"
#include "toolkit/ui/messages_window.h"

namespace vexa {
namespace {

// Answers the modal windows of an export: the save dialog gets |xmlPath|, message boxes "Yes" (the
// overwrite and cancel questions), the messages window is closed with its lines kept. With
// |cancel| the busy popup's Cancel is pressed as soon as the export (after the parse) shows its progress.
class ExportAnswerer {
public:
    ExportAnswerer()
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
        timer_.start();
    }
    std::string xmlPath;
    bool cancel = false;
    QStringList boxes;
    QStringList questions;
    std::vector<std::string> logLines;

private:
    void Answer()
    {
        CancelWindow& busy = TheCancelWindow();
        if (busy.popup.isNull()) {
            pressed_ = false;
        } else if (cancel && !pressed_ && GetCancelText().rfind("Converting TMATS", 0) == 0) {
            busy.cancelRequested = true;  // what the popup's Cancel button records
            pressed_ = true;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible())
            return;
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            dialog->selectFile(QString::fromStdString(xmlPath));
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);  // its own questions may follow
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes << box->text();
            for (QAbstractButton* button : box->buttons())
                if (button->text().remove(QLatin1Char('&')) == QStringLiteral("Yes")) {
                    button->click();
                    return;
                }
            box->close();
        } else if (auto* messages = qobject_cast<MessagesWindow*>(modal)) {
            for (const std::string& line : messages->Lines())
                logLines.push_back(line);
            messages->accept();
        } else if (auto* question = qobject_cast<QDialog*>(modal)) {
            // Any other question (a list to choose from, a box to type in) is accepted as it opens.
            questions << question->windowTitle();
            QMetaObject::invokeMethod(question, "accept", Qt::QueuedConnection);
        }
    }
    QTimer timer_;
    bool pressed_ = false;
};

class XmlExportCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        ResetWorkFolder();
        ::setenv("XDG_DATA_HOME", dir_.File("data").c_str(), 1);
        std::filesystem::copy_file(test::FixturePath("document/open_save/every_group.tma"), source_);
    }
    void TearDown() override
    {
        ShowCancelWindow(&window_, 0, 0);
        TheCancelWindow().cancelRequested = false;
        TheCancelWindow().escapePressed = false;
        RemoveWorkFolder();
        ::setenv("XDG_DATA_HOME", savedData_.c_str(), 1);
        DiscardAllProfiles();
        ResetGlobals();
    }
    // Opens the fixture in the main window, shown and active (a cancel is only taken from an
    // active program).
    void OpenDocument(ExportAnswerer& answerer)
    {
        ASSERT_TRUE(InitApplication(window_));
        window_.show();
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
        answerer.xmlPath = source_;
        window_.Command(kCmdOpenFile)->trigger();
        ASSERT_TRUE(Globals().fileOpen);
    }
    static bool Contains(const std::vector<std::string>& lines, const std::string& part)
    {
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

    test::TempDir dir_;
    std::string source_ = dir_.File("flight.tma");
    std::string savedData_ = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    MainWindow window_;
};

TEST_F(XmlExportCommandTest, ExportWritesTheXmlFileAndACancelLeavesThePreviousOneAsItWas)
{
    ExportAnswerer answerer;
    OpenDocument(answerer);
    ASSERT_TRUE(window_.Command(kCmdExportXml)->isEnabled());

    const std::string xml = dir_.File("flight.xml");
    answerer.xmlPath = xml;
    window_.Command(kCmdExportXml)->trigger();
    std::string shown = answerer.boxes.join("|").toStdString();
    for (const std::string& line : answerer.logLines)
        shown += "\n" + line;
    ASSERT_TRUE(std::filesystem::exists(xml)) << shown;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(xml.c_str()));
    EXPECT_TRUE(doc.child("Tmats").child("DataSource"));
    const std::string written = test::ReadFileBytes(xml);
    EXPECT_FALSE(std::filesystem::exists(WorkFilePath("%s", kXmlExportLogName)));  // shown, then deleted

    // Again over the same file, cancelled from the busy popup: the file is as it was, nothing is left.
    answerer.cancel = true;
    answerer.boxes.clear();
    window_.Command(kCmdExportXml)->trigger();
    EXPECT_TRUE(answerer.boxes.contains(QStringLiteral("Do you really want to cancel?"))) << answerer.boxes.join("|").toStdString();
    EXPECT_EQ(test::ReadFileBytes(xml), written);
    EXPECT_FALSE(std::filesystem::exists(xml + ".part"));
    EXPECT_TRUE(Contains(answerer.logLines, "was not written")) << answerer.logLines.size();
    EXPECT_TRUE(Contains(answerer.logLines, "Export cancelled by the user."));

    // A cancelled export to a new name makes no file at all.
    const std::string other = dir_.File("other.xml");
    answerer.xmlPath = other;
    window_.Command(kCmdExportXml)->trigger();
    EXPECT_FALSE(std::filesystem::exists(other));
    EXPECT_FALSE(std::filesystem::exists(other + ".part"));
}

// A PCM format with two ID counters and an embedded format is read twice by an export (for the embedded
// formats when the file is parsed, then for its measurements): the ID counter is asked for once, in its list.
TEST_F(XmlExportCommandTest, TheIdCounterIsAskedForOnceInItsList)
{
    std::string text = "G\\106:99;\nG\\DSI\\N:1;\nG\\DSI-1:SRC;\nG\\DST-1:RF;\nT-1\\ID:SRC;\nM-1\\ID:SRC;\n"
                       "M-1\\BB\\DLN:LINK;\nP-1\\DLN:LINK;\nP-1\\TF:TWO;\nP-1\\F1:16;\nP-1\\MF\\N:4;\nP-1\\MF1:16;\n"
                       "P-1\\MF2:256;\nP-1\\MF4:16;\nP-1\\MF5:1110101110010000;\nP-1\\ISF\\N:2;\n";
    for (const char* k : {"1", "2"})
        for (const std::string& command : {std::string("ISF1-") + k + ":SFID" + k, std::string("ISF2-") + k + ":ID",
                                           std::string("IDC1-") + k + ":" + k, std::string("IDC2-") + k + ":16",
                                           std::string("IDC3-") + k + ":1", std::string("IDC4-") + k + ":16",
                                           std::string("IDC6-") + k + ":1", std::string("IDC7-") + k + ":1",
                                           std::string("IDC8-") + k + ":4", std::string("IDC9-") + k + ":4",
                                           std::string("IDC10-") + k + ":INC"})
            text += "P-1\\" + command + ";\n";
    text += "P-1\\AEF\\N:1;\nP-1\\AEF\\DLN-1:ASYNC1;\nP-1\\AEF1-1:NO;\nP-1\\AEF3-1-1:5;\nP-1\\AEF6-1-1:FW;\n"
            "P-2\\DLN:ASYNC1;\nP-2\\TF:ONE;\nP-2\\F1:8;\nP-2\\MF\\N:1;\nP-2\\MF1:4;\nP-2\\MF2:32;\nP-2\\MF4:8;\n"
            "P-2\\MF5:11101011;\nD-1\\DLN:LINK;\nD-1\\ML\\N:1;\nD-1\\MLN-1:L;\nD-1\\MN\\N-1:1;\nD-1\\MN-1-1:W6;\n"
            "D-1\\LT-1-1:MF;\nD-1\\MF-1-1:6;\nD-1\\MFM-1-1:FW;\n";
    test::WriteFileBytes(source_, text);
    ExportAnswerer answerer;
    OpenDocument(answerer);
    answerer.questions.clear();
    const std::string xml = dir_.File("flight.xml");
    answerer.xmlPath = xml;
    window_.Command(kCmdExportXml)->trigger();
    EXPECT_EQ(answerer.questions.join("|").toStdString(), "Choose One ID Counter");
    EXPECT_TRUE(std::filesystem::exists(xml));
}

}  // namespace
}  // namespace vexa

// tests/app/ui/main_window_document_test.cpp: File > Open, Save As and Close through the menu and dialogs.
#include <gtest/gtest.h>

#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>
#include <QPushButton>
#include <QTimer>

#include "app/ui/application.h"
#include "app/ui/main_window.h"
#include "app/ui/status_bar.h"
#include "document/app_globals.h"
#include "document/work_folder.h"
#include "platform/ini_file.h"
#include "support/test_env.h"
#include "toolkit/ui/messages_window.h"

namespace vexa {
namespace {

// Answers every modal window while it runs: file dialogs get |nextFile|, the messages window is
// closed, message boxes get their default button (and are recorded).
class ModalAnswerer {
public:
    ModalAnswerer()
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
        timer_.start();
    }
    std::string nextFile;
    QStringList boxes;

private:
    void Answer()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible())
            return;
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            dialog->selectFile(QString::fromStdString(nextFile));
            QMetaObject::invokeMethod(dialog, "accept");  // as the Open or Save button does
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes << box->text();
            if (box->defaultButton())
                box->defaultButton()->click();
            else
                box->close();
        } else if (auto* messages = qobject_cast<MessagesWindow*>(modal)) {
            messages->accept();
        }
    }
    QTimer timer_;
};

class MainWindowDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        ResetWorkFolder();
        ::setenv("XDG_DATA_HOME", dir_.File("data").c_str(), 1);
        std::filesystem::copy_file(test::AnchorPath("samples/text/heim-d200f-iliad-g106-06.tmats"), source_);
    }
    void TearDown() override
    {
        RemoveWorkFolder();
        ::setenv("XDG_DATA_HOME", savedData_.c_str(), 1);
        DiscardAllProfiles();
        ResetGlobals();
    }
    test::TempDir dir_;
    std::string source_ = dir_.File("flight.tma");
    std::string savedData_ = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
};

TEST_F(MainWindowDocumentTest, OpenSaveAsAndCloseThroughTheMenu)
{
    MainWindow window;
    ASSERT_TRUE(InitApplication(window));
    ModalAnswerer answerer;
    answerer.nextFile = source_;
    window.Command(kCmdOpenFile)->trigger();
    ASSERT_TRUE(Globals().fileOpen);
    EXPECT_EQ(Globals().currentFile, source_);
    EXPECT_TRUE(window.Command(kCmdCloseFile)->isEnabled());
    EXPECT_TRUE(window.Command(kCmdSaveFileAs)->isEnabled());
    EXPECT_EQ(TheStatusBar().PartText(kStatusPartFile).rfind("File: ", 0), 0u);
    EXPECT_EQ(GetProfileText("Vexa-9", "OpenFilterIndex", "", Globals().iniPath), "1");

    const std::string copy = dir_.File("copy.tma");
    answerer.nextFile = copy;
    window.Command(kCmdSaveFileAs)->trigger();
    EXPECT_TRUE(std::filesystem::exists(copy));
    EXPECT_EQ(Globals().currentFile, copy);
    EXPECT_NE(test::ReadFileBytes(copy).find("G\\"), std::string::npos);

    window.Command(kCmdCloseFile)->trigger();
    EXPECT_FALSE(Globals().fileOpen);
    EXPECT_FALSE(window.Command(kCmdCloseFile)->isEnabled());
    EXPECT_EQ(TheStatusBar().PartText(kStatusPartFile), "File: None");
    EXPECT_TRUE(window.close());
}

TEST_F(MainWindowDocumentTest, AFileDroppedOnTheWindowIsOpened)
{
    MainWindow window;
    ASSERT_TRUE(InitApplication(window));
    ModalAnswerer answerer;
    EXPECT_FALSE(window.OpenDroppedFiles({QUrl(QStringLiteral("https://example.com/a.tma"))}));
    EXPECT_TRUE(window.OpenDroppedFiles({QUrl::fromLocalFile(QString::fromStdString(dir_.File("flight")))}));
    ASSERT_TRUE(Globals().fileOpen) << answerer.boxes.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(Globals().currentFile, source_);
    EXPECT_TRUE(window.Command(kCmdCloseFile)->isEnabled());
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(Globals().fileOpen);
}

}  // namespace
}  // namespace vexa

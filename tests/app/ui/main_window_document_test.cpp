// tests/app/ui/main_window_document_test.cpp: File > Open, Save As and Close through the menu and dialogs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QRadioButton>
#include <QTreeWidget>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/ui/application.h"
#include "app/ui/edit_irig_version_dialog.h"
#include "app/ui/main_window.h"
#include "app/ui/status_bar.h"
#include "app/ui/tmats_tree.h"
#include "document/app_globals.h"
#include "document/work_folder.h"
#include "platform/ini_file.h"
#include "support/test_env.h"
#include "toolkit/ui/cancel_window.h"
#include "toolkit/ui/enter_value_box.h"
#include "toolkit/ui/messages_window.h"
#include "toolkit/ui/modal_script.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {
namespace {

// Answers every modal window while it runs: file dialogs get |nextFile|, the messages window is
// closed, message boxes get their default button (and are recorded).
class ModalAnswerer {
public:
    // An interval of zero makes the timer fire whenever the event loop is idle, including the
    // nested loop of a modal window. That is how a window gets its answer while the trigger() that
    // opened it is still blocked. Qt does not fire a timer again while its own slot runs, so an
    // answer must not itself open a modal window and wait for it.
    ModalAnswerer()
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
        timer_.start();
    }
    std::string nextFile;
    QStringList boxes;
    // Must be set before a command that shows this dialog. Without it no branch of Answer()
    // handles the dialog, which then stays open, and the trigger() that raised it does not return.
    std::function<void(EditIrigVersionDialog*)> editions;  // answers the edition settings dialog
    std::vector<std::string> messagesTitles;        // messages windows shown, with their lines
    std::vector<std::vector<std::string>> messagesLines;
    std::function<void()> whileMessages;            // looks at the main window while one is shown

private:
    void Answer()
    {
        // A tick with no visible modal window is simply dropped; the next tick looks again. One
        // tick answers at most one window, so a chain of windows is worked through over several
        // ticks.
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible())
            return;
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            dialog->selectFile(QString::fromStdString(nextFile));
            // QFileDialog overrides accept() as protected, so a direct call through this pointer
            // would not compile. Invoking it by name goes through the meta-object instead.
            QMetaObject::invokeMethod(dialog, "accept");  // as the Open or Save button does
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes << box->text();
            // A box without a default button is closed, so that the loop waiting on it still ends;
            // its text has been recorded by then either way.
            if (box->defaultButton())
                box->defaultButton()->click();
            else
                box->close();
        } else if (auto* settings = qobject_cast<EditIrigVersionDialog*>(modal); settings && editions) {
            editions(settings);
        } else if (auto* messages = qobject_cast<MessagesWindow*>(modal)) {
            messagesTitles.push_back(messages->windowTitle().toStdString());
            messagesLines.push_back(messages->Lines());
            // Runs after the lines are recorded but before accept(), so the command that raised
            // the messages window is still waiting. The callback therefore sees the main window in
            // its state halfway through the open.
            if (whileMessages)
                whileMessages();
            messages->accept();
        }
    }
    // Declared last, so it is destroyed first. The slot captures this and uses the members above,
    // and no tick can reach them once they are gone.
    QTimer timer_;
};

class MainWindowDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The globals and the work folder belong to the process and outlive a single test, so both
        // are reset before each one. The data folder is then redirected into the temporary
        // directory, which has to happen before a test creates its window and starts the
        // application.
        ResetGlobals();
        ResetWorkFolder();
        ::setenv("XDG_DATA_HOME", dir_.File("data").c_str(), 1);
        std::filesystem::copy_file(test::FixturePath("document/open_save/every_group.tma"), source_);
    }
    void TearDown() override
    {
        // The work folder is removed while the globals and the redirected data folder are still
        // those of the test. The profiles are discarded after the variable is restored, so the
        // next test does not start from settings held for this one.
        RemoveWorkFolder();
        ::setenv("XDG_DATA_HOME", savedData_.c_str(), 1);
        DiscardAllProfiles();
        ResetGlobals();
    }
    // Has to stay above source_, whose initializer calls dir_.File(); members are initialized in
    // the order of their declaration.
    test::TempDir dir_;
    std::string source_ = dir_.File("flight.tma");
    // Read while the fixture is constructed, which is before SetUp() overwrites the variable. The
    // test for null is needed because a std::string cannot be built from a null pointer.
    std::string savedData_ = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
};

TEST_F(MainWindowDocumentTest, OpenSaveAsAndCloseThroughTheMenu)
{
    MainWindow window;
    ASSERT_TRUE(InitApplication(window));
    ModalAnswerer answerer;
    answerer.nextFile = source_;
    // trigger() runs the whole command and returns after its dialogs have been answered, so the
    // results can be checked on the next line without waiting.
    window.Command(kCmdOpenFile)->trigger();
    ASSERT_TRUE(Globals().fileOpen);
    EXPECT_EQ(Globals().currentFile, source_);
    EXPECT_TRUE(window.Command(kCmdCloseFile)->isEnabled());
    EXPECT_TRUE(window.Command(kCmdSaveFileAs)->isEnabled());
    // rfind with start position 0 can match nowhere but at the beginning, so a result of 0 means
    // "starts with". Had the text "File: " stood further in, the result would be npos.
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

// File > New with the template, an RF source and a PCM stream; the document saves and opens again.
TEST_F(MainWindowDocumentTest, NewFileFromTheTemplateSavesAndOpensAgain)
{
    MainWindow window;
    ASSERT_TRUE(InitApplication(window));
    ASSERT_TRUE(window.Command(kCmdNewFile)->isEnabled());
    const std::string saved = dir_.File("new.tma");
    {
        // The script expects its windows in exactly this order. It lives in a block of its own so
        // that it is gone before the ModalAnswerer below starts; otherwise both would try to
        // answer the same windows.
        test::ModalScript script;
        script.AnswerMessage(QStringLiteral("Yes"))
            .AnswerMessage(QStringLiteral("RF"))
            .AnswerMessage(QStringLiteral("Yes"))
            .On<EnterValueBox>("PCM", [](EnterValueBox* box) {
                // Return in the value field accepts what the box already proposes. The stream name
                // checked below, "PCM Stream 1", is therefore not typed anywhere in this test.
                QTest::keyClick(box->findChild<QComboBox*>(ControlName(kValueFieldId)), Qt::Key_Return);
            });
        window.Command(kCmdNewFile)->trigger();
    }
    ASSERT_TRUE(Globals().fileOpen);
    EXPECT_TRUE(Globals().newFile);
    EXPECT_TRUE(Globals().changed);
    EXPECT_TRUE(window.Command(kCmdSaveFileAs)->isEnabled());
    QTreeWidget* tree = TheTmatsTree().tree;
    for (const char* text : {"RF Data Source", "PCM Stream 1"})
        EXPECT_FALSE(tree->findItems(QString::fromLatin1(text), Qt::MatchExactly | Qt::MatchRecursive).isEmpty())
            << text;
    {
        ModalAnswerer answerer;
        answerer.nextFile = saved;
        window.Command(kCmdSaveFileAs)->trigger();
        EXPECT_EQ(Globals().currentFile, saved);
        EXPECT_FALSE(Globals().changed);
        // nextFile still names the file just saved, so this closes the document and reads it back.
        // The save cleared the changed flag, hence no question about saving is due, and the empty
        // list of boxes confirms that neither step had anything to report.
        window.Command(kCmdOpenFile)->trigger();
        EXPECT_TRUE(answerer.boxes.isEmpty()) << answerer.boxes.join(QStringLiteral("\n")).toStdString();
    }
    ASSERT_TRUE(Globals().fileOpen);
    EXPECT_FALSE(Globals().newFile);
    const std::string text = test::ReadFileBytes(saved);
    // The groups refer to each other by name: G\DSI-1 and T-1\ID must carry the same source name,
    // and M-1\BB\DLN, P-1\DLN and D-1\DLN the same link name. A mismatch would leave a group
    // without its owner when the file is read again.
    for (const char* command : {"G\\DSI-1:RF Data Source;", "T-1\\ID:RF Data Source;", "M-1\\BB\\DLN:PCM Stream 1;",
                                "P-1\\DLN:PCM Stream 1;", "D-1\\DLN:PCM Stream 1;"})
        EXPECT_NE(text.find(command), std::string::npos) << command;
    EXPECT_FALSE(tree->findItems(QStringLiteral("PCM Stream 1"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
    EXPECT_TRUE(window.close());
}

// The texts of the children of |item| (top-level items for null).
std::vector<std::string> ChildTexts(QTreeWidget* tree, QTreeWidgetItem* item)
{
    std::vector<std::string> texts;
    const int count = item ? item->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < count; ++i)
        texts.push_back((item ? item->child(i) : tree->topLevelItem(i))->text(0).toStdString());
    return texts;
}

// A real recorder file whose channels are all bus links: its recorder's name, those links and the
// edition its G\106 names (two digits).
struct BusRecorderSample {
    std::filesystem::path path;
    std::string recorder;
    std::vector<std::string> busLinks;
    std::string revision;
};

// The first such file of the real files, in name order; none when the folder holds none.
std::optional<BusRecorderSample> FindBusRecorderSample()
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(test::AnchorPath("samples/text")))
        files.push_back(entry.path());
    // directory_iterator gives the entries in no specified order. Sorting makes each run and each
    // machine pick the same sample.
    std::sort(files.begin(), files.end());
    const std::regex recorder(R"(R-1\\ID:([^;]*);)"), revision(R"(G\\106:(\d{1,2});)");
    // otherLink matches the bus links too, since [A-Z]* also takes the B of BDLN. It therefore
    // counts the links of every kind, and busLink those of one kind. A file with R-1\BDLN-1 and
    // R-1\CDLN-2 gives 2 against 1 and is passed over.
    const std::regex busLink(R"(R-1\\BDLN-\d+:([^;]*);)"), otherLink(R"(R-1\\[A-Z]*DLN-)");
    for (const std::filesystem::path& file : files) {
        const std::string text = test::ReadFileBytes(file);
        BusRecorderSample sample{file, {}, {}, {}};
        std::smatch match;
        if (!std::regex_search(text, match, recorder))
            continue;
        // Copied at once, because match points into text and the next search overwrites it.
        sample.recorder = match[1];
        if (!std::regex_search(text, match, revision))
            continue;
        // Pads a single digit, so "G\106:7;" gives "07" and can be compared with the two-digit
        // edition in the status bar, as in "IRIG 106-07".
        sample.revision = match[1].length() == 1 ? "0" + match[1].str() : match[1].str();
        int links = 0;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), otherLink); it != std::sregex_iterator(); ++it)
            ++links;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), busLink); it != std::sregex_iterator(); ++it)
            sample.busLinks.push_back((*it)[1]);
        // The test for empty is needed as well: a recorder without any link would otherwise pass
        // as 0 == 0.
        if (!sample.busLinks.empty() && static_cast<int>(sample.busLinks.size()) == links)
            return sample;
    }
    return std::nullopt;
}

TEST_F(MainWindowDocumentTest, ARecorderFileShowsItsSourcesAndLinksAndSavesAFileThatOpensAgain)
{
    // Comes before the search, because directory_iterator throws when the folder does not exist.
    VEXA_REQUIRE_ANCHOR_FOLDER("samples/text");
    const std::optional<BusRecorderSample> sample = FindBusRecorderSample();
    ASSERT_TRUE(sample) << "no real file whose recorder channels are all bus links";
    SCOPED_TRACE(sample->path.filename().string());
    // SetUp() has already put the fixture at this path, and copy_file reports an error for an
    // existing target unless told to overwrite.
    std::filesystem::copy_file(sample->path, source_, std::filesystem::copy_options::overwrite_existing);
    MainWindow window;
    ASSERT_TRUE(InitApplication(window));
    // Kept as a copy, since the path is needed after Exit to check that the folder has gone.
    const std::string workFolder = TheWorkFolder().path;
    ASSERT_TRUE(std::filesystem::is_directory(workFolder));
    ModalAnswerer answerer;
    answerer.nextFile = source_;
    window.Command(kCmdOpenFile)->trigger();
    ASSERT_TRUE(Globals().fileOpen) << answerer.boxes.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(TheStatusBar().PartText(kStatusPartEdition).rfind("IRIG 106-" + sample->revision, 0), 0u);

    // The recorder carries the bus links of its channels.
    QTreeWidget* tree = TheTmatsTree().tree;
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem* general = tree->topLevelItem(0);
    ASSERT_EQ(ChildTexts(tree, general),
              (std::vector<std::string>{"Transmission Attributes Sources", "Recorder/Reproducer Sources"}));
    QTreeWidgetItem* recorders = general->child(1);
    ASSERT_EQ(ChildTexts(tree, recorders), (std::vector<std::string>{sample->recorder}));
    QTreeWidgetItem* source = recorders->child(0);
    // Guards the child(1) calls below, which would return null for a recorder item with fewer than
    // two children.
    ASSERT_GE(source->childCount(), 2);
    EXPECT_EQ(source->child(1)->text(0).toStdString(), "Stream Definitions");
    const std::vector<std::string> links = ChildTexts(tree, source->child(1));
    for (const std::string& link : sample->busLinks)
        EXPECT_NE(std::find(links.begin(), links.end(), link), links.end()) << link;

    const std::string copy = dir_.File("copy.tma");
    answerer.nextFile = copy;
    window.Command(kCmdSaveFileAs)->trigger();
    ASSERT_TRUE(std::filesystem::exists(copy));
    answerer.nextFile = copy;
    window.Command(kCmdOpenFile)->trigger();  // closes the saved document, opens its copy
    ASSERT_TRUE(Globals().fileOpen);
    EXPECT_EQ(Globals().currentFile, copy);
    // Fetched from the tree again: opening the copy closed the first document and emptied the
    // tree, so general, recorders and source must not be used any more.
    EXPECT_EQ(ChildTexts(tree, tree->topLevelItem(0)->child(1)), (std::vector<std::string>{sample->recorder}));

    // Exit keeps the window's place and removes the working folder.
    window.Command(kCmdExit)->trigger();
    EXPECT_FALSE(std::filesystem::exists(workFolder));
    for (const char* key : {"X", "Y", "DX", "DY"})
        EXPECT_NE(GetProfileText("Vexa-9", key, "", Globals().iniPath), "") << key;
}

TEST_F(MainWindowDocumentTest, ReadingProblemsAreShownInTheMessagesWindow)
{
    // The file has two faults, an edition number the reader refuses and a group it does not know.
    // Neither stops the open: the document must come up and both must be listed in the one
    // messages window.
    test::WriteFileBytes(source_, "G\\106:96;\r\nG\\DSI\\N:0;\r\nQ-1\\XX:lost;\r\n");
    MainWindow window;
    ASSERT_TRUE(InitApplication(window));
    ModalAnswerer answerer;
    answerer.nextFile = source_;
    window.Command(kCmdOpenFile)->trigger();
    ASSERT_TRUE(Globals().fileOpen);
    // ASSERT rather than EXPECT, because the loop below indexes the first entry and needs it to
    // exist.
    ASSERT_EQ(answerer.messagesTitles, (std::vector<std::string>{"Vexa-9 Error Messages"}));
    std::string text;
    for (const std::string& line : answerer.messagesLines[0])
        text += line + "\n";
    EXPECT_NE(text.find("Invalid Version Number found in TMATS file (G\\106:96;)"), std::string::npos) << text;
    EXPECT_NE(text.find("Q-1\\XX:lost;"), std::string::npos) << text;
    EXPECT_TRUE(window.close());
}

// Opening a file closes the one open first: while the new one is read (its reading problems shown), the
// tree and the status bar show no document, not the closed one.
TEST_F(MainWindowDocumentTest, WhileAnotherFileOpensTheClosedOneIsNoLongerShown)
{
    MainWindow window;
    ASSERT_TRUE(InitApplication(window));
    ModalAnswerer answerer;
    answerer.nextFile = source_;
    window.Command(kCmdOpenFile)->trigger();
    ASSERT_TRUE(Globals().fileOpen);
    QTreeWidget* tree = TheTmatsTree().tree;
    ASSERT_GT(tree->topLevelItemCount(), 0);
    const std::string problems = dir_.File("problems.tma");
    // The Q-1 line is there to raise the messages window. Without a problem to show, whileMessages
    // would not run and there would be no moment at which to look at the half-finished open.
    test::WriteFileBytes(problems, "G\\106:07;\r\nQ-1\\XX:lost;\r\n");
    std::string status;
    // Starts at -1, a count no tree can have, so a callback that never ran cannot pass for an
    // empty tree.
    int items = -1;
    answerer.whileMessages = [&] {
        status = TheStatusBar().PartText(kStatusPartFile);
        items = tree->topLevelItemCount();
    };
    answerer.nextFile = problems;
    // Drops whatever the first open reported, so that the size checked below counts the second
    // open alone.
    answerer.messagesTitles.clear();
    window.Command(kCmdOpenFile)->trigger();
    ASSERT_EQ(answerer.messagesTitles.size(), 1u);
    EXPECT_EQ(status, "File: None");
    EXPECT_EQ(items, 0);
    ASSERT_TRUE(Globals().fileOpen);
    EXPECT_NE(TheStatusBar().PartText(kStatusPartFile).find("problems.tma"), std::string::npos);
    EXPECT_GT(tree->topLevelItemCount(), 0);
    EXPECT_TRUE(window.close());
}

// Opening another file over a new, changed document, and answering Cancel to saving it first, keeps the
// new document as it was: still a new file, shown as one, and saved through a name asked for.
TEST_F(MainWindowDocumentTest, CancelAtSavingANewDocumentKeepsItANewFile)
{
    MainWindow window;
    ASSERT_TRUE(InitApplication(window));
    {
        test::ModalScript script;
        script.AnswerMessage(QStringLiteral("Yes"))
            .AnswerMessage(QStringLiteral("RF"))
            .AnswerMessage(QStringLiteral("No"));
        window.Command(kCmdNewFile)->trigger();
    }
    ASSERT_TRUE(Globals().fileOpen && Globals().newFile && Globals().changed);
    ASSERT_EQ(TheStatusBar().PartText(kStatusPartFile), "New File Being Created");
    const std::string xml = dir_.File("flight.xml");
    test::WriteFileBytes(xml, "<Tmats><ProgramName>Flight</ProgramName><DataSource Name=\"Air\" Type=\"RF\"/></Tmats>");
    // The path is captured by value because the returned function runs long after choose() has
    // ended. accept is queued, so the dialog closes from its event loop once the script's step has
    // returned, not in the middle of it.
    const auto choose = [](const std::string& path) {
        return [path](QFileDialog* dialog) {
            dialog->selectFile(QString::fromStdString(path));
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        };
    };
    struct Case {
        const char* command;
        int id;
        std::function<void(test::ModalScript&)> answers;  // the steps before the question to save first
    };
    // Both cases run on the same new document. That works because Cancel must leave it untouched:
    // the second case starts from the very state the checks after the first one demand.
    const Case kCases[] = {
        {"Open", kCmdOpenFile, [&](test::ModalScript& script) { script.On<QFileDialog>("open", choose(source_)); }},
        {"Import TMATS XML File", kCmdImportXml,
         [&](test::ModalScript& script) {
             script.On<QFileDialog>("xml file", choose(xml))
                 .On<QFileDialog>("imported file", choose(dir_.File("imported.tma")))
                 .AnswerMessage(QStringLiteral("Yes"));  // open it now
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.command);
        QString question;
        {
            test::ModalScript script;
            c.answers(script);
            script.AnswerMessage(QStringLiteral("Cancel"), &question);
            window.Command(c.id)->trigger();
        }
        EXPECT_TRUE(question.contains(QStringLiteral("Save it first?"))) << question.toStdString();
        EXPECT_TRUE(Globals().fileOpen);
        EXPECT_TRUE(Globals().newFile);
        EXPECT_TRUE(Globals().changed);
        EXPECT_EQ(Globals().currentFile, "");
        EXPECT_EQ(TheStatusBar().PartText(kStatusPartFile), "New File Being Created");
    }
    const std::string saved = dir_.File("new.tma");
    {
        test::ModalScript script;
        script.On<QFileDialog>("save as", choose(saved));
        // Plain Save, not Save As: that it still asks for a name shows that the document kept its
        // standing as a new file through both cancelled commands.
        window.Command(kCmdSaveFile)->trigger();
    }
    EXPECT_NE(test::ReadFileBytes(saved).find("This file created on "), std::string::npos);
    EXPECT_FALSE(Globals().newFile);
    EXPECT_EQ(Globals().currentFile, saved);
    EXPECT_TRUE(window.close());
}

// Save of a new document proposes the folder the user last opened or saved a document in, the home
// folder before any: not the program's own folder nor wherever the process was started.
TEST_F(MainWindowDocumentTest, SavingANewDocumentProposesTheFolderLastUsed)
{
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    const std::filesystem::path home = dir_.Path() / "home";
    const std::filesystem::path work = dir_.Path() / "flights";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(work);
    std::filesystem::copy_file(source_, work / "flight.tma");
    ::setenv("HOME", home.c_str(), 1);
    MainWindow window;
    ASSERT_TRUE(InitApplication(window));
    const auto proposedFolderOfSave = [&window] {
        // Stays in place if Save raises no dialog, so that a failed comparison tells this apart
        // from a wrong folder.
        std::string folder = "(no dialog)";
        {
            test::ModalScript script;
            script.AnswerMessage(QStringLiteral("Yes"))
                .AnswerMessage(QStringLiteral("RF"))
                .AnswerMessage(QStringLiteral("No"));
            window.Command(kCmdNewFile)->trigger();
        }
        {
            test::ModalScript script;
            script.On<QFileDialog>("save as", [&folder](QFileDialog* dialog) {
                folder = dialog->directory().absolutePath().toStdString();
                dialog->reject();
            });
            window.Command(kCmdSaveFile)->trigger();
        }
        // Rejecting the dialog leaves the new document unsaved. Clearing the flag lets Close go
        // through without a question that no script is there to answer.
        Globals().changed = false;
        window.Command(kCmdCloseFile)->trigger();
        return folder;
    };
    // Taken before any document is opened or saved, so the home folder is the expected proposal.
    // After flights/flight.tma has been opened, the same steps must propose flights.
    EXPECT_EQ(proposedFolderOfSave(), home.string());
    {
        test::ModalScript script;
        script.On<QFileDialog>("open", [&work](QFileDialog* dialog) {
            dialog->selectFile(QString::fromStdString((work / "flight.tma").string()));
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
        script.On<MessagesWindow>("reading notes", [](MessagesWindow* messages) { messages->accept(); });
        window.Command(kCmdOpenFile)->trigger();
    }
    ASSERT_EQ(Globals().currentFile, (work / "flight.tma").string());
    window.Command(kCmdCloseFile)->trigger();
    EXPECT_EQ(proposedFolderOfSave(), work.string());
    EXPECT_TRUE(window.close());
    ::setenv("HOME", savedHome.c_str(), 1);
}

// Choosing a fixed output edition in the edition settings converts the open document to it.
TEST_F(MainWindowDocumentTest, TheEditionCommandConvertsTheOpenDocument)
{
    test::WriteFileBytes(source_, "G\\106:09;\r\nG\\DSI\\N:1;\r\nG\\DSI-1:RF1;\r\nG\\DST-1:RF;\r\n"
                                  "T-1\\ID:RF1;\r\nT-1\\RF4:OTHR;\r\n");
    MainWindow window;
    ASSERT_TRUE(InitApplication(window));
    ModalAnswerer answerer;
    answerer.nextFile = source_;
    window.Command(kCmdOpenFile)->trigger();
    ASSERT_TRUE(Globals().fileOpen);
    ASSERT_EQ(Globals().documentEdition, 2009);
    // Unsaved changes first: the command says so and neither shows the settings nor converts.
    const std::string general = test::ReadFileBytes(WorkFilePath("%s", kWorkFileGeneral));
    bool settingsShown = false;
    answerer.editions = [&settingsShown](EditIrigVersionDialog* dialog) {
        settingsShown = true;
        dialog->reject();
    };
    // Set by hand in place of a real edit, as the command looks at this flag. It is cleared again
    // below so that the second attempt goes ahead.
    Globals().changed = true;
    window.Command(kCmdIrigVersions)->trigger();
    EXPECT_FALSE(settingsShown);
    EXPECT_EQ(answerer.boxes, QStringList{QStringLiteral(
                                  "The current TMATS file is a 106-09 file.\n\nThis TMATS file is already open and "
                                  "changed. Please save the current TMATS file, or close the TMATS file before "
                                  "changing the version number.")});
    EXPECT_EQ(Globals().documentEdition, 2009);
    EXPECT_EQ(test::ReadFileBytes(WorkFilePath("%s", kWorkFileGeneral)), general);
    Globals().changed = false;
    answerer.boxes.clear();
    answerer.editions = [](EditIrigVersionDialog* dialog) {
        dialog->findChild<QRadioButton*>(QStringLiteral("id572"))->click();
        auto* output = dialog->findChild<QComboBox*>(QStringLiteral("id570"));
        output->setCurrentIndex(0);  // 106-96, as a user picks it
        // setCurrentIndex() does not emit activated(), which Qt reserves for a choice made by the
        // user, so the signal is sent by hand for the dialog to notice the selection.
        emit output->activated(0);
        dialog->findChild<QPushButton*>(QStringLiteral("id1"))->click();
    };
    window.Command(kCmdIrigVersions)->trigger();
    EXPECT_EQ(Globals().documentEdition, 1996);
    EXPECT_TRUE(Globals().changed);
    EXPECT_EQ(answerer.boxes,
              QStringList{QStringLiteral("This TMATS file was successfully converted from 106-09 to 106-96")});
    // The conversion rewrites the work files, not just the edition in memory: the G\106 command is
    // gone from the general group, and the 106-09 value OTHR of T-1\RF4 has become OTHER.
    EXPECT_EQ(test::ReadFileBytes(WorkFilePath("%s", kWorkFileGeneral)).find("G\\106"), std::string::npos);
    EXPECT_NE(test::ReadFileBytes(WorkFilePath("[vexa]DSRCE.T01")).find("T-1\\RF4:OTHER;"), std::string::npos);
    EXPECT_EQ(TheStatusBar().PartText(kStatusPartEdition).rfind("IRIG 106-96", 0), 0u);
    EXPECT_EQ(TheCancelWindow().popup, nullptr);
    // The conversion left the document changed; with the flag cleared, closing the window does not
    // have to ask about saving.
    Globals().changed = false;
    EXPECT_TRUE(window.close());
}

TEST_F(MainWindowDocumentTest, AFileDroppedOnTheWindowIsOpened)
{
    MainWindow window;
    ASSERT_TRUE(InitApplication(window));
    ModalAnswerer answerer;
    // A URL that is not a local file is turned down with false, and no document is opened.
    EXPECT_FALSE(window.OpenDroppedFiles({QUrl(QStringLiteral("https://example.com/a.tma"))}));
    // The name is dropped without its extension. The open still has to end at flight.tma, as the
    // check of currentFile below shows.
    EXPECT_TRUE(window.OpenDroppedFiles({QUrl::fromLocalFile(QString::fromStdString(dir_.File("flight")))}));
    ASSERT_TRUE(Globals().fileOpen) << answerer.boxes.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(Globals().currentFile, source_);
    EXPECT_TRUE(window.Command(kCmdCloseFile)->isEnabled());
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(Globals().fileOpen);
}

}  // namespace
}  // namespace vexa

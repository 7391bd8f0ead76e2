// tests/app/ui/main_window_editing_test.cpp: the ways into the editors (tree double click, the tree's Edit
// entries, the Edit menu), the enabling of the Edit and File items by the open document, and the end of
// the desktop session while an editor runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>

#include "app/ui/application.h"
#include "app/ui/main_window.h"
#include "app/ui/tmats_tree.h"
#include "document/app_globals.h"
#include "document/work_folder.h"
#include "platform/ini_file.h"
#include "support/test_env.h"
#include "toolkit/ui/messages_window.h"
#include "toolkit/ui/sheet_driver.h"

namespace vexa {
namespace {

// Work-file lines as TMATS text (CR LF).
std::string AsTmatsText(const std::string& lines)
{
    std::string text;
    for (const char c : lines)
        text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return text;
}

// Answers the windows that come up while it lives, as a user who only looks: a pop-up menu gets the
// entry |menuEntry| chosen; a message box is recorded ("box: <text>") and answered No, else OK; any
// other modal window is recorded ("window: <title>") and cancelled. Whether a command was marked as
// running when each window came up is kept too.
class WindowAnswerer {
public:
    WindowAnswerer()
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
        timer_.start();
    }
    int menuEntry = 0;
    std::vector<std::string> seen;
    std::vector<bool> busy;

private:
    // Answered from the event loop, not from this timer's slot: an answer that opens another modal
    // window (a question on Cancel) runs that window's loop, in which this timer must go on.
    void Answer()
    {
        if (answering_)
            return;
        answering_ = true;
        QTimer::singleShot(0, &timer_, [this] {
            answering_ = false;
            AnswerNow();
        });
    }
    void AnswerNow()
    {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()); menu && menu->isVisible()) {
            QAction* entry = menu->findChild<QAction*>(QStringLiteral("id%1").arg(menuEntry));
            if (entry == nullptr || !menu->actions().contains(entry)) {
                seen.push_back("menu without entry " + std::to_string(menuEntry));
                menu->close();
                return;
            }
            menu->setActiveAction(entry);
            QTest::keyClick(menu, Qt::Key_Return);
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible())
            return;
        busy.push_back(BusyFlag());
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen.push_back("box: " + box->text().toStdString());
            QAbstractButton* no = box->button(QMessageBox::No);
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            if (no || ok)
                (no ? no : ok)->click();
            else
                box->close();
        } else if (auto* messages = qobject_cast<MessagesWindow*>(modal)) {
            std::string lines;
            for (const std::string& line : messages->Lines())
                lines += line + "\n";
            seen.push_back("messages: " + lines);
            messages->reject();
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            seen.push_back("window: " + dialog->windowTitle().toStdString());
            dialog->reject();
        } else {
            seen.push_back(std::string("other: ") + modal->metaObject()->className());
            modal->close();
        }
    }
    QTimer timer_;
    bool answering_ = false;
};

class MainWindowEditingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        ResetWorkFolder();
        ::setenv("XDG_DATA_HOME", dir_.File("data").c_str(), 1);
    }
    void TearDown() override
    {
        Globals().changed = false;
        RemoveWorkFolder();
        ::setenv("XDG_DATA_HOME", savedData_.c_str(), 1);
        DiscardAllProfiles();
        ResetGlobals();
    }
    // Opens |lines| (one command a line) as a TMATS file dropped on |window|; the boxes the open showed
    // are answered and returned.
    std::vector<std::string> Open(MainWindow& window, const std::string& lines)
    {
        const std::string path = dir_.File("flight.tma");
        test::WriteFileBytes(path, AsTmatsText(lines));
        WindowAnswerer answerer;
        EXPECT_TRUE(window.OpenDroppedFiles({QUrl::fromLocalFile(QString::fromStdString(path))}));
        EXPECT_TRUE(Globals().fileOpen);
        return answerer.seen;
    }
    test::TempDir dir_;
    std::string savedData_ = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
};

// A 106-09 document with one item of every kind: the RF source AIR with its multiplex group (the PCM
// link LINK) and vendor group, the recorder REC whose channels name a bus link (BUSES, with its B
// group), a message link (MSGS, with its S group) and a time channel (CLOCK, no group), the Airborne
// Hardware item (no group yet) and the data conversion of ALPHA.
std::string EveryKindDocument()
{
    return "G\\106:09;\nG\\DSI\\N:2;\nG\\DSI-1:AIR;\nG\\DST-1:RF;\nG\\DSI-2:REC;\nG\\DST-2:STO;\n"
           "T-1\\ID:AIR;\nM-1\\ID:AIR;\nM-1\\BB\\DLN:LINK;\n" +
           test::ReadFileBytes(test::FixturePath("pcm/sheet/class_one_2009.p")) +
           test::ReadFileBytes(test::FixturePath("pcm/sheet/class_one_2009.d")) +
           "R-1\\ID:REC;\nR-1\\N:3;\nR-1\\CDT-1:1553IN;\nR-1\\CDLN-1:BUSES;\nR-1\\CDT-2:MSGIN;\n"
           "R-1\\CDLN-2:MSGS;\nR-1\\CDT-3:TIMEIN;\nR-1\\CDLN-3:CLOCK;\n"
           "B-1\\DLN:BUSES;\nB-1\\NBS\\N:1;\nB-1\\BID-1:001;\nB-1\\BNA-1:Only;\n"
           "S-1\\DLN:MSGS;\nS-1\\NS\\N:0;\n"
           "V-1\\ID:AIR;\nV-1\\VN:ACME;\n"
           "C-1\\DCN:ALPHA;\nC-1\\DCT:NON;\n";
}

// An item by its texts from the root ("General Information > .../LINK").
QTreeWidgetItem* ItemAt(const QString& path)
{
    QTreeWidget* tree = TheTmatsTree().tree;
    const QStringList parts = path.split(QStringLiteral(" > "));
    QTreeWidgetItem* item = nullptr;
    for (const QString& part : parts) {
        QTreeWidgetItem* next = nullptr;
        // A branch filled when it opens (the conversion branch) is opened, as a user would to see inside.
        if (item && item->childCount() == 0 && item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator)
            item->setExpanded(true);
        const int count = item ? item->childCount() : tree->topLevelItemCount();
        for (int i = 0; i < count && next == nullptr; ++i) {
            QTreeWidgetItem* child = item ? item->child(i) : tree->topLevelItem(i);
            if (child->text(0) == part)
                next = child;
        }
        if (next == nullptr)
            return nullptr;
        item = next;
    }
    return item;
}

// The expansion of every item with children, by its path.
std::map<QString, bool> Expansions()
{
    std::map<QString, bool> expanded;
    for (QTreeWidgetItemIterator it(TheTmatsTree().tree); *it != nullptr; ++it) {
        if ((*it)->childCount() == 0)
            continue;
        QString path;
        for (const QTreeWidgetItem* item = *it; item != nullptr; item = item->parent())
            path.prepend(item->text(0) + QStringLiteral(" > "));
        expanded[path] = (*it)->isExpanded();
    }
    return expanded;
}

// Every ancestor of |item| open and the item in view, so that a click reaches it.
QPoint ShowItem(QTreeWidgetItem* item)
{
    for (QTreeWidgetItem* above = item->parent(); above != nullptr; above = above->parent())
        above->setExpanded(true);
    QTreeWidget* tree = TheTmatsTree().tree;
    tree->scrollToItem(item);
    return tree->visualItemRect(item).center();
}

// A double click as the desktop delivers it: press, release, double click, release.
void DoubleClick(QWidget* viewport, const QPoint& at)
{
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &twice);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
}

// Every kind of tree item: what a double click and what its Edit entry (the context menu entry that edits
// it) open, or say. Editors leave the branches as they were; a double click on a branch head opens or
// closes that branch and nothing else.
TEST_F(MainWindowEditingTest, EachTreeItemOpensItsEditorOrSaysWhyNotAndKeepsTheBranches)
{
    MainWindow window;
    ASSERT_TRUE(InitApplication(window));
    window.resize(600, 900);
    const std::vector<std::string> openBoxes = Open(window, EveryKindDocument());
    EXPECT_TRUE(openBoxes.empty()) << openBoxes.front();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const std::string general = "General Information";
    const std::string air = general + " > Transmission Attributes Sources > AIR";
    const std::string rec = general + " > Recorder/Reproducer Sources > REC";
    const std::string recorderLinks = rec + " > Stream Definitions";
    const std::string nothingToEdit = "box: There is nothing to edit for data link 'CLOCK': no PCM format (P group), "
                                      "bus (B group) or message data (S group) definition carries this name.";
    struct Case {
        std::string path;
        int code;
        std::string opens;  // the first window shown; empty: none (the branch opens or closes)
        int editEntry;      // the context-menu entry that edits the item; 0: none
        std::string editOpens = {};  // what that entry opens when it is not what the double click opens
        std::string next = {};       // the window after the first, when the first is a notice
    };
    const Case kCases[] = {
        {general, kItemGeneral, "window: Edit General Information", kTreeCmdEdit},
        {general + " > Transmission Attributes Sources", kItemRfHead, "", 0},
        {general + " > Recorder/Reproducer Sources", kItemTapeHead, "", 0},
        {air, kTreeItemRfSource, "window: Edit Transmission Attributes - Data Source: AIR", kTreeCmdEdit},
        {rec, kTreeItemTapeSource, "window: Edit Recorder/Reproducer Attributes - Data Source: REC", kTreeCmdEdit},
        {recorderLinks, 0, "", 0},
        // AIR's M group names no baseband signal type: the editor says so, takes PCM, and its Cancel then
        // asks about that change (answered No).
        {air + " > Multiplex/Modulation Definition", kTreeItemMultiplex,
         "box: Vexa Error #300\n\nUnable to determine Baseband Signal Type. Setting default to PCM.", kTreeCmdEdit, "",
         "window: Multiplex/Modulation - Data Source: AIR"},
        {air + " > Multiplex/Modulation Definition > Stream Definitions > LINK", kTreeItemLink,
         "window: Edit PCM Attributes - Data Link: LINK", kTreeCmdEdit},
        {recorderLinks + " > BUSES", kTreeItemLink, "window: Edit Bus Attributes", kTreeCmdEdit},
        {recorderLinks + " > MSGS", kTreeItemLink, "window: Edit Message Attributes - Data Link: MSGS", kTreeCmdEdit},
        {recorderLinks + " > CLOCK", kTreeItemLink, nothingToEdit, kTreeCmdEdit},
        {air + " > Vendor Specific Information", kTreeItemVendor, "window: Edit Existing TMATS 'V-Section' Information",
         kTreeCmdEdit},
        {"Airborne Hardware Information", kItemHardware, "window: Create New TMATS 'H-Section' Information",
         kTreeCmdEdit},
        {"Data Conversion Information", kItemConversionHead, "", kItemMeasurement,
         "window: Edit Data Conversion Information"},
        {"Data Conversion Information > ALPHA", kItemMeasurement, "window: Data Conversion Attributes: ALPHA",
         kItemMeasurement},
    };
    QTreeWidget* tree = TheTmatsTree().tree;
    for (const Case& c : kCases) {
        const QString path = QString::fromStdString(c.path);
        SCOPED_TRACE(c.path);
        for (const bool viaMenu : {false, true}) {
            if (viaMenu && c.editEntry == 0)
                continue;
            SCOPED_TRACE(viaMenu ? "Edit entry" : "double click");
            QTreeWidgetItem* item = ItemAt(path);
            ASSERT_NE(item, nullptr);
            ASSERT_EQ(ItemCode(item), c.code);
            const QPoint at = ShowItem(item);
            std::map<QString, bool> expected = Expansions();
            WindowAnswerer answerer;
            answerer.menuEntry = c.editEntry;
            if (viaMenu) {
                QContextMenuEvent click(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
                QApplication::sendEvent(tree->viewport(), &click);
            } else {
                DoubleClick(tree->viewport(), at);
            }
            QApplication::processEvents();
            const std::string opens = viaMenu && !c.editOpens.empty() ? c.editOpens : c.opens;
            if (opens.empty()) {
                EXPECT_TRUE(answerer.seen.empty()) << answerer.seen.front();
                // The head's own branch opens or closes, as in any tree.
                QString key;
                for (const QTreeWidgetItem* above = ItemAt(path); above != nullptr; above = above->parent())
                    key.prepend(above->text(0) + QStringLiteral(" > "));
                expected[key] = !expected[key];
            } else {
                ASSERT_FALSE(answerer.seen.empty());
                EXPECT_EQ(answerer.seen.front(), opens);
                if (!c.next.empty()) {
                    ASSERT_GE(answerer.seen.size(), 2U);
                    EXPECT_EQ(answerer.seen[1], c.next);
                }
                EXPECT_TRUE(answerer.busy.front());  // the session end is refused while it runs
            }
            EXPECT_EQ(Expansions(), expected);
            EXPECT_FALSE(BusyFlag());
        }
    }
    EXPECT_FALSE(Globals().changed);
}

// After OK in an editor the tree is rebuilt from the document: the branches the user opened stay open and
// the item the user had chosen stays chosen.
TEST_F(MainWindowEditingTest, AnEditorsOkKeepsTheOpenBranchesAndTheChosenItem)
{
    MainWindow window;
    ASSERT_TRUE(InitApplication(window));
    (void)Open(window, EveryKindDocument());
    QTreeWidgetItem* buses = ItemAt(QStringLiteral("General Information > Recorder/Reproducer Sources > REC > "
                                                   "Stream Definitions > BUSES"));
    ASSERT_NE(buses, nullptr);
    (void)ShowItem(buses);
    QTreeWidgetItem* link = ItemAt(QStringLiteral("General Information > Transmission Attributes Sources > AIR > "
                                                  "Multiplex/Modulation Definition > Stream Definitions > LINK"));
    ASSERT_NE(link, nullptr);
    (void)ShowItem(link);
    TheTmatsTree().tree->setCurrentItem(ItemAt(QStringLiteral("General Information > Recorder/Reproducer Sources > "
                                                              "REC > Stream Definitions > BUSES")));
    const std::map<QString, bool> before = Expansions();
    bool shown = false;
    test::WhenSheetShown(1, [&shown](QDialog* sheet) {
        shown = true;
        test::ClickButton(sheet, kIdSheetOk);
    });
    window.Command(kCmdEditGeneral)->trigger();
    ASSERT_TRUE(shown);
    EXPECT_EQ(Expansions(), before);
    QTreeWidgetItem* current = TheTmatsTree().tree->currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->text(0), QStringLiteral("BUSES"));
    EXPECT_EQ(current->parent()->parent()->text(0), QStringLiteral("REC"));
    EXPECT_TRUE(window.Command(kCmdExpandBranch)->isEnabled());

    // Another document starts from the remembered heads alone.
    Globals().changed = false;
    window.Command(kCmdCloseFile)->trigger();
    (void)Open(window, EveryKindDocument());
    QTreeWidgetItem* streams = ItemAt(QStringLiteral("General Information > Recorder/Reproducer Sources > REC > "
                                                     "Stream Definitions"));
    ASSERT_NE(streams, nullptr);
    EXPECT_FALSE(streams->isExpanded());
    EXPECT_EQ(TheTmatsTree().tree->currentItem(), nullptr);
}

// The items that need a document, by what the document holds: Recorder/Reproducer Attributes with a
// recorder (also one typed "OTH" that an R group describes, as the tree shows it), Stream Format
// Information with a PCM link or, from 106-09, a message data (S) group, Data Conversion Information
// with a data conversion, Save with any document.
TEST_F(MainWindowEditingTest, TheDocumentItemsFollowWhatTheDocumentHolds)
{
    MainWindow window;
    ASSERT_TRUE(InitApplication(window));
    struct Case {
        const char* what;
        const char* lines;  // empty: no document
        bool recorder;
        bool streams;
        bool conversions;
        bool save;
    };
    const Case kCases[] = {
        {"no document", "", false, false, false, false},
        {"no links", "G\\106:09;\nG\\DSI\\N:1;\nG\\DSI-1:AIR;\nG\\DST-1:RF;\nT-1\\ID:AIR;\n", false, false, false,
         true},
        {"a PCM link",
         "G\\106:09;\nG\\DSI\\N:1;\nG\\DSI-1:AIR;\nG\\DST-1:RF;\nT-1\\ID:AIR;\nM-1\\ID:AIR;\nM-1\\BB\\DLN:LINK;\n"
         "P-1\\DLN:LINK;\n",
         false, true, false, true},
        {"a message data group, 106-09",
         "G\\106:09;\nG\\DSI\\N:1;\nG\\DSI-1:AIR;\nG\\DST-1:RF;\nT-1\\ID:AIR;\nS-1\\DLN:MSGS;\nS-1\\NS\\N:0;\n", false,
         true, false, true},
        {"an S group, 106-07",
         "G\\106:07;\nG\\DSI\\N:1;\nG\\DSI-1:AIR;\nG\\DST-1:RF;\nT-1\\ID:AIR;\nS-1\\DLN:MSGS;\n", false, false, false,
         true},
        {"a data conversion",
         "G\\106:09;\nG\\DSI\\N:1;\nG\\DSI-1:AIR;\nG\\DST-1:RF;\nT-1\\ID:AIR;\nC-1\\DCN:ALPHA;\nC-1\\DCT:NON;\n", false,
         false, true, true},
        {"a recorder typed OTH",
         "G\\106:07;\nG\\DSI\\N:1;\nG\\DSI-1:HEIM;\nG\\DST-1:OTH;\nR-1\\ID:HEIM;\n", true, false, false, true},
        {"a storage recorder", "G\\106:07;\nG\\DSI\\N:1;\nG\\DSI-1:REC;\nG\\DST-1:STO;\nR-1\\ID:REC;\n", true, false,
         false, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        if (Globals().fileOpen) {
            Globals().changed = false;
            window.Command(kCmdCloseFile)->trigger();
        }
        if (*c.lines != '\0') {
            const std::vector<std::string> boxes = Open(window, c.lines);
            EXPECT_TRUE(boxes.empty()) << boxes.front();
        }
        EXPECT_EQ(window.Command(kCmdEditRecorder)->isEnabled(), c.recorder);
        EXPECT_EQ(window.Command(kCmdStreamFormat)->isEnabled(), c.streams);
        EXPECT_EQ(window.Command(kCmdDataConversion)->isEnabled(), c.conversions);
        EXPECT_EQ(window.Command(kCmdSaveFile)->isEnabled(), c.save);
    }
    // The recorder typed OTH is the one Recorder/Reproducer Attributes edits.
    Globals().changed = false;
    window.Command(kCmdCloseFile)->trigger();
    (void)Open(window, "G\\106:07;\nG\\DSI\\N:1;\nG\\DSI-1:HEIM;\nG\\DST-1:OTH;\nR-1\\ID:HEIM;\n");
    WindowAnswerer answerer;
    window.Command(kCmdEditRecorder)->trigger();
    ASSERT_FALSE(answerer.seen.empty());
    EXPECT_EQ(answerer.seen.front(), "window: Edit Recorder/Reproducer Attributes - Data Source: HEIM");
}

// While an editor runs, the end of the desktop session is refused with the "still active" box and the
// document and its work files stay; once it has ended, a document without changes lets the session end.
TEST_F(MainWindowEditingTest, TheSessionEndIsRefusedWhileAnEditorRuns)
{
    MainWindow window;
    ASSERT_TRUE(InitApplication(window));
    (void)Open(window, EveryKindDocument());
    const std::string workFolder = TheWorkFolder().path;
    int answer = -1;
    QString boxTitle;
    QString boxText;
    test::WhenSheetShown(1, [&](QDialog* sheet) {
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            boxTitle = box->windowTitle();
            boxText = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        answer = QueryEndSession(window) ? 1 : 0;
        sheet->reject();
    });
    window.Command(kCmdEditGeneral)->trigger();
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(boxTitle, QStringLiteral("Unable To Exit Windows"));
    EXPECT_EQ(boxText,
              QStringLiteral("The Vexa-9 TMATS editor is still active. Please close Vexa-9 windows before exiting."));
    EXPECT_TRUE(Globals().fileOpen);
    EXPECT_TRUE(std::filesystem::exists(WorkFilePath("%s", kWorkFileGeneral)));
    EXPECT_FALSE(BusyFlag());
    Globals().changed = false;
    EXPECT_TRUE(QueryEndSession(window));
    EXPECT_EQ(TheWorkFolder().path, workFolder);
}

}  // namespace
}  // namespace vexa

// tests/app/ui/tmats_tree_test.cpp: the document tree: its items, the remembered expansions, the helpers.
#include <gtest/gtest.h>

#include <memory>

#include <QAction>
#include <QMenu>
#include <QTreeWidget>

#include "app/ui/main_window.h"
#include "app/ui/tmats_tree.h"
#include "app/ui/tree_view_helpers.h"
#include "document/app_globals.h"
#include "document/work_folder.h"
#include "platform/ini_file.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"

namespace vexa {
namespace {

std::vector<std::string> Texts(const QTreeWidgetItem* parent, const QTreeWidget* tree)
{
    std::vector<std::string> texts;
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < count; ++i)
        texts.push_back((parent ? parent->child(i) : tree->topLevelItem(i))->text(0).toStdString());
    return texts;
}

class TmatsTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        ResetWorkFolder();
        Globals().iniPath = dir_.File("vexa.ini");
        ASSERT_TRUE(CreateWorkFolder(nullptr, "TreeTest"));
    }
    void TearDown() override
    {
        Globals().fileOpen = false;
        RemoveWorkFolder();
        DiscardAllProfiles();
        ResetGlobals();
    }
    test::TempDir dir_;
};

TEST_F(TmatsTreeTest, ShowsTheDocumentsGroupsWithMeasurementsSortedByName)
{
    test::WriteFileBytes(WorkFilePath("[vexa]00000000.C_O"), "[ZETA]\nDCT=NON\n[ALPHA]\nDCT=NON\n[MIKE]\nDCT=NON\n");
    MainWindow window;
    QTreeWidget* tree = TheTmatsTree().tree;
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->objectName(), QStringLiteral("id562"));
    EXPECT_EQ(tree->topLevelItemCount(), 0);  // no document: an empty tree
    Globals().fileOpen = true;
    window.UpdateEditMenu();
    EXPECT_EQ(Texts(nullptr, tree), (std::vector<std::string>{"General Information", "Airborne Hardware Information",
                                                              "Data Conversion Information"}));
    EXPECT_EQ(Texts(tree->topLevelItem(0), tree),
              (std::vector<std::string>{"Transmission Attributes Sources", "Recorder/Reproducer Sources"}));
    EXPECT_EQ(Texts(tree->topLevelItem(2), tree), (std::vector<std::string>{"ALPHA", "MIKE", "ZETA"}));
    EXPECT_EQ(ItemCode(tree->topLevelItem(2)->child(0)), kItemMeasurement);
    EXPECT_TRUE(window.Command(kCmdExpandAll)->isEnabled());
    EXPECT_FALSE(window.Command(kCmdExpandBranch)->isEnabled());  // nothing selected
    tree->setCurrentItem(tree->topLevelItem(0));
    EXPECT_TRUE(window.Command(kCmdExpandBranch)->isEnabled());
}

TEST_F(TmatsTreeTest, DataSourcesShowTheirMultiplexLinksAndEmbeddedLinksWithoutEndlessDescent)
{
    test::WriteFileBytes(WorkFilePath("[vexa]GTMP.G"), "G\\DSI\\N:4;\nG\\DSI-1:AIR;\nG\\DST-1:RF;\n"
                                                        "G\\DSI-2:REC;\nG\\DST-2:STO;\nG\\DSI-3:ODD;\nG\\DST-3:OTH;\n"
                                                        "G\\DSI-4:HEIM;\nG\\DST-4:OTH;\n");
    // An "OTH" source that an R group describes is a recorder, as set-up software writes them.
    test::WriteFileBytes(WorkFilePath("[vexa]DSRCE.R01"), "R-1\\ID:HEIM;\n");
    test::WriteFileBytes(WorkFilePath("[vexa]MULT.M01"), "M-1\\ID:AIR;\nM-1\\BB\\DLN:MAIN;\nM-1\\SI\\DLN-1:SUB;\n"
                                                         "M-1\\SI\\DLN-2:;\nM-1\\SI\\DLN-3:NEVER;\n");
    test::WriteFileBytes(WorkFilePath("[vexa]PCMFMT.P01"), "P-1\\DLN:MAIN;\nP-1\\AEF\\N:2;\nP-1\\AEF\\DLN-1:INNER;\n"
                                                           "P-1\\AEF\\DLN-2:MAIN;\n");
    test::WriteFileBytes(WorkFilePath("[vexa]PCMFMT.P02"), "P-2\\DLN:INNER;\nP-2\\ADM\\N:1;\nP-2\\ADM\\DMN-1:MAIN;\n");
    Globals().fileOpen = true;
    Globals().documentEdition = 2011;
    MainWindow window;
    window.UpdateEditMenu();
    QTreeWidgetItem* general = TheTmatsTree().tree->topLevelItem(0);
    QTreeWidgetItem* rfHead = general->child(0);
    ASSERT_EQ(Texts(rfHead, nullptr), (std::vector<std::string>{"AIR"}));
    QTreeWidgetItem* air = rfHead->child(0);
    EXPECT_EQ(Texts(air, nullptr),
              (std::vector<std::string>{"Multiplex/Modulation Definition", "Vendor Specific Information"}));
    QTreeWidgetItem* streams = air->child(0)->child(0);
    EXPECT_EQ(Texts(streams, nullptr), (std::vector<std::string>{"MAIN", "SUB"}));  // the list ends at the empty one
    QTreeWidgetItem* main = streams->child(0);
    EXPECT_EQ(Texts(main, nullptr), (std::vector<std::string>{"INNER", "MAIN"}));  // MAIN names itself: a leaf
    EXPECT_EQ(main->child(1)->childCount(), 0);
    EXPECT_EQ(Texts(main->child(0), nullptr), (std::vector<std::string>{"MAIN"}));  // back to an ancestor: a leaf
    EXPECT_EQ(main->child(0)->child(0)->childCount(), 0);
    // The OTH source without an R group shows nowhere; the one with an R group is a recorder.
    EXPECT_EQ(Texts(general->child(1), nullptr), (std::vector<std::string>{"REC", "HEIM"}));
}

TEST_F(TmatsTreeTest, AUsersExpansionOfAHeadIsRememberedAcrossRuns)
{
    Globals().fileOpen = true;
    {
        MainWindow window;
        window.UpdateEditMenu();
        QTreeWidgetItem* tape = TheTmatsTree().tree->topLevelItem(0)->child(1);
        EXPECT_FALSE(tape->isExpanded());
        tape->setExpanded(true);  // as a click on its button does
        DestroyTmatsTree();
    }
    EXPECT_EQ(GetProfileText("Vexa-9", "ExpT", "", Globals().iniPath), "1");
    EXPECT_EQ(GetProfileText("Vexa-9", "ExpR", "", Globals().iniPath), "0");
    MainWindow next;
    next.UpdateEditMenu();
    EXPECT_TRUE(TheTmatsTree().tree->topLevelItem(0)->child(1)->isExpanded());
    EXPECT_FALSE(TheTmatsTree().tree->topLevelItem(0)->child(0)->isExpanded());
}

TEST_F(TmatsTreeTest, ExpandAllSurvivesARebuildAndCollapseAllUndoesIt)
{
    Globals().fileOpen = true;
    MainWindow window;
    window.UpdateEditMenu();
    window.RunCommand(kCmdExpandAll);
    window.UpdateEditMenu();  // rebuilds the tree
    QTreeWidgetItem* general = TheTmatsTree().tree->topLevelItem(0);
    EXPECT_TRUE(general->isExpanded());
    window.RunCommand(kCmdCollapseAll);
    window.UpdateEditMenu();
    EXPECT_FALSE(TheTmatsTree().tree->topLevelItem(0)->isExpanded());
    EXPECT_FALSE(TheTmatsTree().expandRfSources);
}

QTreeWidgetItem* FindItem(const QString& text)
{
    const QList<QTreeWidgetItem*> found =
        TheTmatsTree().tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

TEST_F(TmatsTreeTest, ContextMenusOfferTheItemsCommands)
{
    test::WriteFileBytes(WorkFilePath("[vexa]00000000.C_O"), "[ALPHA]\nDCT=NON\n");
    Globals().fileOpen = true;
    MainWindow window;
    window.UpdateEditMenu();
    struct Case {
        const char* item;
        std::vector<std::pair<std::string, bool>> entries;  // objectName, enabled
    };
    const Case kCases[] = {
        {"ALPHA", {{"id18", false}, {"id802", true}, {"id563", true}}},
        {"Transmission Attributes Sources", {{"id801", true}, {"id145", false}}},
        {"General Information", {{"id801", false}, {"id50", true}, {"id51", true}, {"id53", true}, {"id54", true}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.item);
        QTreeWidgetItem* item = FindItem(QString::fromLatin1(c.item));
        ASSERT_NE(item, nullptr);
        std::unique_ptr<QMenu> menu(BuildTmatsTreeMenu(item, nullptr));
        std::vector<std::pair<std::string, bool>> entries;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                entries.emplace_back(action->objectName().toStdString(), action->isEnabled());
        EXPECT_EQ(entries, c.entries);
    }
    EXPECT_EQ(BuildTmatsTreeMenu(nullptr, nullptr), nullptr);
}

TEST_F(TmatsTreeTest, MeasurementConversionsAreDeletedAndRenamedAfterAsking)
{
    test::WriteFileBytes(WorkFilePath("[vexa]00000000.C_O"), "[ALPHA]\nDCT=NON\n[BRAVO]\nDCT=NON\n[MIKE]\nDCT=NON\n");
    Globals().fileOpen = true;
    MainWindow window;
    window.UpdateEditMenu();
    test::FakeUserInteraction ui;
    ui.Expect("permanently delete the EU definitions for measurement 'ALPHA'", Answer::No);
    EXPECT_FALSE(RunTmatsTreeCommand(&ui, FindItem(QStringLiteral("ALPHA")), kTreeCmdDelete));
    EXPECT_FALSE(Globals().changed);
    ui.Expect("permanently delete the EU definitions for measurement 'ALPHA'", Answer::Yes);
    EXPECT_TRUE(RunTmatsTreeCommand(&ui, FindItem(QStringLiteral("ALPHA")), kTreeCmdDelete));
    EXPECT_EQ(FindItem(QStringLiteral("ALPHA")), nullptr);
    EXPECT_TRUE(Globals().changed);

    ui.Expect("rename the EU definition", Answer::Yes);
    ui.ExpectText("", "MIKE");                        // taken: asked again
    ui.Expect("This name already exists");
    ui.ExpectText("", "ZULU");
    EXPECT_TRUE(RunTmatsTreeCommand(&ui, FindItem(QStringLiteral("BRAVO")), kTreeCmdRenameMeasurement));
    EXPECT_EQ(Texts(FindItem(QStringLiteral("Data Conversion Information")), nullptr),
              (std::vector<std::string>{"MIKE", "ZULU"}));
    EXPECT_TRUE(ui.AllExpectationsMet());
}

TEST(TreeViewHelpers, FieldsDepthAndExpanding)
{
    QTreeWidget tree;
    QTreeWidgetItem* bus = TreeAddItem(&tree, nullptr, nullptr, "Bus: A, Type: 1553", false, false, 7);
    QTreeWidgetItem* leaf = TreeAddItem(&tree, bus, nullptr, "leaf", false, false, 0);
    std::vector<std::string> names, values;
    ASSERT_TRUE(TreeItemFields(&tree, bus, &names, &values, 3));
    EXPECT_EQ(names, (std::vector<std::string>{"Bus", "Type", ""}));
    EXPECT_EQ(values, (std::vector<std::string>{"A", "1553", ""}));
    EXPECT_FALSE(TreeItemFields(&tree, bus, &names, nullptr, 3));
    EXPECT_FALSE(TreeItemFields(&tree, nullptr, &names, &values, 3));  // nothing selected
    EXPECT_EQ(GetTreeItemDepth(bus), 1);
    EXPECT_EQ(GetTreeItemDepth(leaf), 2);
    EXPECT_EQ(GetTreeItemDepth(nullptr), 0);
    EXPECT_EQ(ItemCode(bus), 7);
    TreeExpand(leaf, true, true);  // no children: nothing
    EXPECT_FALSE(leaf->isExpanded());
    TreeExpand(bus, true, false);
    EXPECT_TRUE(bus->isExpanded());
}

}  // namespace
}  // namespace vexa

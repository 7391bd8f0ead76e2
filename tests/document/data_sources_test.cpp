// tests/document/data_sources_test.cpp: the G list, source lookup, add, rename and delete over work files.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/data_source_copy.h"
#include "app/document_road.h"
#include "document/data_links.h"
#include "document/data_sources.h"
#include "document/links_fixture.h"
#include "document/reindex.h"
#include "document/work_folder.h"
#include "pcm/measurement_name_registry.h"
#include "support/fake_user_interaction.h"

namespace vexa {
namespace {

using test::FakeUserInteraction;

class DataSourcesTest : public test::LinksTest {
protected:
    void LoadThreeSources() { LoadFile(test::FixturePath("document/links/three_sources.tma").string(), 2007); }
};

TEST_F(DataSourcesTest, FindDataSourceAnswersNumberFreeNumberOrZero)
{
    LoadThreeSources();
    struct Case { const char* name; char letter; int expected; };
    const Case kCases[] = {
        {"Charlie", 'T', 3}, {"charlie", 'T', 3}, {"Link", 'T', -4}, {"", 'T', -4},
        {"", 'V', -1},       {"Bravo", 'M', 2},   {"Alpha", 'R', -1}, {"Alpha", 'X', 0}, {"Alpha", 't', 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.letter);
        EXPECT_EQ(FindDataSource(nullptr, c.name, c.letter), c.expected);
    }
}

TEST_F(DataSourcesTest, GetDataSourceTellsTheKindFromTheTypeCode)
{
    LoadText("G\\DSI\\N:5;\nG\\DSI-1:A;\nG\\DST-1:TAP;\nG\\DSI-2:B;\nG\\DST-2:RF;\nG\\DSI-3:C;\nG\\DST-3:OTH;\n"
             "G\\DSI-4:D;\nG\\DST-4:STO;\nG\\DSI-5:E;\nG\\DST-5:TAPE;\n", 2007);
    FakeUserInteraction ui;
    ui.Expect("TAPE");  // a code of four characters is reported and cut to three
    const char kKinds[] = {'T', 'R', 'O', 'T', 'T'};
    for (int n = 1; n <= 5; ++n) {
        std::string type;
        EXPECT_EQ(GetDataSource(&ui, n, nullptr, &type), kKinds[n - 1]) << n;
    }
    std::string name = "old";
    std::string type = "kept";
    EXPECT_EQ(GetDataSource(nullptr, 6, &name, &type), 'O');
    EXPECT_EQ(name, "");
    EXPECT_EQ(type, "kept");
    EXPECT_EQ(GetDataSourceCount(nullptr), 5);
}

TEST(DataSourceTypeText, FollowsTheEdition)
{
    struct Case { const char* code; int edition; const char* text; };
    const Case kCases[] = {
        {"sto", 2004, "Storage"}, {"STO", 2001, "Other"},          {"DSS", 2007, "Other"},
        {"DSS", 2009, "Distributed Source"}, {"drs", 2011, "Direct Source"}, {"REP", 2009, "Reproducer"},
        {"rf", 1996, "RF"},       {"TAP", 1996, "Tape"},           {"", 2011, "Other"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.edition));
        Globals().documentEdition = c.edition;
        EXPECT_STREQ(DataSourceTypeText(c.code), c.text);
    }
    ResetGlobals();
}

// Deleting source 2 of 3 removes its T, M, P and D groups (its M ID and D link differ in case) and
// nothing else; the groups of source 3 become number 2 with their prefixes rewritten.
TEST_F(DataSourcesTest, DeletingTheMiddleSourceRenumbersTheLastOne)
{
    LoadThreeSources();
    ASSERT_TRUE(RegisterMeasurementName(nullptr, "B1", 2));
    FakeUserInteraction ui;
    ui.Expect("permanently delete Data Source 'Bravo'", Answer::Yes);
    EXPECT_TRUE(DeleteDataSource(&ui, "Bravo"));
    test::ExpectMatchesGolden(Listing(), "document/links/three_sources_after_delete.golden");
    EXPECT_EQ(OtherFiles(), std::vector<std::string>{});
    EXPECT_TRUE(Globals().changed);
    EXPECT_EQ(MeasurementNameLinkNumber("B1"), 0);  // the deleted link's names left the registry
    // LinkC moved from P-3 to P-2: its names follow, so C1 may be used in it again.
    EXPECT_EQ(MeasurementNameLinkNumber("C1"), 2);
    EXPECT_TRUE(RegisterMeasurementName(nullptr, "C1", 2));
}

// Links of the deleted source that another source or an asynchronous data merge still names stay.
TEST_F(DataSourcesTest, DeleteKeepsLinksOthersStillName)
{
    LoadText("G\\DSI\\N:2;\nG\\DSI-1:A;\nG\\DST-1:RF;\nG\\DSI-2:B;\nG\\DST-2:RF;\nT-1\\ID:A;\nT-2\\ID:B;\n"
             "M-1\\ID:A;\nM-1\\BB\\DLN:LinkA;\nM-1\\SI\\DLN-1:Shared;\n"
             "M-2\\ID:B;\nM-2\\BB\\DLN:LinkB;\nM-2\\SI\\DLN-1:SHARED;\nM-2\\SI\\DLN-2:Merged;\n"
             "P-1\\DLN:LinkA;\nP-1\\ADM\\N:1;\nP-1\\ADM\\DMN-1:Merged;\n"
             "P-2\\DLN:LinkB;\nP-3\\DLN:Shared;\nP-4\\DLN:Merged;\n",
             2007);
    FakeUserInteraction ui;
    ui.Expect("permanently delete", Answer::Yes);
    EXPECT_TRUE(DeleteDataSource(&ui, "B"));
    EXPECT_EQ(GroupFiles(), (std::vector<std::string>{"[vexa]DSRCE.T01", "[vexa]GTMP.G", "[vexa]MULT.M01",
                                                       "[vexa]PCMFMT.P01", "[vexa]PCMFMT.P02", "[vexa]PCMFMT.P03"}));
    EXPECT_EQ(ReadWorkFile("[vexa]PCMFMT.P02"), "P-2\\DLN:Shared;\n");
    EXPECT_EQ(ReadWorkFile("[vexa]PCMFMT.P03"), "P-3\\DLN:Merged;\n");
}

// Source names beyond the standard's 32 characters are read whole, as their groups' IDs are: the tree's
// name of each source deletes it with its T or R, M, P and D groups and leaves the other's entry whole,
// and duplicates it under new numbers; nothing is reported as cut.
TEST_F(DataSourcesTest, SourcesNamedBeyond32CharactersAreDeletedAndDuplicatedWhole)
{
    const std::string rf = "SOURCE_RF_NAME_LONGER_THAN_32_CHARS_XX";
    const std::string rec = "RECORDER_NAME_LONGER_THAN_32_CHARS_YY";
    const std::string document =
        "G\\106:09;\nG\\DSI\\N:2;\nG\\DSI-1:" + rf + ";\nG\\DST-1:RF;\nG\\DSI-2:" + rec + ";\nG\\DST-2:STO;\n"
        "T-1\\ID:" + rf + ";\nM-1\\ID:" + rf + ";\nM-1\\BB\\DLN:PCM_LINK_NAME_LONGER_THAN_32_CHARS_AAAA;\n"
        "R-1\\ID:" + rec + ";\nR-1\\N:1;\nR-1\\TK1-1:1;\nR-1\\CDT-1:PCMIN;\n"
        "R-1\\CDLN-1:REC_PCM_LINK_LONGER_THAN_32_CHARS_BBBB;\n"
        "P-1\\DLN:PCM_LINK_NAME_LONGER_THAN_32_CHARS_AAAA;\nP-1\\TF:ONE;\n"
        "D-1\\DLN:PCM_LINK_NAME_LONGER_THAN_32_CHARS_AAAA;\nD-1\\MN-1-1:MEAS_A;\n"
        "P-2\\DLN:REC_PCM_LINK_LONGER_THAN_32_CHARS_BBBB;\nP-2\\TF:ONE;\n"
        "D-2\\DLN:REC_PCM_LINK_LONGER_THAN_32_CHARS_BBBB;\nD-2\\MN-1-1:MEAS_C;\n";
    const std::vector<std::string> kBoth{"[vexa]DSRCE.R01", "[vexa]DSRCE.T01", "[vexa]GTMP.G", "[vexa]MULT.M01",
                                         "[vexa]PCMFMT.P01", "[vexa]PCMFMT.P02", "[vexa]PCMMEAS.D01",
                                         "[vexa]PCMMEAS.D02"};
    struct Case {
        const char* what;
        bool duplicate;
        int source;  // its number in the G list
        std::vector<std::string> names;
        std::vector<std::string> added;    // group files added to kBoth
        std::vector<std::string> removed;  // group files gone from kBoth (the last numbers after renumbering)
        std::vector<std::string> links;    // P links afterwards
    };
    const Case cases[] = {
        {"delete RF", false, 1, {rec}, {},
         {"[vexa]DSRCE.T01", "[vexa]MULT.M01", "[vexa]PCMFMT.P02", "[vexa]PCMMEAS.D02"},
         {"REC_PCM_LINK_LONGER_THAN_32_CHARS_BBBB"}},
        {"delete recorder", false, 2, {rf}, {}, {"[vexa]DSRCE.R01", "[vexa]PCMFMT.P02", "[vexa]PCMMEAS.D02"},
         {"PCM_LINK_NAME_LONGER_THAN_32_CHARS_AAAA"}},
        {"duplicate RF", true, 1, {rf, rec, rf + "-1"},
         {"[vexa]DSRCE.T02", "[vexa]MULT.M02", "[vexa]PCMFMT.P03", "[vexa]PCMMEAS.D03"}, {},
         {"PCM_LINK_NAME_LONGER_THAN_32_CHARS_AAAA", "REC_PCM_LINK_LONGER_THAN_32_CHARS_BBBB",
          "PCM_LINK_NAME_LONGER_THAN_32_CHARS_AAAA-1"}},
        {"duplicate recorder", true, 2, {rf, rec, rec + "-1"},
         {"[vexa]DSRCE.R02", "[vexa]PCMFMT.P03", "[vexa]PCMMEAS.D03"}, {},
         {"PCM_LINK_NAME_LONGER_THAN_32_CHARS_AAAA", "REC_PCM_LINK_LONGER_THAN_32_CHARS_BBBB",
          "REC_PCM_LINK_LONGER_THAN_32_CHARS_BBBB-1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        LoadText(document, 2009);
        // The names as the tree and the pickers list them.
        std::vector<std::string> names;
        ASSERT_EQ(CollectDataSourceNames(nullptr, &names), 2);
        EXPECT_EQ(names, (std::vector<std::string>{rf, rec}));
        const std::string name = names[static_cast<size_t>(c.source - 1)];
        FakeUserInteraction ui;
        if (c.duplicate) {
            ui.Expect("prefix and/or suffix", Answer::No);
            EXPECT_TRUE(CopyDataSourceFiles(&ui, name, GetDataSourceListKind(nullptr, c.source, nullptr, nullptr),
                                            nullptr));
        } else {
            ui.Expect("permanently delete Data Source '" + name + "'", Answer::Yes);
            EXPECT_TRUE(DeleteDataSource(&ui, name));
        }
        EXPECT_TRUE(ui.AllExpectationsMet());
        std::vector<std::string> files = kBoth;
        files.insert(files.end(), c.added.begin(), c.added.end());
        for (const std::string& gone : c.removed)
            files.erase(std::remove(files.begin(), files.end(), gone), files.end());
        std::sort(files.begin(), files.end());
        EXPECT_EQ(GroupFiles(), files);
        EXPECT_EQ(CollectDataSourceNames(nullptr, &names), static_cast<int>(c.names.size()));
        EXPECT_EQ(names, c.names);
        std::vector<std::string> links;
        (void)CountPcmLinks(&links);
        EXPECT_EQ(links, c.links);
        for (int n = 1; n <= static_cast<int>(c.names.size()); ++n)
            EXPECT_NE(ReadWorkFile(kWorkFileGeneral).find("G\\DSI-" + std::to_string(n) + ":" + c.names[n - 1] + ";\n"),
                      std::string::npos)
                << n;
    }
}

TEST_F(DataSourcesTest, DeleteAnsweredNoOrUnknownNameChangesNothing)
{
    LoadThreeSources();
    const std::string before = Listing();
    FakeUserInteraction ui;
    ui.Expect("permanently delete", Answer::No);
    EXPECT_FALSE(DeleteDataSource(&ui, "Bravo"));
    EXPECT_FALSE(DeleteDataSource(&ui, "Nobody"));
    EXPECT_EQ(Listing(), before);
    EXPECT_FALSE(Globals().changed);
}

// The G entry is compared with case counting: a differing case restores everything and answers false.
TEST_F(DataSourcesTest, DeleteWithGEntryInOtherCaseRestoresTheSafetyCopies)
{
    LoadThreeSources();
    const std::string before = Listing();
    FakeUserInteraction ui;
    ui.Expect("permanently delete Data Source 'BRAVO'", Answer::Yes);
    EXPECT_FALSE(DeleteDataSource(&ui, "BRAVO"));
    EXPECT_EQ(Listing(), before);
    EXPECT_EQ(OtherFiles(), std::vector<std::string>{});
}

// A renumbering that cannot write its copies puts every file back: no group of any source is lost.
TEST_F(DataSourcesTest, FailedRenumberingLosesNothing)
{
    LoadThreeSources();
    ASSERT_TRUE(DeleteWorkFiles(nullptr, "%s", "[vexa]DSRCE.T02"));
    const std::string before = Listing();
    FakeUserInteraction ui;
    ui.Expect("Unable to copy");
    {
        test::FileSizeLimit limit(8);
        ASSERT_TRUE(limit.Active());
        EXPECT_FALSE(RenumberGroupIndexes(&ui, 'T', "[vexa]DSRCE.T*", kWorkFileRfSource));
    }
    EXPECT_EQ(Listing(), before);
    EXPECT_EQ(OtherFiles(), std::vector<std::string>{});
    EXPECT_TRUE(RenumberGroupIndexes(nullptr, 'T', "[vexa]DSRCE.T*", kWorkFileRfSource));
    EXPECT_EQ(ReadWorkFile("[vexa]DSRCE.T02"), "T-2\\ID:Charlie;\nT-2\\SCO\\N:0;\n");
    EXPECT_FALSE(WorkFileExists("%s", "[vexa]DSRCE.T03"));
}

// The delete of source 1 fails while the groups of source 2 are renumbered (its T group is too large to
// copy): every file, the G group and source 1 included, is as it was before.
TEST_F(DataSourcesTest, FailedDeleteRestoresTheWholeDocument)
{
    LoadText("G\\DSI\\N:2;\nG\\DSI-1:A;\nG\\DST-1:RF;\nG\\DSI-2:B;\nG\\DST-2:RF;\nT-1\\ID:A;\n"
             "T-2\\ID:B;\nT-2\\COM:" + std::string(300, 'x') + ";\n",
             2007);
    const std::string before = Listing();
    FakeUserInteraction ui;
    ui.Expect("permanently delete Data Source 'A'", Answer::Yes);
    ui.Expect("Unable to copy");
    ui.Expect("Unable to renumber the TMATS groups");
    {
        test::FileSizeLimit limit(200);
        ASSERT_TRUE(limit.Active());
        EXPECT_FALSE(DeleteDataSource(&ui, "A"));
    }
    EXPECT_EQ(Listing(), before);
    EXPECT_EQ(OtherFiles(), std::vector<std::string>{});
    EXPECT_FALSE(Globals().changed);
}

TEST_F(DataSourcesTest, TAndRGroupsAreRenumberedApart)
{
    LoadText("T-1\\ID:A;\nT-3\\ID:C;\nR-1\\ID:R1;\nR-2\\ID:R2;\n", 2007);
    EXPECT_TRUE(ReindexTmatsSections(nullptr, "Nobody", {}));
    EXPECT_EQ(GroupFiles(), (std::vector<std::string>{"[vexa]DSRCE.R01", "[vexa]DSRCE.R02", "[vexa]DSRCE.T01",
                                                       "[vexa]DSRCE.T02"}));
    EXPECT_EQ(ReadWorkFile("[vexa]DSRCE.T02"), "T-2\\ID:C;\n");
    EXPECT_EQ(ReadWorkFile("[vexa]DSRCE.R02"), "R-2\\ID:R2;\n");
}

// A G group without G\DSI\N gets one, so that the new source is counted.
TEST_F(DataSourcesTest, AddDataSourceWritesTheCountAndTheGroup)
{
    LoadText("G\\106:07;\nG\\COM:none;\n", 2007);
    FakeUserInteraction ui;
    ui.Expect("Add a new data source/stream?", Answer::Yes);
    ui.ExpectText("Enter New Data Source Name", "Bad;Name");
    ui.Expect("semi-colon");
    ui.ExpectText("Enter New Data Source Name", "Ground");
    ui.Expect("Do you want to create a new stream, too?", Answer::No);
    EXPECT_TRUE(AddDataSource(&ui, 'T'));
    EXPECT_EQ(ReadWorkFile(kWorkFileGeneral),
              "G\\106:07;\nG\\COM:none;\nG\\DSI\\N:1;\nG\\DSI-1:Ground;\nG\\DST-1:TAP;\n");
    EXPECT_EQ(ReadWorkFile("[vexa]DSRCE.R01"), "R-1\\ID:Ground;\n");
    EXPECT_EQ(GetDataSourceCount(nullptr), 1);

    ui.Expect("Add a new data source/stream?", Answer::Yes);
    ui.ExpectText("Enter New Data Source Name", "GROUND");
    ui.Expect("This Data Source name already exists");
    ui.ExpectText("Enter New Data Source Name", "", false);
    EXPECT_FALSE(AddDataSource(&ui, 'R'));
    EXPECT_FALSE(WorkFileExists("%s", "[vexa]DSRCE.T01"));
}

// Sources added one after another keep the G list one block, its count first, whatever stands after it.
TEST_F(DataSourcesTest, AppendedSourcesKeepTheListOneBlockCountFirst)
{
    LoadText("G\\106:07;\nG\\DSI\\N:2;\nG\\DSI-1:Air;\nG\\DST-1:RF;\nG\\DSI-2:Tape;\nG\\DST-2:TAP;\n"
             "G\\COM:after the list;\n",
             2007);
    EXPECT_EQ(AppendDataSourceEntry(nullptr, "Copy1", "RF"), 3);
    EXPECT_EQ(AppendDataSourceEntry(nullptr, "Copy2", "TAP"), 4);
    EXPECT_EQ(ReadWorkFile(kWorkFileGeneral),
              "G\\106:07;\nG\\COM:after the list;\nG\\DSI\\N:4;\nG\\DSI-1:Air;\nG\\DST-1:RF;\nG\\DSI-2:Tape;\n"
              "G\\DST-2:TAP;\nG\\DSI-3:Copy1;\nG\\DST-3:RF;\nG\\DSI-4:Copy2;\nG\\DST-4:TAP;\n");
}

TEST_F(DataSourcesTest, RenameReplacesEveryMentionWhateverItsCase)
{
    LoadText("G\\DSI\\N:2;\nG\\DSI-1:Rec;\nG\\DST-1:TAP;\nG\\DSI-2:Other;\nG\\DST-2:TAP;\n"
             "R-1\\ID:REC;\nR-1\\DSI-1:rec;\nR-2\\ID:Other;\nR-2\\DSI-1:Taken;\nM-1\\ID:Rec;\n", 2007);
    FakeUserInteraction ui;
    EXPECT_TRUE(RenameDataSource(&ui, "Rec", "Store"));
    EXPECT_EQ(ReadWorkFile("[vexa]DSRCE.R01"), "R-1\\ID:Store;\nR-1\\DSI-1:Store;\n");
    EXPECT_EQ(ReadWorkFile("[vexa]MULT.M01"), "M-1\\ID:Store;\n");
    std::vector<std::string> names;
    EXPECT_EQ(CollectDataSourceNames(nullptr, &names), 2);
    EXPECT_EQ(names, (std::vector<std::string>{"Store", "Other"}));

    const std::string before = Listing();
    ui.Expect("Another Data Source exists with this name");
    EXPECT_FALSE(RenameDataSource(&ui, "Store", "taken"));
    EXPECT_FALSE(RenameDataSource(&ui, "Store", "STORE"));
    EXPECT_FALSE(RenameDataSource(&ui, "Store", ""));
    EXPECT_EQ(Listing(), before);
}

TEST_F(DataSourcesTest, ListDataSourcesFiltersByKind)
{
    LoadThreeSources();
    std::vector<DataSourceRow> rows;
    EXPECT_EQ(ListDataSources(nullptr, 'R', &rows), 3);
    EXPECT_EQ(ListDataSources(nullptr, 'T', nullptr), 0);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].typeText, "RF");
    EXPECT_EQ(rows[1].name, "Bravo");
}

// Recorder set-up software types its recorder "OTH"; with an R group describing it, it is listed (and
// so edited) with the recorders. An "OTH" source without one is listed only among all sources.
TEST_F(DataSourcesTest, AnOtherSourceThatAnRGroupDescribesIsListedAsARecorder)
{
    LoadText("G\\DSI\\N:4;\nG\\DSI-1:HEIM;\nG\\DST-1:OTH;\nG\\DSI-2:LOOSE;\nG\\DST-2:OTH;\nG\\DSI-3:REC;\n"
             "G\\DST-3:STO;\nG\\DSI-4:AIR;\nG\\DST-4:RF;\nR-1\\ID:HEIM;\nR-2\\ID:REC;\nT-1\\ID:AIR;\n",
             2007);
    std::vector<DataSourceRow> rows;
    EXPECT_EQ(ListDataSources(nullptr, 'T', &rows), 2);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "HEIM");
    EXPECT_EQ(rows[0].typeText, "Other");
    EXPECT_EQ(rows[1].name, "REC");
    EXPECT_EQ(ListDataSources(nullptr, 'R', nullptr), 1);
    EXPECT_EQ(ListDataSources(nullptr, 'O', nullptr), 1);  // LOOSE
    EXPECT_EQ(ListDataSources(nullptr, 0, nullptr), 4);
    EXPECT_EQ(GetDataSource(nullptr, 1, nullptr, nullptr), 'O');  // the G list's own kind stays
}

}  // namespace
}  // namespace vexa

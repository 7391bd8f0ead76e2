// tests/document/data_link_resolve_test.cpp: sources offered for unresolved data links; real files' sources and links.
#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/app_globals.h"
#include "document/data_link_resolve.h"
#include "document/data_links.h"
#include "document/data_sources.h"
#include "document/irig_edition.h"
#include "document/links_fixture.h"
#include "document/reindex.h"
#include "parserkit/translator_sdk.h"
#include "platform/file_stream.h"
#include "support/fake_user_interaction.h"
#include "xmlexport/tmats_xml_writer.h"
#include "xmlimport/tmats_xml_importer.h"

namespace vexa {
namespace {

using test::FakeUserInteraction;

class DataLinkResolveTest : public test::LinksTest {};

// Two sources; P group 2 ("Lost") and its D group are named by no multiplex or recorder group.
constexpr const char* kTwoSourcesAndALostLink =
    "G\\106:07;\nG\\DSI\\N:2;\nG\\DSI-1:One;\nG\\DST-1:RF;\nG\\DSI-2:Two;\nG\\DST-2:TAP;\n"
    "T-1\\ID:One;\nR-1\\ID:Two;\nR-1\\N:1;\nR-1\\CDLN-1:Recorded;\n"
    "M-1\\ID:One;\nM-1\\BB\\DLN:Known;\n"
    "P-1\\DLN:Known;\nP-2\\DLN:Lost;\nP-3\\DLN:Recorded;\nD-1\\DLN:Lost;\nD-2\\DLN:Known;\n";

constexpr const char* kUnresolvedLost = "PCM Format definition was found with an unresolved data link name (Lost)";

TEST_F(DataLinkResolveTest, YesCreatesASourceWithItsTAndMGroups)
{
    LoadText(kTwoSourcesAndALostLink, 2007);
    FakeUserInteraction ui;
    ui.Expect(kUnresolvedLost, Answer::Yes);  // once, although D group 1 carries the same name
    EXPECT_TRUE(ResolveDataLinkNames(&ui));
    test::ExpectMatchesGolden(ReadWorkFile(kWorkFileGeneral), "document/links/resolved_general.golden");
    EXPECT_EQ(ReadWorkFile("[vexa]DSRCE.T02"), "T-2\\ID:Data Source #3;\nT-2\\SCO\\N:0;\n");
    EXPECT_EQ(ReadWorkFile("[vexa]MULT.M02"), "M-2\\ID:Data Source #3;\nM-2\\BB\\DLN:Lost;\nM-2\\BSG1:PCM;\n");
    EXPECT_TRUE(Globals().changed);
    EXPECT_EQ(GetDataSourceCount(nullptr), 3);

    ResetGlobals();
    Globals().documentEdition = 2007;
    EXPECT_TRUE(ResolveDataLinkNames(&ui));  // resolved now: nothing is asked again
    EXPECT_FALSE(Globals().changed);
}

TEST_F(DataLinkResolveTest, NoCreatesNothing)
{
    LoadText(kTwoSourcesAndALostLink, 2007);
    const std::string before = Listing();
    FakeUserInteraction ui;
    ui.Expect(kUnresolvedLost, Answer::No);
    EXPECT_TRUE(ResolveDataLinkNames(&ui));
    EXPECT_EQ(Listing(), before);
    EXPECT_FALSE(Globals().changed);
}

// Streams that a P group embeds or merges need no source; a bus link of the same name still does.
TEST_F(DataLinkResolveTest, AsynchronousStreamsAreNotAskedAbout)
{
    LoadText("G\\DSI\\N:1;\nG\\DSI-1:One;\nT-1\\ID:One;\nM-1\\ID:One;\nM-1\\BB\\DLN:Main;\n"
             "P-1\\DLN:Main;\nP-1\\AEF\\N:1;\nP-1\\AEF\\DLN-1:Embedded;\nP-1\\ADM\\N:1;\nP-1\\ADM\\DMN-1:Merged;\n"
             "P-2\\DLN:Embedded;\nP-3\\DLN:Merged;\nD-1\\DLN:Embedded;\nB-1\\DLN:Merged;\n",
             2007);
    FakeUserInteraction ui;
    ui.Expect("A 1553 definition was found with an unresolved data link name (Merged)", Answer::No);
    EXPECT_TRUE(ResolveDataLinkNames(&ui));
}

// "Data Source #n" takes the first number that no source, and no source group, holds already
// (compared without regard to case): here #2 is in the G list and #3 is a recorder's ID.
TEST_F(DataLinkResolveTest, ANewSourceNameIsOneNoSourceHolds)
{
    LoadText("G\\106:07;\nG\\DSI\\N:1;\nG\\DSI-1:Data Source #2;\nG\\DST-1:RF;\nT-1\\ID:Data Source #2;\n"
             "R-1\\ID:data source #3;\nM-1\\ID:Data Source #2;\nM-1\\BB\\DLN:L1;\nP-1\\DLN:L1;\nP-2\\DLN:L2;\n",
             2007);
    FakeUserInteraction ui;
    ui.Expect("PCM Format definition was found with an unresolved data link name (L2)", Answer::Yes);
    EXPECT_TRUE(ResolveDataLinkNames(&ui));
    std::vector<std::string> names;
    EXPECT_EQ(CollectDataSourceNames(nullptr, &names), 2);
    EXPECT_EQ(names, (std::vector<std::string>{"Data Source #2", "Data Source #4"}));
    EXPECT_EQ(ReadWorkFile("[vexa]DSRCE.T02"), "T-2\\ID:Data Source #4;\nT-2\\SCO\\N:0;\n");
    EXPECT_EQ(ReadWorkFile("[vexa]MULT.M02"), "M-2\\ID:Data Source #4;\nM-2\\BB\\DLN:L2;\nM-2\\BSG1:PCM;\n");
}

TEST_F(DataLinkResolveTest, CancelEndsThePassesWithFalse)
{
    LoadText(kTwoSourcesAndALostLink, 2007);
    FakeUserInteraction ui;
    ui.CancelAfterPolls(1);
    EXPECT_FALSE(ResolveDataLinkNames(&ui));
}

TEST_F(DataLinkResolveTest, TooManyMultiplexLinksAbortWithoutAsking)
{
    std::string text = "M-1\\ID:X;\nM-1\\SI\\N:99;\n";
    for (int k = 1; k <= 99; ++k)
        text += "M-1\\SI\\DLN-" + std::to_string(k) + ":L" + std::to_string(k) + ";\n";
    LoadText(text + "P-1\\DLN:Lost;\n", 2007);
    FakeUserInteraction ui;
    ui.Expect("Too many data link names found in the Multiplex section");
    EXPECT_FALSE(ResolveDataLinkNames(&ui));
}

// The edition a real file is worked in: the newest edition at or before the one its G\106 names.
int SampleEdition(const std::filesystem::path& file)
{
    std::smatch match;
    const std::string text = test::ReadFileBytes(file);
    if (!std::regex_search(text, match, std::regex(R"(G\\106:\s*(\d{1,2}))")))
        return kNewestEdition;
    const int year = IrigRevToYear(std::stoi(match[1]));
    int edition = kEditions.front().year;
    for (const EditionInfo& known : kEditions)
        if (known.year <= year)
            edition = known.year;
    return edition;
}

// Every real file: once its gaps are closed (real files number their groups with gaps: P-10 first,
// B-2 first, M-2 first; re-indexing with no source deleted closes them, since groups refer to each
// other by name, not by number) it lists a data source, each of its PCM links is found by name, and
// every link resolves without a question. The files listed also give what a reader expects to find:
// their data sources and the links of their groups.
TEST_F(DataLinkResolveTest, RealFilesListTheirSourcesAndLinksOnceGapsAreClosed)
{
    VEXA_REQUIRE_ANCHOR_FOLDER("samples/text");
    struct Expected {
        std::vector<std::string> sources;  // "type text: name"
        int pcmLinks;                      // P groups with a link name
        const char* firstPcmLink;
        const char* firstBusLink;          // "" when the file has no B group
        int recorderLinks;                 // distinct links and names the recorder channels give
    };
    const std::map<std::string, Expected> kExpected = {
        {"heim-d200f-iliad-1553-pcm-g106-07.tmats", {{"Other: DATASOURCE"}, 8, "PIT_WDAU,0,WDAU-2016-1", "UAR-1", 28}},
        {"heim-d200f-iliad-g106-06.tmats", {{"Other: DATASOURCE"}, 0, "", "UAR40-1-1", 4}},
        {"heim-d200f-iliad-video-pcm-g106-09.tmats", {{"Direct Source: DATASOURCE"}, 8, "PCM-1", "", 29}},
        {"heim-gss100-pcm-g106-07.tmats", {{"Other: DATASOURCE"}, 8, "PN15 20Mbit", "", 69}},
        {"videovoice-m2300-event-g106-7.tmats", {{"Storage: 2300V1"}, 4, "PCMInChan1", "1553InChan1", 19}},
        {"wideband-drs8500x-discrete-g106-11.tmats", {{"Storage: DRS8500X-026"}, 0, "", "", 59}},
    };
    std::vector<std::filesystem::path> samples;
    for (const auto& entry : std::filesystem::directory_iterator(test::AnchorPath("samples/text")))
        samples.push_back(entry.path());
    std::sort(samples.begin(), samples.end());
    ASSERT_FALSE(samples.empty());
    size_t expectedFound = 0;
    for (const std::filesystem::path& sample : samples) {
        const std::string file = sample.filename().string();
        SCOPED_TRACE(file);
        LoadFile(sample.string(), SampleEdition(sample));
        ASSERT_TRUE(ReindexTmatsSections(nullptr, "", {}));
        std::vector<DataSourceRow> rows;
        (void)ListDataSources(nullptr, 0, &rows);
        std::vector<std::string> sources;
        for (const DataSourceRow& row : rows)
            sources.push_back(row.typeText + ": " + row.name);
        EXPECT_FALSE(sources.empty());
        std::vector<std::string> pcm;
        const int pcmLinks = CountPcmLinks(&pcm);
        for (const std::string& link : pcm)
            EXPECT_GE(FindDataLink(nullptr, 'P', link), 1) << link;
        std::vector<std::string> recorder;
        CollectRecorderLinks(nullptr, nullptr, recorder);
        {
            FakeUserInteraction ui;  // a question about an unresolved link fails the test
            EXPECT_TRUE(ResolveDataLinkNames(&ui));
        }

        const auto expected = kExpected.find(file);
        if (expected != kExpected.end()) {
            ++expectedFound;
            const Expected& e = expected->second;
            EXPECT_EQ(sources, e.sources);
            EXPECT_EQ(pcmLinks, e.pcmLinks);
            EXPECT_EQ(pcm.empty() ? "" : pcm.front(), e.firstPcmLink);
            if (*e.firstBusLink != '\0')
                EXPECT_EQ(FindDataLink(nullptr, 'B', e.firstBusLink), 1);
            else
                EXPECT_EQ(FindDataLink(nullptr, 'B', ""), -1);  // no B group at all
            EXPECT_EQ(static_cast<int>(recorder.size()), e.recorderLinks);
        }
        RemoveWorkFolder();
        ASSERT_TRUE(MakeWorkFolder(nullptr, (dir_.Path().filename().string() + "/work").c_str(), false));
    }
    EXPECT_EQ(expectedFound, kExpected.size()) << "a file with expectations is missing from the folder";
}

// Every real file exported to TMATS XML and imported back opens without a question about a data link:
// the links its recorder channels' multiplex groups name come back with those groups.
TEST_F(DataLinkResolveTest, RealFilesBackFromXmlResolveEveryLinkWithoutAQuestion)
{
    VEXA_REQUIRE_ANCHOR_FOLDER("samples/text");
    std::vector<std::filesystem::path> samples;
    for (const auto& entry : std::filesystem::directory_iterator(test::AnchorPath("samples/text")))
        samples.push_back(entry.path());
    std::sort(samples.begin(), samples.end());
    ASSERT_FALSE(samples.empty());
    for (const std::filesystem::path& sample : samples) {
        SCOPED_TRACE(sample.filename().string());
        const std::string xml = dir_.File("back.xml");
        const std::string back = dir_.File("back.tmt");
        {
            TranslatorSdk kit;
            ASSERT_TRUE(kit.ParseTmatsFile(nullptr, nullptr, sample.string()));
            ASSERT_TRUE(ConvertTmatsToXml(nullptr, kit, nullptr, nullptr, xml, nullptr));
        }
        FakeUserInteraction importUi;
        TmatsXmlImporter importer;
        ASSERT_EQ(importer.Convert(&importUi, xml, back, {}, false), XmlImportOutcome::Written);
        RemoveWorkFolder();
        ASSERT_TRUE(MakeWorkFolder(nullptr, (dir_.Path().filename().string() + "/work").c_str(), false));
        LoadFile(back, SampleEdition(sample));
        ASSERT_TRUE(ReindexTmatsSections(nullptr, "", {}));
        FakeUserInteraction ui;  // a question about an unresolved link fails the test
        EXPECT_TRUE(ResolveDataLinkNames(&ui));
        RemoveWorkFolder();
        ASSERT_TRUE(MakeWorkFolder(nullptr, (dir_.Path().filename().string() + "/work").c_str(), false));
    }
}

}  // namespace
}  // namespace vexa

// tests/app/data_source_copy_test.cpp: importing a data source from another TMATS file and duplicating one.
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/data_source_copy.h"
#include "app/document_road.h"
#include "conversion/conversion_store.h"
#include "document/app_globals.h"
#include "document/data_links.h"
#include "document/data_sources.h"
#include "document/error_log.h"
#include "document/ini_reading.h"
#include "document/open_save_fixture.h"
#include "document/work_folder.h"
#include "pcm/measurement_name_registry.h"
#include "platform/text_format.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"
#include "toolkit/text_conversions.h"

namespace vexa {
namespace {

namespace fs = std::filesystem;
using test::FakeUserInteraction;

// An RF source whose multiplex carries a PCM link with an embedded stream on its baseband and a bus
// link on a subcarrier; each link has its measurement group, two measurements have conversions.
const char kDocument[] =
    "G\\106:07;\nG\\DSI\\N:1;\nG\\DSI-1:SRC;\nG\\DST-1:RF;\n"
    "T-1\\ID:SRC;\nT-1\\SCO\\N:0;\n"
    "M-1\\ID:SRC;\nM-1\\BSG1:PCM;\nM-1\\BB\\DLN:LNK;\nM-1\\SI\\N:1;\nM-1\\SI\\DLN-1:BUS;\n"
    "V-1\\ID:SRC;\nV-1\\VN:Maker;\n"
    "P-1\\DLN:LNK;\nP-1\\TF:ONE;\nP-1\\F1:16;\nP-1\\AEF\\N:1;\nP-1\\AEF\\DLN-1:EMB;\n"
    "P-2\\DLN:EMB;\nP-2\\TF:ONE;\n"
    "P-3\\DLN:BUS;\nP-3\\TF:1553;\n"
    "D-1\\DLN:LNK;\nD-1\\ML\\N:1;\nD-1\\MLN-1:List;\nD-1\\MN\\N-1:1;\nD-1\\MN-1-1:ALT;\n"
    "D-2\\DLN:EMB;\nD-2\\ML\\N:1;\nD-2\\MLN-1:List;\nD-2\\MN\\N-1:1;\nD-2\\MN-1-1:TEMP;\n"
    "B-1\\DLN:BUS;\nB-1\\TK1:1;\n"
    "C-1\\DCN:ALT;\nC-1\\DCT:NON;\n"
    "C-2\\DCN:TEMP;\nC-2\\DCT:NON;\n";

// Each test opens TMATS text as the current document, runs a lookup, a copy or an import, mostly
// with scripted answers, and then checks the groups, often by reading their work files. The open
// document, the measurement name registry and the globals are shared state, so set-up and
// tear-down have to bring them back to a known start.
class DataSourceCopyTest : public test::DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        ResetMeasurementNameRegistry();
        // This setting makes a name that another stream already uses a reported conflict, which
        // the later test of colliding prefixed names counts on.
        SetCheckForDupMeasurements(true, false);
    }
    void TearDown() override
    {
        (void)CloseTmatsFile(nullptr, false);
        ResetMeasurementNameRegistry();
        DocumentTest::TearDown();
    }
    // Writes the text to a file and loads it as the current document. A failed ASSERT leaves only
    // this helper, not the test that called it, so later failures in the same test may just follow
    // from this one.
    void Open(const std::string& text, const std::string& name = "document.tma")
    {
        const std::string path = dir_.File(name);
        test::WriteFileBytes(path, text);
        ASSERT_TRUE(ProcessTmatsFile(nullptr, path, false, false));
    }
    // The file name is fixed and differs from the default name in Open, so the file to import does
    // not overwrite the one the document was loaded from. A second call in one test replaces the
    // first file.
    std::string WriteOther(const std::string& text)
    {
        const std::string path = dir_.File("other.tma");
        test::WriteFileBytes(path, text);
        return path;
    }
    // Reads one group's work file, for example Group('P', 4) for P-4. T, R, M and V belong to
    // sources and take their file name from DataSourceFileName; the other letters belong to links.
    // An absent file gives a marker text, so absence can be compared like any content and is not
    // confused with an empty file.
    static std::string Group(char letter, int n)
    {
        std::string name;
        if (letter == 'T' || letter == 'R' || letter == 'M' || letter == 'V')
            EXPECT_TRUE(DataSourceFileName(letter, n, &name));
        else
            EXPECT_TRUE(DataLinkFileName(letter, n, &name));
        return WorkFileExists("%s", name.c_str()) ? ReadWorkFile(name) : std::string("<missing>");
    }
    static std::string Log() { return WorkFileExists("%s", kErrorLogName) ? ReadWorkFile(kErrorLogName) : ""; }
};

TEST_F(DataSourceCopyTest, FindsEveryGroupTheSourceNames)
{
    Open(kDocument);
    const std::vector<SourceBundle> bundles = FindSourceBundles(IndexDocumentGroups(), 'R');
    ASSERT_EQ(bundles.size(), 1u);
    EXPECT_EQ(bundles[0].name, "SRC");
    EXPECT_EQ(bundles[0].typeCode, "RF");
    // The type shown is that of the first link, LNK with TF:ONE, although BUS is a 1553 stream.
    EXPECT_EQ(bundles[0].streamType, "PCM (Class 1)");
    // Links named by the multiplex come first, baseband before subcarrier. EMB is reached only
    // through P-1\AEF\DLN-1 and so comes after both.
    EXPECT_EQ(bundles[0].links, (std::vector<std::string>{"LNK", "BUS", "EMB"}));
    // The source's own groups lead, then each link brings its P group and its D or B group, in the
    // order of links: LNK gives P-1 and D-1, BUS gives P-3 and B-1, EMB gives P-2 and D-2. A copy
    // gets its new numbers in this order.
    EXPECT_EQ(bundles[0].groups,
              (std::vector<std::string>{"T-1", "M-1", "V-1", "P-1", "D-1", "P-3", "B-1", "P-2", "D-2"}));
    // No tape source.
    EXPECT_TRUE(FindSourceBundles(IndexDocumentGroups(), 'T').empty());
}

// The duplicate of a source takes the next numbers and "-1" names; references follow the new names.
TEST_F(DataSourceCopyTest, DuplicateRenumbersAndRenamesEveryGroup)
{
    Open(kDocument);
    FakeUserInteraction ui;
    // No keeps the measurement names as they are, so the editor is not needed and nullptr can be
    // passed for it.
    ui.Expect("prefix and/or suffix", Answer::No);
    // The lower-case name still finds SRC: the lookup ignores case.
    ASSERT_TRUE(CopyDataSourceFiles(&ui, "src", 'R', nullptr));
    EXPECT_TRUE(ui.AllExpectationsMet());
    EXPECT_TRUE(Globals().changed);
    EXPECT_EQ(GetDataSourceCount(nullptr), 2);
    std::string name;
    std::string type;
    EXPECT_EQ(GetDataSource(nullptr, 2, &name, &type), 'R');
    EXPECT_EQ(name, "SRC-1");
    EXPECT_EQ(type, "RF");
    EXPECT_EQ(Group('T', 2), "T-2\\ID:SRC-1;\nT-2\\SCO\\N:0;\n");
    EXPECT_EQ(Group('M', 2), "M-2\\ID:SRC-1;\nM-2\\BSG1:PCM;\nM-2\\BB\\DLN:LNK-1;\nM-2\\SI\\N:1;\nM-2\\SI\\DLN-1:BUS-1;\n");
    // P-1 to P-3 are taken, so the copies start at 4 and follow the order of links, not the old
    // numbers: LNK, BUS and EMB become P-4, P-5 and P-6, although EMB was P-2 and BUS was P-3.
    EXPECT_EQ(Group('P', 4), "P-4\\DLN:LNK-1;\nP-4\\TF:ONE;\nP-4\\F1:16;\nP-4\\AEF\\N:1;\nP-4\\AEF\\DLN-1:EMB-1;\n");
    EXPECT_EQ(Group('P', 5), "P-5\\DLN:BUS-1;\nP-5\\TF:1553;\n");
    EXPECT_EQ(Group('P', 6), "P-6\\DLN:EMB-1;\nP-6\\TF:ONE;\n");
    // Numbers run per letter: two D groups exist, so the next is D-3, while the link it belongs to
    // is P-4. The DLN value joins the two, not the number.
    EXPECT_EQ(Group('D', 3), "D-3\\DLN:LNK-1;\nD-3\\ML\\N:1;\nD-3\\MLN-1:List;\nD-3\\MN\\N-1:1;\nD-3\\MN-1-1:ALT;\n");
    EXPECT_EQ(Group('D', 4), "D-4\\DLN:EMB-1;\nD-4\\ML\\N:1;\nD-4\\MLN-1:List;\nD-4\\MN\\N-1:1;\nD-4\\MN-1-1:TEMP;\n");
    EXPECT_EQ(Group('B', 2), "B-2\\DLN:BUS-1;\nB-2\\TK1:1;\n");
    EXPECT_EQ(Group('V', 2), "V-2\\ID:SRC-1;\nV-2\\VN:Maker;\n");
    // The original is untouched, and the renames were logged.
    EXPECT_EQ(Group('M', 1), "M-1\\ID:SRC;\nM-1\\BSG1:PCM;\nM-1\\BB\\DLN:LNK;\nM-1\\SI\\N:1;\nM-1\\SI\\DLN-1:BUS;\n");

    // The copy is a source of its own: found by name with the same groups under new numbers.
    const std::vector<SourceBundle> bundles = FindSourceBundles(IndexDocumentGroups(), 'R');
    ASSERT_EQ(bundles.size(), 2u);
    EXPECT_EQ(bundles[1].name, "SRC-1");
    EXPECT_EQ(bundles[1].groups,
              (std::vector<std::string>{"T-2", "M-2", "V-2", "P-4", "D-3", "P-5", "B-2", "P-6", "D-4"}));
}

TEST_F(DataSourceCopyTest, DuplicateWithAPrefixRenamesMeasurementsAndCopiesTheirConversions)
{
    Open(kDocument);
    FakeUserInteraction ui;
    ui.Expect("prefix and/or suffix", Answer::Yes);
    bool edited = false;
    // The editor gets the prefix and suffix by reference, changes them in place and returns true
    // to accept. The prefix arrives empty because none has been kept from an earlier copy.
    const PrefixSuffixEditor edit = [&edited](std::string& prefix, std::string& suffix) {
        edited = true;
        EXPECT_EQ(prefix, "");
        prefix = "X_";
        suffix = "";
        return true;
    };
    ASSERT_TRUE(CopyDataSourceFiles(&ui, "SRC", 'R', edit));
    EXPECT_TRUE(edited);
    EXPECT_NE(Group('D', 3).find("D-3\\MN-1-1:X_ALT;\n"), std::string::npos);
    EXPECT_NE(Group('D', 4).find("D-4\\MN-1-1:X_TEMP;\n"), std::string::npos);
    EXPECT_TRUE(FindConversionFile("X_ALT", nullptr));
    EXPECT_TRUE(FindConversionFile("X_TEMP", nullptr));
    EXPECT_TRUE(FindConversionFile("ALT", nullptr));
    // The new names belong to the new streams.
    EXPECT_EQ(MeasurementNameLinkNumber("X_ALT"), 4);
    // The registry answers with link numbers, not D numbers: X_TEMP is in D-4, whose link EMB-1 is
    // P-6, and X_ALT is in D-3, whose link LNK-1 is P-4.
    EXPECT_EQ(MeasurementNameLinkNumber("X_TEMP"), 6);
    // The prefix is kept for the next time.
    std::string kept;
    (void)ReadProfileString(kSectionStreamImport, kKeyImportPrefix, "", &kept, Globals().iniPath);
    EXPECT_EQ(kept, "X_");
}

// While duplicate names are refused, a prefixed name another stream already uses is reported: the first
// few by name, the rest as a count. Each copy is still written (the user may rename it later).
TEST_F(DataSourceCopyTest, DuplicateReportsPrefixedNamesAnotherStreamUses)
{
    std::string text = "G\\106:07;\nG\\DSI\\N:2;\nG\\DSI-1:SRC;\nG\\DST-1:RF;\nG\\DSI-2:OTHER;\nG\\DST-2:RF;\n"
                       "T-1\\ID:SRC;\nT-2\\ID:OTHER;\nM-1\\ID:SRC;\nM-1\\BB\\DLN:LNK;\nM-2\\ID:OTHER;\n"
                       "M-2\\BB\\DLN:L2;\nP-1\\DLN:LNK;\nP-1\\TF:ONE;\nP-2\\DLN:L2;\nP-2\\TF:ONE;\n"
                       "D-1\\DLN:LNK;\nD-1\\ML\\N:1;\nD-1\\MLN-1:List;\nD-1\\MN\\N-1:8;\n"
                       "D-2\\DLN:L2;\nD-2\\ML\\N:1;\nD-2\\MLN-1:List;\nD-2\\MN\\N-1:8;\n";
    // Stream 1 gets M1 to M8 and stream 2 gets X_M1 to X_M8, so the prefix X_ makes all eight
    // copied names collide with stream 2.
    for (int i = 1; i <= 8; ++i) {
        text += FormatText("D-1\\MN-1-%d:M%d;\n", i, i);
        text += FormatText("D-2\\MN-1-%d:X_M%d;\n", i, i);
    }
    Open(text);
    // Registers the document's names under their streams, which gives the copy's check an owner to
    // report: stream 2 for X_M1 to X_M8.
    ASSERT_TRUE(RebuildMeasurementNameRegistry(nullptr));
    FakeUserInteraction ui;
    ui.Expect("prefix and/or suffix", Answer::Yes);
    for (int i = 1; i <= 5; ++i)
        ui.Expect(FormatText("Measurement 'X_M%d' is already being used in stream #2", i));
    // Eight collisions less the five reported by name leave three for the count.
    ui.Expect("3 more measurement names are already used in other streams.");
    ASSERT_TRUE(CopyDataSourceFiles(&ui, "SRC", 'R', [](std::string& prefix, std::string& suffix) {
        prefix = "X_";
        suffix = "";
        return true;
    }));
    EXPECT_NE(Group('D', 3).find("D-3\\MN-1-8:X_M8;\n"), std::string::npos);
    // The copy carries X_M8 in its D-3 group, yet the registry still answers with stream 2, the
    // first user of the name.
    EXPECT_EQ(MeasurementNameLinkNumber("X_M8"), 2);
}

// A packet stream's messages are in an S group: it is copied with its measurement names prefixed.
TEST_F(DataSourceCopyTest, DuplicateOfAPacketStreamCopiesItsMessageGroup)
{
    // TAP is a type of the T kind, whose source group is R, not T. The stream has no D or B group;
    // its measurement names are in the TMN and SMN commands of S-1.
    Open("G\\106:07;\nG\\DSI\\N:1;\nG\\DSI-1:TAPE;\nG\\DST-1:TAP;\nR-1\\ID:TAPE;\nM-1\\ID:TAPE;\n"
         "M-1\\BB\\DLN:PKT;\nP-1\\DLN:PKT;\nP-1\\TF:PKTM;\nS-1\\DLN:PKT;\nS-1\\TMN-1:M1;\nS-1\\SMN-2:M2;\n");
    FakeUserInteraction ui;
    ui.Expect("prefix and/or suffix", Answer::Yes);
    ASSERT_TRUE(CopyDataSourceFiles(&ui, "TAPE", 'T', [](std::string& prefix, std::string& suffix) {
        prefix = "";
        suffix = "_B";
        return true;
    }));
    EXPECT_EQ(Group('R', 2), "R-2\\ID:TAPE-1;\n");
    EXPECT_EQ(Group('P', 2), "P-2\\DLN:PKT-1;\nP-2\\TF:PKTM;\n");
    EXPECT_EQ(Group('S', 2), "S-2\\DLN:PKT-1;\nS-2\\TMN-1:M1_B;\nS-2\\SMN-2:M2_B;\n");
    EXPECT_EQ(FindSourceBundles(IndexDocumentGroups(), 'T')[0].streamType, "Packet");
}

TEST_F(DataSourceCopyTest, CancelledPrefixQuestionChangesNothing)
{
    Open(kDocument);
    FakeUserInteraction ui;
    ui.Expect("prefix and/or suffix", Answer::Yes);
    // Yes leads to the editor, and an editor that returns false cancels the whole copy, not just
    // the renaming.
    EXPECT_FALSE(CopyDataSourceFiles(&ui, "SRC", 'R', [](std::string&, std::string&) { return false; }));
    EXPECT_EQ(GetDataSourceCount(nullptr), 1);
    EXPECT_EQ(Group('M', 2), "<missing>");
    EXPECT_EQ(Group('P', 4), "<missing>");
    EXPECT_FALSE(Globals().changed);
}

// With every P number taken nothing of the copy is made, the G list included.
TEST_F(DataSourceCopyTest, NoFreeNumberMakesNothing)
{
    Open(kDocument);
    // kDocument already uses P-1 to P-3, so this loop leaves no P number up to 99 free. The files
    // are written directly, under the two-digit name: n = 4 gives P04.
    for (int n = 4; n <= 99; ++n)
        WriteWorkFile(FormatText("[vexa]PCMFMT.P%2.2d", n), FormatText("P-%d\\DLN:X%d;\n", n, n));
    FakeUserInteraction ui;
    ui.Expect("prefix and/or suffix", Answer::No);
    ui.Expect("Unable to create new PCM link.");
    EXPECT_FALSE(CopyDataSourceFiles(&ui, "SRC", 'R', nullptr));
    EXPECT_TRUE(ui.AllExpectationsMet());
    EXPECT_EQ(GetDataSourceCount(nullptr), 1);
    // T-2 and D-3 are free, and T comes before P in the order of groups, so their absence shows
    // that the shortage of P numbers holds back the other groups too.
    EXPECT_EQ(Group('T', 2), "<missing>");
    EXPECT_EQ(Group('D', 3), "<missing>");
}

// The other file: two RF sources (one named as the document's), a recorder whose channel names a bus
// link, and an R-21 group that must not follow R-2.
const char kOther[] =
    "G\\106:07;\r\nG\\DSI\\N:3;\r\nG\\DSI-1:Link;\r\nG\\DST-1:RF;\r\nG\\DSI-2:Far;\r\nG\\DST-2:RF;\r\n"
    "G\\DSI-3:Tape;\r\nG\\DST-3:STO;\r\n"
    "T-1\\ID:Link;\r\nT-1\\SCO\\N:0;\r\nT-2\\ID:Far;\r\n"
    "R-2\\ID:Tape;\r\nR-2\\N:1;\r\nR-2\\CDLN-1:RBUS;\r\nR-2\\EV\\MS-1:RBUS;\r\nR-21\\ID:Other;\r\nR-21\\N:0;\r\n"
    "M-1\\ID:Link;\r\nM-1\\BB\\DLN:PCM;\r\n"
    "P-1\\DLN:PCM;\r\nP-1\\TF:ONE;\r\nP-1\\COM:two\r\nlines;\r\n"
    "D-1\\DLN:PCM;\r\nD-1\\MN-1-1:ALT;\r\nD-1\\MN-1-2:NEW;\r\n"
    "B-1\\DLN:RBUS;\r\nB-1\\MN-1-1-1:W1;\r\n"
    "C-1\\DCN:ALT;\r\nC-1\\DCT:NON;\r\nC-2\\DCN:NEW;\r\nC-2\\DCT:NON;\r\nC-3\\DCN:W1;\r\nC-3\\DCT:NON;\r\n"
    "C-4\\DCN:UNUSED;\r\nC-4\\DCT:NON;\r\n";

// The document already has the sources Link and Link-1 and a conversion of ALT.
const char kHost[] =
    "G\\106:07;\nG\\DSI\\N:2;\nG\\DSI-1:Link;\nG\\DST-1:RF;\nG\\DSI-2:Link-1;\nG\\DST-2:RF;\n"
    "T-1\\ID:Link;\nT-2\\ID:Link-1;\nM-1\\ID:Link;\nM-1\\BB\\DLN:PCM;\nP-1\\DLN:PCM;\nP-1\\TF:ONE;\n"
    "D-1\\DLN:PCM;\nD-1\\MN-1-1:OLD;\nC-1\\DCN:ALT;\nC-1\\DCT:NON;\n";

// Builds the answers for the import's three choices: the file, the source with the wanted name,
// and the prefix. A wanted name that is not in the list returns -1, which the import takes as a
// cancel. When offered is given it must outlive the hooks, because the lambda keeps the pointer.
ImportHooks Hooks(const std::string& path, const std::string& wanted, std::vector<std::string>* offered = nullptr)
{
    ImportHooks hooks;
    hooks.chooseFile = [path](UserInteraction*) { return path; };
    hooks.chooseBundle = [wanted, offered](UserInteraction*, const std::string& title,
                                           const std::vector<SourceBundle>& bundles) {
        EXPECT_NE(title.find("Stream To Import"), std::string::npos);
        int chosen = -1;
        // There is no early exit on a match, because every bundle has to be recorded in offered,
        // as name, first link and stream type. A source without links leaves the middle part
        // empty.
        for (size_t i = 0; i < bundles.size(); ++i) {
            if (offered != nullptr)
                offered->push_back(bundles[i].name + "|" + (bundles[i].links.empty() ? "" : bundles[i].links[0]) + "|" +
                                   bundles[i].streamType);
            if (bundles[i].name == wanted)
                chosen = static_cast<int>(i);
        }
        return chosen;
    };
    hooks.editPrefixSuffix = [](std::string& prefix, std::string& suffix) {
        prefix = "X_";
        suffix = "";
        return true;
    };
    return hooks;
}

TEST_F(DataSourceCopyTest, ImportMakesNamesUniqueAndKeepsOnlyItsOwnGroups)
{
    Open(kHost);
    const std::string other = WriteOther(kOther);
    FakeUserInteraction ui;
    ui.Expect("import EU conversions", Answer::Yes);
    ui.Expect("prefix and/or suffix", Answer::No);
    std::vector<std::string> offered;
    ASSERT_TRUE(ImportDataSourceFromTmats(&ui, 'R', Hooks(other, "Link", &offered)));
    EXPECT_TRUE(ui.AllExpectationsMet());
    // Only RF sources are offered.
    EXPECT_EQ(offered, (std::vector<std::string>{"Link|PCM|PCM (Class 1)", "Far||"}));
    EXPECT_EQ(GetDataSourceCount(nullptr), 3);
    std::string name;
    EXPECT_EQ(GetDataSource(nullptr, 3, &name, nullptr), 'R');
    // Link and Link-1 are both taken in kHost, so the first free name is Link-2.
    EXPECT_EQ(name, "Link-2");
    // The next free number is found per letter: T-3 after the two T groups of kHost, but M-2 in
    // the next check after its one M group. The CRLF line ends of kOther are plain line feeds in
    // the work file.
    EXPECT_EQ(Group('T', 3), "T-3\\ID:Link-2;\nT-3\\SCO\\N:0;\n");
    EXPECT_EQ(Group('M', 2), "M-2\\ID:Link-2;\nM-2\\BB\\DLN:PCM-1;\n");
    // A value over two lines keeps its line break, escaped as in every work file.
    EXPECT_EQ(Group('P', 2), "P-2\\DLN:PCM-1;\nP-2\\TF:ONE;\nP-2\\COM:two\x14\x15lines;\n");
    EXPECT_EQ(Group('D', 2), "D-2\\DLN:PCM-1;\nD-2\\MN-1-1:ALT;\nD-2\\MN-1-2:NEW;\n");
    // R-2 and B-1 of the other file belong to the recorder Tape, so an import of Link leaves them
    // out.
    EXPECT_EQ(Group('R', 1), "<missing>");
    EXPECT_EQ(Group('B', 1), "<missing>");
    // The renames and the conversion left out are in the error log.
    const std::string log = Log();
    EXPECT_NE(log.find("Data Source 'Link' name has been changed to 'Link-2'"), std::string::npos) << log;
    EXPECT_NE(log.find("Data Link 'PCM' name has been changed to 'PCM-1'"), std::string::npos) << log;
    EXPECT_NE(log.find("measurement 'ALT' were not imported"), std::string::npos) << log;
    // ALT has a conversion here already: only NEW's is imported, and the log says why.
    EXPECT_TRUE(FindConversionFile("NEW", nullptr));
    // Only conversions of measurements in the imported links count: no measurement is called
    // UNUSED, and W1 is in the recorder's bus link.
    EXPECT_FALSE(FindConversionFile("UNUSED", nullptr));
    EXPECT_FALSE(FindConversionFile("W1", nullptr));
}

TEST_F(DataSourceCopyTest, ImportWithAPrefixRenamesMeasurementsAndTheirConversions)
{
    Open(kHost);
    const std::string other = WriteOther(kOther);
    FakeUserInteraction ui;
    ui.Expect("import EU conversions", Answer::Yes);
    ui.Expect("prefix and/or suffix", Answer::Yes);
    ASSERT_TRUE(ImportDataSourceFromTmats(&ui, 'R', Hooks(other, "Link")));
    EXPECT_EQ(Group('D', 2), "D-2\\DLN:PCM-1;\nD-2\\MN-1-1:X_ALT;\nD-2\\MN-1-2:X_NEW;\n");
    // Here ALT's conversion does come in, unlike in the test before: the clash is judged by the
    // new name, and kHost has no conversion for X_ALT.
    EXPECT_TRUE(FindConversionFile("X_ALT", nullptr));
    EXPECT_TRUE(FindConversionFile("X_NEW", nullptr));
    EXPECT_FALSE(FindConversionFile("NEW", nullptr));
}

TEST_F(DataSourceCopyTest, ImportOfARecorderTakesItsChannelLinks)
{
    Open(kHost);
    const std::string other = WriteOther(kOther);
    FakeUserInteraction ui;
    ui.Expect("import EU conversions", Answer::No);
    ui.Expect("prefix and/or suffix", Answer::No);
    // Makes RBUS a taken name and B-1 a taken number, so the import has to produce RBUS-1 and B-2.
    WriteWorkFile("[vexa]PCM1553.B01", "B-1\\DLN:RBUS;\n");  // the document has a link of that name
    std::vector<std::string> offered;
    ASSERT_TRUE(ImportDataSourceFromTmats(&ui, 'T', Hooks(other, "Tape", &offered)));
    // Other is not in the G list of kOther but has the group R-21, and that is enough to be
    // offered. Tape shows 1553 although the file has no P group for RBUS, only a B group.
    EXPECT_EQ(offered, (std::vector<std::string>{"Tape|RBUS|1553", "Other||"}));
    std::string type;
    EXPECT_EQ(GetDataSource(nullptr, 3, nullptr, &type), 'T');
    EXPECT_EQ(type, "STO");
    // The channel's link and the event source that names it follow the new link name.
    EXPECT_EQ(Group('R', 1), "R-1\\ID:Tape;\nR-1\\N:1;\nR-1\\CDLN-1:RBUS-1;\nR-1\\EV\\MS-1:RBUS-1;\n");
    EXPECT_EQ(Group('B', 2), "B-2\\DLN:RBUS-1;\nB-2\\MN-1-1-1:W1;\n");
    EXPECT_EQ(Group('R', 2), "<missing>");  // R-21 is another source
    EXPECT_FALSE(FindConversionFile("W1", nullptr));
}

// A document without a source list gets one: the new source counts (G\DSI\N is written).
TEST_F(DataSourceCopyTest, ImportIntoADocumentWithoutASourceListStartsOne)
{
    Open("G\\106:07;\nG\\PN:Program;\n");
    const std::string other = WriteOther(kOther);
    FakeUserInteraction ui;
    ui.Expect("import EU conversions", Answer::No);
    ui.Expect("prefix and/or suffix", Answer::No);
    ASSERT_TRUE(ImportDataSourceFromTmats(&ui, 'R', Hooks(other, "Far")));
    EXPECT_EQ(GetDataSourceCount(nullptr), 1);
    std::string name;
    std::string type;
    EXPECT_EQ(GetDataSource(nullptr, 1, &name, &type), 'R');
    EXPECT_EQ(name, "Far");
    EXPECT_EQ(type, "RF");
    EXPECT_EQ(Group('T', 1), "T-1\\ID:Far;\n");
    EXPECT_EQ(Group('M', 1), "<missing>");  // Far has no multiplex group: nothing else is copied
    EXPECT_EQ(Group('P', 1), "<missing>");
    // The status line said what was going on, and is cleared again.
    ASSERT_FALSE(ui.StatusTexts().empty());
    EXPECT_EQ(ui.StatusTexts().at(2), "");
}

// Walks through the cancels in the order the import reaches them: stop 0 picks no source, before
// any question is asked; stop 1 answers Cancel to the conversions question; stop 2 gets through to
// the prefix editor and refuses there.
TEST_F(DataSourceCopyTest, ImportStopsWithoutChangeAtEveryCancel)
{
    Open(kHost);
    const std::string other = WriteOther(kOther);
    const std::string before = Group('M', 1) + Group('P', 1);
    for (int stop = 0; stop < 3; ++stop) {
        SCOPED_TRACE(stop);
        FakeUserInteraction ui;
        ImportHooks hooks = Hooks(other, stop == 0 ? "none" : "Link");
        if (stop >= 1)
            ui.Expect("import EU conversions", stop == 1 ? Answer::Cancel : Answer::No);
        if (stop == 2) {
            ui.Expect("prefix and/or suffix", Answer::Yes);
            hooks.editPrefixSuffix = [](std::string&, std::string&) { return false; };
        }
        EXPECT_FALSE(ImportDataSourceFromTmats(&ui, 'R', hooks));
        EXPECT_TRUE(ui.AllExpectationsMet());
        EXPECT_EQ(GetDataSourceCount(nullptr), 2);
        EXPECT_EQ(Group('T', 3), "<missing>");
        EXPECT_EQ(Group('M', 1) + Group('P', 1), before);
    }
}

TEST(MeasurementPrefixSuffixTest, OnlyMeasurementNameCommandsAreRenamed)
{
    struct Case {
        const char* group;
        const char* code;
        bool renamed;
    };
    // Group letter and code decide together, without regard to case: DCN in C groups, MN with a
    // plain index in D and B groups, and TMN, HMN and SMN in S groups. MN\N-1 holds a count and
    // MLN-1 a list name, so they stay as they are, and so does MN-1 in an S or P group.
    const Case cases[] = {{"C-7", "DCN", true},      {"c-7", "dcn", true},     {"C-7", "DCT", false},
                          {"D-1", "MN-1-2", true},   {"D-1", "MN\\N-1", false}, {"D-1", "MLN-1", false},
                          {"B-2", "MN-1-1-1", true}, {"S-1", "TMN-1", true},   {"S-1", "HMN-2", true},
                          {"S-1", "SMN-3", true},    {"S-1", "MN-1", false},   {"P-1", "MN-1", false},
                          {"", "DCN", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.group) + "\\" + c.code);
        std::string value = "ALT";
        EXPECT_EQ(ApplyMeasurementPrefixSuffix("pre_", "_suf", c.group, c.code, value), c.renamed);
        EXPECT_EQ(value, c.renamed ? "pre_ALT_suf" : "ALT");
    }
}

// Duplicating and importing every source of every real file keeps every group the source names:
// the copy has the same groups with the same commands, under new numbers and names.
TEST_F(DataSourceCopyTest, EveryRealSourceDuplicatesAndImportsWithAllItsGroups)
{
    VEXA_REQUIRE_ANCHOR_FOLDER("samples/text");
    std::vector<fs::path> samples;
    for (const auto& entry : fs::directory_iterator(test::AnchorPath("samples/text")))
        samples.push_back(entry.path());
    // directory_iterator gives the files in no set order; sorting makes runs comparable.
    std::sort(samples.begin(), samples.end());
    ASSERT_FALSE(samples.empty());
    int copies = 0;
    for (const fs::path& sample : samples) {
        SCOPED_TRACE(sample.filename().string());
        // A duplicate copies within the sample itself, while an import takes the sample from disk
        // into a document that has no sources yet.
        for (const bool import : {false, true}) {
            SCOPED_TRACE(import ? "import" : "duplicate");
            if (import)
                Open("G\\106:07;\n", "empty.tma");
            else
                ASSERT_TRUE(ProcessTmatsFile(nullptr, sample.string(), false, false));
            // Built once, before the copies. In duplicate mode the document grows with every copy,
            // but the bundles come from this index, so a copy is not itself copied again and the
            // old commands stay at hand for the comparison.
            GroupIndex from;
            if (import)
                ASSERT_TRUE(IndexTmatsFile(sample.string(), from));
            else
                from = IndexDocumentGroups();
            for (const char kind : {'R', 'T'}) {
                const std::vector<SourceBundle> bundles = FindSourceBundles(from, kind);
                for (const SourceBundle& bundle : bundles) {
                    SCOPED_TRACE(bundle.name);
                    SourceCopyResult result;
                    // Calls the copy step directly with default options and no user interaction,
                    // so no question has to be scripted for the samples.
                    ASSERT_TRUE(CopySourceBundle(nullptr, from, bundle, kind, CopyOptions{}, &result));
                    ++copies;
                    const GroupIndex now = IndexDocumentGroups();
                    const std::vector<SourceBundle> after = FindSourceBundles(now, kind);
                    const auto copy = std::find_if(after.begin(), after.end(), [&](const SourceBundle& b) {
                        return b.name == result.sourceName;
                    });
                    ASSERT_NE(copy, after.end());
                    // The same groups in the same order, each under its new number.
                    ASSERT_EQ(copy->groups.size(), bundle.groups.size());
                    for (size_t i = 0; i < bundle.groups.size(); ++i)
                        EXPECT_EQ(copy->groups[i], result.groups[bundle.groups[i]]);
                    // Its links are the source's links under their new names, in the same order.
                    ASSERT_EQ(copy->links.size(), bundle.links.size());
                    for (size_t i = 0; i < bundle.links.size(); ++i)
                        EXPECT_EQ(copy->links[i], result.linkNames[bundle.links[i]]);
                    // Every command came along; only names of the source and its links differ.
                    for (const std::string& group : bundle.groups) {
                        const std::vector<GroupCommand>& old = from.at(group);
                        const std::vector<GroupCommand>& made = now.at(result.groups[group]);
                        ASSERT_EQ(made.size(), old.size()) << group;
                        for (size_t i = 0; i < old.size(); ++i) {
                            EXPECT_TRUE(EqualNoCase(made[i].code, old[i].code));
                            const auto link = result.linkNames.find(old[i].value);
                            if (made[i].value == old[i].value) {
                                // A reference to a renamed link must not stay behind.
                                const bool reference = made[i].code.find("DLN") != std::string::npos;
                                // A link may keep its name when the new document has no clash, so
                                // an unchanged reference is an error only if the link was given a
                                // different name.
                                EXPECT_FALSE(reference && link != result.linkNames.end() && link->second != old[i].value)
                                    << group << "\\" << old[i].code << " still names " << old[i].value;
                                continue;
                            }
                            // A changed value must be one of two things: the source's name,
                            // matched without case, replaced by the new source name, or a link's
                            // name replaced by that link's new one. Any other change, a
                            // measurement name included, fails the test.
                            const bool renamed = (EqualNoCase(old[i].value, bundle.name) &&
                                                  made[i].value == result.sourceName) ||
                                                 (link != result.linkNames.end() && made[i].value == link->second);
                            EXPECT_TRUE(renamed) << group << "\\" << old[i].code << ": " << old[i].value << " -> "
                                                 << made[i].value;
                        }
                    }
                }
            }
            (void)CloseTmatsFile(nullptr, false);
        }
    }
    // Guards against samples that hold no source at all, which would let the test pass without a
    // single copy.
    EXPECT_GT(copies, 0);
}

}  // namespace
}  // namespace vexa

// tests/xmlimport/xml_import_groups_test.cpp: the P, D and C groups made from small XML files written
// by hand, command by command.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_env.h"
#include "xmlimport/tmats_xml_importer.h"

namespace vexa {
namespace {

// The commands of |xml| whose group prefix starts with |letter|, one per entry, without line ends.
std::vector<std::string> Commands(const std::string& xml, char letter, TmatsXmlImporter* used = nullptr)
{
    pugi::xml_document document;
    std::string reason;
    EXPECT_TRUE(TmatsXmlImporter::ParseXml(xml, document, reason)) << reason;
    TmatsXmlImporter local;
    TmatsXmlImporter& importer = used ? *used : local;
    std::string text;
    EXPECT_TRUE(importer.ConvertDocument(document.document_element(), text));
    std::vector<std::string> commands;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == letter)
            commands.push_back(line);
    }
    return commands;
}

std::string Fixture(const std::string& name) { return test::ReadFileBytes(test::FixturePath("xmlimport/" + name)); }

// |xml| with its RevisionLevel text replaced by |level|.
std::string WithRevision(std::string xml, const std::string& level)
{
    const size_t at = xml.find("<RevisionLevel>11<");
    EXPECT_NE(at, std::string::npos);
    return xml.replace(at + 15, 2, level);
}

bool Has(const std::vector<std::string>& commands, const std::string& command)
{
    for (const std::string& c : commands)
        if (c == command)
            return true;
    return false;
}

TEST(XmlImportGroupsTest, PcmFormatGroups)
{
    const std::vector<std::string> expected = {
        "P-1\\DLN:PCM1;", "P-1\\D1:OTHER;", "P-1\\D2:1000000;", "P-1\\D3:U;", "P-1\\D4:Partial;", "P-1\\D8:N/A;",
        "P-1\\TF:ONE;", "P-1\\F1:16;", "P-1\\F2:L;", "P-1\\F3:NO;", "P-1\\MF\\N:4;", "P-1\\MF1:64;", "P-1\\MF3:FPT;",
        "P-1\\MF4:20;", "P-1\\MF5:11111110011010110000;", "P-1\\SYNC1:NS;", "P-1\\SYNC4:2;", "P-1\\MFW1-1:3;",
        "P-1\\MFW2-1:8;", "P-1\\ISF\\N:1;", "P-1\\ISF1-1:ID1;", "P-1\\ISF2-1:ID;", "P-1\\IDC1-1:2;", "P-1\\IDC5-1:D;",
        "P-1\\IDC7-1:1;", "P-1\\IDC9-1:4;", "P-1\\IDC10-1:INC;", "P-1\\MFF\\FDT:EX;", "P-1\\MFF\\N:2;",
        "P-1\\MFF\\MFN-1:3;", "P-1\\MFF\\MFN-2:7;",
        // Every location of a supercommutated format, the same subcommutation under each position.
        "P-1\\AEF\\N:3;", "P-1\\AEF\\DLN-1:EMB;", "P-1\\AEF1-1:3;", "P-1\\AEF2-1:EL;",
        "P-1\\AEF3-1-1:5;", "P-1\\AEF5-1-1:16;", "P-1\\AEF7-1-1:1;", "P-1\\AEF8-1-1-1:1;", "P-1\\AEF9-1-1-1:2;",
        "P-1\\AEF10-1-1-1:3;",
        "P-1\\AEF3-1-2:6;", "P-1\\AEF7-1-2:1;", "P-1\\AEF8-1-2-1:1;", "P-1\\AEF9-1-2-1:2;", "P-1\\AEF10-1-2-1:3;",
        "P-1\\AEF3-1-3:7;", "P-1\\AEF7-1-3:1;", "P-1\\AEF8-1-3-1:1;", "P-1\\AEF9-1-3-1:2;", "P-1\\AEF10-1-3-1:3;",
        // Not supercommutated ("No" is the code NO): the first location only, no location definition.
        "P-1\\AEF\\DLN-2:EMB2;", "P-1\\AEF1-2:NO;", "P-1\\AEF3-2-1:9;", "P-1\\AEF5-2-1:8;", "P-1\\AEF7-2-1:NO;",
        // A count without digits: nothing after the count itself.
        "P-1\\AEF\\DLN-3:EMB3;", "P-1\\AEF1-3:none;",
        "P-1\\FFI1:4;", "P-1\\MLC\\N:1;", "P-1\\MLC1-1:01;", "P-1\\MLC2-1:L2;", "P-1\\FSC\\N:0;",
        "P-1\\ALT\\N:2;", "P-1\\ALT4:R;",
        "P-1\\ADM\\N:1;", "P-1\\ADM\\DMN-1:M1;", "P-1\\ADM\\MP-1:N;", "P-1\\ADM1-1:2;", "P-1\\ADM2-1:FI;",
        "P-1\\ADM3-1-1:11;", "P-1\\ADM4-1:4;", "P-1\\ADM5-1:8;", "P-1\\ADM7-1:OD;", "P-1\\ADM8-1-1:NO;",
        "P-1\\ADM8-1-2:NO;",
        "P-1\\COM:a,b;",
        // Only a bit rate: the count lines; no filtering without its definition type.
        "P-2\\DLN:PCM2;", "P-2\\D2:5;", "P-2\\ISF\\N:0;", "P-2\\AEF\\N:0;", "P-2\\MLC\\N:0;", "P-2\\FSC\\N:0;",
        "P-2\\ADM\\N:0;",
        // The numbers run on over the next data source.
        "P-3\\DLN:PCM3;", "P-3\\ISF\\N:0;", "P-3\\AEF\\N:0;", "P-3\\MLC\\N:0;", "P-3\\FSC\\N:0;", "P-3\\ADM\\N:0;",
    };
    EXPECT_EQ(Commands(Fixture("pcm_format.xml"), 'P'), expected);
}

TEST(XmlImportGroupsTest, PcmFormatFormsOfEarlierEditions)
{
    const std::vector<std::string> commands = Commands(WithRevision(Fixture("pcm_format.xml"), "09"), 'P');
    // Both forms present: the earlier schema's subframe number wins; only the later form present: it is read.
    EXPECT_TRUE(Has(commands, "P-1\\IDC7-1:9;"));
    EXPECT_FALSE(Has(commands, "P-1\\IDC7-1:1;"));
    EXPECT_TRUE(Has(commands, "P-1\\IDC9-1:4;"));
    for (const std::string& command : commands) {
        EXPECT_EQ(command.find("\\AEF7-"), std::string::npos) << command;
        EXPECT_EQ(command.find("\\AEF8-"), std::string::npos) << command;
        EXPECT_EQ(command.find("\\ADM\\MP-"), std::string::npos) << command;
        EXPECT_EQ(command.find("\\ADM8-"), std::string::npos) << command;
    }
    EXPECT_TRUE(Has(commands, "P-1\\AEF3-1-3:7;"));
}

TEST(XmlImportGroupsTest, PcmMeasurementGroups)
{
    const std::vector<std::string> expected = {
        "D-1\\DLN:L1;", "D-1\\SMF\\N:2;", "D-1\\SMF\\SMN-1:ALT0;", "D-1\\SMF\\MFOT-1:O;", "D-1\\SMF\\SMN-2:ALT1;",
        "D-1\\SMF\\MFOT-2:F;", "D-1\\ML\\N:1;", "D-1\\MLN-1:List1;", "D-1\\MN\\N-1:3;",
        "D-1\\MN-1-1:TEMP;", "D-1\\MN1-1-1:DE;", "D-1\\MN3-1-1:M;", "D-1\\LT-1-1:WDFR;", "D-1\\MML\\N-1-1:2;",
        "D-1\\IDCN-1-1:ID1;", "D-1\\MNF\\N-1-1-1:2;", "D-1\\MWL-1-1-1:12;",
        "D-1\\WP-1-1-1-1:5;", "D-1\\WI-1-1-1-1:1;", "D-1\\EWP-1-1-1-1:5;", "D-1\\FP-1-1-1-1:1;", "D-1\\FI-1-1-1-1:1;",
        "D-1\\EFP-1-1-1-1:4;", "D-1\\WFM-1-1-1-1:FW;", "D-1\\WFT-1-1-1-1:D;", "D-1\\WFP-1-1-1-1:1;",
        "D-1\\WP-1-1-1-2:6;", "D-1\\WFM-1-1-1-2:FW;", "D-1\\WFT-1-1-1-2:L;", "D-1\\WFP-1-1-1-2:2;",
        "D-1\\MNF\\N-1-1-2:0;", "D-1\\MWL-1-1-2:12;",
        "D-1\\MN-1-2:TAG;", "D-1\\LT-1-2:TD;", "D-1\\TD\\N-1-2:1;", "D-1\\TD1-1-2:16;", "D-1\\TD2-1-2-1:3;",
        "D-1\\TD3-1-2-1:FW;", "D-1\\TD4-1-2-1:L;", "D-1\\TD5-1-2-1:1;",
        "D-1\\MN-1-3:ODD;", "D-1\\LT-1-3:Other;",
        "D-1\\COM:c;",
        "D-2\\DLN:L2;", "D-2\\SMF\\N:0;", "D-2\\ML\\N:0;",
    };
    EXPECT_EQ(Commands(Fixture("pcm_measurements.xml"), 'D'), expected);
}

TEST(XmlImportGroupsTest, PcmMeasurementFormsOfEachEdition)
{
    const struct {
        const char* level;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    } cases[] = {
        // The group's filter entries that name no measurement are selected names of each list (their
        // tags have no place there).
        {"09",
         {"D-1\\SMF\\N-1:3;", "D-1\\SMF\\SMN-1-1:X;", "D-1\\SMF\\SMN-1-2:ALT0;", "D-1\\SMF\\SMN-1-3:ALT1;",
          "D-1\\MFOT-1-1:F;", "D-1\\EWP-1-1-1-1:5;", "D-1\\EFP-1-1-1-1:4;"},
         {"D-1\\SMF\\N:2;", "D-1\\SMF\\SMN-1:ALT0;", "D-1\\SMF\\MFOT-1:O;", "D-1\\IDCN-1-1:ID1;"}},
        {"07",
         {"D-1\\SMF\\N-1:3;", "D-1\\SMF\\SMN-1-1:X;", "D-1\\SMF\\SMN-1-3:ALT1;"},
         {"D-1\\MFOT-1-1:F;", "D-1\\EWP-1-1-1-1:5;", "D-1\\EFP-1-1-1-1:4;", "D-1\\IDCN-1-1:ID1;"}},
        {"11", {"D-1\\IDCN-1-1:ID1;"}, {"D-1\\SMF\\N-1:1;", "D-1\\MFOT-1-1:F;"}},
    };
    for (const auto& c : cases) {
        TmatsXmlImporter importer;
        const std::vector<std::string> commands =
            Commands(WithRevision(Fixture("pcm_measurements.xml"), c.level), 'D', &importer);
        for (const char* command : c.present)
            EXPECT_TRUE(Has(commands, command)) << c.level << " " << command;
        for (const char* command : c.absent)
            EXPECT_FALSE(Has(commands, command)) << c.level << " " << command;
        // The two tags left out are named.
        const std::vector<std::string>& warnings = importer.Warnings();
        const bool named = std::any_of(warnings.begin(), warnings.end(), [](const std::string& w) {
            return w.find("2 filter/overwrite tag(s) of data link 'L1'") != std::string::npos;
        });
        EXPECT_EQ(named, c.level != std::string("11")) << c.level;
    }
}

// For 106-04 to 106-08 (no end word or frame: a step runs on to the end of the frame) a range that ends
// before the frame does becomes a location per value; a range beyond the frame ends with it; one that
// would take too many locations is written as given and named in a warning.
TEST(XmlImportGroupsTest, RangesOfAnEditionWithoutEndPositionsAreSplitWithinBounds)
{
    const auto xml = [](const char* frames, const char* endFrame) {
        return std::string("<Tmats><RevisionLevel>07</RevisionLevel><DataSource Name=\"S\"><DataLink Name=\"L\">"
                           "<PCMFormatAttributes><Format><MinorFrame><NumberOfMinorFrames>") +
               frames +
               "</NumberOfMinorFrames><WordsPerMinorFrame>9</WordsPerMinorFrame></MinorFrame></Format>"
               "<PCMMeasurements><MeasurementList><Measurement Name=\"M\"><LocationType>Word and Frame</LocationType>"
               "<MeasurementLocation><MeasurementFragments><StartWord>2</StartWord><WordInterval>1</WordInterval>"
               "<EndWord>1000000000</EndWord><StartFrame>1</StartFrame><FrameInterval>1</FrameInterval><EndFrame>" +
               endFrame +
               "</EndFrame></MeasurementFragments></MeasurementLocation></Measurement></MeasurementList>"
               "</PCMMeasurements></PCMFormatAttributes></DataLink></DataSource></Tmats>";
    };
    TmatsXmlImporter importer;
    std::vector<std::string> commands = Commands(xml("4", "2"), 'D', &importer);
    for (const char* command : {"D-1\\MML\\N-1-1:2;", "D-1\\WP-1-1-1-1:2;", "D-1\\WI-1-1-1-1:1;", "D-1\\FP-1-1-1-1:1;",
                                "D-1\\FI-1-1-1-1:0;", "D-1\\WP-1-1-2-1:2;", "D-1\\FP-1-1-2-1:2;", "D-1\\FI-1-1-2-1:0;"})
        EXPECT_TRUE(Has(commands, command)) << command;
    EXPECT_TRUE(importer.Warnings().empty());
    commands = Commands(xml("200000", "199999"), 'D', &importer);
    EXPECT_TRUE(Has(commands, "D-1\\MML\\N-1-1:1;"));
    EXPECT_TRUE(Has(commands, "D-1\\FI-1-1-1-1:1;"));
    ASSERT_EQ(importer.Warnings().size(), 1u);
    EXPECT_NE(importer.Warnings()[0].find("IRIG 106-07"), std::string::npos);
    EXPECT_NE(importer.Warnings()[0].find("'M'"), std::string::npos);
}

// Before 106-04 a location without fragments beside one with a fragment reaches no cell: the other is
// written in the edition's main frame form.
TEST(XmlImportGroupsTest, ALocationWithoutFragmentsIsPassedOverBeforeTheWordAndFrameRows)
{
    const std::string xml =
        "<Tmats><RevisionLevel>99</RevisionLevel><DataSource Name=\"S\"><DataLink Name=\"L\"><PCMFormatAttributes>"
        "<Format><MinorFrame><NumberOfMinorFrames>4</NumberOfMinorFrames><WordsPerMinorFrame>9</WordsPerMinorFrame>"
        "</MinorFrame></Format><PCMMeasurements><MeasurementList><Measurement Name=\"M\"><Length>16</Length>"
        "<LocationType>Word and Frame</LocationType><MeasurementLocation/><MeasurementLocation>"
        "<MeasurementFragments><StartWord>2</StartWord><StartFrame>1</StartFrame><FrameInterval>1</FrameInterval>"
        "<EndFrame>4</EndFrame><BitMask>Full Word</BitMask></MeasurementFragments></MeasurementLocation>"
        "</Measurement></MeasurementList></PCMMeasurements></PCMFormatAttributes></DataLink></DataSource></Tmats>";
    const std::vector<std::string> commands = Commands(xml, 'D');
    for (const char* command : {"D-1\\LT-1-1:MF;", "D-1\\MF-1-1:2;", "D-1\\MFM-1-1:FW;"})
        EXPECT_TRUE(Has(commands, command)) << command;
}

TEST(XmlImportGroupsTest, DataConversionGroups)
{
    const std::vector<std::string> expected = {
        "C-1\\DCN:M1;", "C-1\\TRD4:SB;", "C-1\\TRD5:05-06-2010;", "C-1\\MN3:DEG;", "C-1\\MN4:ANA;", "C-1\\BFM:BWT;",
        "C-1\\BWT\\N:2;", "C-1\\BWTB-1:1;", "C-1\\BWTV-1:0.5;", "C-1\\BWTB-2:2;", "C-1\\BWTV-2:1;",
        "C-1\\MC\\N:2;", "C-1\\MC1-1:0;", "C-1\\MC2-1:10;", "C-1\\MC3-1:0.0;", "C-1\\MC1-2:5;", "C-1\\MC2-2:200;",
        "C-1\\MC3-2:5.0;", "C-1\\MOT2:-1;", "C-1\\MOT1:1;", "C-1\\SR:100;", "C-1\\CRT:05-06-2010-07-08-09;",
        "C-1\\DCT:PRS;", "C-1\\PS1:Y;", "C-1\\PS2:1;", "C-1\\PS\\N:2;", "C-1\\PS3-1:0;", "C-1\\PS4-1:-1;",
        "C-1\\PS3-2:255;", "C-1\\PS4-2:1;", "C-1\\COM:note;",
        // The measurement without a name takes no number; a coefficient without N is left out.
        "C-2\\DCN:M2;", "C-2\\DCT:COE;", "C-2\\CO1:N;", "C-2\\CO\\N:2;", "C-2\\CO:1.5;", "C-2\\CO-2:0.25;", "C-2\\CO-1:2;",
        // No DataConversion: the group still ends here.
        "C-3\\DCN:M3;",
        "C-4\\DCN:M4;", "C-4\\DCT:DER;", "C-4\\DPAT:N;", "C-4\\DPA:SUM;", "C-4\\DP\\N:2;", "C-4\\DP-1:M1;", "C-4\\DP-2:M2;",
        "C-4\\DPC\\N:1;", "C-4\\DPC-1:3;",
        // The next data source continues the numbers.
        "C-5\\DCN:M5;", "C-5\\DCT:DIS;", "C-5\\DIC\\N:0;", "C-5\\DICI\\N:2;",
        "C-6\\DCN:M6;", "C-6\\DCT:SP;",
        "C-7\\DCN:M7;", "C-7\\DCT:NON;",
        "C-8\\DCN:M8;", "C-8\\DCT:PTM;", "C-8\\PTM:H;",
    };
    EXPECT_EQ(Commands(Fixture("conversions.xml"), 'C'), expected);
}

TEST(XmlImportGroupsTest, AHugeSupercomCountIsBoundedAndReported)
{
    TmatsXmlImporter importer;
    const std::vector<std::string> commands = Commands(
        "<Tmats><RevisionLevel>11</RevisionLevel><DataSource Name=\"S\"><DataLink Name=\"L\"><PCMFormatAttributes>"
        "<AsyncEmbeddedFormat><Supercom>2000000000</Supercom></AsyncEmbeddedFormat></PCMFormatAttributes></DataLink></DataSource></Tmats>",
        'P', &importer);
    EXPECT_TRUE(Has(commands, "P-1\\AEF7-1-16384:NO;"));
    EXPECT_FALSE(Has(commands, "P-1\\AEF7-1-16385:NO;"));
    ASSERT_EQ(importer.Warnings().size(), 1u);
    EXPECT_NE(importer.Warnings()[0].find("16384"), std::string::npos);
}

}  // namespace
}  // namespace vexa

namespace vexa {
namespace {

TEST(XmlImportGroupsTest, TransmissionGroups)
{
    const std::vector<std::string> expected = {
        "T-1\\ID:Air;", "T-1\\TID:TX1;", "T-1\\RF1:2250.5;", "T-1\\RF4:OTHR;",
        // A subcarrier without a number leaves out only that command.
        "T-1\\SCO\\N:2;", "T-1\\SCO2-1:2;", "T-1\\SCO1-2:7;", "T-1\\SCO2-2:3;",
        "T-1\\PMF3:OT;", "T-1\\AN2:LIN;", "T-1\\AP:AP-7;", "T-1\\AP\\POC1:Ann;", "T-1\\AP\\POC4:555;",
        "T-1\\GST5:NON;", "T-1\\GST7:B&DPR;", "T-1\\FM1:500;", "T-1\\PLL:30;", "T-1\\COM:RF note;",
        // The second RF source (type in lower case) has no transmission attributes: its ID only.
        "T-2\\ID:Second;",
    };
    EXPECT_EQ(Commands(Fixture("sources.xml"), 'T'), expected);
}

TEST(XmlImportGroupsTest, MultiplexGroups)
{
    const std::vector<std::string> expected = {
        "M-1\\ID:Air;", "M-1\\BB1:PCM/SCO;", "M-1\\BB2:NEG;", "M-1\\BSG1:ANA;", "M-1\\BSF2:CD;",
        // An analog baseband names its measurement, never a data link.
        "M-1\\BB\\MN:VOLTS;", "M-1\\SI\\N:2;", "M-1\\SI1-1:3;", "M-1\\SI2-1:ANA;", "M-1\\SI\\MN-1:TEMP;",
        // A subcarrier without a data type gets neither a link nor a measurement.
        "M-1\\SI1-2:4;", "M-1\\SO:Y;", "M-1\\COM:M note;",
        // The source without a multiplex group takes no number; the plural element name is read too.
        "M-2\\ID:Second;", "M-2\\BB1:ANALOG;", "M-2\\BSG1:NON;",
    };
    EXPECT_EQ(Commands(Fixture("sources.xml"), 'M'), expected);
}

}  // namespace
}  // namespace vexa

namespace vexa {
namespace {

TEST(XmlImportGroupsTest, RecorderGroups)
{
    const std::vector<std::string> expected = {
        "R-1\\ID:Store;",
        "R-2\\ID:Tape 1;", "R-2\\RID:REC;", "R-2\\R1:first;", "R-2\\TC1:SSR;", "R-2\\RML:B;", "R-2\\ERBS:S400;",
        "R-2\\TC5:14.0;", "R-2\\TT:RO;", "R-2\\N:2;", "R-2\\RI1:Acme;", "R-2\\RI3:Y;", "R-2\\RI4:05-04-2010-13-45-10;",
        // The copy's date-time and the modification's date are each kept in the form they have.
        "R-2\\RI5:05-04-2010-13-45-10;", "R-2\\DPOC1:Dub;", "R-2\\RI7:3;", "R-2\\RI8:05-05-2010;", "R-2\\CRE:F;",
        // Each module from its own element: the second has no ID.
        "R-2\\RIM\\N:3;", "R-2\\RIMI-1:M1;", "R-2\\RIMS-1:S1;", "R-2\\RIMS-2:S2;", "R-2\\RIMI-3:M3;",
        "R-2\\RIMS-3:S3;", "R-2\\RMM\\N:1;", "R-2\\RMMID-1:R1;", "R-2\\UD\\TK1:7;",
        // Events, index and control.
        "R-2\\EV\\E:T;", "R-2\\EV\\IEE:T;", "R-2\\EV\\N:2;", "R-2\\EV\\ID-1:E1;", "R-2\\EV\\EDP-1:F;",
        "R-2\\EV\\T-1:L;", "R-2\\EV\\MN-1:T1;", "R-2\\EV\\PM\\N-1:2;", "R-2\\EV\\PM\\MN-1-1:P1;",
        "R-2\\EV\\PM\\PRE-1-1:5;", "R-2\\EV\\PM\\MN-1-2:P2;", "R-2\\EV\\P-2:3;", "R-2\\EV\\PM\\N-2:0;",
        "R-2\\IDX\\IT:T;", "R-2\\IDX\\ITV:5;", "R-2\\MRC\\RCT:1;",
        // Channels: the type block follows the mapped data type; other type elements are not read.
        "R-2\\TK1-1:1;", "R-2\\TK2-1:RO-TK;", "R-2\\CDT-1:PCMIN;", "R-2\\CDLN-1:PCM1;", "R-2\\PDP-1:TM;",
        "R-2\\PTF-1:NONE;",
        "R-2\\CDT-2:ANAIN;", "R-2\\ASR-2:100;", "R-2\\ACH\\N-2:3;", "R-2\\AMN-2-1:A1;", "R-2\\AMSK-2-1:FW;",
        "R-2\\AMTO-2-1:D;", "R-2\\AMSK-2-2:FW;", "R-2\\ACP-2-2:D;", "R-2\\AMSK-2-3:0x0FFF;",
        "R-2\\CDT-3:pcmin;",
        "R-2\\CDT-4:1553IN;", "R-2\\MFD\\N-4:2;", "R-2\\MFD\\MT-4-1:RTRT;", "R-2\\CWE-4-1:F;",
        "R-2\\MFD\\TRA-4-1:1;", "R-2\\MFD\\TRM-4-1:1;", "R-2\\CWE-4-2:W;", "R-2\\CMD-4-2:0x0821;",
        "R-2\\CDT-5:ANAIN;", "R-2\\ACH\\N-5:0;",
        "R-2\\RT\\N:1;", "R-2\\RT1-1:1;", "R-2\\RT2-1:100;",
    };
    EXPECT_EQ(Commands(Fixture("recorder.xml"), 'R'), expected);

    // Before 2011 the older element names are read, and the 2009 rows are left out before 2009.
    const std::vector<std::string> old = Commands(WithRevision(Fixture("recorder.xml"), "07"), 'R');
    EXPECT_EQ(old, (std::vector<std::string>{"R-1\\ID:Store;", "R-2\\ID:Tape 1;", "R-2\\RID:OLD;"}));
}

// A recorder channel's PCM block under either spelling and an analog channel's recorded format are
// read whatever edition the file names: a file of an earlier edition may carry the later rows.
TEST(XmlImportGroupsTest, RecorderChannelRowsOfEitherLayout)
{
    const struct {
        const char* level;
        const char* pcmBlock;
    } cases[] = {{"07", "PcmDataTypeAttributes"}, {"07", "PCMDataTypeAttributes"},
                 {"11", "PcmDataTypeAttributes"}, {"11", "PCMDataTypeAttributes"}};
    for (const auto& c : cases) {
        const std::string storage =
            std::string(c.level) == "11" ? "RecorderReproducerAttributes" : "TapeStorageAttributes";
        const std::string xml =
            std::string("<Tmats><RevisionLevel>") + c.level + "</RevisionLevel><DataSource Name=\"T\" Type=\"Tape\"><" +
            storage + "><ID>REC</ID><Data><ChannelDataType>PCM Input</ChannelDataType><" + c.pcmBlock +
            "><DataPackingOption>Throughput Mode</DataPackingOption><InputSignalType>RS-422 Standard Differential"
            "</InputSignalType><InputThreshold>0</InputThreshold></" + c.pcmBlock + "></Data>"
            "<Data><ChannelDataType>Analog Input</ChannelDataType><AnalogDataTypeAttributes><Channel>"
            "<MeasurementName>A1</MeasurementName><RecordedAnalogFormat>Two's Complement</RecordedAnalogFormat>"
            "</Channel></AnalogDataTypeAttributes></Data></" + storage + "></DataSource></Tmats>";
        const std::vector<std::string> commands = Commands(xml, 'R');
        for (const char* command : {"R-1\\PDP-1:TM;", "R-1\\IST-1:RS422;", "R-1\\ITH-1:0;", "R-1\\AMN-2-1:A1;",
                                    "R-1\\AF-2-1:2;"})
            EXPECT_TRUE(Has(commands, command)) << c.level << " " << c.pcmBlock << ": " << command;
    }
}

}  // namespace
}  // namespace vexa

namespace vexa {
namespace {

TEST(XmlImportGroupsTest, BusGroups)
{
    const std::vector<std::string> expected = {
        "B-1\\DLN:BUS1;", "B-1\\TA:TI;", "B-1\\BP:OD;", "B-1\\NBS\\N:2;",
        // User words from the bus of the same name carried in the PCM format.
        "B-1\\BID-1:1;", "B-1\\BNA-1:B1;", "B-1\\BT-1:A429;", "B-1\\UMN2-1:UW;", "B-1\\U2P-1:EV;", "B-1\\U2T-1:DEF;",
        "B-1\\TK\\N-1:2;", "B-1\\TS-1-1:3;", "B-1\\TS-1-2:4;", "B-1\\NMS\\N-1:2;",
        "B-1\\MID-1-1:10;", "B-1\\MNA-1-1:MSG;", "B-1\\CWE-1-1:F;", "B-1\\TRN-1-1:RT;", "B-1\\TRA-1-1:01;",
        "B-1\\TRM-1-1:1;", "B-1\\SDI-1-1:2;", "B-1\\RCWE-1-1:F;", "B-1\\MN\\N-1-1:2;", "B-1\\MN-1-1-1:M1;",
        "B-1\\MT-1-1-1:D;", "B-1\\NML\\N-1-1-1:1;", "B-1\\MWN-1-1-1-1:2;", "B-1\\MBM-1-1-1-1:FW;",
        "B-1\\MTO-1-1-1-1:DEF;", "B-1\\MN-1-1-2:M2;", "B-1\\NML\\N-1-1-2:0;",
        // A command word entry: no address lines; the receive terminal nested in Address is read too.
        "B-1\\MID-1-2:11;", "B-1\\CWE-1-2:W;", "B-1\\CMD-1-2:0821;", "B-1\\RCWE-1-2:F;", "B-1\\RTRA-1-2:02;",
        "B-1\\RDWC-1-2:5;", "B-1\\MN\\N-1-2:0;",
        "B-1\\BNA-2:B2;", "B-1\\TK\\N-2:0;", "B-1\\NMS\\N-2:0;", "B-1\\COM:bus;",
    };
    EXPECT_EQ(Commands(Fixture("bus_message_pam.xml"), 'B'), expected);

    const std::vector<std::string> old = Commands(WithRevision(Fixture("bus_message_pam.xml"), "09"), 'B');
    EXPECT_TRUE(Has(old, "B-1\\TRN-1-2:RT;"));  // before 2011 every message has address fields
    EXPECT_FALSE(Has(old, "B-1\\CWE-1-1:F;"));
    EXPECT_FALSE(Has(old, "B-1\\CMD-1-2:0821;"));
}

TEST(XmlImportGroupsTest, MessageDataAndPamGroups)
{
    const std::vector<std::string> messages = {
        "S-1\\DLN:MSG1;", "S-1\\NS\\N:2;", "S-1\\SNA-1:S1;", "S-1\\MDT-1:BINARY;", "S-1\\MDL-1:FIXED;",
        "S-1\\MLEN-1:20;", "S-1\\FDEL-1:COMMA;", "S-1\\NMS\\N-1:2;", "S-1\\MID-1-1:1;", "S-1\\NFLDS\\N-1-1:1;",
        "S-1\\FNUM-1-1-1:1;", "S-1\\FPOS-1-1-1:0;", "S-1\\MN\\N-1-1:1;", "S-1\\MN-1-1-1:V;",
        "S-1\\MBFM-1-1-1:UNSIGNED;", "S-1\\MFPF-1-1-1:TI_40;", "S-1\\NML\\N-1-1-1:1;", "S-1\\MFN-1-1-1-1:1;",
        "S-1\\MTO-1-1-1-1:Default;", "S-1\\MID-1-2:2;", "S-1\\NFLDS\\N-1-2:0;", "S-1\\MN\\N-1-2:0;",
        "S-1\\SNA-2:S2;", "S-1\\NMS\\N-2:1;", "S-1\\MID-2-1:3;", "S-1\\NFLDS\\N-2-1:0;", "S-1\\MN\\N-2-1:1;",
        "S-1\\MN-2-1-1:W;", "S-1\\MFPF-2-1-1:IEEE 754;", "S-1\\NML\\N-2-1-1:0;",
    };
    EXPECT_EQ(Commands(Fixture("bus_message_pam.xml"), 'S'), messages);
    const std::vector<std::string> pam = {
        "A-1\\DLN:PAM1;", "A-1\\A1:RZ;", "A-1\\A3:STD;", "A-1\\A4:0HFX;", "A-1\\A\\N:16;", "A-1\\RC3:3;",
        "A-2\\DLN:PAM2;",
    };
    EXPECT_EQ(Commands(Fixture("bus_message_pam.xml"), 'A'), pam);
}

TEST(XmlImportGroupsTest, GroupsComeInTheImportOrder)
{
    pugi::xml_document document;
    std::string reason;
    ASSERT_TRUE(TmatsXmlImporter::ParseXml(Fixture("bus_message_pam.xml"), document, reason));
    // Add a conversion so that every letter but R and D appears.
    pugi::xml_node link = document.document_element().child("DataSource").child("DataLink");
    link.append_child("DataConversionAttributes").append_child("Measurement").append_attribute("Name") = "X";
    TmatsXmlImporter importer;
    std::string text;
    ASSERT_TRUE(importer.ConvertDocument(document.document_element(), text));
    std::string order;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (order.empty() || order.back() != line[0])
            order += line[0];
    EXPECT_EQ(order, "GTMPBASC");
}

}  // namespace
}  // namespace vexa

namespace vexa {
namespace {

// A file that names one edition but has the other's element names (the export writes one layout for
// every edition) is read from the names it has; where both are there, the edition's own are read.
TEST(XmlImportGroupsTest, RenamedElementsAreReadInEitherForm)
{
    const auto xml = [](const std::string& level, const std::string& recorder, const std::string& info,
                        const std::string& original) {
        return "<Tmats><RevisionLevel>" + level + "</RevisionLevel><DataSource Name=\"S\" Type=\"Storage\"><" +
               recorder + "><ID>REC</ID><" + info + "><" + original + ">Yes</" + original + "></" + info + "></" +
               recorder + "></DataSource></Tmats>";
    };
    const std::vector<std::string> expected = {"R-1\\ID:S;", "R-1\\RID:REC;", "R-1\\RI3:Y;"};
    struct Case {
        const char* level;
        const char* recorder;
        const char* info;
        const char* original;
    };
    const Case cases[] = {
        {"07", "RecorderReproducerAttributes", "RecorderReproducerInfo", "OriginalRecording"},
        {"07", "TapeStorageAttributes", "RecorderInfo", "OriginalTape"},
        {"11", "TapeStorageAttributes", "RecorderInfo", "OriginalTape"},
        {"11", "RecorderReproducerAttributes", "RecorderReproducerInfo", "OriginalRecording"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.level) + " " + c.recorder);
        EXPECT_EQ(Commands(xml(c.level, c.recorder, c.info, c.original), 'R'), expected);
    }
}

}  // namespace
}  // namespace vexa

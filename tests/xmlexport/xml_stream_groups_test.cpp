// tests/xmlexport/xml_stream_groups_test.cpp: what the P, D, B and C groups of a data link become in the
// exported XML.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "parserkit/parser_kit_fixture.h"
#include "xmlexport/tmats_xml_writer.h"

namespace vexa::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class XmlStreamGroupsTest : public ParserKitTest {
protected:
    // Exports |text| and answers the DataLink element named |link|; the log lands in log_.
    pugi::xml_node ExportLink(const std::string& text, const char* link)
    {
        FileStream log = FileStream::Open(files_.File("xml.log"), "w");
        EXPECT_TRUE(kit_.ParseTmatsFile(nullptr, &log, WriteTmats(text)));
        const std::string out = files_.File("out.xml");
        EXPECT_TRUE(ConvertTmatsToXml(nullptr, kit_, &log, nullptr, out, nullptr));
        (void)log.Close();
        log_ = ReadFileBytes(files_.File("xml.log"));
        xml_ = ReadFileBytes(out);
        const pugi::xml_parse_result parsed = doc_.load_file(out.c_str());
        EXPECT_TRUE(parsed) << parsed.description();
        return doc_.select_node(("//DataLink[@Name='" + std::string(link) + "']").c_str()).node();
    }
    static std::vector<std::string> ChildNames(pugi::xml_node parent)
    {
        std::vector<std::string> names;
        for (pugi::xml_node node : parent.children())
            names.emplace_back(node.name());
        return names;
    }
    static std::vector<std::string> Values(pugi::xml_node parent, const char* path)
    {
        std::vector<std::string> values;
        for (const pugi::xpath_node& node : parent.select_nodes(path))
            values.emplace_back(node.node().child_value());
        return values;
    }

    TranslatorSdk kit_;
    pugi::xml_document doc_;
    std::string log_;
    std::string xml_;
};

// 6 words of 16 bits (word 3 of 12) behind a 16-bit sync word, 8 minor frames.
const std::string kFormat =
    "G\\106:11;P-1\\DLN:LINK;P-1\\D1:NRZ-L;P-1\\D2:1000;P-1\\D8:XYZ;P-1\\TF:ONE;P-1\\F1:16;P-1\\F2:l;P-1\\F3:NO;"
    "P-1\\MF\\N:8;P-1\\MF1:7;P-1\\MF2:108;P-1\\MF3:FPT;P-1\\MF4:16;P-1\\MF5:1110101110010000;P-1\\SYNC1:ns;"
    "P-1\\MFW1-1:3;P-1\\MFW2-1:12;P-1\\COM:format note;";

TEST_F(XmlStreamGroupsTest, PcmFormatAttributesFollowTheRecordAndTheGroup)
{
    const pugi::xml_node link = ExportLink(
        kFormat + "P-1\\AEF\\N:1;P-1\\AEF\\DLN-1:INNER;P-1\\AEF1-1:no;P-1\\AEF3-1-1:5;"
                  "P-1\\AEF7-1-1:NO;P-1\\AEF7-1-2:1;P-1\\AEF8-1-2-1:3;P-1\\FFI1:2;",
        "LINK");
    const pugi::xml_node p = link.child("PCMFormatAttributes");
    ASSERT_TRUE(p);
    EXPECT_THAT(ChildNames(p), ElementsAre("InputData", "Format", "SyncCriteria", "VariableWordLength",
                                           "AsyncEmbeddedFormat", "FormatChange", "Comments"));
    EXPECT_STREQ(p.child("Format").child_value("WordTransferOrder"), "LSB First");
    EXPECT_STREQ(p.child("Format").child_value("Parity"), "None");
    EXPECT_STREQ(p.child("Format").child("MinorFrame").child_value("WordsPerMinorFrame"), "7");
    EXPECT_STREQ(p.child("Format").child("MinorFrame").child_value("SyncType"), "Fixed Pattern");
    EXPECT_STREQ(p.child("SyncCriteria").child("InSync").child_value("Criteria"), "Not Specified");
    // Only the word whose length differs from the common one.
    EXPECT_EQ(Values(p, "VariableWordLength/Word"), std::vector<std::string>{"3"});
    EXPECT_EQ(Values(p, "VariableWordLength/Length"), std::vector<std::string>{"12"});
    const pugi::xml_node async = p.child("AsyncEmbeddedFormat");
    EXPECT_STREQ(async.child_value("Supercom"), "No");
    EXPECT_EQ(Values(async, "Location"), std::vector<std::string>{"5"});
    // AEF7-1-1 "NO" gives nothing; AEF7-1-2, of a position the format does not have, is left out (logged).
    EXPECT_THAT(Values(async, "Subcommutation"), ::testing::IsEmpty());
    EXPECT_THAT(log_, HasSubstr("has 1 position(s); the subcommutations of 1 more (P-1\\AEF7-1-2 ...) are left out"));
    EXPECT_THAT(ChildNames(p.child("FormatChange")), ElementsAre("FrameFormatIdentifier"));
    EXPECT_STREQ(p.child_value("Comments"), "format note");
    // The record's value that matches no code is written as read and reported with its context.
    EXPECT_STREQ(p.child("InputData").child_value("RandomizerLength"), "XYZ");
    EXPECT_THAT(log_, HasSubstr("Data link 'LINK' randomizer length. Value found: 'XYZ'"));
}

// The positions of a supercommutated embedded format each keep their subcommutation: the list is written
// position after position, as many entries each, a position without one (every frame) as one entry over
// every frame, the entries of the shorter lists split a frame off at a time.
TEST_F(XmlStreamGroupsTest, EmbeddedFormatPositionsAreWrittenPositionByPosition)
{
    const pugi::xml_node link = ExportLink(
        kFormat + "P-1\\AEF\\N:1;P-1\\AEF\\DLN-1:INNER;P-1\\AEF1-1:3;P-1\\AEF2-1:EL;P-1\\AEF3-1-1:2;P-1\\AEF3-1-2:4;"
                  "P-1\\AEF3-1-3:5;P-1\\AEF7-1-1:3;P-1\\AEF8-1-1-1:1;P-1\\AEF10-1-1-1:1;P-1\\AEF8-1-1-2:3;"
                  "P-1\\AEF10-1-1-2:3;P-1\\AEF8-1-1-3:6;P-1\\AEF9-1-1-3:2;P-1\\AEF10-1-1-3:8;P-1\\AEF7-1-2:NO;"
                  "P-1\\AEF7-1-3:1;P-1\\AEF8-1-3-1:2;P-1\\AEF9-1-3-1:2;P-1\\AEF10-1-3-1:6;",
        "LINK");
    const pugi::xml_node async = link.child("PCMFormatAttributes").child("AsyncEmbeddedFormat");
    std::vector<std::string> entries;
    for (pugi::xml_node sub : async.children("Subcommutation"))
        entries.push_back(std::string(sub.child_value("StartFrame")) + "/" + sub.child_value("FrameInterval") + "/" +
                          sub.child_value("EndFrame"));
    EXPECT_THAT(entries, ElementsAre("1/1/1", "3/1/3", "6/2/8",  // position 1 as given
                                     "1/1/1", "2/1/2", "3/1/8",  // position 2: every frame, in three
                                     "2/2/2", "4/2/4", "6/2/6")); // position 3: frames 2, 4, 6
}

TEST_F(XmlStreamGroupsTest, MeasurementsAreWrittenByTheirLocationRows)
{
    const pugi::xml_node link = ExportLink(
        kFormat +
            "D-1\\DLN:LINK;D-1\\ML\\N:1;D-1\\MLN-1:LIST;D-1\\MN\\N-1:4;D-1\\COM:d note;"
            // Words 2, 3 and 6 (no common word interval) of frames 1 and 5: one row per word.
            "D-1\\MN-1-1:W;D-1\\LT-1-1:WDFR;D-1\\MN3-1-1:M;D-1\\MML\\N-1-1:3;D-1\\MNF\\N-1-1-1:1;"
            "D-1\\WP-1-1-1-1:2;D-1\\WI-1-1-1-1:0;D-1\\FP-1-1-1-1:1;D-1\\FI-1-1-1-1:4;D-1\\MNF\\N-1-1-2:1;"
            "D-1\\WP-1-1-2-1:3;D-1\\WI-1-1-2-1:0;D-1\\FP-1-1-2-1:1;D-1\\FI-1-1-2-1:4;D-1\\MNF\\N-1-1-3:1;"
            "D-1\\WP-1-1-3-1:6;D-1\\WI-1-1-3-1:0;D-1\\FP-1-1-3-1:1;D-1\\FI-1-1-3-1:4;"
            // The main-frame type, written by its word and frame row.
            "D-1\\MN-1-2:MAIN;D-1\\LT-1-2:MF;D-1\\MF-1-2:1;D-1\\MN1-1-2:EV;D-1\\MN2-1-2:T;"
            "D-1\\MN-1-3:TAG;D-1\\LT-1-3:TD;D-1\\TD\\N-1-3:3;D-1\\TD1-1-3:14;"
            "D-1\\TD2-1-3-1:7;D-1\\TD3-1-3-1:1100;D-1\\TD4-1-3-1:l;D-1\\TD5-1-3-1:1;"
            "D-1\\TD2-1-3-2:8;D-1\\TD4-1-3-2:X;D-1\\TD5-1-3-2:2;D-1\\TD2-1-3-3:9;D-1\\TD4-1-3-3:M;D-1\\TD5-1-3-3:3;"
            // Two fragments in words 4 and 5 of every frame.
            "D-1\\MN-1-4:FR;D-1\\LT-1-4:MFFR;D-1\\FMF\\N-1-4:2;D-1\\FMF1-1-4:32;D-1\\FMF2-1-4:E;"
            "D-1\\FMF6-1-4-1:4;D-1\\FMF9-1-4-1:1;D-1\\FMF6-1-4-2:5;D-1\\FMF9-1-4-2:2;",
        "LINK");
    const pugi::xml_node d = link.child("PCMFormatAttributes").child("PCMMeasurements");
    ASSERT_TRUE(d);
    EXPECT_STREQ(d.child("MeasurementList").attribute("Name").value(), "LIST");
    EXPECT_STREQ(d.child_value("Comments"), "d note") << log_;
    const pugi::xml_node w = d.child("MeasurementList").find_child_by_attribute("Measurement", "Name", "W");
    EXPECT_STREQ(w.child_value("LocationType"), "Word and Frame");
    EXPECT_STREQ(w.child_value("MeasurementTransferOrder"), "MSB First");
    ASSERT_EQ(Values(w, "MeasurementLocation").size(), 3u);
    EXPECT_THAT(Values(w, "MeasurementLocation/MeasurementFragments/StartWord"), ElementsAre("2", "3", "6"));
    EXPECT_THAT(Values(w, "MeasurementLocation/MeasurementFragments/WordInterval"), ElementsAre("0", "0", "0"));
    EXPECT_THAT(Values(w, "MeasurementLocation/MeasurementFragments/FrameInterval"), ElementsAre("4", "4", "4"));
    EXPECT_THAT(Values(w, "MeasurementLocation/MeasurementFragments/EndFrame"), ElementsAre("5", "5", "5"));
    EXPECT_STREQ(w.child("MeasurementLocation").child("MeasurementFragments").attribute("FragmentTransferOrder").value(),
                 "MSB First");

    const pugi::xml_node main = d.child("MeasurementList").find_child_by_attribute("Measurement", "Name", "MAIN");
    EXPECT_THAT(ChildNames(main), ElementsAre("Length", "Parity", "ParityTransferOrder", "MeasurementTransferOrder",
                                              "LocationType", "MeasurementLocation"));
    EXPECT_STREQ(main.child_value("Parity"), "Even");
    EXPECT_STREQ(main.child_value("ParityTransferOrder"), "Trails Word");
    EXPECT_THAT(Values(main, "MeasurementLocation/MeasurementFragments/*"),
                ElementsAre("1", "0", "1", "1", "1", "8", "Full Word"));

    const pugi::xml_node tag = d.child("MeasurementList").find_child_by_attribute("Measurement", "Name", "TAG");
    EXPECT_STREQ(tag.child_value("LocationType"), "Tagged Data");
    EXPECT_STREQ(tag.child("TaggedData").child_value("WordLength"), "14");
    EXPECT_THAT(Values(tag, "TaggedData/Fragment/TagNumber"), ElementsAre("7", "8", "9"));
    EXPECT_THAT(Values(tag, "TaggedData/Fragment/FragmentTransferOrder"),
                ElementsAre("LSB First", "Default", "MSB First"));

    // Each location row holds both fragments, fragment 1 first.
    const pugi::xml_node fr = d.child("MeasurementList").find_child_by_attribute("Measurement", "Name", "FR");
    ASSERT_EQ(Values(fr, "MeasurementLocation").size(), 1u);
    EXPECT_THAT(Values(fr, "MeasurementLocation/MeasurementFragments/StartWord"), ElementsAre("4", "5"));

    // Every named measurement goes to the conversions' list (none has a C group: nothing written).
    EXPECT_FALSE(link.child("DataConversionAttributes"));
}

// Bus 1 (A429) with two messages of two measurements each, bus 2 (1553) with one message.
const std::string kBusGroup =
    "B-1\\DLN:BUSLINK;B-1\\TA:JET;B-1\\BP:OD;B-1\\NBS\\N:2;"
    "B-1\\BID-1:01;B-1\\BNA-1:ARINC;B-1\\BT-1:A429;B-1\\UMN2-1:USER2;B-1\\U2T-1:DEF;B-1\\NMS\\N-1:2;"
    "B-1\\MID-1-1:1;B-1\\CWE-1-1:W;B-1\\CMD-1-1:0AB1;B-1\\SDI-1-1:2;B-1\\LBL-1-1:203;B-1\\MN\\N-1-1:2;"
    "B-1\\MN-1-1-1:A1;B-1\\NML\\N-1-1-1:3;B-1\\MWN-1-1-1-1:1;B-1\\MWN-1-1-1-2:2;B-1\\MWN-1-1-1-3:3;"
    "B-1\\MN-1-1-2:A2;"
    "B-1\\MID-1-2:2;B-1\\CWE-1-2:F;B-1\\TRN-1-2:NAV;B-1\\TRA-1-2:00101;B-1\\TRM-1-2:1;B-1\\DWC-1-2:00011;"
    "B-1\\MN\\N-1-2:2;B-1\\MN-1-2-1:B1;B-1\\MN-1-2-2:B2;"
    "B-1\\BID-2:10;B-1\\BNA-2:MIL;B-1\\NMS\\N-2:1;B-1\\MID-2-1:7;B-1\\MN\\N-2-1:1;B-1\\MN-2-1-1:C1;";

TEST_F(XmlStreamGroupsTest, BusDataLinkWritesBusesMessagesAndMeasurements)
{
    const pugi::xml_node link = ExportLink("G\\106:11;" + kBusGroup, "BUSLINK");
    const pugi::xml_node bus = link.child("BusAttributes");
    ASSERT_TRUE(bus);
    EXPECT_STREQ(bus.child_value("TestItem"), "JET");
    EXPECT_THAT(Values(bus, "Bus/Name"), ElementsAre("ARINC", "MIL"));
    EXPECT_THAT(Values(bus, "Bus/Type"), ElementsAre("ARINC 429", "1553"));
    const pugi::xml_node arinc = bus.child("Bus");
    EXPECT_FALSE(arinc.child("UserDefined"));  // the bus data link form has none
    const pugi::xml_node first = arinc.child("Message");
    EXPECT_STREQ(first.child_value("CommandWordValue"), "0AB1");
    EXPECT_FALSE(first.child("Address"));
    EXPECT_STREQ(first.child("ArincMessageDefinition").child_value("Code"), "SDI Code 2");
    EXPECT_THAT(Values(first, "Measurement/Name"), ElementsAre("A1", "A2"));
    EXPECT_THAT(Values(first, "Measurement[Name='A1']/Location/WordNumber"), ElementsAre("1", "2", "3"));
    const pugi::xml_node second = first.next_sibling("Message");
    EXPECT_FALSE(second.child("CommandWordValue"));
    EXPECT_STREQ(second.child("Address").child("RemoteTerminal").child_value("Name"), "NAV");
    EXPECT_STREQ(second.child("Address").child_value("TransmitReceiveMode"), "Transmit");
    EXPECT_STREQ(second.child("Address").child_value("DataWordCountOrModeCode"), "00011");
    EXPECT_THAT(Values(second, "Measurement/Name"), ElementsAre("B1", "B2"));
    EXPECT_FALSE(bus.child("Bus").next_sibling("Bus").child("Message").child("ArincMessageDefinition"));
    EXPECT_THAT(Values(bus, "Bus[Name='MIL']/Message/Measurement/Name"), ElementsAre("C1"));
}

// A format without a frame model the kit can build (one word to the minor frame, or no format at
// all) still gets the attributes its group gives; what needs the frame model is logged as left out.
TEST_F(XmlStreamGroupsTest, AFormatTheKitCannotReadKeepsTheAttributesItsGroupGives)
{
    const pugi::xml_node odd = ExportLink(
        "G\\106:09;P-3\\DLN:ODD;P-3\\D1:NRZ-L;P-3\\D2:0;P-3\\TF:ONE;P-3\\F1:16;P-3\\F2:M;P-3\\MF\\N:1;"
        "P-3\\MF1:1;P-3\\MF2:4;P-3\\MF3:FPT;P-3\\MF4:4;P-3\\MF5:0000;P-3\\SYNC1:1;P-3\\ISF\\N:1;"
        "P-3\\ISF1-1:SFID;P-3\\IDC1-1:1;P-3\\IDC10-1:INC;P-3\\COM:kept;"
        "P-4\\DLN:BARE;",
        "ODD");
    const pugi::xml_node p = odd.child("PCMFormatAttributes");
    ASSERT_TRUE(p);
    EXPECT_STREQ(p.child("InputData").child_value("PCMCode"), "NRZ-L");
    EXPECT_STREQ(p.child("InputData").child_value("BitRate"), "0");
    EXPECT_STREQ(p.child("Format").child_value("CommonWordLength"), "16");
    EXPECT_STREQ(p.child("Format").child("MinorFrame").child_value("WordsPerMinorFrame"), "1");
    EXPECT_STREQ(p.child("Format").child("MinorFrame").child_value("SyncPattern"), "0000");
    EXPECT_STREQ(p.child("SyncCriteria").child("InSync").child_value("Criteria"), "1");
    EXPECT_THAT(Values(p, "SubframeSynchronization/IDCounter/Name"), ElementsAre("SFID"));
    EXPECT_STREQ(p.child_value("Comments"), "kept");
    EXPECT_FALSE(p.child("PCMMeasurements"));
    EXPECT_THAT(log_, HasSubstr("Unable to read the PCM format of data link 'ODD'"));
    // A P group holding only its DLN: an empty element, so that the data link's P group is known.
    const pugi::xml_node bare = doc_.select_node("//DataLink[@Name='BARE']").node();
    ASSERT_TRUE(bare.child("PCMFormatAttributes"));
    EXPECT_FALSE(bare.child("PCMFormatAttributes").first_child());
}

// The bus group of a data link is found whatever its number: a file's B groups need not start at B-1.
TEST_F(XmlStreamGroupsTest, ABusDataLinkKeepsItsBusesWhateverItsGroupNumber)
{
    for (const char* group : {"B-2\\", "B-17\\"}) {
        SCOPED_TRACE(group);
        std::string text = kBusGroup;
        for (size_t at = text.find("B-1\\"); at != std::string::npos; at = text.find("B-1\\", at))
            text.replace(at, 4, group);
        const pugi::xml_node link = ExportLink("G\\106:11;" + text, "BUSLINK");
        ASSERT_TRUE(link);
        const pugi::xml_node bus = link.child("BusAttributes");
        EXPECT_STREQ(bus.child_value("TestItem"), "JET");
        EXPECT_THAT(Values(bus, "Bus/Name"), ElementsAre("ARINC", "MIL"));
        EXPECT_THAT(Values(bus, "Bus[Name='MIL']/Message/Measurement/Name"), ElementsAre("C1"));
        kit_.Reset();
    }
}

TEST_F(XmlStreamGroupsTest, A1553FormatEmbedsItsBusesWithTheirMeasurementNames)
{
    const pugi::xml_node link = ExportLink(
        "G\\106:11;P-1\\DLN:BUSLINK;P-1\\TF:1553;P-1\\F1:24;P-1\\MF\\N:1;P-1\\MF1:2;P-1\\MF2:48;P-1\\MF4:24;" +
            kBusGroup,
        "BUSLINK");
    const pugi::xml_node p = link.child("PCMFormatAttributes");
    EXPECT_STREQ(p.child("Format").child_value("TypeFormat"), "1553 Bus");
    EXPECT_FALSE(p.child("PCMMeasurements"));
    const pugi::xml_node bus = p.child("BusAttributes");
    ASSERT_TRUE(bus);
    EXPECT_STREQ(bus.child_value("BusParity"), "Odd");
    // Each bus lists its own measurements; only user word 2 is named.
    EXPECT_THAT(Values(bus, "Bus[Name='ARINC']/MeasurementName"), ElementsAre("A1", "A2", "B1", "B2"));
    EXPECT_THAT(Values(bus, "Bus[Name='MIL']/MeasurementName"), ElementsAre("C1"));
    EXPECT_THAT(ChildNames(bus.child("Bus").child("UserDefined")), ElementsAre("Word2"));
    EXPECT_STREQ(bus.child("Bus").child("UserDefined").child("Word2").child_value("TransferOrder"), "Default");
}

TEST_F(XmlStreamGroupsTest, DataConversionsAreWrittenOnceEachByType)
{
    const pugi::xml_node link = ExportLink(
        kFormat +
            "D-1\\DLN:LINK;D-1\\ML\\N:1;D-1\\MN\\N-1:2;D-1\\MN-1-1:A;D-1\\LT-1-1:MF;D-1\\MF-1-1:2;"
            "D-1\\MN-1-2:B;D-1\\LT-1-2:MF;D-1\\MF-1-2:4;"
            "C-1\\DCN:A;C-1\\TRD4:cr;C-1\\BFM:ONE;C-1\\DCT:COE;C-1\\CO\\N:2;C-1\\CO:1.5;C-1\\CO-1:0.25;C-1\\CO-2:0;"
            "C-1\\CO1:N;C-1\\CRT:12-31-2010-23-59-58;C-1\\MOT1:0.1;C-1\\MOT2:-0.1;"
            "C-2\\DCN:B;C-2\\MN3:volts;"
            "C-3\\DCN:FREE;C-3\\DCT:PRS;C-3\\PS\\N:2;C-3\\PS1:N;C-3\\PS3-1:1023.7;C-3\\PS4-1:1.125;C-3\\PS3-2:2;"
            "C-3\\PS4-2:2.5;"
            "C-4\\DCN:DERIVED;C-4\\DCT:DER;C-4\\DPAT:A;C-4\\CRT:2010;",
        "LINK");
    const pugi::xml_node c = link.child("DataConversionAttributes");
    ASSERT_TRUE(c);
    std::vector<std::string> names;
    for (pugi::xml_node m : c.children("Measurement"))
        names.emplace_back(m.attribute("Name").value());
    // The measurements' conversions, then the unassigned ones in name order.
    EXPECT_THAT(names, ElementsAre("A", "B", "DERIVED", "FREE"));

    const pugi::xml_node a = c.find_child_by_attribute("Measurement", "Name", "A");
    EXPECT_STREQ(a.child("TransducerInformation").child_value("SecurityClassification"), "Counts Confidential");
    EXPECT_STREQ(a.child("TelemetryValueDefinition").child_value("BinaryFormat"), "One's Complement");
    EXPECT_THAT(xml_, HasSubstr("One&apos;s Complement"));
    const pugi::xml_node conversion = a.child("DataConversion");
    EXPECT_STREQ(conversion.attribute("Type").value(), "Coefficients");
    EXPECT_STREQ(conversion.attribute("DateAndTimeReleased").value(), "2010-12-31T23:59:58");
    EXPECT_THAT(Values(conversion, "Coefficients/Coefficient"), ElementsAre("1.5", "0.25", "0"));
    std::vector<std::string> numbers;
    for (pugi::xml_node k : conversion.child("Coefficients").children("Coefficient"))
        numbers.emplace_back(k.attribute("N").value());
    EXPECT_THAT(numbers, ElementsAre("0", "1", "2"));
    // Limits keep their digits.
    EXPECT_STREQ(a.child("OtherInformation").child("MeasurementValue").child_value("High"), "0.1");
    EXPECT_STREQ(a.child("OtherInformation").child("MeasurementValue").child_value("Low"), "-0.1");

    // No DCT: the conversion element is left out, the rest stays.
    const pugi::xml_node b = c.find_child_by_attribute("Measurement", "Name", "B");
    EXPECT_FALSE(b.child("DataConversion"));
    EXPECT_STREQ(b.child("Measurand").child_value("EngineeringUnits"), "volts");
    // The file gives B no limits: none is written (the kit's defaults are not the file's values).
    EXPECT_FALSE(b.child("OtherInformation"));

    const pugi::xml_node free = c.find_child_by_attribute("Measurement", "Name", "FREE");
    EXPECT_STREQ(free.child("DataConversion").attribute("Type").value(), "Pair Sets");
    // Telemetry values as the file gives them (1023.7 is not rounded).
    EXPECT_THAT(Values(free, "DataConversion/PairSets/Pair/TmValue"), ElementsAre("1023.7", "2"));
    EXPECT_THAT(Values(free, "DataConversion/PairSets/Pair/EuValue"), ElementsAre("1.125", "2.5"));
    EXPECT_STREQ(free.child("DataConversion").child("PairSets").child_value("Application"), "Table Lookup");

    const pugi::xml_node derived = c.find_child_by_attribute("Measurement", "Name", "DERIVED");
    const pugi::xml_node algorithm = derived.child("DataConversion").child("Derived").child("Algorithm");
    ASSERT_TRUE(algorithm);
    EXPECT_STREQ(algorithm.attribute("Type").value(), "Algorithm");
    EXPECT_STREQ(algorithm.child_value(), "");
    EXPECT_FALSE(derived.child("DataConversion").attribute("DateAndTimeReleased"));
}

}  // namespace
}  // namespace vexa::test

// tests/xmlexport/xml_groups_test.cpp: what each group of a TMATS file becomes in the exported XML.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "parserkit/parser_kit_fixture.h"
#include "xmlexport/tmats_xml_writer.h"

namespace vexa::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

class XmlGroupsTest : public ParserKitTest {
protected:
    // Exports |text| (every data link, or |links|) and loads the result; the log lands in log_.
    pugi::xml_node Export(const std::string& text, const std::vector<std::string>* links = nullptr)
    {
        FileStream log = FileStream::Open(files_.File("xml.log"), "w");
        EXPECT_TRUE(kit_.ParseTmatsFile(nullptr, &log, WriteTmats(text)));
        const std::string out = files_.File("out.xml");
        EXPECT_TRUE(ConvertTmatsToXml(nullptr, kit_, &log, nullptr, out, links));
        (void)log.Close();
        log_ = ReadFileBytes(files_.File("xml.log"));
        const pugi::xml_parse_result parsed = doc_.load_file(out.c_str());
        EXPECT_TRUE(parsed) << parsed.description();
        return doc_.child("Tmats");
    }
    static std::vector<std::string> Names(pugi::xml_node parent, const char* child, const char* attribute)
    {
        std::vector<std::string> names;
        for (pugi::xml_node node : parent.children(child))
            names.emplace_back(node.attribute(attribute).value());
        return names;
    }
    static std::vector<std::string> ChildNames(pugi::xml_node parent)
    {
        std::vector<std::string> names;
        for (pugi::xml_node node : parent.children())
            names.emplace_back(node.name());
        return names;
    }

    TranslatorSdk kit_;
    pugi::xml_document doc_;
    std::string log_;
};

TEST_F(XmlGroupsTest, DataSourcesTakeTheirTypeAndTheLinksNoSourceClaimsGoUnderOther)
{
    const pugi::xml_node tmats = Export(
        "G\\FN:flight.tmt;\r\nG\\POC\\N:2;\r\nG\\POC1-1:Ann;\r\nG\\POC1-2:Bob;\r\nG\\POC4-2:555;\r\n"
        "G\\DSI\\N:4;\r\nG\\DSI-1:REC;\r\nG\\DST-1:tap;\r\nG\\DSI-2:;\r\nG\\DST-2:RF;\r\n"
        "G\\DSI-3:PLAIN;\r\nG\\DSI-4:AIR;\r\nG\\DST-4:RF;\r\n"
        "R-1\\ID:REC;\r\nR-1\\N:1;\r\nR-1\\CDT-1:PCMIN;\r\nR-1\\CDLN-1:LINK1;\r\n"
        "M-1\\ID:PLAIN;\r\nM-1\\COM:plain mux;\r\n"
        "T-1\\ID:AIR;\r\nT-1\\COM:only a comment;\r\n"
        "P-1\\DLN:LINK1;\r\nP-2\\DLN:LINK2;\r\n");
    EXPECT_THAT(Names(tmats, "PointOfContact", "x"), ElementsAre("", ""));
    EXPECT_STREQ(tmats.child("PointOfContact").child_value("Name"), "Ann");
    EXPECT_STREQ(tmats.child("PointOfContact").next_sibling("PointOfContact").child_value("Telephone"), "555");

    // The source with an empty name is left out; its number still counts.
    EXPECT_THAT(Names(tmats, "DataSource", "Name"), ElementsAre("REC", "PLAIN", "AIR", ""));
    EXPECT_THAT(Names(tmats, "DataSource", "Type"), ElementsAre("Tape", "Other", "RF", "Other"));
    const pugi::xml_node rec = tmats.find_child_by_attribute("DataSource", "Name", "REC");
    EXPECT_EQ(ChildNames(rec), (std::vector<std::string>{"RecorderReproducerAttributes", "DataLink"}));
    EXPECT_STREQ(rec.child("DataLink").attribute("Name").value(), "LINK1");
    EXPECT_STREQ(tmats.find_child_by_attribute("DataSource", "Name", "PLAIN")
                     .child("MultiplexModulationGroup")
                     .child_value("Comments"),
                 "plain mux");
    const pugi::xml_node air = tmats.find_child_by_attribute("DataSource", "Name", "AIR");
    EXPECT_EQ(ChildNames(air.child("TransmissionAttributes")), std::vector<std::string>{"Comments"});
    // LINK2 is named by no data source: once, under the last source, of type Other and no name.
    const pugi::xml_node other = tmats.last_child();
    EXPECT_FALSE(other.attribute("Name"));
    EXPECT_THAT(Names(other, "DataLink", "Name"), ElementsAre("LINK2"));
    EXPECT_THAT(log_, HasSubstr("Data link(s) 'LINK2' are named by no data source; they are written under a data "
                                "source of type Other without a name"));
    // A command the layout has no element for is left out, and the log says so.
    EXPECT_THAT(log_, HasSubstr("TMATS command 'G\\FN' has no element in the XML file"));
    EXPECT_THAT(log_, Not(HasSubstr("'G\\POC1-1' has no element")));
}

// A named data source with no group of its own is still written: its element carries the name, which
// an import back needs to keep the source.
TEST_F(XmlGroupsTest, ANamedSourceWithoutGroupsIsStillWritten)
{
    const pugi::xml_node tmats =
        Export("G\\DSI\\N:2;\r\nG\\DSI-1:BARE;\r\nG\\DST-1:OTH;\r\nG\\DSI-2:TAPE;\r\nG\\DST-2:TAP;\r\n");
    EXPECT_THAT(Names(tmats, "DataSource", "Name"), ElementsAre("BARE", "TAPE"));
    EXPECT_THAT(Names(tmats, "DataSource", "Type"), ElementsAre("Other", "Tape"));
}

// Conversions that no measurement names, in a file without data links: they go with the first named
// data source in a data link of an empty name; without a data source each is named in the log.
TEST_F(XmlGroupsTest, ConversionsOfAFileWithoutDataLinksGoWithTheFirstNamedSourceOrAreNamedInTheLog)
{
    const struct {
        const char* name;
        const char* text;
        const char* source;  // the source that holds them; empty: none does
    } rows[] = {
        {"a nameless source, then a named one",
         "G\\DSI\\N:2;\r\nG\\DSI-1:;\r\nG\\DST-1:RF;\r\nG\\DSI-2:AIR;\r\nG\\DST-2:RF;\r\n"
         "C-1\\DCN:LONE;\r\nC-1\\DCT:NON;\r\n",
         "AIR"},
        {"no data source", "G\\106:09;\r\nC-1\\DCN:LONE;\r\nC-1\\DCT:NON;\r\n", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        kit_.Reset();
        const pugi::xml_node tmats = Export(row.text);
        const pugi::xpath_node measurement = tmats.select_node("//DataConversionAttributes/Measurement[@Name='LONE']");
        if (*row.source == '\0') {
            EXPECT_FALSE(measurement);
            EXPECT_THAT(log_, HasSubstr("Data conversion 'LONE' is named by no measurement"));
            continue;
        }
        ASSERT_TRUE(measurement);
        const pugi::xml_node link = measurement.node().parent().parent();
        EXPECT_STREQ(link.name(), "DataLink");
        EXPECT_TRUE(link.attribute("Name"));
        EXPECT_STREQ(link.attribute("Name").value(), "");
        EXPECT_STREQ(link.parent().attribute("Name").value(), row.source);
        EXPECT_STREQ(measurement.node().child("DataConversion").attribute("Type").value(), "None");
        EXPECT_THAT(log_, Not(HasSubstr("LONE")));
    }
}

TEST_F(XmlGroupsTest, RecorderChannelsGetTheBlockOfTheirDataTypeAndTheIndexItsOneValue)
{
    const pugi::xml_node tmats = Export(
        "G\\DSI\\N:1;\r\nG\\DSI-1:REC;\r\nG\\DST-1:STO;\r\n"
        "R-1\\ID:REC;\r\nR-1\\N:3;\r\n"
        "R-1\\CDT-1:PCMIN;\r\nR-1\\CDLN-1:PCM1;\r\nR-1\\PDTF-1:1;\r\n"
        "R-1\\CDT-2:1553in;\r\nR-1\\CDLN-2:BUS1;\r\nR-1\\BTF-2:1;\r\nR-1\\MFD\\N-2:2;\r\n"
        "R-1\\MFD\\MT-2-1:BCRT;\r\nR-1\\CWE-2-1:W;\r\nR-1\\CMD-2-1:0800;\r\n"
        "R-1\\MFD\\MT-2-2:RTRT;\r\nR-1\\CWE-2-2:F;\r\nR-1\\MFD\\TRA-2-2:00011;\r\nR-1\\MFD\\TRM-2-2:1;\r\n"
        "R-1\\RCWE-2-2:F;\r\nR-1\\MFD\\RTRA-2-2:00100;\r\nR-1\\MFD\\RDWC-2-2:00010;\r\n"
        "R-1\\CDT-3:ANAIN;\r\nR-1\\CDLN-3:PCM1;\r\nR-1\\ACH\\N-3:1;\r\nR-1\\AMSK-3-1:fw;\r\n"
        "R-1\\IDX\\IT:C;\r\nR-1\\IDX\\ITV:10;\r\nR-1\\IDX\\ICV:20;\r\n"
        "R-1\\RT\\N:2;\r\nR-1\\RT1-1:7;\r\nR-1\\RT1-2:8;\r\n"
        "R-1\\EV\\N:3;\r\nR-1\\EV\\EDP-1:T;\r\nR-1\\EV\\EDP-2:F;\r\nR-1\\EV\\EDP-3:T;\r\n");
    const pugi::xml_node source = tmats.child("DataSource");
    const pugi::xml_node r = source.child("RecorderReproducerAttributes");
    EXPECT_STREQ(r.child("Characteristics").child_value("NumberOfTracksOrChannels"), "3");
    std::vector<std::string> blocks;
    for (pugi::xml_node data : r.children("Data"))
        blocks.emplace_back(data.last_child().name());
    EXPECT_THAT(blocks, ElementsAre("PcmDataTypeAttributes", "MIL-STD-1553BusDataTypeAttributes",
                                    "AnalogDataTypeAttributes"));
    const pugi::xml_node bus = r.child("Data").next_sibling("Data").child("MIL-STD-1553BusDataTypeAttributes");
    // Each filter entry in its own MessageFilteringDefinitions element.
    EXPECT_EQ(ChildNames(bus), (std::vector<std::string>{"BusDataTypeFormat", "MessageFilteringDefinitions",
                                                         "MessageFilteringDefinitions"}));
    const pugi::xml_node first = bus.child("MessageFilteringDefinitions");
    const pugi::xml_node second = first.next_sibling("MessageFilteringDefinitions");
    EXPECT_EQ(ChildNames(first), (std::vector<std::string>{"Type", "CommandWordEntry", "CommandWord"}));
    EXPECT_EQ(ChildNames(second), (std::vector<std::string>{"Type", "CommandWordEntry", "Address", "RTRT"}));
    EXPECT_STREQ(second.child("Address").child_value("TransmitReceiveMode"), "Transmit");
    EXPECT_STREQ(second.child("RTRT").child_value("CommandWordEntry"), "Address Fields");
    EXPECT_EQ(ChildNames(second.child("RTRT").child("Address")),
              (std::vector<std::string>{"RemoteTerminalAddress", "DataWordCount"}));
    EXPECT_STREQ(r.last_child().previous_sibling().name(), "ReferenceTrack");
    EXPECT_STREQ(r.child("Data").next_sibling("Data").next_sibling("Data")
                     .child("AnalogDataTypeAttributes").child("Channel").child_value("BitMask"),
                 "Full Word");
    const pugi::xml_node index = r.child("RecordingEventDefinitions").child("RecordingIndex");
    EXPECT_EQ(ChildNames(index), (std::vector<std::string>{"Type", "CountValue"}));
    std::vector<std::string> processing;
    for (pugi::xml_node event : r.child("RecordingEventDefinitions").children("RecordingEvent"))
        processing.emplace_back(event.child_value("DataProcessingEnabled"));
    EXPECT_THAT(processing, ElementsAre("True", "False", "True"));
    EXPECT_THAT(log_, HasSubstr("TMATS command 'R-1\\IDX\\ITV' has no element in the XML file"));
    EXPECT_THAT(log_, Not(HasSubstr("'R-1\\ID' has no element")));
    // PCM1 is named by two channels: one DataLink.
    EXPECT_THAT(Names(source, "DataLink", "Name"), ElementsAre("PCM1", "BUS1"));
}

TEST_F(XmlGroupsTest, AbsentTrackCountIsWrittenAsZeroWithNoChannel)
{
    const pugi::xml_node tmats = Export("G\\DSI\\N:1;\r\nG\\DSI-1:REC;\r\nG\\DST-1:TAP;\r\nR-1\\ID:REC;\r\n");
    const pugi::xml_node r = tmats.child("DataSource").child("RecorderReproducerAttributes");
    EXPECT_STREQ(r.child("Characteristics").child_value("NumberOfTracksOrChannels"), "0");
    EXPECT_FALSE(r.child("Data"));
}

TEST_F(XmlGroupsTest, MultiplexSignalsCarryTheirDataLinksOrAnalogMeasurements)
{
    const pugi::xml_node tmats = Export(
        "G\\DSI\\N:1;\r\nG\\DSI-1:AIR;\r\n"
        "M-1\\ID:AIR;\r\nM-1\\BB1:SCO's;\r\nM-1\\BSG1:ANA;\r\nM-1\\BB\\MN:TEMP;\r\nM-1\\BB\\DLN:NOTME;\r\n"
        "M-1\\SI\\N:3;\r\nM-1\\SI1-1:1;\r\nM-1\\SI2-1:pcm;\r\nM-1\\SI\\DLN-1:SUBLINK;\r\n"
        "M-1\\SI1-2:2;\r\nM-1\\SI2-2:XYZ;\r\nM-1\\SI\\DLN-2:LOST;\r\nM-1\\SI1-3:3;\r\n"
        "P-1\\DLN:SUBLINK;\r\n");
    const pugi::xml_node source = tmats.child("DataSource");
    const pugi::xml_node m = source.child("MultiplexModulationGroup");
    EXPECT_STREQ(m.child("CompositeSignalStructure").child_value("SignalStructureType"), "SCO's");
    EXPECT_STREQ(m.child("BasebandSignal").child_value("MeasurementName"), "TEMP");
    EXPECT_FALSE(m.child("BasebandSignal").child("DataLinkName"));
    std::vector<std::string> numbers;
    for (pugi::xml_node sub : m.child("Subcarriers").children("IRIGSubcarrier"))
        numbers.emplace_back(std::string(sub.child_value("Number")) + sub.child_value("DataType") +
                             sub.child_value("DataLinkName"));
    EXPECT_THAT(numbers, ElementsAre("1PCMSUBLINK", "2XYZ", "3"));
    EXPECT_THAT(Names(source, "DataLink", "Name"), ElementsAre("SUBLINK"));
    EXPECT_THAT(log_, HasSubstr("\tTMATS command 'M-1\\SI2-2'. Value found: 'XYZ'"));
}

TEST_F(XmlGroupsTest, MessageDataVendorAndHardwareGroups)
{
    const pugi::xml_node tmats = Export(
        "G\\DSI\\N:1;\r\nG\\DSI-1:SRC;\r\n"
        "M-1\\ID:SRC;\r\nM-1\\BSG1:PCM;\r\nM-1\\BB\\DLN:MSG;\r\n"
        "S-1\\DLN:MSG;\r\nS-1\\NS\\N:1;\r\nS-1\\NMS\\N-1:2;\r\nS-1\\NFLDS\\N-1-1:3;\r\nS-1\\MN\\N-1-1:1;\r\n"
        "S-1\\MN-1-1-1:M1;\r\nS-1\\FNUM-1-1-1:1;\r\nS-1\\FNUM-1-1-2:2;\r\nS-1\\FNUM-1-1-3:3;\r\nS-1\\MID-1-2:ID2;\r\n"
        "S-1\\FDEL-1:,;\r\nS-1\\MLEN-1:;\r\n"
        "V-1\\ID:SRC;\r\nV-1\\VN:ACME & Co;\r\nV-1\\X1:a<b;\r\n"
        "H\\COM:one;\r\nH\\X:two;\r\n");
    const pugi::xml_node source = tmats.child("DataSource");
    const pugi::xml_node stream = source.child("DataLink").child("MessageDataAttributes").child("Stream");
    EXPECT_STREQ(stream.child("Delimited").child_value("FieldDelimiter"), ",");
    EXPECT_FALSE(stream.child("Fixed"));
    const pugi::xml_node first = stream.child("Message");
    EXPECT_EQ(ChildNames(first), (std::vector<std::string>{"Field", "Field", "Field", "Measurement"}));
    EXPECT_STREQ(first.next_sibling("Message").child_value("ID"), "ID2");
    const pugi::xml_node vendor = source.child("VendorSpecificAttributes");
    EXPECT_STREQ(vendor.attribute("Vendor").value(), "ACME & Co");
    EXPECT_THAT(std::string(vendor.text().get()), HasSubstr("V-1\\X1:a<b;"));
    EXPECT_THAT(std::string(vendor.text().get()), Not(HasSubstr("VN")));
    EXPECT_EQ(std::string(tmats.child_value("AirborneHardwareAttributes")), "\nH\\COM:one;\nH\\X:two;\n\t");
}

TEST_F(XmlGroupsTest, AVendorGroupWithOnlyItsNameIsStillWritten)
{
    const pugi::xml_node tmats =
        Export("G\\DSI\\N:1;\r\nG\\DSI-1:SRC;\r\nV-1\\ID:SRC;\r\nV-1\\VN:ACME;\r\n");
    const pugi::xml_node vendor = tmats.child("DataSource").child("VendorSpecificAttributes");
    ASSERT_TRUE(vendor);
    EXPECT_STREQ(vendor.attribute("Vendor").value(), "ACME");
}

TEST_F(XmlGroupsTest, ASelectionOfDataLinksIgnoresCaseAndLeavesTheOthersOut)
{
    const std::vector<std::string> links{"second"};
    const pugi::xml_node tmats = Export(
        "G\\DSI\\N:0;\r\nS-1\\DLN:FIRST;\r\nS-1\\TA:one;\r\nS-2\\DLN:SECOND;\r\nS-2\\TA:two;\r\n", &links);
    const pugi::xml_node other = tmats.child("DataSource");
    EXPECT_THAT(Names(other, "DataLink", "Name"), ElementsAre("SECOND"));
    EXPECT_STREQ(other.child("DataLink").child("MessageDataAttributes").child_value("TestItem"), "two");
}

}  // namespace
}  // namespace vexa::test

// tests/xmlexport/tmats_xml_writer_test.cpp: the XML export's escaping, element primitives and output file.
#include "xmlexport/tmats_xml_writer.h"

#include <algorithm>
#include <filesystem>
#include <tuple>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "parserkit/parser_kit_fixture.h"
#include "platform/text_codec.h"
#include "platform/text_format.h"
#include "support/fake_user_interaction.h"

namespace vexa::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(XmlEscapeTest, EveryMarkupCharacterAndEveryByteAbove127BecomesWellFormedUtf8)
{
    struct Case {
        const char* text;
        const char* escaped;
        int replaced;
    };
    const Case cases[] = {
        {"A&B", "A&amp;B", 0},
        {"a<b>c", "a&lt;b&gt;c", 0},
        {"say \"hi\"", "say &quot;hi&quot;", 0},
        {"it's", "it&apos;s", 0},
        {"&amp;", "&amp;amp;", 0},  // an entity-like value is text, escaped once more
        {"two\r\nlines", "two&#13;&#10;lines", 0},
        {"tab\there", "tab&#9;here", 0},
        {"gr\xFC\xDF", "gr\xC3\xBC\xC3\x9F", 0},    // ü ß of Windows-1252
        {"\x80 5", "\xE2\x82\xAC 5", 0},            // the euro sign, 0x80 in Windows-1252
        {"bell\x07", "bell\xEF\xBF\xBD", 1},        // no XML form: U+FFFD
        {"\x14\x15", "\xEF\xBF\xBD\xEF\xBF\xBD", 2},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int replaced = 0;
        EXPECT_EQ(EscapeXmlText(c.text, &replaced), c.escaped);
        EXPECT_EQ(replaced, c.replaced);
    }
    EXPECT_EQ(XmlAttribute("Name", "a\"b&"), " Name=\"a&quot;b&amp;\"");
    EXPECT_EQ(XmlAttribute("Name", ""), "");
}

TEST(XmlEscapeTest, ContextTextsNameTheirItemOnce)
{
    const struct {
        const char* pattern;
        const char* name;
        const char* text;
    } cases[] = {
        {"Data link '%s' polarity", "PCM1", "Data link 'PCM1' polarity"},
        {"'%s' then '%s'", "A", "'A' then '%s'"},   // the first "%s" only
        {"Measurement '%s'", "%s%d", "Measurement '%s%d'"},  // the name is never a pattern
        {"Encrypted", "PCM1", "Encrypted"},
        {"%s", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XmlContextText(c.pattern, c.name), c.text) << c.pattern;
}

TEST(XmlEscapeTest, DatesTakeOnlyTheTmatsForms)
{
    struct Case {
        const char* text;
        const char* date;
        const char* dateTime;
    };
    const Case cases[] = {
        {"01-02-2003", "2003-01-02", ""},
        {"12-31-2010", "2010-12-31", ""},
        {"1-2-2003", "", ""},
        {"01/02/2003", "", ""},
        {"ab-cd-efgh", "", ""},
        {"31-12-2010", "", ""},
        {"00-10-2010", "", ""},
        {"12-31-2010-23-59-58", "", "2010-12-31T23:59:58"},
        {"12-31-2010 23:59:58", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatXmlDate(c.text), c.date);
        EXPECT_EQ(FormatXmlDateTime(c.text), c.dateTime);
    }
}

class XmlWriterTest : public ParserKitTest {
protected:
    std::string Output() { return ReadFileBytes(files_.File("out.xml")); }
    std::string ExportLog()
    {
        (void)xmlLog_.Close();
        return ReadFileBytes(files_.File("xml.log"));
    }
    FileStream& OpenExportLog()
    {
        xmlLog_ = FileStream::Open(files_.File("xml.log"), "w");
        return xmlLog_;
    }
    FileStream xmlLog_;
    TranslatorSdk kit_;
};

TEST_F(XmlWriterTest, StartTagsWaitForContentAndLinesAreIndentedWithTabsAndCrLf)
{
    TmatsXmlWriter writer(nullptr, kit_, nullptr, nullptr, {});
    ASSERT_TRUE(writer.StartOutput(files_.File("out.xml")));
    writer.OpenElement("Root");
    writer.OpenElement("Empty" + XmlAttribute("Name", "x"));  // no content: left out, attribute and all
    writer.CloseElement();
    writer.WriteComment("\n G Group ");
    writer.OpenElement("Parent");
    writer.OpenElement("Child");
    writer.WriteLiteralElement("Nothing", "");
    writer.CloseElement();
    writer.WriteLiteralElement("Leaf", "100% <sure>");
    writer.WriteLiteralElement("WithAttr" + XmlAttribute("a", "1"), "");
    writer.CloseElement();
    writer.OpenElement("\nSpaced");
    writer.WriteLiteralElement("Leaf", "x");
    writer.CloseElement();
    writer.CloseElement();
    writer.CloseElement();  // nothing is open any more: no line
    ASSERT_TRUE(writer.FinishOutput());
    EXPECT_EQ(Output(),
              "<Root>\r\n"
              "\r\n"
              "\t<!-- G Group -->\r\n"
              "\t<Parent>\r\n"
              "\t\t<Leaf>100% &lt;sure&gt;</Leaf>\r\n"
              "\t\t<WithAttr a=\"1\" />\r\n"
              "\t</Parent>\r\n"
              "\r\n"
              "\t<Spaced>\r\n"
              "\t\t<Leaf>x</Leaf>\r\n"
              "\t</Spaced>\r\n"
              "</Root>\r\n");
}

TEST_F(XmlWriterTest, UnmatchedEnumerationsAreWrittenAsReadAndReportedUnderTheirContext)
{
    const XmlEnumPair classes[] = {{"U", "Unclassified"}, {"S", "Secret"}};
    TmatsXmlWriter writer(nullptr, kit_, &OpenExportLog(), nullptr, {});
    ASSERT_TRUE(writer.StartOutput(files_.File("out.xml")));
    writer.OpenElement("Root");
    EXPECT_EQ(writer.WriteLiteralEnumElement("A", "u", classes), "Unclassified");
    EXPECT_EQ(writer.WriteLiteralEnumElement("B", "Q1", classes), "Q1");  // no context: not reported
    writer.SetCommandContext("Data Source Type for Data Source 'DS<1>'");
    EXPECT_EQ(writer.WriteLiteralEnumElement("C", "Q2", classes), "Q2");
    EXPECT_EQ(writer.WriteLiteralEnumElement("D", "Q3", classes), "Q3");  // the context went with C
    writer.SetCommandContext("unused");
    EXPECT_EQ(writer.WriteLiteralEnumElement("E", "", classes), "");  // empty: nothing recorded
    EXPECT_EQ(writer.MapEnumeration("Q4", classes), "Q4");            // the context went with E
    writer.CloseElement();
    ASSERT_TRUE(writer.FinishOutput());
    EXPECT_EQ(Output(), "<Root>\r\n\t<A>Unclassified</A>\r\n\t<B>Q1</B>\r\n\t<C>Q2</C>\r\n\t<D>Q3</D>\r\n</Root>\r\n");
}

// A small TMATS file whose values carry every markup character and bytes above 127.
const char kSpecialFile[] =
    "G\\PN:Fish & Chips <\"1\"> 'x' \xFC\x80;\r\n"
    "G\\106:09;\r\n"
    "G\\OD:12-31-2010;\r\n"
    "G\\RD:31-12-2010;\r\n"
    "G\\SC:s;\r\n"
    "G\\TI2:maybe;\r\n"
    "G\\DSI\\N:1;\r\n"
    "G\\DSI-1:Src \"A\" & <B>;\r\n"
    "G\\DST-1:XYZ;\r\n"
    "G\\COM:line one\r\nline two;\r\n"
    "S-1\\DLN:Msg&Link \"1\";\r\n"
    "S-1\\NS\\N:1;\r\n"
    "S-1\\SNA-1:stream <1>;\r\n"
    "S-1\\FDEL-1:tab;\r\n"
    "H\\COM:hardware & <more>;\r\n";

TEST_F(XmlWriterTest, ValuesWithMarkupAndHighBytesParseBackEqualToTheTmatsValues)
{
    ASSERT_TRUE(Parse(kit_, kSpecialFile));
    const std::string out = files_.File("out.xml");
    ASSERT_TRUE(ConvertTmatsToXml(nullptr, kit_, &OpenExportLog(), nullptr, out, nullptr));
    const std::string log = ExportLog();
    const std::string bytes = ReadFileBytes(out);
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Tmats xmlns:xsi=", 0), 0u);

    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_file(out.c_str());
    ASSERT_TRUE(parsed) << parsed.description();
    const pugi::xml_node tmats = doc.child("Tmats");
    EXPECT_EQ(std::string(tmats.child_value("ProgramName")), Cp1252ToUtf8("Fish & Chips <\"1\"> 'x' \xFC\x80"));
    EXPECT_STREQ(tmats.child_value("RevisionLevel"), "09");
    EXPECT_STREQ(tmats.child_value("OriginationDate"), "2010-12-31");
    EXPECT_FALSE(tmats.child("Revision"));  // its only date was of the wrong form
    EXPECT_STREQ(tmats.child_value("SecurityClassification"), "Secret");
    EXPECT_STREQ(tmats.child("TestInformation").child_value("PreTestRequirement"), "maybe");
    EXPECT_STREQ(tmats.child_value("Comments"), "line one\r\nline two");
    // The data source has no content of its own; the message data link goes under "Other".
    const pugi::xml_node other = tmats.find_child_by_attribute("DataSource", "Type", "Other");
    ASSERT_TRUE(other);
    EXPECT_FALSE(other.attribute("Name"));
    const pugi::xml_node link = other.child("DataLink");
    EXPECT_STREQ(link.attribute("Name").value(), "Msg&Link \"1\"");
    const pugi::xml_node stream = link.child("MessageDataAttributes").child("Stream");
    EXPECT_STREQ(stream.child_value("Name"), "stream <1>");
    EXPECT_STREQ(stream.child("Delimited").child_value("FieldDelimiter"), "Tab");
    EXPECT_FALSE(stream.child("Fixed"));
    EXPECT_EQ(std::string(tmats.child_value("AirborneHardwareAttributes")), "\nH\\COM:hardware & <more>;\n\t");

    EXPECT_THAT(log, HasSubstr("\tData Source Type for Data Source 'Src \"A\" & <B>'. Value found: 'XYZ'"));
    EXPECT_THAT(log, HasSubstr("\tTMATS command 'G\\TI2'. Value found: 'maybe'"));
    EXPECT_THAT(log, HasSubstr("'G\\RD' holds '31-12-2010'"));
    EXPECT_THAT(log, Not(HasSubstr("G\\SC")));
}

TEST_F(XmlWriterTest, AFailedExportLeavesThePreviousFileAsItWasAndNoTemporaryFile)
{
    ASSERT_TRUE(Parse(kit_, "P-1\\DLN:L;\r\n"));  // no G group: the export fails
    const std::string out = files_.File("out.xml");
    WriteFileBytes(out, "previous");
    EXPECT_FALSE(ConvertTmatsToXml(nullptr, kit_, &OpenExportLog(), nullptr, out, nullptr));
    EXPECT_EQ(ReadFileBytes(out), "previous");
    EXPECT_FALSE(std::filesystem::exists(out + ".part"));
    EXPECT_THAT(ExportLog(), HasSubstr("Unable to open 'General Information' file"));
}

TEST_F(XmlWriterTest, ACancelLeavesNoFile)
{
    ASSERT_TRUE(Parse(kit_, kSpecialFile));
    FakeUserInteraction ui;
    ui.CancelAfterPolls(1);
    const std::string out = files_.File("new.xml");
    EXPECT_FALSE(ConvertTmatsToXml(&ui, kit_, &OpenExportLog(), nullptr, out, nullptr));
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_FALSE(std::filesystem::exists(out + ".part"));
    EXPECT_THAT(ExportLog(), HasSubstr("Export cancelled by the user."));
}

// A user who asks to cancel once: the first poll, wherever it comes from, answers yes.
class CancelOnce : public UserInteraction {
public:
    Answer ShowMessage(std::string_view, std::string_view text, MessageStyle) override
    {
        ADD_FAILURE() << "unexpected message: " << text;
        return Answer::Cancel;
    }
    int ShowMessageWithCaptions(std::string_view, std::string_view text, MessageStyle,
                                const std::vector<std::string>&) override
    {
        ADD_FAILURE() << "unexpected message: " << text;
        return 0;
    }
    bool CancelRequested() override { return ++polls == 1; }
    int polls = 0;
};

TEST_F(XmlWriterTest, ACancelConfirmedWhileTheKitReadsMeasurementsStopsTheWholeExport)
{
    // The first poll is the kit's, while it reads the stream's measurements; the export must not
    // go on as if nothing had happened.
    ASSERT_TRUE(Parse(kit_, "G\\DSI\\N:0;P-1\\DLN:L;P-1\\F1:12;P-1\\MF\\N:1;P-1\\MF1:4;"
                            "D-1\\DLN:L;D-1\\MN\\N-1:2;D-1\\MN-1-1:X;D-1\\LT-1-1:MF;D-1\\MF-1-1:2;"
                            "D-1\\MN-1-2:Y;D-1\\LT-1-2:MF;D-1\\MF-1-2:3;S-1\\DLN:L;S-1\\TA:t;"));
    CancelOnce ui;
    const std::string out = files_.File("out.xml");
    EXPECT_FALSE(ConvertTmatsToXml(&ui, kit_, &OpenExportLog(), nullptr, out, nullptr));
    EXPECT_EQ(ui.polls, 1);  // asked once, in the kit; the answer holds for the writer too
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(kit_.Owner(), nullptr);  // the kit's own owner is given back
}

// A user who answers each list with the next scripted entry (past the script: the last) and counts the
// questions: in the list and in the plain choice box (which the list falls back to).
class CountingChooser : public FakeUserInteraction {
public:
    bool AskListChoice(std::string_view caption, std::string_view, const std::vector<std::string>& choices,
                       int& index) override
    {
        listed.emplace_back(caption);
        offered = choices;
        index = answers.at(std::min(listed.size(), answers.size()) - 1);
        return true;
    }
    bool AskChoice(std::string_view prompt, const std::vector<std::string>&, int& index) override
    {
        boxed.emplace_back(prompt);
        index = answers.back();
        return true;
    }
    std::vector<int> answers;
    std::vector<std::string> listed;
    std::vector<std::string> boxed;
    std::vector<std::string> offered;
};

// A format with two ID counters is read for its asynchronous formats when the file is parsed and again when
// it is written: the user chooses the counter once, in the list, and that choice holds for the whole export.
// Each counter has a subframe with a measurement in it; the measurement of the other counter's subframe is
// left out (its subframe is not the chosen counter's) and named in the log.
TEST_F(XmlWriterTest, TheIdCounterIsChosenOnceForTheWholeExport)
{
    std::string text = "G\\106:99;G\\DSI\\N:1;G\\DSI-1:SRC;G\\DST-1:RF;T-1\\ID:SRC;M-1\\ID:SRC;M-1\\BB\\DLN:LINK;"
                       "P-1\\DLN:LINK;P-1\\TF:TWO;P-1\\F1:16;P-1\\MF\\N:4;P-1\\MF1:16;P-1\\MF2:256;P-1\\MF4:16;"
                       "P-1\\MF5:1110101110010000;P-1\\ISF\\N:2;";
    for (const auto& [k, name, word, subframe, column] :
         {std::tuple{1, "SFIDA", 1, "SUBA", 10}, std::tuple{2, "SFIDB", 2, "SUBB", 12}}) {
        const std::string n = std::to_string(k);
        text += "P-1\\ISF1-" + n + ":" + name + ";P-1\\ISF2-" + n + ":ID;P-1\\IDC1-" + n + ":" + std::to_string(word) +
                ";P-1\\IDC2-" + n + ":16;P-1\\IDC3-" + n + ":1;P-1\\IDC4-" + n + ":16;P-1\\IDC6-" + n +
                ":1;P-1\\IDC7-" + n + ":1;P-1\\IDC8-" + n + ":4;P-1\\IDC9-" + n + ":4;P-1\\IDC10-" + n +
                ":INC;P-1\\SF\\N-" + n + ":1;P-1\\SF1-" + n + "-1:" + subframe + ";P-1\\SF2-" + n +
                "-1:NO;P-1\\SF4-" + n + "-1-1:" + std::to_string(column) + ";P-1\\SF6-" + n + "-1:4;";
    }
    const std::string embedded = "P-1\\AEF\\N:1;P-1\\AEF\\DLN-1:ASYNC1;P-1\\AEF1-1:NO;P-1\\AEF3-1-1:5;"
                                 "P-1\\AEF6-1-1:FW;P-2\\DLN:ASYNC1;P-2\\TF:ONE;P-2\\F1:8;P-2\\MF\\N:1;P-2\\MF1:4;"
                                 "P-2\\MF2:32;P-2\\MF4:8;P-2\\MF5:11101011;";
    text += "D-1\\DLN:LINK;D-1\\ML\\N:1;D-1\\MLN-1:L;D-1\\MN\\N-1:2;D-1\\MN-1-1:INA;D-1\\LT-1-1:SF;"
            "D-1\\SF1-1-1:SUBA;D-1\\SF2-1-1:1;D-1\\SFM-1-1:FW;D-1\\MN-1-2:INB;D-1\\LT-1-2:SF;D-1\\SF1-1-2:SUBB;"
            "D-1\\SF2-1-2:2;D-1\\SFM-1-2:FW;";
    struct Case {
        const char* name;
        bool embedded;             // with an embedded format: the parse reads the format for it
        std::vector<int> answers;  // the first question's, then every later one's
        const char* written;       // the measurement of the chosen counter's subframe
        const char* leftOut;       // the other
    };
    const Case cases[] = {
        {"the first counter, then the second", true, {0, 1}, "INA", "INB"},
        {"the second counter, then the first", true, {1, 0}, "INB", "INA"},
        {"no embedded format: asked by the export alone", false, {1, 0}, "INB", "INA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingChooser ui;
        ui.AllowAnyMessage();
        ui.answers = c.answers;
        TranslatorSdk kit;
        FileStream& log = OpenExportLog();
        ASSERT_TRUE(kit.ParseTmatsFile(&ui, &log, WriteTmats(text + (c.embedded ? embedded : ""))));
        ASSERT_TRUE(ConvertTmatsToXml(&ui, kit, &log, nullptr, files_.File("out.xml"), nullptr));
        kit.Reset();
        EXPECT_EQ(ui.listed, (std::vector<std::string>{"Choose One ID Counter"}));
        EXPECT_THAT(ui.boxed, ::testing::IsEmpty());
        EXPECT_EQ(ui.offered, (std::vector<std::string>{"SFIDA", "SFIDB"}));
        const std::string xml = Output();
        EXPECT_THAT(xml, HasSubstr(std::string("<Measurement Name=\"") + c.written + "\">"));
        EXPECT_THAT(xml, Not(HasSubstr(std::string("<Measurement Name=\"") + c.leftOut + "\">")));
        EXPECT_THAT(ExportLog(), HasSubstr(std::string("The locations of measurement ") + c.leftOut +
                                           " could not be read from the TMATS file; the measurement is left out"));
    }
}

// A group of measurements whose XML would pass the bound at the least (their names, attributes and a row of
// each placed one) is refused before its measurements are written: the first, whose location the kit cannot
// read, is never reached, where an export under no bound names it. A bound the least does not pass is met
// while writing, as before.
TEST_F(XmlWriterTest, AGroupThatPassesTheBoundAtTheLeastIsRefusedBeforeItIsWritten)
{
    std::string text = "G\\106:07;G\\DSI\\N:1;G\\DSI-1:SRC;G\\DST-1:RF;T-1\\ID:SRC;M-1\\ID:SRC;M-1\\BB\\DLN:L;P-1\\DLN:L;"
                       "P-1\\TF:ONE;P-1\\F1:16;P-1\\MF\\N:256;P-1\\MF1:64;P-1\\MF2:1024;P-1\\MF4:16;"
                       "P-1\\MF5:1110101110010000;D-1\\DLN:L;D-1\\ML\\N:1;D-1\\MLN-1:X;D-1\\MN\\N-1:2000;"
                       "D-1\\MN-1-1:BAD;D-1\\LT-1-1:MF;D-1\\MF-1-1:99;";
    for (int m = 2; m <= 2000; ++m)
        text += FormatText("D-1\\MN-1-%d:M%d;D-1\\LT-1-%d:MF;D-1\\MF-1-%d:%d;", m, m, m, m, 2 + m % 63);
    const std::string out = files_.File("out.xml");
    const std::string unread = "ERROR: The locations of measurement BAD could not be read from the TMATS file";
    const auto exportUnder = [&](long long xmlBytes) {
        TranslatorSdk kit;
        FileStream& log = OpenExportLog();
        EXPECT_TRUE(kit.ParseTmatsFile(nullptr, &log, WriteTmats(text)));
        TmatsXmlLimits limits = kTmatsXmlLimits;
        limits.xmlBytes = xmlBytes;
        const bool written = ConvertTmatsToXml(nullptr, kit, &log, nullptr, out, nullptr, limits);
        kit.Reset();
        return written;
    };
    ASSERT_TRUE(exportUnder(kTmatsXmlLimits.xmlBytes));
    EXPECT_THAT(ExportLog(), HasSubstr(unread));
    const auto bytes = static_cast<long long>(std::filesystem::file_size(out));
    struct Case {
        const char* name;
        long long xmlBytes;
        bool reached;  // the group is written up to the bound
    };
    const Case cases[] = {
        {"half the file: passed at the least", bytes / 2, false},
        {"one byte short of the file: met while writing", bytes - 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(exportUnder(c.xmlBytes));
        const std::string log = ExportLog();
        EXPECT_THAT(log, HasSubstr(FormatText("would be larger than %lld bytes, the largest XML file the import reads; "
                                              "it is not written.", c.xmlBytes)));
        EXPECT_EQ(log.find(unread) != std::string::npos, c.reached);
        EXPECT_EQ(static_cast<long long>(std::filesystem::file_size(out)), bytes);  // the file there is kept
        EXPECT_FALSE(std::filesystem::exists(out + ".part"));
    }
}

// The measurement list and its selected measurements belong to their stream: a format read after one that
// has them, without a D group of its own, gets none (written under it, they came back as a D group of its
// link).
TEST_F(XmlWriterTest, AFormatWithoutMeasurementsTakesNoSelectionsOfTheFormatBeforeIt)
{
    const std::string text =
        "G\\106:11;G\\DSI\\N:1;G\\DSI-1:SRC;G\\DST-1:RF;T-1\\ID:SRC;M-1\\ID:SRC;M-1\\BB\\DLN:LINK;P-1\\DLN:LINK;"
        "P-1\\TF:ONE;P-1\\F1:16;P-1\\MF\\N:1;P-1\\MF1:4;P-1\\MF2:64;P-1\\MF4:16;P-1\\MF5:1110101110010000;"
        "P-1\\AEF\\N:1;P-1\\AEF\\DLN-1:EMB;P-1\\AEF1-1:NO;P-1\\AEF3-1-1:3;P-1\\AEF6-1-1:FW;P-2\\DLN:EMB;P-2\\TF:ONE;"
        "P-2\\F1:8;P-2\\MF\\N:1;P-2\\MF1:4;P-2\\MF2:32;P-2\\MF4:8;P-2\\MF5:11101011;D-1\\DLN:LINK;D-1\\ML\\N:1;"
        "D-1\\MLN-1:LIST;D-1\\SMF\\N:1;D-1\\SMF\\SMN-1:W2;D-1\\MN\\N-1:1;D-1\\MN-1-1:W2;D-1\\LT-1-1:WDFR;"
        "D-1\\MML\\N-1-1:1;D-1\\MNF\\N-1-1-1:1;D-1\\WP-1-1-1-1:2;D-1\\FP-1-1-1-1:1;D-1\\WFM-1-1-1-1:FW;";
    ASSERT_TRUE(Parse(kit_, text));
    ASSERT_TRUE(ConvertTmatsToXml(nullptr, kit_, &OpenExportLog(), nullptr, files_.File("out.xml"), nullptr));
    const std::string xml = Output();
    const size_t embedded = xml.find("<DataLink Name=\"EMB\">");
    ASSERT_NE(embedded, std::string::npos) << xml;
    EXPECT_THAT(xml.substr(embedded), Not(HasSubstr("<PCMMeasurements>")));
    EXPECT_THAT(xml.substr(0, embedded), HasSubstr("<MeasurementName>W2</MeasurementName>"));
}

TEST_F(XmlWriterTest, RepeatedLogLinesAndMismatchesAreBounded)
{
    std::string text = "G\\DSI\\N:0;\r\nG\\POC\\N:1;\r\n";
    text += "A-1\\DLN:PAM;\r\nA-1\\SF\\N:60;\r\n";
    for (int i = 1; i <= 60; ++i)
        text += "A-1\\SF2-" + std::to_string(i) + ":BAD;\r\n";
    ASSERT_TRUE(Parse(kit_, text));
    ASSERT_TRUE(ConvertTmatsToXml(nullptr, kit_, &OpenExportLog(), nullptr, files_.File("out.xml"), nullptr));
    const std::string log = ExportLog();
    size_t listed = 0;
    for (size_t at = log.find("Value found: 'BAD'"); at != std::string::npos; at = log.find("Value found: 'BAD'", at + 1))
        ++listed;
    EXPECT_EQ(listed, static_cast<size_t>(kXmlMaxLogLinesPerKind));
    EXPECT_THAT(log, HasSubstr("\t40 more values of TMATS command 'A-\\SF-' did not match."));
    EXPECT_THAT(log, HasSubstr("Warning. No data sources were defined in this file."));
}

}  // namespace
}  // namespace vexa::test

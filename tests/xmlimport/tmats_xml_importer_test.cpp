// tests/xmlimport/tmats_xml_importer_test.cpp: the import driver (files refused, written, cancelled)
// and the G group.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/fake_user_interaction.h"
#include "support/test_env.h"
#include "xmlimport/tmats_xml_importer.h"

namespace vexa {
namespace {

using test::FakeUserInteraction;

// The TMATS text of |xml| with LF line ends (the file has CR LF).
std::string Import(const std::string& xml, TmatsXmlImporter& importer)
{
    pugi::xml_document document;
    std::string reason;
    EXPECT_TRUE(TmatsXmlImporter::ParseXml(xml, document, reason)) << reason;
    std::string text;
    EXPECT_TRUE(importer.ConvertDocument(document.document_element(), text));
    std::string lf;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            lf += text[i];
    return lf;
}

std::string Nested(int depth)
{
    std::string xml = "<Tmats>";
    for (int i = 0; i < depth; ++i)
        xml += "<a>";
    for (int i = 0; i < depth; ++i)
        xml += "</a>";
    return xml + "</Tmats>";
}

std::string Repeated(const std::string& text, size_t times)
{
    std::string all;
    all.reserve(text.size() * times);
    for (size_t i = 0; i < times; ++i)
        all += text;
    return all;
}

TEST(TmatsXmlImporterTest, HostileOrBrokenXmlIsRefusedWithItsReason)
{
    const struct {
        const char* name;
        std::string xml;
        const char* reason;
    } cases[] = {
        {"malformed", "<Tmats><ProgramName>x</Tmats>", "offset"},
        {"truncated", "<Tmats><ProgramName>x</Progr", "offset"},
        {"empty", "", "offset"},
        {"other root", "<Other/>", "root element is not Tmats"},
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE Tmats [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><Tmats><ProgramName>&x;"
         "</ProgramName></Tmats>",
         "DOCTYPE"},
        {"billion laughs",
         "<!DOCTYPE Tmats [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><Tmats><ProgramName>&c;</ProgramName></Tmats>",
         "DOCTYPE"},
        {"nested declarations", "<!DOCTYPE Tmats [" + std::string(20000, '<') + "]><Tmats/>", "DOCTYPE"},
        // UTF-16 is read through its byte-order mark, then checked as any other text.
        {"UTF-16 without a byte-order mark", std::string("<\0T\0m\0a\0t\0s\0/\0>\0", 16), "NUL"},
        {"UTF-16 with a DOCTYPE", std::string("\xFF\xFE<\0!\0D\0O\0C\0T\0Y\0P\0E\0 \0T\0>\0<\0T\0/\0>\0", 34),
         "DOCTYPE"},
        {"UTF-16 cut short", std::string("\xFE\xFF\0<\0", 5), "UTF-16"},
        {"too deep", Nested(kMaxXmlImportDepth), "nested more than"},
    };
    for (const auto& c : cases) {
        pugi::xml_document document;
        std::string reason;
        EXPECT_FALSE(TmatsXmlImporter::ParseXml(c.xml, document, reason)) << c.name;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
        EXPECT_FALSE(document.first_child()) << c.name;
    }
    // Just inside the depth limit, and an entity that is not declared stays text (nothing is looked up).
    pugi::xml_document document;
    std::string reason;
    EXPECT_TRUE(TmatsXmlImporter::ParseXml(Nested(kMaxXmlImportDepth - 2), document, reason)) << reason;
    ASSERT_TRUE(TmatsXmlImporter::ParseXml("<Tmats><ProgramName>&x;</ProgramName></Tmats>", document, reason));
    EXPECT_STREQ(document.document_element().child_value("ProgramName"), "&x;");
}

// A file refused leaves no output, no temporary file and an old output file as it was.
TEST(TmatsXmlImporterTest, RefusedFilesWriteNothing)
{
    test::TempDir dir;
    const std::string out = dir.File("out.tma");
    test::WriteFileBytes(out, "old");
    struct Input {
        const char* name;
        std::string bytes;
        const char* message;
    };
    std::vector<Input> inputs = {
        {"broken.xml", "<Tmats><DataSource Name=\"a\">", "Unable to load xml data from"},
        {"dtd.xml", "<!DOCTYPE Tmats SYSTEM \"http://example.com/t.dtd\"><Tmats/>", "DOCTYPE"},
        // Deep enough to overflow a recursive parser or walker many times over (about 7 MB).
        {"deep.xml", Nested(1000000), "nested more than"},
        // Beyond 16 MB a file holds no more markup than an export: 17 MB of empty elements is refused.
        {"dense.xml", "<Tmats>" + Repeated("<a/>", 17 * 1024 * 256) + "</Tmats>", "more markup than"},
    };
    for (const Input& input : inputs) {
        const std::string path = dir.File(input.name);
        test::WriteFileBytes(path, input.bytes);
        FakeUserInteraction ui;
        ui.Expect(input.message);
        TmatsXmlImporter importer;
        EXPECT_EQ(importer.Convert(&ui, path, out, {}), XmlImportOutcome::Refused) << input.name;
        EXPECT_TRUE(ui.AllExpectationsMet()) << input.name;
    }
    // A file beyond 256 MB is refused by its size before anything is read.
    const std::string huge = dir.File("huge.xml");
    test::WriteFileBytes(huge, "<Tmats>");
    std::filesystem::resize_file(huge, 257LL * 1024 * 1024);
    FakeUserInteraction ui;
    ui.Expect("larger than 256 MB");
    ui.Expect("Unable to load xml data from");  // a file that is not there
    TmatsXmlImporter importer;
    EXPECT_EQ(importer.Convert(&ui, huge, out, {}), XmlImportOutcome::Refused);
    EXPECT_EQ(importer.Convert(&ui, dir.File("missing.xml"), out, {}), XmlImportOutcome::Refused);
    EXPECT_TRUE(ui.AllExpectationsMet());

    EXPECT_EQ(test::ReadFileBytes(out), "old");
    EXPECT_FALSE(std::filesystem::exists(out + ".tmp"));
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.bak")));
}

TEST(TmatsXmlImporterTest, WritesThroughATemporaryFileAndKeepsTheOldOneAsBackup)
{
    test::TempDir dir;
    const std::string xml = dir.File("in.xml");
    test::WriteFileBytes(xml, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Tmats>\n</Tmats>\n");
    const std::string out = dir.File("out.tma");
    TmatsXmlImporter importer;
    std::vector<std::string> texts;
    const XmlImportProgress progress = [&texts](std::string_view text) {
        texts.emplace_back(text);
        return true;
    };
    EXPECT_EQ(importer.Convert(nullptr, xml, out, progress), XmlImportOutcome::Written);
    // A document with nothing under its root: only the count of contacts.
    EXPECT_EQ(test::ReadFileBytes(out), "G\\POC\\N:0;\r\n");
    EXPECT_EQ(texts, (std::vector<std::string>{"Creating TMATS 'G' group...", "IRIG 106 version: 2011"}));
    EXPECT_FALSE(std::filesystem::exists(out + ".tmp"));

    test::WriteFileBytes(xml, "<Tmats><ProgramName>P</ProgramName></Tmats>");
    EXPECT_EQ(importer.Convert(nullptr, xml, out, {}, true), XmlImportOutcome::Written);
    EXPECT_EQ(test::ReadFileBytes(out), "G\\PN:P;\r\nG\\POC\\N:0;\r\n");
    EXPECT_EQ(test::ReadFileBytes(dir.File("out.bak")), "G\\POC\\N:0;\r\n");
    std::filesystem::remove(dir.File("out.bak"));
    test::WriteFileBytes(xml, "<Tmats/>");
    EXPECT_EQ(importer.Convert(nullptr, xml, out, {}, false), XmlImportOutcome::Written);
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.bak")));

    // An output in a folder that does not exist: reported, nothing left behind.
    FakeUserInteraction ui;
    ui.Expect("Unable to write the TMATS file");
    EXPECT_EQ(importer.Convert(&ui, xml, dir.File("no/such.tma"), {}), XmlImportOutcome::NotWritten);
    EXPECT_TRUE(ui.AllExpectationsMet());
}

TEST(TmatsXmlImporterTest, CancelLeavesNothing)
{
    test::TempDir dir;
    const std::string xml = dir.File("in.xml");
    test::WriteFileBytes(xml, "<Tmats><DataSource Name=\"S\" Type=\"RF\"/></Tmats>");
    const std::string out = dir.File("out.tma");
    for (int stopAt = 1; stopAt <= 2; ++stopAt) {
        int calls = 0;
        TmatsXmlImporter importer;
        const XmlImportProgress progress = [&](std::string_view) { return ++calls < stopAt; };
        EXPECT_EQ(importer.Convert(nullptr, xml, out, progress), XmlImportOutcome::Cancelled) << stopAt;
        EXPECT_EQ(calls, stopAt) << "no progress after the stop";
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_FALSE(std::filesystem::exists(out + ".tmp"));
    }
}

TEST(TmatsXmlImporterTest, GeneralGroup)
{
    const std::string xml = R"(<Tmats>
  <Comments>first;second</Comments>
  <SecurityClassification>Confidential</SecurityClassification>
  <TestInformation><PreTestRequirement>yes</PreTestRequirement><Duration>2</Duration>
    <PostTestRequirement>No</PostTestRequirement></TestInformation>
  <DataSource Name="RF1" Type="rf"/>
  <DataSource/>
  <DataSource Name="Rec" Type="tape"/>
  <DataSource Name='q"u&apos;o' Type="Recorder"/>
  <PointOfContact><Name>Ann</Name><Agency>Ag</Agency></PointOfContact>
  <PointOfContact><Name>Bob</Name><Telephone>555</Telephone></PointOfContact>
  <TestNumber>T7</TestNumber>
  <Update><Date>2012-2-1</Date><Number>U1</Number></Update>
  <Revision><Number>R1</Number><Date>2011-12-31</Date></Revision>
  <OriginationDate>2010-03-15</OriginationDate>
  <RevisionLevel>09</RevisionLevel>
  <TestItem>Item</TestItem>
  <ProgramName>Prog</ProgramName>
</Tmats>)";
    TmatsXmlImporter importer;
    EXPECT_EQ(Import(xml, importer),
              "G\\PN:Prog;\nG\\TA:Item;\nG\\106:09;\nG\\OD:03-15-2010;\nG\\RN:R1;\nG\\RD:12-31-2011;\nG\\UN:U1;\n"
              "G\\TN:T7;\n"
              "G\\POC\\N:2;\nG\\POC1-1:Ann;\nG\\POC2-1:Ag;\nG\\POC1-2:Bob;\nG\\POC4-2:555;\n"
              "G\\DSI\\N:4;\nG\\DSI-1:RF1;\nG\\DST-1:RF;\nG\\DST-2:OTH;\nG\\DSI-3:Rec;\nG\\DST-3:TAP;\n"
              "G\\DSI-4:q\"u'o;\nG\\DST-4:Recorder;\n"
              "G\\TI1:2;\nG\\TI2:Y;\nG\\TI3:N;\nG\\SC:C;\nG\\COM:first,second;\n"
              // Types are compared without case: "rf" gives a T group, "tape" an R group.
              "T-1\\ID:RF1;\nR-1\\ID:Rec;\n");
    EXPECT_EQ(importer.Year(), 2009);
    ASSERT_EQ(importer.Warnings().size(), 1u);
    EXPECT_NE(importer.Warnings()[0].find("G\\COM"), std::string::npos);
}

TEST(TmatsXmlImporterTest, RevisionLevelGivesTheYearOfEachConversion)
{
    const struct {
        const char* level;
        int year;
        bool warned;
    } cases[] = {
        {"09", 2009, false}, {"11", 2011, false}, {"99", 1999, false}, {"96", 1996, false},
        {"00", 2000, false}, {" 106-07", 2007, false}, {"2004", 2004, false}, {"x", 2011, true},
        {"-3", 2011, true},  {"", 2011, true},
    };
    for (const auto& c : cases) {
        TmatsXmlImporter importer;
        (void)Import(std::string("<Tmats><RevisionLevel>") + c.level + "</RevisionLevel></Tmats>", importer);
        EXPECT_EQ(importer.Year(), c.year) << c.level;
        EXPECT_EQ(importer.Warnings().size(), c.warned ? 1u : 0u) << c.level;
        // The next file without a revision level starts from 2011 again.
        (void)Import("<Tmats/>", importer);
        EXPECT_EQ(importer.Year(), 2011) << c.level;
    }
}

TEST(TmatsXmlImporterTest, VendorElementsAreReportedNotConverted)
{
    TmatsXmlImporter importer;
    const std::string text = Import(R"(<Tmats><DataSource Name="A"><VendorSpecificAttributes/></DataSource>
        <DataSource Name="B"/></Tmats>)",
                                    importer);
    EXPECT_EQ(text.find("V-"), std::string::npos);
    ASSERT_EQ(importer.Warnings().size(), 2u);
    EXPECT_NE(importer.Warnings()[0].find("data source 'A'"), std::string::npos);
    EXPECT_EQ(importer.Warnings()[1], "WARNING: This is not suported by this software. No TMATS V-Group definition will be created.");
}

// A TMATS file is Windows-1252: what it cannot hold is written as '?' and named in a warning with its
// element; a NUL reference does not cut the value; Windows-1252 characters come through unwarned.
TEST(TmatsXmlImporterTest, CharactersATmatsFileCannotHoldAreWrittenAsQuestionMarksAndNamed)
{
    const struct {
        const char* name;
        std::string xml;
        std::string command;  // expected in the TMATS text
        std::string warning;  // expected in the one warning; empty: no warning
    } rows[] = {
        {"NUL reference in a value", "<Tmats><ProgramName>ab&#0;cd</ProgramName></Tmats>", "G\\PN:ab?cd;",
         "1 character that a TMATS file (Windows-1252) cannot hold is written as '?': U+FFFD (a character no value "
         "can hold, such as &#0;) in <ProgramName>."},
        {"NUL reference in hexadecimal in an attribute",
         "<Tmats><DataSource Name=\"a&#x00;b\" Type=\"RF\"/></Tmats>", "G\\DSI-1:a?b;",
         "in <DataSource> (attribute Name)."},
        // (its ';' cannot stand in a TMATS value: it comes as ',', which is the one warning)
        {"NUL reference inside CDATA is text", "<Tmats><ProgramName><![CDATA[a&#0;b]]></ProgramName></Tmats>",
         "G\\PN:a&#0,b;", "1 ';' inside values written as ','"},
        {"a character outside Windows-1252",
         "<Tmats><ProgramName>x\xE4\xB8\xAD</ProgramName><TestItem>\xF0\x9F\x98\x80</TestItem></Tmats>",
         "G\\PN:x?;", "2 characters that a TMATS file (Windows-1252) cannot hold are written as '?': U+4E2D in "
                      "<ProgramName>, U+1F600 in <TestItem>."},
        {"a text in pieces around a comment and a CDATA section: read whole, in order",
         "<Tmats><ProgramName>a\xE4\xB8\xAD<!--c--><![CDATA[b]]>c\xF0\x9F\x98\x80</ProgramName></Tmats>",
         "G\\PN:a?bc?;", "2 characters that a TMATS file (Windows-1252) cannot hold are written as '?': U+4E2D in "
                          "<ProgramName>, U+1F600 in <ProgramName>."},
        {"Windows-1252 characters and a question mark of the file",
         "<Tmats><ProgramName>caf\xC3\xA9 \xE2\x82\xAC?</ProgramName></Tmats>", "G\\PN:caf\xE9 \x80?;", ""},
        {"a Windows-1252 byte in a file that declares no encoding", "<Tmats><ProgramName>caf\xE9</ProgramName></Tmats>",
         "G\\PN:caf?;", "byte 0xE9 in <ProgramName>."},
        {"the same byte in a file that declares ISO-8859-1",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Tmats><ProgramName>caf\xE9</ProgramName></Tmats>",
         "G\\PN:caf\xE9;", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TmatsXmlImporter importer;
        const std::string text = Import(row.xml, importer);
        EXPECT_NE(text.find(row.command + "\n"), std::string::npos) << text;
        if (row.warning.empty()) {
            EXPECT_TRUE(importer.Warnings().empty());
        } else {
            ASSERT_EQ(importer.Warnings().size(), 1u);
            EXPECT_NE(importer.Warnings()[0].find(row.warning), std::string::npos) << importer.Warnings()[0];
        }
    }
}

// The H group's element holds its commands as text: they come back as the H group, after the other
// groups; text that is no H command (another group's command, a comment, a stray word) is left out
// and counted.
TEST(TmatsXmlImporterTest, HardwareCommandsComeBackAsTheHGroupAndNothingElse)
{
    TmatsXmlImporter importer;
    const std::string text = Import("<Tmats><ProgramName>P</ProgramName><AirborneHardwareAttributes>\r\n"
                                    "H\\TA:Airframe 7;\r\n  H\\COM:rack A &amp; &lt;B&gt;\r\nrow 2;\r\n"
                                    "G\\PN:Other;\r\nCOMMENT:note;\r\nH\\:x;\r\nstray\r\n\t"
                                    "</AirborneHardwareAttributes></Tmats>",
                                    importer);
    EXPECT_EQ(text, "G\\PN:P;\nG\\POC\\N:0;\nH\\TA:Airframe 7;\nH\\COM:rack A & <B>\nrow 2;\n");
    ASSERT_EQ(importer.Warnings().size(), 1u);
    EXPECT_EQ(importer.Warnings()[0], "WARNING: 4 texts in <AirborneHardwareAttributes> are no TMATS H group "
                                      "commands; they are left out.");
}

}  // namespace
}  // namespace vexa

namespace vexa {
namespace {

// Quotes, apostrophes and path-like text in a data source name select nothing else and stop nothing.
TEST(TmatsXmlImporterTest, ANameWithQuotesSelectsItsOwnElementsOnly)
{
    TmatsXmlImporter importer;
    const std::string text = Import(R"(<Tmats>
        <DataSource Name='a"]|//DataSource[@Name="b' Type="RF">
          <DataLink Name="L1"><PAMAttributes><ChannelRate>1</ChannelRate></PAMAttributes></DataLink></DataSource>
        <DataSource Name="b"><DataLink Name="L2"><PAMAttributes><ChannelRate>2</ChannelRate></PAMAttributes></DataLink></DataSource>
      </Tmats>)",
                                    importer);
    EXPECT_NE(text.find("T-1\\ID:a\"]|//DataSource[@Name=\"b;\n"), std::string::npos) << text;
    EXPECT_NE(text.find("A-1\\DLN:L1;\nA-1\\A5:1;\nA-2\\DLN:L2;\nA-2\\A5:2;\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace vexa

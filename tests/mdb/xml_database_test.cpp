// tests/mdb/xml_database_test.cpp: the XML form: elements written, codes, conversion data, names.
#include "mdb/xml_database.h"

#include <gtest/gtest.h>

#include "mdb/record_samples.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"

namespace vexa {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// Sets only slot 0, the one a record's Name() reports, so each test adds just the slots it is
// about.
MeasurementRecord Named(const char* name)
{
    MeasurementRecord record;
    record[0] = name;
    return record;
}

/// |record| written into a fresh database and read back by its name.
MeasurementRecord ThroughXml(MeasurementRecord record, std::string* xml = nullptr)
{
    TempDir dir;
    XmlMeasurementDatabase db;
    // EXPECT rather than ASSERT throughout: a fatal assertion returns without a value, which does
    // not compile in a function that returns a record.
    EXPECT_TRUE(db.Open(nullptr, dir.File("db.xml"), "Vexa-9"));
    EXPECT_TRUE(db.Write(record));
    // The text is taken from the document in memory. Save is not called, so callers see what Write
    // built and not what a file holds.
    if (xml)
        *xml = db.Document().ToText();
    MeasurementRecord read;
    EXPECT_TRUE(db.Get(&record.fields[0], read));
    return read;
}

TEST(XmlDatabase, TwentyThousandRecordsRoundTripThroughTheFile)
{
    TempDir dir;
    const std::string path = dir.File("db.xml");
    std::vector<MeasurementRecord> records = test::SampleRecords(20000, true);
    {
        // This scope destroys the writing database before the second one opens the path, so the
        // records compared below must have come through the file.
        XmlMeasurementDatabase db;
        ASSERT_TRUE(db.Open(nullptr, path, "Vexa-9"));
        // The loop takes each record by non-const reference, so anything Write fills in becomes
        // part of the value expected later. BuildMeasurementXml, for one, sets an empty type.
        for (MeasurementRecord& record : records)
            ASSERT_TRUE(db.Write(record));
        ASSERT_TRUE(db.Save());
    }
    XmlMeasurementDatabase db;
    ASSERT_TRUE(db.Open(nullptr, path, "Vexa-9"));
    EXPECT_EQ(db.RecordCount(), 20000);
    MeasurementRecord read;
    // With a null name, Get steps to the next record on each call, so this loop checks the order
    // as well as the contents. Once the last record is read, the next call returns false.
    for (const MeasurementRecord& record : records) {
        ASSERT_TRUE(db.Get(nullptr, read));
        ASSERT_EQ(read, record) << record.Name();
    }
    EXPECT_FALSE(db.Get(nullptr, read));
}

TEST(XmlDatabase, RecordWithOnlyANameGetsTypeNone)
{
    MeasurementRecord record = Named("T1");
    const std::string xml = BuildMeasurementXml(record);
    // The builder changes its argument: the empty type becomes the code NON in the record, while
    // the XML carries the text None.
    EXPECT_EQ(record[kSlotEuType], "NON");
    EXPECT_EQ(xml,
              "\n\t<Measurement>\n\t\t<Name>T1</Name>\n\t\t<DataConversionAttributes>\n\t\t\t<DataConversion "
              "Type=\"None\">\n\t\t\t</DataConversion>\n\t\t</DataConversionAttributes>\n\t</Measurement>\n");
}

TEST(XmlDatabase, GroupsAreWrittenOnlyForTheirFilledFields)
{
    MeasurementRecord record = Named("T1");
    record[9] = "RT1";
    std::string xml;
    const MeasurementRecord read = ThroughXml(record, &xml);
    EXPECT_NE(xml.find("<BusAttributes>"), std::string::npos);
    EXPECT_NE(xml.find("<RemoteTerminal>"), std::string::npos);
    // Address and SubTerminal were left empty, so they get no element even though their group is
    // written. A group without a filled field, such as TransducerInformation, is missing
    // altogether.
    EXPECT_EQ(xml.find("<Address>"), std::string::npos);
    EXPECT_EQ(xml.find("<SubTerminal>"), std::string::npos);
    EXPECT_EQ(xml.find("<TransducerInformation>"), std::string::npos);
    EXPECT_EQ(read[9], "RT1");
}

TEST(XmlDatabase, CodedFieldsAreWrittenAsTextsAndReadBackAsCodes)
{
    // Each row gives the code stored, the text expected in the XML and the code expected after
    // reading. Codes match without case and come back in the table's spelling: "m" is written as
    // "MSB First" and read as "M".
    const struct {
        int slot;
        const char* code;
        const char* text;
        const char* readBack;
    } cases[] = {
        {4, "m", "MSB First", "M"},
        {5, "T", "Trails Word", "T"},
        {6, "DE", "Default", "DE"},
        {13, "0", "Receive", "0"},
        {18, "OB", "Counts And EU Other", "OB"},
        {32, "SIM", "Sign and Magnitude Binary (+=1)", "SIM"},
        {32, "BWT", "Bit Weight", "BWT"},
        {34, "SP", "Special Processing", "SP"},
        {32, "XYZ", "XYZ", "XYZ"},  // not in the table: kept as it is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        MeasurementRecord record = Named("T1");
        record[c.slot] = c.code;
        std::string xml;
        const MeasurementRecord read = ThroughXml(record, &xml);
        EXPECT_NE(xml.find(c.text), std::string::npos) << xml;
        EXPECT_EQ(read[c.slot], c.readBack);
    }
}

TEST(XmlDatabase, ConversionDataOfEachType)
{
    // PRS tokens are taken in pairs: 0 1, then 100 200, and the 7 has no partner. COE numbers its
    // values from 0, so 2.5 gets N=1, and the double space does not survive. DIS accepts bare
    // tokens, where an underscore stands for a space, or quoted texts; both read back in the
    // quoted form.
    const struct {
        const char* type;
        const char* data;
        const char* inFile;
        const char* readBack;
    } cases[] = {
        {"PRS", "0 1 100 200 7", "<TmValue>100</TmValue>", "0 1 100 200"},  // an odd last token is dropped
        {"COE", "1.5  2.5", "<Coefficient N=\"1\">2.5</Coefficient>", "1.5 2.5"},
        {"DIS", "0 Valve_Closed 1 Valve_Open", "<EventDefinition>Valve Closed</EventDefinition>",
         "0=\"Valve Closed\" 1=\"Valve Open\""},
        {"DIS", "0=\"Valve Closed\" 1=\"Valve Open\"", "<ConversionData>1</ConversionData>",
         "0=\"Valve Closed\" 1=\"Valve Open\""},
        {"OTH", "free <text> & more", "free &lt;text&gt; &amp; more", "free <text> & more"},
        {"DER", "A+B", "<Text>A+B</Text>", "A+B"},
    };
    for (const auto& c : cases) {
        // The data is part of the trace because DIS appears twice, and the type alone would not
        // tell which case failed.
        SCOPED_TRACE(std::string(c.type) + " " + c.data);
        MeasurementRecord record = Named("T1");
        record[kSlotEuType] = c.type;
        record[kSlotConversionData] = c.data;
        std::string xml;
        const MeasurementRecord read = ThroughXml(record, &xml);
        EXPECT_NE(xml.find(c.inFile), std::string::npos) << xml;
        EXPECT_EQ(read[kSlotEuType], c.type);
        EXPECT_EQ(read[kSlotConversionData], c.readBack);
    }
}

TEST(XmlDatabase, NamesCompareWithoutCaseForGetReplaceAndDelete)
{
    TempDir dir;
    XmlMeasurementDatabase db;
    ASSERT_TRUE(db.Open(nullptr, dir.File("db.xml"), "Vexa-9"));
    MeasurementRecord abc = Named("ABC");
    abc[2] = "8";
    MeasurementRecord other = Named("OTHER");
    ASSERT_TRUE(db.Write(abc));
    ASSERT_TRUE(db.Write(other));
    MeasurementRecord read;
    const std::string lower = "abc";
    ASSERT_TRUE(db.Get(&lower, read));
    EXPECT_EQ(read.Name(), "ABC");
    MeasurementRecord replacement = Named("abc");
    replacement[2] = "16";
    // Finds "ABC" through "abc" and overwrites it, so the count stays at 2. The stored name takes
    // the spelling of the replacement.
    ASSERT_TRUE(db.Replace(replacement));
    EXPECT_EQ(db.RecordCount(), 2);
    ASSERT_TRUE(db.Get(&lower, read));
    EXPECT_EQ(read.Name(), "abc");
    EXPECT_EQ(read[2], "16");
    // Puts the stepping Get back at the first record, which shows that the replacement was not
    // moved behind OTHER.
    db.Restart();
    ASSERT_TRUE(db.Get(nullptr, read));
    EXPECT_EQ(read.Name(), "abc");  // in the place of the record it replaced
    // An empty name matches nothing and is refused, just like an unknown one; neither removes a
    // record.
    EXPECT_FALSE(db.Delete(""));
    EXPECT_FALSE(db.Delete("none"));
    ASSERT_TRUE(db.Delete("ABC"));
    EXPECT_EQ(db.RecordCount(), 1);
    const std::string absent = "abc";
    EXPECT_FALSE(db.Get(&absent, read));
    ASSERT_TRUE(db.DeleteAll());
    // DeleteAll empties the root element but keeps it, so the document still has its Vexa root.
    EXPECT_FALSE(db.Document().Root().first_child());
    EXPECT_STREQ(db.Document().Root().name(), "Vexa");
}

TEST(XmlDatabase, ReaderTakesOnlyElementsAfterNameAndJoinsRepeatedOnes)
{
    TempDir dir;
    const std::string path = dir.File("db.xml");
    // Written by hand to hold what the reader must cope with: an element ahead of Name, a repeated
    // Length, an unknown element, a lower-case type attribute and coefficients out of order.
    WriteFileBytes(path,
                   "<Vexa><Measurement><Root>before</Root><Name>T1</Name><Length>8</Length><Length>16</Length>"
                   "<Unknown>x</Unknown><DataConversionAttributes><DataConversion type=\"coefficients\">"
                   "<Coefficients><Coefficient N=\"1\">b</Coefficient><Coefficient N=\"0\">a</Coefficient>"
                   "<Coefficient N=\"3\">d</Coefficient></Coefficients></DataConversion></DataConversionAttributes>"
                   "</Measurement></Vexa>");
    XmlMeasurementDatabase db;
    ASSERT_TRUE(db.Open(nullptr, path, "Vexa-9"));
    MeasurementRecord read;
    ASSERT_TRUE(db.Get(nullptr, read));
    EXPECT_EQ(read[1], "");
    EXPECT_EQ(read[2], "8 16");
    EXPECT_EQ(read[34], "COE");
    // Values are ordered by N and not by position: N=0 gives a, N=1 gives b, and as N=2 is absent,
    // d at N=3 is left out.
    EXPECT_EQ(read[35], "a b");  // stops at the first missing number
    // The optional third argument lists the slots wanted; joining repeated elements must work the
    // same with it.
    const std::vector<int> onlyLength{2};
    db.Restart();
    ASSERT_TRUE(db.Get(nullptr, read, &onlyLength));
    EXPECT_EQ(read[2], "8 16");
}

TEST(XmlDatabase, RecordsReachTheFileOnlyWhenSaved)
{
    TempDir dir;
    const std::string path = dir.File("db.xml");
    {
        XmlMeasurementDatabase db;
        ASSERT_TRUE(db.Open(nullptr, path, "Vexa-9"));
        MeasurementRecord record = Named("T1");
        ASSERT_TRUE(db.Write(record));
        // Write changes only the document in memory, so the path does not exist yet.
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    // Save was never called, so the record reached the file when the database was destroyed at the
    // end of the scope.
    EXPECT_NE(ReadFileBytes(path).find("<Name>T1</Name>"), std::string::npos);
}

TEST(XmlDatabase, UnreadableFileIsReportedAndKept)
{
    TempDir dir;
    const std::string path = dir.File("db.xml");
    // Neither element is closed, so this is not well-formed XML and loading fails.
    WriteFileBytes(path, "<Vexa><Measurement>");
    test::FakeUserInteraction ui;
    ui.Expect("Unable to load xml data from:");
    {
        XmlMeasurementDatabase db;
        EXPECT_FALSE(db.Open(&ui, path, "Vexa-9"));
        MeasurementRecord record = Named("T1");
        // After a failed Open the database takes no records.
        EXPECT_FALSE(db.Write(record));
    }
    // Read after the scope ends, because destroying a database can write its file; after a failed
    // load it must leave the old bytes untouched.
    EXPECT_EQ(ReadFileBytes(path), "<Vexa><Measurement>");
}

}  // namespace
}  // namespace vexa

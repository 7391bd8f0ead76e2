// tests/pcm/tagged_data_test.cpp: the tagged measurements of a link's tagged data file read into a list and
// written back.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pcm/pcm_test_fixture.h"
#include "pcm/tagged_data.h"

namespace vexa::test {
namespace {

// Checks how the tagged measurements in a link's tagged data file become one list of records and
// how such a list is written back. SetUp gives the stream data group 3 and two measurement lists.
// The group shows up in the file name's D03 and in the "D-3\" prefix of each command, the list
// count in how often a written measurement is repeated. Each test writes the file as raw text,
// reads it, and compares either the flattened text from Describe or the row counts.
class TaggedDataTest : public PcmTest {
protected:
    void SetUp() override
    {
        PcmTest::SetUp();
        MakeFormat(4, 2, 2011);
        ThePcmStream().dGroupNumber = 3;
        ThePcmStream().measurementListCount = 2;
    }
};

// An empty field leaves its separators standing, so a tag without a bit mask prints as "[7  M 1]"
// with two spaces.
std::string Describe(const std::vector<TaggedMeasurement>& all)
{
    std::string text;
    for (const TaggedMeasurement& t : all) {
        text += t.name + "," + t.parity + "," + t.parityTransferOrder + "," + t.measurementTransferOrder + "," +
                t.wordLength + ":";
        for (const TagDefinition& d : t.tags)
            text += " [" + d.tagNumber + " " + d.bitMask + " " + d.transferOrder + " " + d.fragment + "]";
        text += "\n";
    }
    return text;
}

TEST_F(TaggedDataTest, MeasurementsAreReadByListAndWrittenBackUnderEveryList)
{
    // No tagged data file has been written yet, and that reads as an empty list.
    EXPECT_TRUE(ReadTaggedMeasurements().empty());
    // Definitions out of order, one beyond TD\N (left out), a measurement without definitions, list 2
    // repeating list 1's name (taken once) and adding its own.
    Write("[vexa]DTAG0000.D03",
          "D-3\\MN-1-1:SPEED;\nD-3\\MN1-1-1:OD;\nD-3\\MN2-1-1:T;\nD-3\\MN3-1-1:L;\nD-3\\LT-1-1:TD;\n"
          "D-3\\TD\\N-1-1:2;\nD-3\\TD1-1-1:12;\nD-3\\TD2-1-1-2:8;\nD-3\\TD3-1-1-2:0011;\nD-3\\TD2-1-1-1:7;\n"
          "D-3\\TD4-1-1-1:M;\nD-3\\TD5-1-1-1:1;\nD-3\\TD2-1-1-3:99;\n"
          "D-3\\MN-1-2:HEAT;\nD-3\\LT-1-2:TD;\n"
          "D-3\\MN-2-1:speed;\nD-3\\MN-2-2:FLOW;\nD-3\\TD\\N-2-2:1;\nD-3\\TD2-2-2-1:3;\n");
    const std::vector<TaggedMeasurement> read = ReadTaggedMeasurements();
    // Tags follow their definition index, not file order: 7 has index 1, 8 has index 2. "speed" in
    // list 2 counts as SPEED despite its case.
    EXPECT_EQ(Describe(read), "SPEED,OD,T,L,12: [7  M 1] [8 0011  ]\n"
                              "HEAT,,,,:\n"
                              "FLOW,,,,: [3   ]\n");

    // Only SPEED is passed, so HEAT and FLOW must vanish from the file.
    ASSERT_TRUE(WriteTaggedMeasurements({read[0]}));
    const std::string one = "MN-%d-1:SPEED;\nMN1-%d-1:OD;\nMN2-%d-1:T;\nMN3-%d-1:L;\nLT-%d-1:TD;\nTD\\N-%d-1:2;\n"
                            "TD1-%d-1:12;\nTD2-%d-1-1:7;\nTD4-%d-1-1:M;\nTD5-%d-1-1:1;\nTD2-%d-1-2:8;\nTD3-%d-1-2:0011;\n";
    std::string expected;
    for (const char* list : {"1", "2"}) {
        std::string text = one;
        for (size_t at; (at = text.find("%d")) != std::string::npos;)
            text.replace(at, 2, list);
        // Each step finds the newline after the inserted prefix. The text must end in a newline,
        // or npos + 1 would wrap to 0 and the loop would never end.
        for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1)
            text.insert(at, "D-3\\");
        expected += text;
    }
    EXPECT_EQ(Bytes("[vexa]DTAG0000.D03"), expected);
    EXPECT_EQ(Describe(ReadTaggedMeasurements()), "SPEED,OD,T,L,12: [7  M 1] [8 0011  ]\n");
    // The count takes SPEED once per list, while reading merges both into one.
    EXPECT_EQ(CountTaggedDataMeasurements(), 2);
}

// Counts far beyond what the measurements hold make no more rows than the file has commands, however many
// measurements there are.
TEST_F(TaggedDataTest, CountsBeyondTheFileMakeNoMoreRowsThanCommands)
{
    std::string text;
    int commands = 0;
    for (int m = 1; m <= 50; ++m) {
        text += "D-3\\MN-1-" + std::to_string(m) + ":M" + std::to_string(m) + ";\nD-3\\TD\\N-1-" + std::to_string(m) +
                ":1000000;\nD-3\\TD2-1-" + std::to_string(m) + "-500000:5;\n";
        commands += 3;
    }
    text += "D-3\\TD2-1-1-2:6;\n";
    Write("[vexa]DTAG0000.D03", text);
    const std::vector<TaggedMeasurement> read = ReadTaggedMeasurements();
    ASSERT_EQ(read.size(), 50u);
    size_t rows = 0;
    for (const TaggedMeasurement& t : read)
        rows += t.tags.size();
    // 50 measurements of three commands plus the extra one allow 151 rows.
    EXPECT_LE(rows, static_cast<size_t>(commands + 1));
    ASSERT_GE(read[0].tags.size(), 2u);
    // Definition 2 keeps its place as the second row although definition 1 is never stated.
    EXPECT_EQ(read[0].tags[1].tagNumber, "6");
}

}  // namespace
}  // namespace vexa::test

// The S group of a message data link: read into streams, messages, fields, measurements and locations, and
// written back with every command kept.
#include "groups/message_group.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/tmats_reader.h"
#include "groups/group_file_test_support.h"
#include "platform/file_stream.h"
#include "support/test_env.h"

namespace vexa::test {
namespace {

namespace fs = std::filesystem;

// Two streams: a fixed binary one and a delimited ASCII one, with codes in mixed case, a command no
// editor knows, a code whose condition fails (MLEN of the delimited stream) and a two-line comment.
const std::vector<std::string> kGroup = {
    "S-2\\DLN:MSGLINK;",
    "S-2\\TA:TEST ITEM;",
    "S-2\\NS\\N:2;",
    "S-2\\SNA-1:Fixed stream, left;",
    "S-2\\MDT-1:binary;",
    "S-2\\MDL-1:fixed;",
    "S-2\\MES-1:8;",
    "S-2\\MIDL-1:1;",
    "S-2\\MLEN-1:64;",
    "S-2\\DO-1:little endian;",
    "S-2\\XYZ-1:kept as it is;",
    "S-2\\NMS\\N-1:2;",
    "S-2\\MID-1-1:10;",
    "S-2\\MNA-1-1:First;",
    "S-2\\NFLDS\\N-1-1:1;",
    "S-2\\FNUM-1-1-1:1;",
    "S-2\\FPOS-1-1-1:0;",
    "S-2\\FLEN-1-1-1:16;",
    "S-2\\MN\\N-1-1:2;",
    "S-2\\MN-1-1-1:TEMP1;",
    "S-2\\MN1-1-1-1:ev;",
    "S-2\\MN2-1-1-1:L;",
    "S-2\\MBFM-1-1-1:float;",
    "S-2\\MFPF-1-1-1:IEEE_64;",
    "S-2\\MDO-1-1-1:B;",
    "S-2\\NML\\N-1-1-1:2;",
    "S-2\\MFN-1-1-1-1:1;",
    "S-2\\MBM-1-1-1-1:FB;",
    "S-2\\MTO-1-1-1-1:MSB;",
    "S-2\\MFP-1-1-1-1:1;",
    "S-2\\MFN-1-1-1-2:2;",
    "S-2\\MBM-1-1-1-2:FB;",
    "S-2\\MTO-1-1-1-2:LSB;",
    "S-2\\MFP-1-1-1-2:2;",
    "S-2\\MN-1-1-2:PRESS1;",
    "S-2\\MBFM-1-1-2:SIGNED;",
    "S-2\\MFPF-1-1-2:IEEE_32;",
    "S-2\\NML\\N-1-1-2:0;",
    "S-2\\MID-1-2:11;",
    "S-2\\NFLDS\\N-1-2:0;",
    "S-2\\MN\\N-1-2:0;",
    "S-2\\SNA-2:Text stream;",
    "S-2\\MDT-2:ASCII;",
    "S-2\\MDL-2:DELIMITED;",
    "S-2\\MLEN-2:99;",
    "S-2\\MDEL-2:0D0A;",
    "S-2\\MDLEN-2:2;",
    "S-2\\FDEL-2:2C;",
    "S-2\\DO-2:BIG ENDIAN;",
    "S-2\\NMS\\N-2:1;",
    "S-2\\MID-2-1:A;",
    "S-2\\NFLDS\\N-2-1:1;",
    "S-2\\FNUM-2-1-1:3;",
    "S-2\\FPOS-2-1-1:5;",
    "S-2\\MN\\N-2-1:1;",
    "S-2\\MN-2-1-1:VOLT;",
    "S-2\\MDO-2-1-1:L;",
    "S-2\\NML\\N-2-1-1:1;",
    "S-2\\MFN-2-1-1-1:3;",
    "S-2\\COM:line one\x15" "line two;",  // a line break as work files hold it
};

class MessageGroupTest : public ::testing::Test {
protected:
    // A group work file holding |commands|.
    GroupWorkFile FileOf(const std::vector<std::string>& commands, const std::string& prefix = "S-2\\")
    {
        return GroupFileOf(dir_.File("s.tmp"), commands, prefix);
    }
    TempDir dir_;
};

TEST_F(MessageGroupTest, ValuesAreReadInTheirDisplayFormsUnderTheirConditions)
{
    const MessageGroup group = LoadMessageGroup(FileOf(kGroup));
    EXPECT_EQ(group.testItem, "TEST ITEM");
    EXPECT_EQ(group.comment, "line one\nline two");
    ASSERT_EQ(group.streams.size(), 2u);
    const MessageStream& fixed = group.streams[0];
    EXPECT_EQ(fixed.name, "Fixed stream, left");
    EXPECT_EQ(fixed.type, "Binary");
    EXPECT_EQ(fixed.layout, "Fixed");
    EXPECT_EQ(fixed.length, "64");
    EXPECT_EQ(fixed.delimiter, "");
    EXPECT_EQ(fixed.orientation, "Little Endian");
    ASSERT_EQ(fixed.messages.size(), 2u);
    const MessageRecord& first = fixed.messages[0];
    ASSERT_EQ(first.fields.size(), 1u);
    EXPECT_EQ(first.fields[0].length, "16");
    ASSERT_EQ(first.measurements.size(), 2u);
    const MessageMeasurement& temp = first.measurements[0];
    EXPECT_EQ(temp.parity, "Even");  // a code in lower case is still the code
    EXPECT_EQ(temp.parityTransferOrder, "Leads Word");
    EXPECT_EQ(temp.floatFormat, "IEEE 754 Double Precision");
    EXPECT_EQ(temp.orientation, "Big Endian");
    ASSERT_EQ(temp.locations.size(), 2u);
    EXPECT_EQ(temp.locations[1].transferOrder, "LSB");
    const MessageMeasurement& press = first.measurements[1];
    EXPECT_EQ(press.floatFormat, "");          // not a FLOAT: MFPF not read
    EXPECT_EQ(press.parity, "");               // absent stays absent
    EXPECT_EQ(press.parityTransferOrder, "");
    EXPECT_EQ(press.orientation, "");
    const MessageStream& text = group.streams[1];
    EXPECT_EQ(text.layout, "Delimited");
    EXPECT_EQ(text.length, "");                // MLEN of a delimited stream is not read
    EXPECT_EQ(text.fieldDelimiter, "2C");
    EXPECT_EQ(text.orientation, "");           // ASCII: DO and MDO are not read
    EXPECT_EQ(text.messages.at(0).fields.at(0).position, "");
    EXPECT_EQ(text.messages.at(0).measurements.at(0).orientation, "");
}

TEST_F(MessageGroupTest, WritingAnUnchangedGroupKeepsEveryCommand)
{
    GroupWorkFile file = FileOf(kGroup);
    WriteMessageGroup(LoadMessageGroup(file), "MSGLINK", file);
    EXPECT_EQ(file.Commands(), kGroup);
    EXPECT_FALSE(file.Changed());
}

TEST_F(MessageGroupTest, EditsAreWrittenWhereTheyStandAndRemovedNodesLeaveNoCommands)
{
    GroupWorkFile file = FileOf(kGroup);
    MessageGroup group = LoadMessageGroup(file);
    MessageStream& fixed = group.streams[0];
    fixed.messages.erase(fixed.messages.begin());  // message 2 becomes message 1
    MessageRecord& moved = fixed.messages[0];
    moved.description = "Moved";
    moved.measurements.push_back({"NEW1", "None", "Leads Word", "unsigned", "", "Little Endian",
                                  {{"1", "FF", "MSB", "1"}, {"2", "FF", "MSB", "2"}, {"3", "FF", "MSB", "3"}}});
    group.streams[1].messages[0].measurements[0].name = "";  // emptied: its command goes
    WriteMessageGroup(group, "MSGLINK", file);

    std::map<std::string, std::string> values = CommandValues(file);
    for (const auto& [code, value] : std::vector<std::pair<const char*, const char*>>{
             {"NMS\\N-1", "1;"}, {"MID-1-1", "11;"}, {"MNA-1-1", "Moved;"}, {"NFLDS\\N-1-1", "0;"},
             {"MN\\N-1-1", "1;"}, {"MN1-1-1-1", "NO;"}, {"MN2-1-1-1", "L;"}, {"MBFM-1-1-1", "UNSIGNED;"},
             {"MDO-1-1-1", "L;"}, {"NML\\N-1-1-1", "3;"}, {"MFN-1-1-1-3", "3;"}})
        EXPECT_EQ(values[code], value) << code;
    for (const char* gone : {"MID-1-2", "MN-1-1-2", "MFPF-1-1-1", "MFN-1-1-1-4", "FNUM-1-1-1", "MN-2-1-1"})
        EXPECT_EQ(values.count(gone), 0u) << gone;
    EXPECT_EQ(values["XYZ-1"], "kept as it is;");
    EXPECT_EQ(values["MLEN-2"], "99;");  // not this stream's kind of code, but kept
    EXPECT_EQ(values["DLN"], "MSGLINK;");
}

TEST_F(MessageGroupTest, DamagedCountsMakeNoMoreNodesThanTheFileHasCommands)
{
    const MessageGroup group = LoadMessageGroup(
        FileOf({"S-1\\NS\\N:2000000000;", "S-1\\NMS\\N-1:2000000000;", "S-1\\MN\\N-1-1:-5;"}, "S-1\\"));
    size_t nodes = group.streams.size();
    for (const MessageStream& stream : group.streams)
        nodes += stream.messages.size();
    EXPECT_GE(group.streams.size(), 1u);
    EXPECT_LE(nodes, 3u + 4u);
    EXPECT_TRUE(group.countsCut);

    // Nodes the cut count left out are not taken for deleted ones: their commands stay.
    GroupWorkFile file = FileOf({"S-1\\NS\\N:1;", "S-1\\NMS\\N-1:900;", "S-1\\MID-1-800:kept;"}, "S-1\\");
    WriteMessageGroup(LoadMessageGroup(file), "", file);
    EXPECT_EQ(file.Text("MID-1-800"), "kept");
}

// Every S group of the real sample files reads and writes back unchanged.
TEST_F(MessageGroupTest, EverySampleSGroupRoundTrips)
{
    VEXA_REQUIRE_ANCHOR_FOLDER("samples/text");
    for (const fs::directory_entry& entry : fs::directory_iterator(AnchorPath("samples/text"))) {
        SCOPED_TRACE(entry.path().filename().string());
        FileStream in = FileStream::Open(entry.path().string(), "rb");
        TmatsReader reader;
        std::map<int, std::vector<std::string>> groups;
        for (std::string command = reader.ReadCommand(in); !command.empty(); command = reader.ReadCommand(in)) {
            int number = 0;
            if (std::sscanf(command.c_str(), "S-%d\\", &number) == 1 && number > 0)
                groups[number].push_back(command);
        }
        for (const auto& [number, commands] : groups) {
            const std::string prefix = "S-" + std::to_string(number) + "\\";
            GroupWorkFile file = FileOf(commands, prefix);
            const std::vector<std::string> before = file.Commands();
            std::string link = file.Text("DLN");
            WriteMessageGroup(LoadMessageGroup(file), link, file);
            EXPECT_EQ(file.Commands(), before) << prefix;
        }
    }
}

}  // namespace
}  // namespace vexa::test

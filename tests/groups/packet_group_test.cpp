// The packet definition of an S group: read with its defaults and logged repairs, and written back in place.
#include "groups/packet_group.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/work_folder.h"
#include "groups/group_file_test_support.h"
#include "support/test_env.h"

namespace vexa::test {
namespace {

// A clean definition: a transfer frame measurement with two locations, two source packets.
const std::vector<std::string> kClean = {
    "S-3\\DLN:PKTLINK;",
    "S-3\\ASM:1ACFFC1D;",
    "S-3\\FEF:0;",
    "S-3\\TFL:1024;",
    "S-3\\TA:0101;",
    "S-3\\VID:000;",
    "S-3\\SHL:12;",
    "S-3\\DFL:1000;",
    "S-3\\TNMS\\N:1;",
    "S-3\\TMN-1:FRAMECNT;",
    "S-3\\TPAR-1:ev;",
    "S-3\\TPTO-1:T;",
    "S-3\\TNML\\N-1:2;",
    "S-3\\TWP-1-1:1;",
    "S-3\\TWL-1-1:16;",
    "S-3\\TBM-1-1:FW;",
    "S-3\\TTO-1-1:lsb;",
    "S-3\\TFP-1-1:1;",
    "S-3\\TWP-1-2:2;",
    "S-3\\TWL-1-2:16;",
    "S-3\\TBM-1-2:11110000;",
    "S-3\\TTO-1-2:MSB;",
    "S-3\\TFP-1-2:2;",
    "S-3\\VENDOR-1:kept;",
    "S-3\\SP\\N:2;",
    "S-3\\PSHF-1:1;",
    "S-3\\APID-1:00000000001;",
    "S-3\\PDL-1:0000000000001000;",
    "S-3\\PSHL-1:0000000000000100;",
    "S-3\\HNMS\\N-1:1;",
    "S-3\\HMN-1-1:TIME;",
    "S-3\\HPAR-1-1:NO;",
    "S-3\\HPTO-1-1:L;",
    "S-3\\HNML\\N-1-1:1;",
    "S-3\\HWP-1-1-1:1;",
    "S-3\\HWL-1-1-1:32;",
    "S-3\\HBM-1-1-1:FW;",
    "S-3\\HTO-1-1-1:MSB;",
    "S-3\\SNMS\\N-1:0;",
    "S-3\\COM-1:first packet;",
    "S-3\\PSHF-2:0;",
    "S-3\\APID-2:00000000010;",
    "S-3\\PDL-2:0000000000010000;",
    "S-3\\PSHL-2:0000000000000000;",
    "S-3\\HNMS\\N-2:0;",
    "S-3\\SNMS\\N-2:2;",
    "S-3\\SMN-2-1:VOLT;",
    "S-3\\SPAR-2-1:OD;",
    "S-3\\SPTO-2-1:L;",
    "S-3\\SNML\\N-2-1:0;",
    "S-3\\SMN-2-2:AMP;",
    "S-3\\SPAR-2-2:EV;",
    "S-3\\SPTO-2-2:T;",
    "S-3\\SNML\\N-2-2:1;",
    "S-3\\SWP-2-2-1:100;",
    "S-3\\SWL-2-2-1:8;",
    "S-3\\SBM-2-2-1:FW;",
    "S-3\\STO-2-2-1:MSB;",
    "S-3\\COM:all packets;",
};

// Gives each test its own work folder, since the load writes its log to a work file there. The
// group commands lie apart from it, in the temporary directory that the fixture owns.
class PacketGroupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetWorkFolder();
        // A failed assertion here ends the set-up and keeps the test body from running, so no load
        // logs without a work folder. The tear-down still runs.
        ASSERT_TRUE(CreateWorkFolder(nullptr, "Vexa-9"));
    }
    void TearDown() override { RemoveWorkFolder(); }

    GroupWorkFile FileOf(const std::vector<std::string>& commands)
    {
        // The file name is the same on each call, so a second call within one test would reuse the
        // first one's path.
        return GroupFileOf(dir_.File("s.tmp"), commands, "S-3\\");
    }
    // The log with its wrapped lines joined again.
    static std::string Log()
    {
        std::string log = ReadFileBytes(WorkFilePath("%s", kLog));
        // Erasing the two characters moves the rest of the text to |at|, so the search goes on
        // from there and not behind it: "ab\n\tcd" becomes "abcd" with |at| still 2. Without the
        // joining, a message wrapped in its middle would not be found as one substring.
        for (size_t at = log.find("\n\t"); at != std::string::npos; at = log.find("\n\t", at))
            log.erase(at, 2);
        return log;
    }

    // Static, because Log() is static and reads it without a fixture object.
    static constexpr const char* kLog = "packet.log";
    TempDir dir_;
};

TEST_F(PacketGroupTest, ACleanDefinitionReadsInDisplayFormsAndWritesBackUnchanged)
{
    GroupWorkFile file = FileOf(kClean);
    const PacketGroup group = LoadPacketGroup(file, kLog);
    // The flag and the log are checked together: a definition that needs no default must neither
    // be marked as replaced nor leave a message.
    EXPECT_FALSE(group.replaced);
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(group.syncMarker, "1ACFFC1D");
    ASSERT_EQ(group.frameMeasurements.size(), 1u);
    EXPECT_EQ(group.frameMeasurements[0].parity, "Even");  // "ev": case does not matter
    EXPECT_EQ(group.frameMeasurements[0].parityTransferOrder, "Trails Word");
    ASSERT_EQ(group.frameMeasurements[0].locations.size(), 2u);
    EXPECT_EQ(group.frameMeasurements[0].locations[0].transferOrder, "lsb");  // stays as read
    ASSERT_EQ(group.packets.size(), 2u);
    EXPECT_EQ(group.packets[0].header.at(0).name, "TIME");
    EXPECT_EQ(group.packets[0].comment, "first packet");
    // Indexes count from 0 and command numbers from 1, so this value comes from SWP-2-2-1.
    EXPECT_EQ(group.packets[1].data.at(1).locations.at(0).wordPosition, "100");

    WritePacketGroup(group, file);
    // The lists are compared in order and letter by letter. TPAR-1 must therefore still hold "ev"
    // although the group shows "Even", and VENDOR-1, which no check on the loaded group mentions,
    // must keep its place.
    EXPECT_EQ(file.Commands(), kClean);
}

TEST_F(PacketGroupTest, MissingAndInvalidValuesTakeTheirDefaultsAndAreLogged)
{
    GroupWorkFile file = FileOf({
        "S-3\\TNMS\\N:3;",
        "S-3\\TPAR-1:XX;",               // measurement 1 has no name: dropped
        "S-3\\TMN-2:RPM;",
        "S-3\\TPAR-2:QQ;",
        "S-3\\TPTO-2:Z;",
        "S-3\\TNML\\N-2:3;",
        "S-3\\TWP-2-1:1;",
        "S-3\\TBM-2-1:1111 0000;",
        "S-3\\TWP-2-2:2;",
        "S-3\\TBM-2-2:12;",
        "S-3\\TTO-2-2:MID;",
        "S-3\\TWP-2-3:3;",
        "S-3\\TMN-3:NOPARITY;",
        "S-3\\SP\\N:1;",
        "S-3\\PSHF-1:1;",
        "S-3\\APID-1:10a;",
        "S-3\\PDL-1:0000 0000 0001 0000;",
    });
    const PacketGroup group = LoadPacketGroup(file, kLog);
    EXPECT_TRUE(group.replaced);
    // Three are declared and the nameless one is dropped, so index 0 now holds the file's
    // measurement 2.
    ASSERT_EQ(group.frameMeasurements.size(), 2u);
    const PacketMeasurement& rpm = group.frameMeasurements[0];
    EXPECT_EQ(rpm.name, "RPM");
    EXPECT_EQ(rpm.parity, "None");
    EXPECT_EQ(rpm.parityTransferOrder, "Leads Word");
    ASSERT_EQ(rpm.locations.size(), 3u);
    // The blank inside "1111 0000" is taken out and the mask is kept; "12" below has a digit that
    // is not binary and falls back to FW.
    EXPECT_EQ(rpm.locations[0].bitMask, "11110000");
    EXPECT_EQ(rpm.locations[0].transferOrder, "MSB");  // missing
    EXPECT_EQ(rpm.locations[1].bitMask, "FW");
    EXPECT_EQ(rpm.locations[1].transferOrder, "MSB");
    EXPECT_EQ(rpm.locations[2].bitMask, "FW");         // missing
    EXPECT_EQ(group.frameMeasurements[1].parity, "None");  // missing: no message
    const SourcePacket& packet = group.packets.at(0);
    // "10a" is no binary number, so all eleven bits are set.
    EXPECT_EQ(packet.processId, std::string(11, '1'));
    EXPECT_EQ(packet.dataLength, "0000000000010000");
    // PSHL-1 is missing, which gives sixteen ones even though PSHF-1 is 1.
    EXPECT_EQ(packet.secondaryHeaderLength, std::string(16, '1'));

    const std::string log = Log();
    // Each text is looked for anywhere in the log, so neither the order of the messages nor
    // further ones matter. The first names TMN-1: messages use the numbers of the file, not those
    // left after the drop.
    for (const char* expected : {
             "Could not locate measurement name field (S-3\\TMN-1) in TMATS file.",
             "Invalid Parity value found for measurement 'RPM'. Value found: 'QQ'. This value is being set to None",
             "Invalid Parity Transfer Order value found for measurement 'RPM'. Value found: 'Z'.",
             "Invalid Bit Mask value found for measurement 'RPM'. Value found: '12'.",
             "Invalid Transfer Order value found for measurement 'RPM'. Value found: 'MID'. This value is being set to MSB",
             "Invalid 'Application Process ID' value found in TMATS file while reading S-Group definition for source "
             "packet #1.",
             "Unable to locate the Secondary Header Length command (S-3\\PSHL-1) in this TMATS file."}) {
        EXPECT_NE(log.find(expected), std::string::npos) << expected << "\n" << log;
    }
}

TEST_F(PacketGroupTest, EditsRenumberAndRemoveWhatIsGone)
{
    GroupWorkFile file = FileOf(kClean);
    PacketGroup group = LoadPacketGroup(file, kLog);
    group.frameMeasurements[0].locations.push_back({"3", "16", "FW", "MSB", "3"});
    // Of the four locations now in the list, three are written, and TNML\N-1 must count just
    // those.
    group.frameMeasurements[0].locations.push_back({"", "8", "FW", "MSB", ""});  // no word position: not written
    group.packets.erase(group.packets.begin());  // packet 2 becomes packet 1
    // From here index 0 is the former packet 2, so these edits must follow the erase.
    group.packets[0].comment = "";
    // This is VOLT, read as OD; "None" has to come back as the code NO.
    group.packets[0].data[0].parity = "None";
    WritePacketGroup(group, file);

    std::map<std::string, std::string> values = CommandValues(file);
    EXPECT_EQ(values["TNML\\N-1"], "3;");
    EXPECT_EQ(values["TWP-1-3"], "3;");
    // Looked up with count(), because operator[] would insert the missing code into the map.
    EXPECT_EQ(values.count("TWP-1-4"), 0u);
    // The former packet 2 gives up its first number only: SWP-2-2-1 becomes SWP-1-2-1, with
    // measurement and location numbers unchanged.
    for (const auto& [code, value] : std::vector<std::pair<const char*, const char*>>{
             {"SP\\N", "1;"}, {"APID-1", "00000000010;"}, {"HNMS\\N-1", "0;"}, {"SNMS\\N-1", "2;"},
             {"SMN-1-1", "VOLT;"}, {"SPAR-1-1", "NO;"}, {"SWP-1-2-1", "100;"}})
        EXPECT_EQ(values[code], value) << code;
    // Two kinds of leftovers: codes under packet number 2, and codes of the erased packet 1 that
    // its successor does not overwrite, such as HMN-1-1 and COM-1.
    for (const char* gone : {"PSHF-2", "SMN-2-1", "SWP-2-2-1", "HMN-1-1", "HWP-1-1-1", "COM-1", "COM-2"})
        EXPECT_EQ(values.count(gone), 0u) << gone;
    EXPECT_EQ(values["VENDOR-1"], "kept;");
    EXPECT_EQ(values["DLN"], "PKTLINK;");
    EXPECT_EQ(PacketMeasurementCode("BM", 'S', 2, 5, 1), "SBM-2-5-1");
    // With 'T' the packet number 7 is left out, as frame measurements belong to no packet, and
    // location 0 adds no location number.
    EXPECT_EQ(PacketMeasurementCode("PAR", 'T', 7, 3, 0), "TPAR-3");
}

}  // namespace
}  // namespace vexa::test

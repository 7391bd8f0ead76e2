// tests/bus/bus_set_test.cpp: the in-memory bus set: buses, measurements in order, adding, copying.
#include "bus/bus_set.h"

#include <filesystem>
#include <regex>
#include <set>

#include "bus/bus_test_support.h"
#include "document/tmats_reader.h"

namespace vexa {
namespace {

// Builds the store straight from commands written as CODE:value; so that these tests need no work
// folder. "BID-1:00;" becomes the key BID-1 with the value 00.
BusStoreKeys Keys(std::string_view commands)
{
    BusStoreKeys keys;
    // Each pass takes the text up to the next ';'. A last command without its ';' would be dropped
    // without notice, so every test string has to end with one.
    for (size_t start = 0, end; (end = commands.find(';', start)) != std::string_view::npos; start = end + 1) {
        const std::string_view command = commands.substr(start, end - start);
        // Each command needs a ':'. Without one, find returns npos and colon + 1 wraps to 0, which
        // would make the whole command both key and value.
        const size_t colon = command.find(':');
        keys.Add(command.substr(0, colon), command.substr(colon + 1));
    }
    return keys;
}

// Bus 0 (BID 00): a message without measurements, then one with two; bus 3 (BID 11): three measurements.
constexpr const char* kTwoBuses =
    "DLN:Link;NBS\\N:2;BID-1:00;BNA-1:Left;NMS\\N-1:2;MID-1-1:1;TRN-1-1:Empty;TRA-1-1:00001;"
    "MID-1-2:2;TRN-1-2:Nav;TRA-1-2:11111;STN-1-2:Sub;STA-1-2:1X0;TRM-1-2:1;MN\\N-1-2:2;"
    "MN-1-2-1:A;MT-1-2-1:D;MN1-1-2-1:OD;NML\\N-1-2-1:2;MWN-1-2-1-1:3;MBM-1-2-1-1:1100;MTO-1-2-1-1:LSB;"
    "MFP-1-2-1-1:1;MWN-1-2-1-2:4;MFP-1-2-1-2:2;MN-1-2-2:B;"
    "BID-2:11;BNA-2:Right;NMS\\N-2:1;MID-2-1:7;TRA-2-1:00000;STA-2-1:00000;MN\\N-2-1:3;"
    "MN-2-1-1:C;MN-2-1-2:D;MN-2-1-3:E;";

TEST(BusSet, FindOrAddBusNamesNewBusesAndRefusesNegativeNumbers)
{
    BusSet1553 set;
    // With no name given, the bus is named after its number plus one: bus 3 becomes "Bus #4".
    BusRecord1553* bus = set.FindOrAddBus(3, nullptr);
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus->number, "3");
    EXPECT_EQ(bus->name, "Bus #4");
    EXPECT_EQ(set.FindOrAddBus(3, "Other"), bus);  // found unchanged
    EXPECT_EQ(bus->name, "Bus #4");
    // A refused number must leave nothing behind; the count of two below would show a stray bus.
    EXPECT_EQ(set.FindOrAddBus(-1, "X"), nullptr);
    EXPECT_EQ(set.FindOrAddBus(0, "Zero")->name, "Zero");
    EXPECT_EQ(set.Buses().size(), 2u);
    ASSERT_NE(set.GetBusName(0), nullptr);
    EXPECT_EQ(*set.GetBusName(0), "Zero");
    // A negative and an unknown number both give a null pointer, so callers have to test before
    // they read the name.
    EXPECT_EQ(set.GetBusName(-1), nullptr);
    EXPECT_EQ(set.GetBusName(5), nullptr);
    // Index 8 is the last of the nine location slots. It shows that the default mask reaches every
    // slot up to the end, not just the first.
    EXPECT_EQ(BusMeasurement1553().locations[8].bitMask, "111111111111111111111111");
}

TEST(BusSet, MeasurementsComeInBusMessageRowOrderWithTheirMessagesTerminals)
{
    BusStoreKeys keys = Keys(kTwoBuses);
    BusSet1553 set;
    FillBusSet(keys, set);
    ASSERT_EQ(set.Buses().size(), 2u);
    // The number comes from the BID value read as binary, 11 giving 3, and not from the bus's
    // place in the group, which is 2.
    EXPECT_EQ(set.Buses()[1]->number, "3");
    EXPECT_EQ(set.CountMeasurements(), 5);
    // Measurements are numbered from 1 through all buses: A and B on bus 0, then C, D and E on bus
    // 3. Numbers 0 and 6 therefore find nothing.
    const auto first = set.GetMeasurement(1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, "A");
    EXPECT_EQ(first->messageNumber, 2);
    EXPECT_EQ(first->remoteTerminalName, "Nav");  // the second message's, not the empty first one's
    EXPECT_EQ(first->remoteTerminalAddress, "11111");
    EXPECT_EQ(first->subterminalAddress, "1X0");  // kept as text: 'X' is no digit
    EXPECT_EQ(first->transmitReceive, "1");
    EXPECT_EQ(first->parity, "OD");
    // Stops the test here if the count is wrong, before single locations are compared.
    ASSERT_EQ(first->locationCount, 2);
    EXPECT_EQ(first->locations[0].wordNumber, 3);
    EXPECT_EQ(first->locations[0].bitMask, "1100");
    EXPECT_EQ(first->locations[1].fragmentPosition, 2);
    const auto third = set.GetMeasurement(3);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->name, "C");  // the first measurement of the second bus
    EXPECT_EQ(third->busNumber, 3);
    // The message number is the MID value 7, although this is the first message of its bus.
    EXPECT_EQ(third->messageNumber, 7);
    EXPECT_EQ(third->remoteTerminalAddress, "00000");
    EXPECT_FALSE(set.GetMeasurement(6));
    EXPECT_FALSE(set.GetMeasurement(0));
}

TEST(BusSet, AddMeasurementMergesByTerminalsAndNameUpToNineLocations)
{
    BusSet1553 set;
    BusMeasurement1553 m;
    m.busNumber = 2;
    m.name = "Speed";
    m.remoteTerminalAddress = "00011";
    m.subterminalAddress = "00001";
    m.transmitReceive = "1";
    m.parity = "EV";
    m.locationCount = 5;
    for (int j = 0; j < 5; ++j)
        m.locations[static_cast<size_t>(j)].wordNumber = j + 1;
    // The first call creates the bus, the message and the measurement, with word numbers 1 to 5.
    EXPECT_TRUE(set.AddMeasurement(m));
    EXPECT_TRUE(set.AddMeasurement(m));  // same terminals and name: five more locations, nine kept
    m.name = "Other";
    m.locationCount = 1;
    EXPECT_TRUE(set.AddMeasurement(m));
    m.transmitReceive = "0";  // another direction: another message
    EXPECT_TRUE(set.AddMeasurement(m));
    // The refusal comes before anything is created, so the set still has one bus afterwards.
    m.busNumber = -1;
    EXPECT_FALSE(set.AddMeasurement(m));
    ASSERT_EQ(set.Buses().size(), 1u);
    EXPECT_EQ(set.Buses()[0]->name, "Bus #3");
    RowTable& messages = *set.Buses()[0]->messages;
    // "Speed" and "Other" share the message with direction 1; "Other" with direction 0 has the
    // second one. That makes two messages and three measurements.
    ASSERT_EQ(messages.RowCount(), 2);
    // CellText reads from the current row, so a row has to be chosen first. Rows count from 1,
    // columns from 0.
    ASSERT_TRUE(messages.GoToRow(1));
    EXPECT_STREQ(messages.CellText(0), "1");
    EXPECT_STREQ(messages.CellText(1), "Message #1");
    // The measurement was given addresses but no terminal names, so the names are made from the
    // addresses.
    EXPECT_STREQ(messages.CellText(4), "Remote Terminal 00011");
    EXPECT_STREQ(messages.CellText(6), "Sub Terminal 00001");
    EXPECT_EQ(set.CountMeasurements(), 3);
    const auto speed = set.GetMeasurement(1);
    ASSERT_TRUE(speed);
    // Five and five locations make ten, of which the tenth is dropped. Slot 4 holds the last word
    // of the first call and slot 5 the first word of the second.
    EXPECT_EQ(speed->locationCount, 9);
    EXPECT_EQ(speed->locations[4].wordNumber, 5);
    EXPECT_EQ(speed->locations[5].wordNumber, 1);
    EXPECT_EQ(speed->parity, "EV");
}

// A message added for a measurement takes the next number no message holds yet.
TEST(BusSet, AddedMessagesNeverTakeANumberInUse)
{
    // The only message already has number 2. Taking the message count plus one would give 2 again,
    // so this catches a number derived from the count.
    BusStoreKeys keys = Keys("NBS\\N:1;BID-1:1;NMS\\N-1:1;MID-1-1:2;TRA-1-1:1;");
    BusSet1553 set;
    FillBusSet(keys, set);
    BusMeasurement1553 m;
    m.busNumber = 1;
    m.name = "New";
    m.remoteTerminalAddress = "00111";
    ASSERT_TRUE(set.AddMeasurement(m));
    // The message from the store has no measurements, so the first one found is the one just
    // added.
    const auto added = set.GetMeasurement(1);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->messageNumber, 3);
}

TEST(BusSet, AssignCopiesDeeply)
{
    BusStoreKeys keys = Keys(kTwoBuses);
    BusSet1553 set;
    FillBusSet(keys, set);
    BusSet1553 copy;
    copy.Assign(set);
    BusMeasurement1553 m;
    m.busNumber = 0;
    m.name = "Late";
    // The source is changed after the copy was made. Shared records would show up as a sixth
    // measurement in the copy.
    ASSERT_TRUE(set.AddMeasurement(m));
    EXPECT_EQ(set.CountMeasurements(), 6);
    EXPECT_EQ(copy.CountMeasurements(), 5);
    EXPECT_EQ(copy.linkName, std::optional<std::string>("Link"));
    // "Late" joins bus 0 and moves E to sixth place in the source; in the copy E must still be
    // fifth.
    EXPECT_EQ(copy.GetMeasurement(5)->name, "E");
}

// Hostile counts: the set holds what is present, and never loops over a count alone.
TEST(BusSet, CountsFromTheFileBoundWhatIsRead)
{
    // The huge counts stand beside a few scattered indexes, so the reader has to walk the indexes
    // present. MN\N is 1 here, which keeps "Beyond" out although its key exists.
    BusStoreKeys keys = Keys("NBS\\N:2000000000;BID-1:1;BID-2:2;BID-3:111111111111111111111111111111111;"
                             "NMS\\N-1:2000000000;MID-1-9:9;MID-1-10:9;MN\\N-1-9:1;MN-1-9-1:A;MN-1-9-2:Beyond;"
                             "NML\\N-1-9-1:2000000000;MWN-1-9-1-1:1;MWN-1-9-1-5:5;MWN-1-9-1-7:7;"
                             "MWN-1-9-1-11:11;MWN-1-9-1-12:12;MWN-1-9-1-13:13;MWN-1-9-1-14:14;MWN-1-9-1-15:15;"
                             "MWN-1-9-1-16:16;MWN-1-9-1-17:17;");
    BusSet1553 set;
    FillBusSet(keys, set);
    EXPECT_EQ(set.Buses().size(), 1u);  // BID 2 is no binary number; bus 3's is too long
    EXPECT_EQ(set.Buses()[0]->messages->RowCount(), 1);  // the second MID 9 is skipped
    EXPECT_EQ(set.CountMeasurements(), 1);
    const auto a = set.GetMeasurement(1);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->locationCount, 9);
    // Ten locations are present: 1, 5, 7 and 11 to 17. The first nine are kept without gaps, so
    // the last slot holds 16 and 17 is left out.
    EXPECT_EQ(a->locations[8].wordNumber, 16);
}

// The set built from each sample B group holds as many buses, messages and measurements as the
// group's commands name.
TEST_F(BusWorkFolder, SampleBusGroupsFillTheSetWithEveryBusMessageAndMeasurement)
{
    VEXA_REQUIRE_ANCHOR_FOLDER("samples/text");
    int groups = 0;
    // Used with regex_match, which needs the whole code to fit. Counts such as MN\N-1-2 and
    // attributes such as MT-1-2-1 are therefore not taken for entries.
    const std::regex bus(R"(BID-(\d+))", std::regex::icase);
    const std::regex message(R"(MID-(\d+-\d+))", std::regex::icase);
    const std::regex measurement(R"(MN-(\d+-\d+-\d+))", std::regex::icase);
    for (const auto& entry : std::filesystem::directory_iterator(test::AnchorPath("samples/text"))) {
        const std::string file = entry.path().filename().string();
        FileStream in = FileStream::Open(entry.path().string(), "rb");
        ASSERT_TRUE(in) << file;
        std::map<std::string, std::string> texts;
        // Per group prefix the distinct indexes of buses, messages and measurements, in that
        // order. Sets are used because a repeated command overwrites its key in the store and must
        // count once.
        std::map<std::string, std::array<std::set<std::string>, 3>> named;
        std::string command;
        while (Reader().NextCommand(in, command)) {
            // The length is tested first so that reading the first two characters stays inside the
            // string.
            if (command.size() < 3 || (command[0] != 'B' && command[0] != 'b') || command[1] != '-')
                continue;
            // Without a backslash, npos + 1 wraps to 0 and the prefix is empty.
            const std::string prefix = command.substr(0, command.find('\\') + 1);
            texts[prefix] += command + "\n";
            // For "B-1\BID-2:11;" the prefix has 4 characters and the ':' is at 9, which leaves
            // the 5 characters "BID-2".
            const std::string code = command.substr(prefix.size(), command.find(':') - prefix.size());
            std::smatch match;
            if (std::regex_match(code, match, bus))
                named[prefix][0].insert(match[1]);
            else if (std::regex_match(code, match, message))
                named[prefix][1].insert(match[1]);
            else if (std::regex_match(code, match, measurement))
                named[prefix][2].insert(match[1]);
        }
        for (const auto& [prefix, text] : texts) {
            SCOPED_TRACE(file + " " + prefix);
            ++groups;
            // Each group goes through the same path as a real edit: the group copy, the work store
            // on disk, the keys loaded from it, then the set.
            WriteGroup(text);
            ASSERT_TRUE(LoadBusWorkStore(&ui, 2011));
            BusStoreKeys keys = BusStoreKeys::Load(dir.File(kBusStoreFile));
            BusSet1553 set;
            FillBusSet(keys, set);
            size_t messages = 0;
            for (const auto& record : set.Buses())
                messages += static_cast<size_t>(record->messages->RowCount());
            // A group without any of these commands has no entry in the map yet; operator[] then
            // supplies empty sets, and the expected count is 0.
            EXPECT_EQ(set.Buses().size(), named[prefix][0].size());
            EXPECT_EQ(messages, named[prefix][1].size());
            EXPECT_EQ(static_cast<size_t>(set.CountMeasurements()), named[prefix][2].size());
        }
    }
    // Without this the test would pass even if no sample had a B group and nothing had been
    // compared.
    EXPECT_GT(groups, 0);
}

}  // namespace
}  // namespace vexa

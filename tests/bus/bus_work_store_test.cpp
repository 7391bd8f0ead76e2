// tests/bus/bus_work_store_test.cpp: the B group text into the bus work store and the terminal file.
#include "bus/bus_work_store.h"

#include <filesystem>

#include "bus/bus_test_support.h"
#include "document/error_log.h"

namespace vexa {
namespace {

using BusWorkStore = BusWorkFolder;

TEST_F(BusWorkStore, EveryCommandBecomesTheKeyOfItsCodeAndTheLastValueWins)
{
    // Only the first backslash ends the prefix, so BMG\FOT-1-1 keeps its own. Codes are matched
    // without regard to case: bna-1 replaces the value of BNA-1 instead of adding a key.
    WriteGroup("B-1\\DLN:Link;\r\nB-1\\TA:a:b:c;\r\nCOMMENT:skipped;\r\n"
               "B-1\\BNA-1:A;\r\nB-1\\bna-1:B;\r\nB-1\\BMG\\FOT-1-1:T;\r\nB-1\\COM:line one\r\nline two;\r\n");
    ASSERT_TRUE(LoadBusWorkStore(&ui, 2009));
    EXPECT_EQ(Stored("DLN"), "Link");
    EXPECT_EQ(Stored("TA"), "a:b:c");  // everything after the first ':'
    EXPECT_EQ(Stored("BNA-1"), "B");
    EXPECT_EQ(Stored("BMG\\FOT-1-1"), "T");
    EXPECT_EQ(Stored("COM"), "line one\x14\x15line two");  // line breaks as the work files keep them
    EXPECT_EQ(Stored("COMMENT"), "<missing>");
    // DLN, TA, BNA-1, BMG\FOT-1-1 and COM. A sixth key would mean that the repeated bna-1 or the
    // comment got in.
    EXPECT_EQ(ProfileKeyNames(kBusStoreSection, dir.File(kBusStoreFile)).size(), 5u);
    EXPECT_EQ(ui.StatusTexts().at(2), "Edit Bus Definition.");
    EXPECT_EQ(ui.ProgressValues().back(), -1);
}

// A code that cannot be an INI key would read back as another command: it is logged, not stored.
TEST_F(BusWorkStore, CommandsThatCannotBeKeysAreLoggedAndLeftOut)
{
    // Four ways to fail: a '=' inside the code, no prefix, an empty code and a leading '#'. With
    // the '=', the line "A=B=1" would read back as key A with value "B=1".
    WriteGroup("B-1\\A=B:1;\nNOPREFIX:2;\nB-1\\:3;\nB-1\\#X:4;\nB-1\\TA:kept;\n");
    ASSERT_TRUE(LoadBusWorkStore(&ui, 2009));
    // The whole key list is compared, so a damaged remainder such as a key "A" would be noticed
    // too.
    EXPECT_EQ(ProfileKeyNames(kBusStoreSection, dir.File(kBusStoreFile)), std::vector<std::string>{"TA"});
    const std::string log = test::ReadFileBytes(dir.File(kErrorLogName));
    for (const char* command : {"A=B:1;", "NOPREFIX:2;", "B-1\\:3;", "#X:4;"})
        EXPECT_NE(log.find(command), std::string::npos) << command;
}

TEST_F(BusWorkStore, TerminalsAreCollectedOncePerAddressAndName)
{
    struct Case {
        const char* name;
        int edition;
        const char* group;
        // "<missing>" stands for a key that is not in the file, while an empty text means that the
        // key is there without a value. An address stored without a name gives the latter.
        std::vector<std::pair<const char*, const char*>> expected;  // key in section "1", value
    };
    // Addresses are padded to five digits before they are compared: 101 becomes 00101 and then
    // equals the address of the second message, whose name "Other" is dropped. A terminal is taken
    // only if neither its name nor its address is known yet. The edition decides which index form
    // of the receive commands is read.
    const Case cases[] = {
        {"address padded; same address, other name adds nothing", 2009,
         "B-1\\NMS\\N-1:2;B-1\\TRN-1-1:Nav;B-1\\TRA-1-1:101;B-1\\STN-1-1:Sub;B-1\\STA-1-1:1;"
         "B-1\\TRN-1-2:Other;B-1\\TRA-1-2:00101;",
         {{"RTN1", "Nav"}, {"RTA1", "00101"}, {"RTN2", "<missing>"}, {"STN1", "Sub"}, {"STA1", "00001"}}},
        {"same name, other address adds nothing; an address alone is taken", 2009,
         "B-1\\NMS\\N-1:3;B-1\\TRN-1-1:Nav;B-1\\TRA-1-1:00001;B-1\\TRN-1-2:Nav;B-1\\TRA-1-2:00010;"
         "B-1\\TRA-1-3:11;",
         {{"RTA1", "00001"}, {"RTN2", ""}, {"RTA2", "00011"}, {"RTA3", "<missing>"}}},
        {"1996: RNRT\\N counts receive commands b-m-r", 1996,
         "B-1\\NMS\\N-1:1;B-1\\RNRT\\N-1-1:2;B-1\\RTRN-1-1-1:R1;B-1\\RTRA-1-1-1:1;B-1\\RTRN-1-1-2:R2;"
         "B-1\\RTRA-1-1-2:10;B-1\\RTRN-1-1-3:Beyond;B-1\\RTRA-1-1-3:11;",
         {{"RTN1", "R1"}, {"RTN2", "R2"}, {"RTA2", "00010"}, {"RTN3", "<missing>"}}},
        {"2001: one receive command, indexes b-m-1", 2001,
         "B-1\\NMS\\N-1:1;B-1\\RTRN-1-1-1:R1;B-1\\RTRA-1-1-1:1;B-1\\RTRN-1-1:NotRead;B-1\\RSTN-1-1-1:S;",
         {{"RTN1", "R1"}, {"RTN2", "<missing>"}, {"STN1", "S"}, {"STA1", "00000"}}},
        {"2011: only RTRN-b-m is read", 2011,
         "B-1\\NMS\\N-1:1;B-1\\RTRN-1-1-1:Old;B-1\\RTRA-1-1-1:1;B-1\\RTRN-1-1:New;B-1\\RTRA-1-1:10;",
         {{"RTN1", "New"}, {"RTA1", "00010"}, {"RTN2", "<missing>"}}},
        {"messages beyond NMS\\N are not read; a huge count reads those present", 2009,
         "B-1\\NMS\\N-1:1;B-1\\TRN-1-1:In;B-1\\TRN-1-2:Out;B-1\\NMS\\N-2:2000000000;B-1\\TRN-2-7:Far;",
         {{"RTN1", "In"}, {"RTN2", "<missing>"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteGroup(c.group);
        // Each load has to replace the terminal file of the row before. The 1996 row stores RTN2
        // and the 2001 row expects it missing, so leftovers would fail the test.
        ASSERT_TRUE(LoadBusWorkStore(&ui, c.edition));
        for (const auto& [key, value] : c.expected)
            EXPECT_EQ(Terminal("1", key), value) << key;
    }
    // Still the file of the last row. Message 7 is the only one of bus 2, yet its terminal gets
    // number 1: terminals are numbered as they are collected, not by message.
    EXPECT_EQ(Terminal("2", "RTN1"), "Far");
}

TEST_F(BusWorkStore, OnlyBusesOneToSixteenGetATerminalSection)
{
    WriteGroup("B-1\\NMS\\N-16:1;B-1\\TRN-16-1:Last;B-1\\NMS\\N-17:1;B-1\\TRN-17-1:Beyond;");
    ASSERT_TRUE(LoadBusWorkStore(&ui, 2009));
    // Sections are named by the bus index. The group has no NBS\N, so the indexes are tried
    // without regard to a bus count.
    EXPECT_EQ(ProfileSectionNames(dir.File(kBusTerminalFile)), std::vector<std::string>{"16"});
}

// Without the group text the store of an earlier link must not stand in for this one.
TEST_F(BusWorkStore, WithoutGroupTextTheOldStoreIsDeleted)
{
    WriteGroup("B-1\\NMS\\N-1:1;B-1\\TRN-1-1:Old;");
    ASSERT_TRUE(LoadBusWorkStore(&ui, 2009));
    std::filesystem::remove(dir.File(kBusGroupCopy));
    // A missing group text is no failure: the call succeeds and leaves neither file behind.
    EXPECT_TRUE(LoadBusWorkStore(&ui, 2009));
    EXPECT_FALSE(std::filesystem::exists(dir.File(kBusStoreFile)));
    EXPECT_FALSE(std::filesystem::exists(dir.File(kBusTerminalFile)));
    EXPECT_EQ(Stored("NMS\\N-1"), "<missing>");
}

// Loading has two stages, the command store and then the terminal file. A cancel in either makes
// the call return false, but only the file being built at that moment is deleted.
TEST_F(BusWorkStore, CancelDeletesWhatWasBuilt)
{
    WriteGroup("B-1\\TA:x;B-1\\NMS\\N-1:1;B-1\\TRN-1-1:Nav;");
    ui.CancelAfterPolls(2);  // during the commands
    EXPECT_FALSE(LoadBusWorkStore(&ui, 2009));
    EXPECT_FALSE(std::filesystem::exists(dir.File(kBusStoreFile)));
    // A new fake, so that its polls are counted from the start again.
    test::FakeUserInteraction late;
    late.CancelAfterPolls(4 + 2);  // after the three commands, during the terminal buses
    EXPECT_FALSE(LoadBusWorkStore(&late, 2009));
    // The store was complete before the cancel came, so it stays readable.
    EXPECT_EQ(Stored("TRN-1-1"), "Nav");
    EXPECT_FALSE(std::filesystem::exists(dir.File(kBusTerminalFile)));
}

TEST_F(BusWorkStore, MeasurementNamesOfAMessageInOrderUpToTheCount)
{
    // Index 3 is written before 2, 4 is absent and 5 lies beyond the count of 4. The names must
    // come out by index, without a gap for the absent one.
    WriteGroup("B-1\\MN\\N-1-2:4;B-1\\MN-1-2-1:A;B-1\\MN-1-2-3:C;B-1\\MN-1-2-2:B;B-1\\MN-1-2-5:Beyond;"
               "B-1\\MN-1-1-1:OtherMessage;B-1\\MN\\N-2-1:2000000000;B-1\\MN-2-1-9:Far;");
    ASSERT_TRUE(LoadBusWorkStore(&ui, 2009));
    // An entry already in the list shows that names are appended and the list is not cleared
    // first.
    std::vector<std::string> names{"kept"};
    // The result is the size of the whole list, not the number of names added: "kept" and three
    // names make 4.
    EXPECT_EQ(CollectMessageMeasurementNames(1, 2, names), 4);
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "A", "B", "C"}));
    names.clear();
    // The count of 2000000000 must not be looped over; only index 9 is present.
    EXPECT_EQ(CollectMessageMeasurementNames(2, 1, names), 1);
    EXPECT_EQ(CollectMessageMeasurementNames(3, 1, names), 1);  // no such message: nothing added
}

// Deleting an entry renumbers what follows it in its own list only, and counts the list one down.
TEST_F(BusWorkStore, DeletingAnEntryRenumbersTheEntriesAfterIt)
{
    const std::string group =
        "B-1\\NBS\\N:3;B-1\\BNA-1:One;B-1\\BNA-2:Two;B-1\\NMS\\N-2:1;B-1\\BNA-3:Three;"
        "B-1\\NMS\\N-3:3;B-1\\MID-3-1:a;B-1\\MID-3-2:b;B-1\\MID-3-3:c;B-1\\TK\\N-3:3;B-1\\TS-3-1:t1;"
        "B-1\\TS-3-2:t2;B-1\\TS-3-3:t3;B-1\\RTRN-3-2-1:r1;B-1\\RTRN-3-2-2:r2;B-1\\MN\\N-3-2:2;"
        "B-1\\MN-3-2-1:m1;B-1\\MN-3-2-2:m2;B-1\\NML\\N-3-2-2:2;B-1\\MWN-3-2-2-1:w1;B-1\\MWN-3-2-2-2:w2;"
        "B-1\\UMN1-3:u1;B-1\\U1P-3:EV;B-1\\UMN2-3:u2;B-1\\UMN3-3:u3;B-1\\U3PT-3:T;B-1\\XYZ-9:kept;";
    struct Case {
        const char* name;
        BusEntry kind;
        // The path from the outside in: {3, 2, 2, 1} is bus 3, message 2, measurement 2, location
        // 1.
        std::vector<int> numbers;
        std::vector<std::pair<const char*, const char*>> expected;
    };
    // Everything below a moved entry moves with it: when measurement 1 goes, MWN-3-2-2-2 becomes
    // MWN-3-2-1-2. Deleting a bus renumbers unknown codes as well, so XYZ-9 becomes XYZ-8. User
    // words carry their number inside the code, UMN2-3 turning into UMN1-3. The second word has no
    // parity, so U1P-3 must vanish and not keep the first word's EV.
    const Case cases[] = {
        {"bus 2 of 3", BusEntry::Bus, {2},
         {{"NBS\\N", "2"}, {"BNA-2", "Three"}, {"BNA-3", "<missing>"}, {"NMS\\N-2", "3"}, {"MID-2-3", "c"},
          {"MN-2-2-2", "m2"}, {"UMN3-2", "u3"}, {"XYZ-8", "kept"}}},
        {"message 1 of bus 3: tracks stay", BusEntry::Message, {3, 1},
         {{"NMS\\N-3", "2"}, {"MID-3-1", "b"}, {"MID-3-2", "c"}, {"MID-3-3", "<missing>"}, {"RTRN-3-1-2", "r2"},
          {"MWN-3-1-2-2", "w2"}, {"TS-3-1", "t1"}, {"TS-3-3", "t3"}, {"NMS\\N-2", "1"}}},
        {"track 1 of bus 3: messages stay", BusEntry::Track, {3, 1},
         {{"TK\\N-3", "2"}, {"TS-3-1", "t2"}, {"TS-3-3", "<missing>"}, {"MID-3-1", "a"}, {"MID-3-3", "c"}}},
        {"measurement 1: receive commands stay", BusEntry::Measurement, {3, 2, 1},
         {{"MN\\N-3-2", "1"}, {"MN-3-2-1", "m2"}, {"MWN-3-2-1-2", "w2"}, {"RTRN-3-2-1", "r1"},
          {"RTRN-3-2-2", "r2"}}},
        {"receive command 1: measurements stay", BusEntry::Receive, {3, 2, 1},
         {{"RTRN-3-2-1", "r2"}, {"RTRN-3-2-2", "<missing>"}, {"MN-3-2-1", "m1"}, {"MN-3-2-2", "m2"}}},
        {"location 1", BusEntry::Location, {3, 2, 2, 1},
         {{"NML\\N-3-2-2", "1"}, {"MWN-3-2-2-1", "w2"}, {"MWN-3-2-2-2", "<missing>"}}},
        {"user word 1 of bus 3", BusEntry::UserWord, {3, 1},
         {{"UMN1-3", "u2"}, {"U1P-3", "<missing>"}, {"UMN2-3", "u3"}, {"U2PT-3", "T"}, {"UMN3-3", "<missing>"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Deleting changes the stored file, so every row starts from a freshly loaded group.
        WriteGroup(group);
        ASSERT_TRUE(LoadBusWorkStore(&ui, 2009));
        ASSERT_TRUE(DeleteBusStoreEntry(c.kind, c.numbers));
        for (const auto& [key, value] : c.expected)
            EXPECT_EQ(Stored(key), value) << key;
    }
    // Refused are a path too short for its kind, a user word number 4 and a bus number 0.
    EXPECT_FALSE(DeleteBusStoreEntry(BusEntry::Message, {1}));
    EXPECT_FALSE(DeleteBusStoreEntry(BusEntry::UserWord, {1, 4}));
    EXPECT_FALSE(DeleteBusStoreEntry(BusEntry::Bus, {0}));
}

TEST(BusStoreKeys, IndexesListTheNumbersPresentPerFamily)
{
    BusStoreKeys keys;
    // BNA-2 is added before BNA-1 to show that the indexes come back sorted. BNA-01 must not add a
    // second 1.
    for (const char* key : {"NBS\\N", "BNA-2", "BNA-1", "TS-1-4", "MID-1-3", "RTRN-1-3-2", "MN-1-3-5",
                            "MWN-1-3-5-9", "BNA-01", "X-1-2-3-4-5"})
        keys.Add(key, "v");
    using F = BusStoreKeys::Family;
    EXPECT_EQ(keys.Indexes(F::Main, "", 99), (std::vector<int>{1, 2}));
    // The last argument is the highest index wanted, so 1 leaves out BNA-2.
    EXPECT_EQ(keys.Indexes(F::Main, "", 1), (std::vector<int>{1}));
    EXPECT_EQ(keys.Indexes(F::Main, "1", 99), (std::vector<int>{3}));  // the track is not a message
    EXPECT_EQ(keys.Indexes(F::Track, "1", 99), (std::vector<int>{4}));
    EXPECT_EQ(keys.Indexes(F::Main, "1-3", 99), (std::vector<int>{5}));  // the receive command is not a measurement
    EXPECT_EQ(keys.Indexes(F::Receive, "1-3", 99), (std::vector<int>{2}));
    EXPECT_EQ(keys.Indexes(F::Main, "1-3-5", 99), (std::vector<int>{9}));
    EXPECT_EQ(keys.Indexes(F::Main, "2-3-4", 99), (std::vector<int>{5}));  // "X-1-2-3-4-5": the last four
    (void)keys.Value("bna-1");
    (void)keys.Count("nbs\\n");
    // Value and Count mark the key they read as used, whatever its case; their results do not
    // matter here. Listing indexes, as done above, marks nothing. The rest comes back in the order
    // it was added.
    std::vector<std::string> unused;
    for (const auto& entry : keys.Unused())
        unused.push_back(entry.first);
    EXPECT_EQ(unused, (std::vector<std::string>{"BNA-2", "TS-1-4", "MID-1-3", "RTRN-1-3-2", "MN-1-3-5",
                                                "MWN-1-3-5-9", "BNA-01", "X-1-2-3-4-5"}));
}

TEST(BusStoreKeys, CountsReadDecimalDigitsOnly)
{
    // Leading blanks are skipped and reading stops at the first character that is no digit, so "
    // 7x" gives 7. A sign is not a digit, hence 0 for "-3". 2147483648 is one more than a 32-bit
    // int can hold and gives 0 instead of wrapping to a negative count.
    const std::pair<const char*, int> cases[] = {{"12", 12}, {" 7x", 7}, {"", 0}, {"-3", 0}, {"abc", 0},
                                                 {"2147483647", 2147483647}, {"2147483648", 0}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ReadBusCount(text), value) << text;
}

}  // namespace
}  // namespace vexa

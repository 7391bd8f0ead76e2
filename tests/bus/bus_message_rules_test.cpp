// The message type a bus message's terminals, mode and receive commands give, and the value forms of
// the message editor.
#include "bus/bus_message_rules.h"

#include <cctype>

#include <gtest/gtest.h>

#include "bus/bus_group_writer.h"

namespace vexa {
namespace {

using T = BusMessageType;

// Order of the checks matters here. A broadcast terminal with a mode-code subaddress is decided
// before the mode is read, so mode -1 still gives BroadcastModeCommand. A mode-code subaddress
// alone needs the mode, and with -1 it yields no type.
TEST(BusMessageRules, TheFirstMatchingTypeIsDerived)
{
    struct Case {
        const char* what;
        // Filled by position in the rows below. Swapping two neighbouring bool fields of
        // BusMessageFacts would still compile and silently change what the rows mean.
        BusMessageFacts facts;
        // Empty where the facts fit no type, such as a broadcast terminal that transmits.
        std::optional<BusMessageType> type;
    };
    // broadcastTerminal, modeCodeSubaddress, mode, hasReceive, receiveAllBroadcast, receiveNoModeCode
    const Case cases[] = {
        {"ordinary terminals, receive", {false, false, 0, false, true, true}, T::ControllerToRt},
        {"ordinary terminals, receive, with a receive command", {false, false, 0, true, false, true}, T::ControllerToRt},
        {"transmit without receive command", {false, false, 1, false, true, true}, T::RtToController},
        {"transmit, receive from 00101 / 00011", {false, false, 1, true, false, true}, T::RtToRt},
        {"transmit, every receive terminal broadcast", {false, false, 1, true, true, true}, T::RtToRtBroadcast},
        {"transmit, receive subaddress a mode code", {false, false, 1, true, false, false}, std::nullopt},
        {"mode-code subaddress, transmit", {false, true, 1, false, true, true}, T::TransmitModeCommand},
        {"mode-code subaddress, receive", {false, true, 0, false, true, true}, T::ReceiveModeCommand},
        {"broadcast terminal, receive", {true, false, 0, false, true, true}, T::ControllerToRtBroadcast},
        {"broadcast terminal, transmit", {true, false, 1, false, true, true}, std::nullopt},
        {"broadcast terminal and mode code, transmit", {true, true, 1, false, true, true}, T::BroadcastModeCommand},
        {"broadcast terminal and mode code, no mode", {true, true, -1, false, true, true}, T::BroadcastModeCommand},
        {"no mode stored", {false, false, -1, false, true, true}, std::nullopt},
        {"mode code, no mode stored", {false, true, -1, false, true, true}, std::nullopt},
    };
    for (const Case& c : cases) {
        // All rows fail at the same line, so the trace tells which one it was.
        SCOPED_TRACE(c.what);
        // Both sides are optionals: a row that expects no type fails if any type is derived, and
        // the other way round.
        EXPECT_EQ(DeriveBusMessageType(c.facts), c.type);
    }
}

TEST(BusMessageRules, TerminalAddressesAndEntries)
{
    struct Address {
        const char* text;
        bool broadcast;
        bool modeCode;
    };
    // Blanks around the address are ignored, but the length is not made up: "1111" is not read as
    // 01111 or 11111. 11111 answers yes to both questions, while 00000 is a mode code only.
    for (const Address& a : {Address{"11111", true, true}, Address{"00000", false, true}, Address{" 11111 ", true, true},
                             Address{"00101", false, false}, Address{"1111", false, false},
                             Address{"1111X", false, false}, Address{"", false, false}}) {
        SCOPED_TRACE(a.text);
        EXPECT_EQ(IsBroadcastAddress(a.text), a.broadcast);
        EXPECT_EQ(IsModeCodeAddress(a.text), a.modeCode);
    }
    struct Entry {
        const char* text;
        const char* address;
        const char* name;
    };
    // The cut is at the first " - ", so "1X0 - A - B" keeps "A - B" as its name. Without a
    // separator the whole text is the address and the name stays empty. The address is not checked
    // for being binary, as the X shows.
    for (const Entry& e : {Entry{"00101 - Nav Computer", "00101", "Nav Computer"}, Entry{"00101 - ", "00101", ""},
                           Entry{"00101", "00101", ""}, Entry{"1X0 - A - B", "1X0", "A - B"}, Entry{"", "", ""}}) {
        SCOPED_TRACE(e.text);
        const TerminalEntry split = SplitTerminalText(e.text);
        EXPECT_EQ(split.address, e.address);
        EXPECT_EQ(split.name, e.name);
    }
    // Joining uses the same separator as splitting, so a joined entry can be taken apart again
    // without loss.
    EXPECT_EQ(TerminalEntryText("00101", "Nav Computer"), "00101 - Nav Computer");
    EXPECT_EQ(SplitTerminalText(TerminalEntryText("11111", "All")).name, "All");
}

// A count entered as a number is stored as 5 binary digits (32 as 00000) and shown as the number again;
// a stored text that is no 5-digit binary number shows as it stands.
TEST(BusMessageRules, DataWordCountsAreStoredAsFiveBinaryDigits)
{
    struct Case {
        int count;
        // Empty for a count outside 1 to 32.
        std::optional<std::string> code;
    };
    // 11 is 8 + 2 + 1, hence 01011, and 20 is 16 + 4, hence 10100. 32 would need a sixth digit and
    // takes the code 00000, which leaves no code for a count of 0.
    for (const Case& c : {Case{1, "00001"}, Case{11, "01011"}, Case{20, "10100"}, Case{31, "11111"},
                          Case{32, "00000"}, Case{0, std::nullopt}, Case{33, std::nullopt}, Case{-1, std::nullopt}}) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(DataWordCountCode(c.count), c.code);
        // Only a count that has a code can be shown again; reading the value of an empty optional
        // is undefined.
        if (c.code) {
            EXPECT_EQ(DataWordCountShown(*c.code), std::to_string(c.count));
        }
    }
    // The length is checked as well as the digits: "11" is not shown as 3 and "000001" not as 1,
    // while "1X101" has the right length but a wrong character.
    for (const char* kept : {"11", "0101", "000001", "1X101", "", "abcde"})
        EXPECT_EQ(DataWordCountShown(kept), kept);
}

TEST(BusMessageRules, CommandWordsAndSdiCodes)
{
    // One to four hexadecimal digits in either case. Shorter texts are not padded first.
    for (const char* good : {"0", "1A2B", "ffff", "9"})
        EXPECT_TRUE(IsCommandWordText(good)) << good;
    // A fifth digit, a 0x prefix and a leading blank are each refused, so blanks are treated more
    // strictly here than in terminal addresses.
    for (const char* bad : {"", "1G", "12345", "0x12", " 12"})
        EXPECT_FALSE(IsCommandWordText(bad)) << bad;
    // The position in this array is the list index. "ALL" takes index 0, which puts each digit one
    // place above its own value: code "2" has index 3.
    const char* codes[] = {"ALL", "0", "1", "2", "3"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(SdiCode(i), codes[i]);
        EXPECT_EQ(SdiIndex(codes[i]), i);
    }
    // Lookup ignores case. An unknown code gives -1 and an index outside 0 to 4 gives an empty
    // text, so neither direction needs a range check by its caller first.
    EXPECT_EQ(SdiIndex("all"), 0);
    EXPECT_EQ(SdiIndex("4"), -1);
    EXPECT_EQ(SdiCode(5), "");
    EXPECT_EQ(SdiCode(-1), "");
}

// Each code the lists show as a text comes back as the same code when written; lower-case codes show as
// their text too; values the lists do not know pass both ways unchanged.
TEST(BusMessageRules, ListTextsAndCodesGoBothWays)
{
    using F = BusValueForm;
    struct Case {
        F form;
        const char* code;
        const char* text;
    };
    // A code has a meaning only together with its form: "T" is "Trails Word" for the parity
    // transfer order but "Time Word" for the word type.
    const Case cases[] = {
        {F::Parity, "EV", "Even"},           {F::Parity, "OD", "Odd"},
        {F::Parity, "NO", "None"},           {F::ParityTransferOrder, "L", "Leads Word"},
        {F::ParityTransferOrder, "T", "Trails Word"}, {F::TransferOrder, "MSB", "MSB First"},
        {F::TransferOrder, "LSB", "LSB First"}, {F::TransferOrder, "DEF", "Default"},
        {F::WordType, "D", "Data Word"},     {F::WordType, "C", "Command Word"},
        {F::WordType, "S", "Status Word"},   {F::WordType, "T", "Time Word"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(BusListText(c.form, c.code), c.text);
        EXPECT_EQ(BusTmatsValue(c.form, c.text), c.code);
        std::string lower = c.code;
        // std::tolower is undefined for negative values other than EOF, which a plain char may
        // hold, hence the step through unsigned char.
        for (char& ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(BusListText(c.form, lower), c.text);
    }
    // "Even Parity" begins with a known text, so it shows that the whole value has to match and
    // not just its start.
    for (const F form : {F::Parity, F::ParityTransferOrder, F::TransferOrder, F::WordType, F::Text})
        for (const char* unknown : {"XX", "", "Even Parity", "1"}) {
            EXPECT_EQ(BusListText(form, unknown), unknown);
            EXPECT_EQ(BusTmatsValue(form, unknown), unknown);
        }
    // A text form keeps codes as they stand.
    EXPECT_EQ(BusListText(F::Text, "EV"), "EV");
}

}  // namespace
}  // namespace vexa

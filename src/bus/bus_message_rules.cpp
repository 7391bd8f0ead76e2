// src/bus/bus_message_rules.cpp: what a bus message's terminals, mode and receive commands make of it, and
// the value forms its editors show and store.
#include "bus/bus_message_rules.h"

#include <algorithm>
#include <array>

#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

constexpr std::array<const char*, 5> kSdiCodes{"ALL", "0", "1", "2", "3"};

}  // namespace

// The tests run in order and the first match wins, so later ones can lean on earlier ones. Mode -1
// fails each test but the broadcast mode command, which ignores the mode. For example, mode 1 with
// neither address flag and no receive command ends at RtToController, so the two RT/RT tests below
// see just messages that have one.
std::optional<BusMessageType> DeriveBusMessageType(const BusMessageFacts& f)
{
    const bool a = f.broadcastTerminal;
    const bool b = f.modeCodeSubaddress;
    if (!a && !b && f.mode == 0)
        return BusMessageType::ControllerToRt;
    if (!a && !b && f.mode == 1 && !f.hasReceive)
        return BusMessageType::RtToController;
    if (!a && !b && f.mode == 1 && !f.receiveAllBroadcast && f.receiveNoModeCode)
        return BusMessageType::RtToRt;
    if (!a && b && f.mode == 1)
        return BusMessageType::TransmitModeCommand;
    if (!a && b && f.mode == 0)
        return BusMessageType::ReceiveModeCommand;
    if (a && !b && f.mode == 0)
        return BusMessageType::ControllerToRtBroadcast;
    if (!a && !b && f.mode == 1 && f.receiveAllBroadcast && f.receiveNoModeCode)
        return BusMessageType::RtToRtBroadcast;
    if (a && b)
        return BusMessageType::BroadcastModeCommand;
    // Reached, for instance, by a broadcast terminal with mode 1 and no mode code, or by an RT/RT
    // message with a receive subaddress that is a mode code.
    return std::nullopt;
}

bool IsBroadcastAddress(std::string_view address) { return EqualNoCase(Trimmed(address), "11111"); }

bool IsModeCodeAddress(std::string_view address)
{
    return EqualNoCase(Trimmed(address), "00000") || EqualNoCase(Trimmed(address), "11111");
}

std::string TerminalEntryText(std::string_view address, std::string_view name)
{
    return std::string(address) + " - " + std::string(name);
}

TerminalEntry SplitTerminalText(std::string_view entry)
{
    TerminalEntry split;
    // Without a blank, find gives npos and min cuts it to the full length, so the whole entry
    // becomes the address. "00101 - Nav" splits into "00101" and "Nav".
    split.address = std::string(entry.substr(0, std::min(entry.find(' '), entry.size())));
    const size_t dash = entry.find(" - ");
    if (dash != std::string_view::npos)
        split.name = std::string(entry.substr(dash + 3));
    return split;
}

std::optional<std::string> DataWordCountCode(int count)
{
    if (count < 1 || count > 32)
        return std::nullopt;
    std::string digits;
    // Writes the highest bit first. The remainder leaves 1 to 31 alone and turns 32 into 0: 5
    // gives "00101", 32 gives "00000".
    for (int bit = 4; bit >= 0; --bit)
        digits += ((count % 32) >> bit) & 1 ? '1' : '0';
    return digits;
}

std::string DataWordCountShown(std::string_view stored)
{
    if (stored.size() != 5 || stored.find_first_not_of("01") != std::string_view::npos)
        return std::string(stored);
    int value = 0;
    for (char c : stored)
        value = value * 2 + (c - '0');
    // Zero can stand for 32 because a count of 0 has no code: "00101" shows 5, "00000" shows 32.
    return std::to_string(value == 0 ? 32 : value);
}

bool IsCommandWordText(std::string_view text)
{
    return !text.empty() && text.size() <= 4 && text.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

std::string SdiCode(int index)
{
    return index >= 0 && index < static_cast<int>(kSdiCodes.size()) ? kSdiCodes[static_cast<size_t>(index)] : "";
}

int SdiIndex(std::string_view code)
{
    // Blanks around the code and its case are ignored, so " all " gives 0. The code "0" gives 1,
    // since "ALL" holds the first place.
    for (size_t i = 0; i < kSdiCodes.size(); ++i)
        if (EqualNoCase(Trimmed(code), kSdiCodes[i]))
            return static_cast<int>(i);
    return -1;
}

}  // namespace vexa

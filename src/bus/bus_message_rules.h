// src/bus/bus_message_rules.h: what a bus message's terminals, mode and receive commands make of it, and
// the value forms its editors show and store.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexa {

/// The message types in the order of the type list.
enum class BusMessageType {
    ControllerToRt = 0,
    RtToController = 1,
    RtToRt = 2,
    TransmitModeCommand = 3,
    ReceiveModeCommand = 4,
    ControllerToRtBroadcast = 5,
    RtToRtBroadcast = 6,
    BroadcastModeCommand = 7,
};

/// What the type of a message is derived from.
struct BusMessageFacts {
    bool broadcastTerminal = false;  // its remote terminal's address is 11111
    bool modeCodeSubaddress = false; // its subterminal's address is 00000 or 11111
    int mode = -1;                   // TRM: 0 receive, 1 transmit, -1 none stored
    bool hasReceive = false;         // it has an RT/RT receive command
    bool receiveAllBroadcast = true; // every receive remote terminal is 11111
    bool receiveNoModeCode = true;   // no receive subaddress is 0 or 31
};

/// The first type whose conditions |facts| meet; none when no type fits (no mode stored, say).
[[nodiscard]] std::optional<BusMessageType> DeriveBusMessageType(const BusMessageFacts& facts);

/// Terminal addresses: broadcast is "11111", a mode-code subaddress "00000" or "11111" (without
/// regard to case, leading and trailing blanks ignored).
[[nodiscard]] bool IsBroadcastAddress(std::string_view address);
[[nodiscard]] bool IsModeCodeAddress(std::string_view address);

/// A terminal list entry "address - name" joined and split again: the address is the text before the
/// first blank, the name the text after the first " - " (empty when there is none).
[[nodiscard]] std::string TerminalEntryText(std::string_view address, std::string_view name);
struct TerminalEntry {
    std::string address;
    std::string name;
};
[[nodiscard]] TerminalEntry SplitTerminalText(std::string_view entry);

/// A data word count as TMATS stores it: 5 binary digits, 32 as "00000". None outside 1 to 32.
[[nodiscard]] std::optional<std::string> DataWordCountCode(int count);
/// The count a stored data word count shows: 5 binary digits read as a number (00000 is 32);
/// any other text shows as it stands.
[[nodiscard]] std::string DataWordCountShown(std::string_view stored);

/// A command word: 1 to 4 hexadecimal digits.
[[nodiscard]] bool IsCommandWordText(std::string_view text);

/// The SDI list: entry index to the stored code ("ALL", "0" to "3") and back (-1 for another code).
[[nodiscard]] std::string SdiCode(int index);
[[nodiscard]] int SdiIndex(std::string_view code);

}  // namespace vexa

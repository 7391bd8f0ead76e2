// src/mdb/database_1553.h: a database record as a measurement of a 1553 message in the bus editor's work
// store, and the test of whether a record describes a 1553 word at all.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "mdb/measurement_record.h"
#include "platform/ini_file.h"

namespace vexa {

/// Slots of the 1553 fields of a record (text version 1 has none of them).
inline constexpr int kSlot1553Bus = 8;
inline constexpr int kSlot1553RtAddress = 10;
inline constexpr int kSlot1553SubAddress = 12;
inline constexpr int kSlot1553TransmitReceive = 13;
inline constexpr int kSlot1553WordNumber = 14;

/// True when |record| gives a bus number, an RT address, a subaddress, a T/R mode and a word number.
[[nodiscard]] bool Has1553Fields(const MeasurementRecord& record);

/// Writes |record| as measurement |measurement| of message |message| of bus |bus| (each counted from 1)
/// into section "1553" of the bus work store |store|: MN (the name), MN1 (parity, only "EV", "OD" or
/// "NO"), MN2 (parity transfer order, only "L" or "T"), NML\N raised by one, and for that new location
/// MWN (word number), MBM (bit mask), MTO ("LSB" or "MSB" for "L" or "M", else none) and MFP "1".
/// Answers the new location's number; 0 (nothing written) for a number below 1.
int Write1553MeasurementKeys(IniFile& store, int bus, int message, int measurement, const MeasurementRecord& record);

/// Adds database records as measurements of the messages of a bus work store that they name. A record
/// names a message by its bus number (field 8, the bus's BID), RT address (field 10, the message's
/// TRA), subaddress (field 12, STA) and T/R mode (field 13, TRM: "T" or "1" transmit, "R" or "0"
/// receive); numbers are read as binary when they have the store's digits (3 for a bus, 5 for an
/// address), else as decimal. The first such message in store order takes the record.
class Database1553Adder {
public:
    /// Reads the messages of the store file |path|, their measurement counts and names once.
    explicit Database1553Adder(const std::string& path);

    /// Writes |record| as the next measurement of the message it names, with MN\N raised. Nothing is
    /// written (answer none) when the record lacks a 1553 field, names no message of the store, or its
    /// name is listed in the store or |taken| answers true for it.
    std::optional<std::pair<int, int>> Add(const MeasurementRecord& record,
                                           const std::function<bool(const std::string&)>& taken);

private:
    using MessageKey = std::tuple<int, int, int, int>;  // bus number, RT address, subaddress, transmit
    IniFile store_;
    std::map<MessageKey, std::pair<int, int>> messages_;  // what a record names: bus and message index
    std::map<std::pair<int, int>, int> counts_;           // measurements of each message
    std::set<std::string> names_;                         // measurement names of the store
};

}  // namespace vexa

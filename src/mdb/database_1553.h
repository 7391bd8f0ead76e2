// src/mdb/database_1553.h: a database record as a measurement of a 1553 message in the bus editor's work
// store, and the test of whether a record describes a 1553 word at all.
#pragma once

#include "mdb/measurement_record.h"

namespace vexa {

class IniFile;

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

}  // namespace vexa

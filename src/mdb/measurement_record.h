// src/mdb/measurement_record.h: one measurement definition of the database, the description of its
// fields, and the line layout of the text forms.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vexa {

/// Number of slots of a record: fields 0 to 35 and slot 36, which always stays empty.
inline constexpr int kRecordSlots = 37;
/// Longest measurement name kept by the database.
inline constexpr int kRecordNameLength = 32;

/// Slots with a meaning of their own.
enum RecordSlot : int {
    kSlotName = 0,
    kSlotRootWord = 1,
    kSlotWordLength = 2,
    kSlotBitMask = 3,
    kSlotTransferOrder = 4,
    kSlotParityTransferOrder = 5,
    kSlotParity = 6,
    kSlotBusMode = 13,
    kSlotSecurity = 18,
    kSlotBinaryFormat = 32,
    kSlotSampleRate = 33,
    kSlotEuType = 34,
    kSlotConversionData = 35,
};

/// A database record: 37 texts of 8-bit text; an empty text is a field not given.
struct MeasurementRecord {
    std::array<std::string, kRecordSlots> fields;

    [[nodiscard]] std::string& operator[](int slot) { return fields[static_cast<size_t>(slot)]; }
    [[nodiscard]] const std::string& operator[](int slot) const { return fields[static_cast<size_t>(slot)]; }
    [[nodiscard]] const std::string& Name() const { return fields[kSlotName]; }
    void Clear() { fields.fill(std::string()); }
    bool operator==(const MeasurementRecord&) const = default;
};

/// Database versions as the setting MDBVer holds them.
inline constexpr int kDatabaseTextV1 = 0;
inline constexpr int kDatabaseTextV2 = 1;
inline constexpr int kDatabaseXml = 2;

/// Fields on a text line of |version|: 28 (version 1), 36 (versions 2 and 3), 0 for any other value.
[[nodiscard]] int GetDatabaseFieldCount(int version);
/// The record slot of line position |position| of |version|: version 1 leaves out slots 7 to 14.
[[nodiscard]] int GetRecordSlot(int position, int version);

/// The name, longest length (0: no limit) and allowed values (blank-separated, empty: free text) of
/// each slot, for the IRIG 106 edition |edition| (a four-digit year).
class MeasurementFieldTable {
public:
    explicit MeasurementFieldTable(int edition);

    /// Longest length of slot |slot|; 0 for no limit and outside 0 to 36.
    [[nodiscard]] int GetMaxLength(int slot) const;
    /// Field name of slot |slot|; empty for slot 36 and outside 0 to 36.
    [[nodiscard]] std::string_view GetName(int slot) const;
    /// Allowed values of slot |slot|; empty for free text.
    [[nodiscard]] std::string_view GetValues(int slot) const;

private:
    struct Row {
        int maxLength = 0;
        std::string_view name;
        std::string_view values;
    };
    std::array<Row, kRecordSlots> rows_{};
};

/// True when |text| equals one of the blank-separated |values| exactly.
[[nodiscard]] bool IsAllowedValue(std::string_view values, std::string_view text);

}  // namespace vexa

// src/bus/bus_set.h: the buses, messages and measurements of one B group held in memory.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "toolkit/row_table.h"

namespace vexa {

class BusStoreKeys;

/// A measurement has at most this many locations.
inline constexpr int kMaxBusLocations = 9;
/// Columns of the message table: 0 MID (key), 1 MNA, 2 CWE, 3 CMD, 4 TRN, 5 TRA, 6 STN, 7 STA, 8 TRM,
/// 9 DWC, 10 SPR, 11 BMG\FOT, 12 MCD, 13 MCW, 14 LBL, 15 SDI, 16 RCWE, 17 RCMD, 18 RTRN, 19 RTRA, 20 RSTN,
/// 21 RSTA, 22 RDWC.
inline constexpr int kBusMessageColumns = 23;
/// Columns of a measurement table: 0 MN (key), 1 MT, 2 MN1, 3 MN2, 4 BME\FOT, 5 the location count,
/// then per location j (from 0) 6 + 5j word number, 7 + 5j word type, 8 + 5j bit mask, 9 + 5j transfer
/// order, 10 + 5j fragment position.
inline constexpr int kBusMeasurementColumns = 6 + 5 * kMaxBusLocations;
/// The bit mask of a location that was never given one.
inline constexpr const char* kBusFullMask = "111111111111111111111111";
/// The codes a measurement's MT, MN1 (parity), MN2 (parity transfer order) and BME\FOT may hold.
inline constexpr const char* kBusMeasurementTypes[] = {"D", "C", "S", "T"};
inline constexpr const char* kBusParities[] = {"EV", "OD", "NO"};
inline constexpr const char* kBusParityTransferOrders[] = {"L", "T"};
inline constexpr const char* kBusFilterTags[] = {"T", "F"};
/// True when |value| is one of |codes| without regard to ASCII case.
[[nodiscard]] bool IsBusCode(std::string_view value, std::span<const char* const> codes);
/// |value| as written when it is one of |allowed| (IsBusCode), else |fallback|: the value a bus set
/// loaded from the commands holds.
[[nodiscard]] std::string CheckedBusCode(std::string_view value, std::span<const char* const> allowed,
                                         const char* fallback);

struct BusLocation1553 {
    int wordNumber = 0;
    std::string wordType;
    std::string bitMask = kBusFullMask;
    std::string transferOrder;
    int fragmentPosition = 0;
};

/// One measurement with its bus and message. Terminal addresses are kept as their TMATS text (binary
/// digits, possibly 'X'), which a number could not hold.
struct BusMeasurement1553 {
    std::string name;
    int messageNumber = 0;
    int busNumber = 0;
    std::string remoteTerminalAddress;
    std::string remoteTerminalName;
    std::string subterminalAddress;
    std::string subterminalName;
    std::string transmitReceive;
    std::string wordType;
    std::string parity;
    std::string parityTransferOrder;
    std::string filterTag;
    int locationCount = 0;
    std::array<BusLocation1553, kMaxBusLocations> locations{};
};

struct BusUserWord1553 {
    std::string name;
    std::string parity;
    std::string parityTransferOrder;
    std::string bitMask;
    std::string transferOrder;
};

/// One bus: its number (the key in the set), identifier, name, type, user-defined words, tracks,
/// messages and, per message row k, measurement table k.
struct BusRecord1553 {
    BusRecord1553();
    [[nodiscard]] std::unique_ptr<BusRecord1553> Clone() const;

    std::string number;
    std::string busId;
    std::string name;
    std::string type;
    std::array<BusUserWord1553, 3> userWords;
    std::unique_ptr<RowTable> tracks;    // 1 column: TS
    std::unique_ptr<RowTable> messages;  // kBusMessageColumns
    std::vector<std::unique_ptr<RowTable>> measurementTables;  // kBusMeasurementColumns each
};

/// The buses of one B group as text exactly as TMATS holds it.
class BusSet1553 {
public:
    BusSet1553() = default;
    BusSet1553(const BusSet1553&) = delete;
    BusSet1553& operator=(const BusSet1553&) = delete;

    /// A deep copy of |other| (every bus with copies of its tables, in order).
    void Assign(const BusSet1553& other);

    /// The bus numbered |number|, appended when missing (named |name|, or "Bus #n" with number + 1);
    /// null for a negative number.
    BusRecord1553* FindOrAddBus(int number, const char* name);
    /// The name of bus |number|; null when there is none.
    [[nodiscard]] const std::string* GetBusName(int number) const;
    /// The measurement rows of all messages of all buses.
    [[nodiscard]] int CountMeasurements() const;
    /// The |i|-th measurement (from 1) in the order buses, message rows, measurement rows; none beyond the last.
    [[nodiscard]] std::optional<BusMeasurement1553> GetMeasurement(int i);
    /// Every measurement in the order of GetMeasurement (one walk, not one per measurement).
    [[nodiscard]] std::vector<BusMeasurement1553> AllMeasurements();
    /// Adds the measurement under its bus and under the message of its terminals and direction (a new
    /// message when none matches); its locations follow those the name has, up to kMaxBusLocations.
    /// False for a negative bus number.
    bool AddMeasurement(const BusMeasurement1553& measurement);

    [[nodiscard]] const std::vector<std::unique_ptr<BusRecord1553>>& Buses() const { return buses_; }

    int groupNumber = 1;
    std::optional<std::string> linkName;
    std::optional<std::string> testArticle;
    std::optional<std::string> busParity;
    std::optional<std::string> comments;
    /// The names of measurements that a reader cut to their length (the row keeps the cut name), as the
    /// file gives them: by bus number, message ID and row of the message's measurement table.
    std::map<std::tuple<std::string, std::string, int>, std::string> wholeMeasurementNames;

private:
    std::vector<std::unique_ptr<BusRecord1553>> buses_;
};

/// Fills |set| from the keys of a B group (the bus work store's form): every bus up to NBS\N whose
/// BID is binary digits, numbered by their value; every message up to NMS\N with a new MID; every
/// measurement up to MN\N with a new name, with at most kMaxBusLocations locations. Values are taken
/// as they stand. Loops run over the entries present, never over a count alone.
void FillBusSet(BusStoreKeys& keys, BusSet1553& set);

}  // namespace vexa

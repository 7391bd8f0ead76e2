// src/bus/bus_set.cpp: the buses, messages and measurements of one B group held in memory.
#include "bus/bus_set.h"

#include <algorithm>

#include "bus/bus_work_store.h"
#include "platform/text_format.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

// Message table columns by code, in column order from 1.
constexpr const char* kMessageCodes[] = {"MNA", "CWE", "CMD", "TRN", "TRA", "STN", "STA", "TRM", "DWC",
                                         "SPR", "BMG\\FOT", "MCD", "MCW", "LBL", "SDI", "RCWE", "RCMD",
                                         "RTRN", "RTRA", "RSTN", "RSTA", "RDWC"};
// These are column numbers, one more than the index in kMessageCodes, because column 0 holds the
// message number. Inserting a code in the array shifts them, and they must be changed with it.
constexpr int kLbl = 14;
constexpr int kSdi = 15;
constexpr int kFirstReceive = 18;

std::unique_ptr<RowTable> CloneTable(const RowTable& table)
{
    return const_cast<RowTable&>(table).Clone();  // Clone only moves the cursor
}

int CellNumber(const RowTable& table, int column)
{
    return ReadBusCount(table.CellText(column));
}

// The value of binary digits; none for an empty text, another character or more than 30 digits.
std::optional<int> BinaryValue(const std::string& text)
{
    // An empty text must not pass as 0, because 0 is a valid bus number.
    if (text.empty())
        return std::nullopt;
    int value = 0;
    int significant = 0;
    for (const char c : text) {
        if (c != '0' && c != '1')
            return std::nullopt;
        // Counting starts at the first 1, so leading zeros do not use up the limit. At most 30
        // significant digits keep the value below 2^30, within a 32-bit int. "00101" has three and
        // gives 5.
        if (value != 0 || c == '1')
            ++significant;
        if (significant > 30)
            return std::nullopt;
        value = value * 2 + (c - '0');
    }
    return value;
}

void SetLocation(RowTable& table, int j, const BusLocation1553& location)
{
    // Columns 0 to 5 hold the measurement itself, with the location count in 5. Five columns per
    // location follow: location 0 takes 6 to 10, location 1 takes 11 to 15. ReadMeasurementRow and
    // ReadMeasurements use the same formula, so a change of layout must reach all three.
    const int base = 6 + 5 * j;
    (void)table.SetCellF(base, "%d", location.wordNumber);
    (void)table.SetCell(base + 1, location.wordType.c_str());
    (void)table.SetCell(base + 2, location.bitMask.c_str());
    (void)table.SetCell(base + 3, location.transferOrder.c_str());
    (void)table.SetCellF(base + 4, "%d", location.fragmentPosition);
}

}  // namespace

bool IsBusCode(std::string_view value, std::span<const char* const> codes)
{
    return std::any_of(codes.begin(), codes.end(), [value](const char* code) { return EqualNoCase(value, code); });
}

std::string CheckedBusCode(std::string_view value, std::span<const char* const> allowed, const char* fallback)
{
    // An accepted value comes back in its own spelling, not that of the list, since the match
    // ignores case. |fallback| must not be null.
    return IsBusCode(value, allowed) ? std::string(value) : std::string(fallback);
}

BusRecord1553::BusRecord1553()
    : tracks(std::make_unique<RowTable>(1)), messages(std::make_unique<RowTable>(kBusMessageColumns))
{
}

// Makes a deep copy: the copy owns its own tables, so editing one bus leaves the other as it was.
// Measurement tables are copied in order, which keeps table k with message row k.
std::unique_ptr<BusRecord1553> BusRecord1553::Clone() const
{
    auto copy = std::make_unique<BusRecord1553>();
    copy->number = number;
    copy->busId = busId;
    copy->name = name;
    copy->type = type;
    copy->userWords = userWords;
    copy->tracks = CloneTable(*tracks);
    copy->messages = CloneTable(*messages);
    for (const auto& table : measurementTables)
        copy->measurementTables.push_back(CloneTable(*table));
    return copy;
}

void BusSet1553::Assign(const BusSet1553& other)
{
    // Without this test, assigning a set to itself would clear the very buses that are about to be
    // cloned.
    if (&other == this)
        return;
    groupNumber = other.groupNumber;
    linkName = other.linkName;
    testArticle = other.testArticle;
    busParity = other.busParity;
    comments = other.comments;
    wholeMeasurementNames = other.wholeMeasurementNames;
    buses_.clear();
    for (const auto& bus : other.buses_)
        buses_.push_back(bus->Clone());
}

// Numbers are compared as decimal text, as the record stores them. |name| counts just for a new
// bus; one already there keeps its name. Without a name, number 4 becomes "Bus #5". The set owns
// the record, and the returned pointer survives the adding of further buses but not Assign, which
// clears them.
BusRecord1553* BusSet1553::FindOrAddBus(int number, const char* name)
{
    if (number < 0)
        return nullptr;
    const std::string text = std::to_string(number);
    for (const auto& bus : buses_)
        if (bus->number == text)
            return bus.get();
    auto bus = std::make_unique<BusRecord1553>();
    bus->number = text;
    bus->name = name && *name ? std::string(name) : FormatText("Bus #%d", number + 1);
    buses_.push_back(std::move(bus));
    return buses_.back().get();
}

// The result points into the bus record and must not outlive it. Null means a negative or unknown
// number, which differs from a bus whose name is empty.
const std::string* BusSet1553::GetBusName(int number) const
{
    if (number < 0)
        return nullptr;
    const std::string text = std::to_string(number);
    for (const auto& bus : buses_)
        if (bus->number == text)
            return &bus->name;
    return nullptr;
}

int BusSet1553::CountMeasurements() const
{
    int count = 0;
    for (const auto& bus : buses_) {
        const size_t rows = static_cast<size_t>(bus->messages->RowCount());
        // Message rows and measurement tables are paired by position alone. The second bound
        // covers a bus that has more message rows than tables.
        for (size_t k = 0; k < rows && k < bus->measurementTables.size(); ++k)
            count += bus->measurementTables[k]->RowCount();
    }
    return count;
}

namespace {

// The measurement of the current rows of |messages| and |table| of |bus|.
BusMeasurement1553 ReadMeasurementRow(const BusRecord1553& bus, const RowTable& messages, const RowTable& table)
{
    // Reads wherever the two cursors stand, so the caller must first place |messages| on the
    // message and |table| on one of its measurements.
    BusMeasurement1553 record;
    record.messageNumber = CellNumber(messages, 0);
    record.busNumber = ReadBusCount(bus.number);
    record.remoteTerminalName = messages.CellText(4);
    record.remoteTerminalAddress = messages.CellText(5);
    record.subterminalName = messages.CellText(6);
    record.subterminalAddress = messages.CellText(7);
    record.transmitReceive = messages.CellText(8);
    record.name = table.CellText(0);
    record.wordType = table.CellText(1);
    record.parity = table.CellText(2);
    record.parityTransferOrder = table.CellText(3);
    record.filterTag = table.CellText(4);
    // The cap keeps a larger stored count from running past the locations array.
    record.locationCount = std::min(CellNumber(table, 5), kMaxBusLocations);
    for (int j = 0; j < record.locationCount; ++j) {
        BusLocation1553& location = record.locations[static_cast<size_t>(j)];
        const int base = 6 + 5 * j;
        location.wordNumber = CellNumber(table, base);
        location.wordType = table.CellText(base + 1);
        location.bitMask = table.CellText(base + 2);
        location.transferOrder = table.CellText(base + 3);
        location.fragmentPosition = CellNumber(table, base + 4);
    }
    return record;
}

}  // namespace

// |i| counts from 1 through all measurements, bus by bus and message by message, in the order
// AllMeasurements lists them. The call moves the cursors of the message table and the measurement
// table it reads.
std::optional<BusMeasurement1553> BusSet1553::GetMeasurement(int i)
{
    if (i < 1)
        return std::nullopt;
    for (const auto& bus : buses_) {
        RowTable& messages = *bus->messages;
        const int rows = messages.RowCount();
        for (int k = 0; k < rows && static_cast<size_t>(k) < bus->measurementTables.size(); ++k) {
            RowTable& table = *bus->measurementTables[static_cast<size_t>(k)];
            // Takes off the rows of the tables passed over. With tables of 3 and 2 rows, i = 4
            // becomes 1 and picks the first row of the second table.
            if (i > table.RowCount()) {
                i -= table.RowCount();
                continue;
            }
            (void)messages.GoToRow(k + 1);
            (void)table.GoToRow(i);
            return ReadMeasurementRow(*bus, messages, table);
        }
    }
    return std::nullopt;
}

std::vector<BusMeasurement1553> BusSet1553::AllMeasurements()
{
    std::vector<BusMeasurement1553> all;
    for (const auto& bus : buses_) {
        RowTable& messages = *bus->messages;
        bool row = messages.FindRow(nullptr);
        // The row cursor and |k| must advance together, or measurements would be reported under
        // another message's terminals.
        for (size_t k = 0; row && k < bus->measurementTables.size(); ++k, row = messages.NextRow()) {
            RowTable& table = *bus->measurementTables[k];
            for (bool m = table.FindRow(nullptr); m; m = table.NextRow())
                all.push_back(ReadMeasurementRow(*bus, messages, table));
        }
    }
    return all;
}

// Places the measurement by finding or creating its bus, then its message, then its row, and
// appends its locations. A negative bus number, or a row the table refuses, gives false.
bool BusSet1553::AddMeasurement(const BusMeasurement1553& measurement)
{
    BusRecord1553* bus = FindOrAddBus(measurement.busNumber, nullptr);
    if (bus == nullptr)
        return false;
    RowTable& messages = *bus->messages;
    int k = 0;
    bool found = false;
    for (bool row = messages.FindRow(nullptr); row; row = messages.NextRow(), ++k) {
        // A message is recognised by its two addresses and its direction, compared as exact text.
        // Names and message number play no part, so the caller's messageNumber is not used here.
        if (measurement.remoteTerminalAddress == messages.CellText(5) &&
            measurement.subterminalAddress == messages.CellText(7) &&
            measurement.transmitReceive == messages.CellText(8)) {
            found = true;
            break;
        }
    }
    if (!found) {
        // |k| is the zero-based position of the new row and later picks its measurement table,
        // while |number| is the message number and may run ahead. With messages 1 and 3 present, k
        // is 2, number 3 is taken, and the new message becomes 4.
        k = messages.RowCount();
        int number = k + 1;
        while (!messages.AddRowF("%d", number))  // a message may already hold that number
            ++number;
        (void)messages.SetCellF(1, "Message #%d", number);
        const BusMeasurement1553& m = measurement;
        (void)messages.SetCell(4, m.remoteTerminalName.empty()
                                      ? FormatText("Remote Terminal %s", m.remoteTerminalAddress.c_str()).c_str()
                                      : m.remoteTerminalName.c_str());
        (void)messages.SetCell(5, m.remoteTerminalAddress.c_str());
        (void)messages.SetCell(6, m.subterminalName.empty()
                                      ? FormatText("Sub Terminal %s", m.subterminalAddress.c_str()).c_str()
                                      : m.subterminalName.c_str());
        (void)messages.SetCell(7, m.subterminalAddress.c_str());
        (void)messages.SetCell(8, m.transmitReceive.c_str());
    }
    // Fills up to index k with empty tables, so the position of a table goes on matching its
    // message row.
    while (bus->measurementTables.size() <= static_cast<size_t>(k))
        bus->measurementTables.push_back(std::make_unique<RowTable>(kBusMeasurementColumns));
    RowTable& table = *bus->measurementTables[static_cast<size_t>(k)];
    // A name already in the table leaves the cursor on its row. That row keeps its word type and
    // parity, and just the new locations are added to it.
    if (!table.FindRow(measurement.name.c_str())) {
        if (!table.AddRow(measurement.name.c_str()))
            return false;
        (void)table.SetCell(1, measurement.wordType.c_str());
        (void)table.SetCell(2, measurement.parity.c_str());
        (void)table.SetCell(3, measurement.parityTransferOrder.c_str());
    }
    // New locations go behind those already stored, and what exceeds kMaxBusLocations is dropped.
    // With 1 present and 2 to add, slots 1 and 2 fill columns 11 to 20 and the count becomes 3.
    // The clamp turns a negative count into 0.
    int present = std::min(CellNumber(table, 5), kMaxBusLocations);
    const int adding = std::clamp(measurement.locationCount, 0, kMaxBusLocations);
    for (int j = 0; j < adding && present < kMaxBusLocations; ++j, ++present)
        SetLocation(table, present, measurement.locations[static_cast<size_t>(j)]);
    (void)table.SetCellF(5, "%d", present);
    return true;
}

namespace {

using Family = BusStoreKeys::Family;

// The measurements of message b-m, with at most kMaxBusLocations locations each.
std::unique_ptr<RowTable> ReadMeasurements(BusStoreKeys& keys, const std::string& bm)
{
    // Keys grow by one number per level: "MN-1-2-3" is measurement 3 of message 2 on bus 1, and
    // its locations append a fourth number.
    auto table = std::make_unique<RowTable>(kBusMeasurementColumns);
    for (const int n : keys.Indexes(Family::Main, bm, keys.Count("MN\\N-" + bm))) {
        const std::string bmn = bm + "-" + std::to_string(n);
        const std::string& name = keys.Value("MN-" + bmn);
        if (name.empty() || !table->AddRow(name.c_str()))
            continue;  // a measurement needs a name of its own
        (void)table->SetCell(1, keys.Value("MT-" + bmn).c_str());
        (void)table->SetCell(2, keys.Value("MN1-" + bmn).c_str());
        (void)table->SetCell(3, keys.Value("MN2-" + bmn).c_str());
        (void)table->SetCell(4, keys.Value("BME\\FOT-" + bmn).c_str());
        int count = 0;
        for (const int l : keys.Indexes(Family::Main, bmn, keys.Count("NML\\N-" + bmn))) {
            if (count == kMaxBusLocations)
                break;
            const std::string bmnl = bmn + "-" + std::to_string(l);
            // The column follows the number of locations read so far, not the index in the key, so
            // gaps close up. Locations 1 and 3 land in columns 6 and 11, and column 5 then gets 2.
            const int base = 6 + 5 * count++;
            (void)table->SetCell(base, keys.Value("MWN-" + bmnl).c_str());
            (void)table->SetCell(base + 1, keys.Value("MWT-" + bmnl).c_str());
            (void)table->SetCell(base + 2, keys.Value("MBM-" + bmnl).c_str());
            (void)table->SetCell(base + 3, keys.Value("MTO-" + bmnl).c_str());
            (void)table->SetCell(base + 4, keys.Value("MFP-" + bmnl).c_str());
        }
        (void)table->SetCellF(5, "%d", count);
    }
    return table;
}

// The messages of bus b, each with its measurement table.
void ReadMessages(BusStoreKeys& keys, const std::string& b, BusRecord1553& bus)
{
    // Relies on bus.type being set already; FillBusSet stores it before calling here. With another
    // type, the LBL and SDI columns are left unset.
    const bool a429 = bus.type == "A429" || bus.type == "a429";
    for (const int m : keys.Indexes(Family::Main, b, keys.Count("NMS\\N-" + b))) {
        const std::string bm = b + "-" + std::to_string(m);
        const std::string& id = keys.Value("MID-" + bm);
        if (id.empty() || !bus.messages->AddRow(id.c_str()))
            continue;  // a message needs its own number
        for (int column = 1; column < kBusMessageColumns; ++column) {
            if ((column == kLbl || column == kSdi) && !a429)
                continue;
            // Column 0 has no code, hence the offset of one: column 5 of message 2 on bus 1 is
            // read from "TRA-1-2".
            const std::string code = std::string(kMessageCodes[column - 1]) + "-" + bm;
            std::string value = keys.Value(code);
            if (value.empty() && column >= kFirstReceive)
                value = keys.Value(code + "-1");  // the receive command before 2011
            (void)bus.messages->SetCell(column, value.c_str());
        }
        // Reached just for messages whose row was accepted. Adding a table for a skipped message
        // would shift the later tables against their rows.
        bus.measurementTables.push_back(ReadMeasurements(keys, bm));
    }
}

}  // namespace

// Buses already in |set| stay, and entries with the same number are merged into them. The four
// link texts are overwritten, also with no value when their key is absent.
void FillBusSet(BusStoreKeys& keys, BusSet1553& set)
{
    auto text = [&keys](const char* code) -> std::optional<std::string> {
        return keys.Has(code) ? std::optional<std::string>(keys.Value(code)) : std::nullopt;
    };
    set.linkName = text("DLN");
    set.testArticle = text("TA");
    set.busParity = text("BP");
    set.comments = text("COM");
    for (const int i : keys.Indexes(Family::Main, "", keys.Count("NBS\\N"))) {
        const std::string b = std::to_string(i);
        const std::string busId = keys.Value("BID-" + b);
        // The bus number comes from the binary BID, not from the entry's index: entry 1 with BID
        // "00100" is bus 4. An entry whose BID gives no number is skipped with all its messages.
        const std::optional<int> number = BinaryValue(busId);
        BusRecord1553* bus = number ? set.FindOrAddBus(*number, keys.Value("BNA-" + b).c_str()) : nullptr;
        if (bus == nullptr)
            continue;
        bus->busId = busId;
        bus->type = keys.Value("BT-" + b);
        // Keys count the user words from 1, the array from 0. For bus entry 2 the first word reads
        // "UMN1-2", "U1P-2", "U1PT-2", "U1M-2" and "U1T-2".
        for (int k = 1; k <= 3; ++k) {
            BusUserWord1553& word = bus->userWords[static_cast<size_t>(k - 1)];
            const std::string u = "U" + std::to_string(k);
            word.name = keys.Value("UMN" + std::to_string(k) + "-" + b);
            word.parity = keys.Value(u + "P-" + b);
            word.parityTransferOrder = keys.Value(u + "PT-" + b);
            word.bitMask = keys.Value(u + "M-" + b);
            word.transferOrder = keys.Value(u + "T-" + b);
        }
        for (const int t : keys.Indexes(Family::Track, b, keys.Count("TK\\N-" + b)))
            (void)bus->tracks->AddRow(keys.Value("TS-" + b + "-" + std::to_string(t)).c_str());
        // |b| is the entry index used in the keys, not the bus number. If two entries share a BID,
        // the second one's messages join the same record behind the first one's.
        ReadMessages(keys, b, *bus);
    }
}

}  // namespace vexa

// src/mdb/database_1553.cpp: a database record written as a 1553 measurement of the bus work store.
#include "mdb/database_1553.h"

#include <limits>

#include "bus/bus_work_store.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"

namespace vexa {

bool Has1553Fields(const MeasurementRecord& record)
{
    for (const int slot : {kSlot1553Bus, kSlot1553RtAddress, kSlot1553SubAddress, kSlot1553TransmitReceive,
                           kSlot1553WordNumber})
        if (record[slot].empty())
            return false;
    return true;
}

int Write1553MeasurementKeys(IniFile& store, int bus, int message, int measurement, const MeasurementRecord& record)
{
    if (bus < 1 || message < 1 || measurement < 1)
        return 0;
    const std::string countKey = FormatText("NML\\N-%d-%d-%d", bus, message, measurement);
    const int present = ReadBusCount(store.GetText(kBusStoreSection, countKey.c_str(), "0"));
    if (present == std::numeric_limits<int>::max())
        return 0;  // a count from the file that cannot grow
    const std::string ids = FormatText("%d-%d-%d", bus, message, measurement);
    const auto key = [&ids](const char* code) { return std::string(code) + "-" + ids; };
    (void)store.WriteText(kBusStoreSection, key("MN").c_str(), record.Name());
    const std::string& parity = record[kSlotParity];
    if (parity == "EV" || parity == "OD" || parity == "NO")
        (void)store.WriteText(kBusStoreSection, key("MN1").c_str(), parity);
    const std::string& parityOrder = record[kSlotParityTransferOrder];
    if (parityOrder == "L" || parityOrder == "T")
        (void)store.WriteText(kBusStoreSection, key("MN2").c_str(), parityOrder);
    const int location = present + 1;
    (void)store.WriteText(kBusStoreSection, countKey.c_str(), FormatText("%d", location));
    const std::string at = FormatText("-%d", location);
    (void)store.WriteText(kBusStoreSection, (key("MWN") + at).c_str(), record[kSlot1553WordNumber]);
    (void)store.WriteText(kBusStoreSection, (key("MBM") + at).c_str(), record[kSlotBitMask]);
    const std::string& order = record[kSlotTransferOrder];
    if (order == "L" || order == "M")
        (void)store.WriteText(kBusStoreSection, (key("MTO") + at).c_str(), order == "L" ? "LSB" : "MSB");
    (void)store.WriteText(kBusStoreSection, (key("MFP") + at).c_str(), "1");
    return location;
}

}  // namespace vexa

// tests/fuzz/bus_work_store_fuzz.cpp: any bytes as the B group text of the bus editor: loaded into the
// work store and the bus set, written back, and loaded and written once more, which must change nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bus/bus_group_writer.h"
#include "bus/bus_set.h"
#include "bus/bus_work_store.h"
#include "document/error_log.h"
#include "document/irig_edition.h"
#include "document/work_folder.h"
#include "fuzz/fuzz_env.h"
#include "platform/file_stream.h"

namespace {

using namespace vexa;

std::string ReadWhole(const std::string& path)
{
    std::string bytes;
    if (FileStream file = FileStream::Open(path, "rb")) {
        char buffer[8192];
        for (size_t n = 0; (n = std::fread(buffer, 1, sizeof buffer, file.Get())) > 0;)
            bytes.append(buffer, n);
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartInput();
    fuzz::EnterKeyUser user;
    // The edition follows the input's length, so that every edition's codes are tried.
    const int edition = kEditions[size % kEditions.size()].year;
    const char* linkFile = "[vexa]PCM1553.B01";
    fuzz::WriteInput(WorkFilePath("%s", linkFile), reinterpret_cast<const uint8_t*>("B-1\\DLN:Fuzz;\n"), 14);
    fuzz::WriteInput(WorkFilePath("%s", kBusGroupCopy), data, size);

    fuzz::Check(LoadBusWorkStore(&user, edition), "the store was not built");
    const std::string storePath = WorkFilePath("%s", kBusStoreFile);
    {
        BusStoreKeys keys = BusStoreKeys::Load(storePath);
        BusSet1553 set;
        FillBusSet(keys, set);
        const int count = set.CountMeasurements();
        fuzz::Check(count >= 0 && static_cast<size_t>(count) <= size, "more measurements than bytes");
        for (int i = 1; i <= count; ++i) {
            const auto measurement = set.GetMeasurement(i);
            fuzz::Check(measurement.has_value(), "a counted measurement is missing");
            fuzz::Check(measurement->locationCount >= 0 && measurement->locationCount <= kMaxBusLocations,
                        "a location count out of range");
        }
        fuzz::Check(!set.GetMeasurement(count + 1).has_value(), "a measurement beyond the count");
        BusSet1553 copy;
        copy.Assign(set);
        fuzz::Check(copy.CountMeasurements() == count, "the copy counts otherwise");
    }

    // An entry deleted as the bus editor deletes one (the kind chosen by the first byte).
    if (size > 0) {
        static constexpr BusEntry kKinds[] = {BusEntry::Bus, BusEntry::UserWord, BusEntry::Track, BusEntry::Message,
                                              BusEntry::Receive, BusEntry::Measurement, BusEntry::Location};
        const BusEntry kind = kKinds[data[0] % 7];
        const size_t depth = kind == BusEntry::Bus ? 1 : kind == BusEntry::Location ? 4
                           : kind == BusEntry::Receive || kind == BusEntry::Measurement ? 3 : 2;
        fuzz::Check(DeleteBusStoreEntry(kind, std::vector<int>(depth, 1)), "an entry could not be deleted");
    }

    BusListValues values;
    values.linkName = "Fuzz";
    BusStoreKeys keys = BusStoreKeys::Load(storePath);
    const std::string first = RenderBusGroup(keys, "B-1\\", values, edition, nullptr);
    fuzz::Check(WriteBusGroup(&user, values, edition), "the group was not written");
    fuzz::Check(ReadWhole(WorkFilePath("%s", kBusGroupCopy)) == first, "the file differs from the text rendered");

    // What was written loads and writes back unchanged.
    fuzz::Check(LoadBusWorkStore(&user, edition), "the written group was not loaded");
    BusStoreKeys again = BusStoreKeys::Load(storePath);
    fuzz::Check(RenderBusGroup(again, "B-1\\", values, edition, nullptr) == first, "a second round trip changed the group");
    fuzz::Check(WriteBusGroup(&user, values, edition), "the group was not written again");

    for (const char* name : {kBusGroupCopy, linkFile, kErrorLogName})
        std::remove(WorkFilePath("%s", name).c_str());
    fuzz::ExpectEmptyFolder(WorkFolderPath(), "load the bus store and write the group back");
    return 0;
}

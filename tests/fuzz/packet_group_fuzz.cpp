// tests/fuzz/packet_group_fuzz.cpp: a packet S group work file of any bytes read with its repairs logged, then
// written back, unchanged and with its first source packet deleted; nodes stay within the commands' bound.
#include <cstddef>
#include <cstdint>
#include <string>

#include "document/work_folder.h"
#include "fuzz/fuzz_env.h"
#include "groups/group_work_file.h"
#include "groups/packet_group.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vexa;
    fuzz::StartInput();
    const std::string path = WorkFilePath("%s", "SGROUP.TMP");
    fuzz::WriteInput(path, data, size);
    GroupWorkFile file("S-1\\");
    if (file.LoadFile(path) != GroupWorkFile::Load::Loaded)
        return 0;
    const size_t commands = file.Commands().size();
    PacketGroup group = LoadPacketGroup(file, "packet.log");
    size_t nodes = group.frameMeasurements.size() + group.packets.size();
    const auto count = [&nodes](const std::vector<PacketMeasurement>& measurements) {
        nodes += measurements.size();
        for (const PacketMeasurement& measurement : measurements)
            nodes += measurement.locations.size();
    };
    count(group.frameMeasurements);
    for (const SourcePacket& packet : group.packets) {
        count(packet.header);
        count(packet.data);
    }
    fuzz::Check(nodes <= 2 * (commands + 4), "more nodes than the file has commands");
    WritePacketGroup(group, file);
    if (!group.packets.empty()) {
        group.packets.erase(group.packets.begin());
        WritePacketGroup(group, file);
    }
    (void)LoadPacketGroup(file, "packet.log");
    return 0;
}

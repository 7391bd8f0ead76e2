// tests/fuzz/message_group_fuzz.cpp: an S group work file of any bytes read into the message tree and written
// back, unchanged and with its first stream deleted; the nodes stay within the commands' bound.
#include <cstddef>
#include <cstdint>
#include <string>

#include "document/work_folder.h"
#include "fuzz/fuzz_env.h"
#include "groups/group_work_file.h"
#include "groups/message_group.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vexa;
    fuzz::StartInput();
    const std::string path = WorkFilePath("%s", "[vexa]PCMS.S01");
    fuzz::WriteInput(path, data, size);
    GroupWorkFile file("S-1\\");
    if (file.LoadFile(path) != GroupWorkFile::Load::Loaded)
        return 0;
    const size_t commands = file.Commands().size();
    MessageGroup group = LoadMessageGroup(file);
    size_t nodes = group.streams.size();
    for (const MessageStream& stream : group.streams) {
        nodes += stream.messages.size();
        for (const MessageRecord& message : stream.messages) {
            nodes += message.fields.size() + message.measurements.size();
            for (const MessageMeasurement& measurement : message.measurements)
                nodes += measurement.locations.size();
        }
    }
    fuzz::Check(nodes <= commands + 4, "more nodes than the file has commands");
    WriteMessageGroup(group, "LINK", file);
    if (!group.streams.empty()) {
        group.streams.erase(group.streams.begin());
        WriteMessageGroup(group, "LINK", file);
    }
    (void)LoadMessageGroup(file);
    return 0;
}

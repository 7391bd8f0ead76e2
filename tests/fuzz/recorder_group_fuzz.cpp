// tests/fuzz/recorder_group_fuzz.cpp: an R group work file of any bytes: every channel's data-type
// attributes and the recording events loaded and written back unchanged (nothing may change), then the
// first channel and the first event deleted; the data tracks as the editor lists them likewise, in every
// edition the editor knows.
#include <cstddef>
#include <cstdint>
#include <string>

#include "document/work_folder.h"
#include "fuzz/fuzz_env.h"
#include "groups/group_work_file.h"
#include "groups/recorder_channels.h"
#include "groups/recorder_events.h"
#include "groups/recorder_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vexa;
    fuzz::StartInput();
    const std::string path = WorkFilePath("%s", "[vexa]DSRCE.R01");
    fuzz::WriteInput(path, data, size);
    GroupWorkFile file("R-1\\");
    if (file.LoadFile(path) != GroupWorkFile::Load::Loaded)
        return 0;
    const size_t commands = file.Commands().size();
    const int edition = 2011;
    const int tracks = file.Count("N", static_cast<int>(commands));
    for (int n = 1; n <= tracks; ++n) {
        const int type = ChannelTypeByCode(file.Text(NumberedCode("CDT", n)), edition);
        if (type < 0)
            continue;
        const RecorderChannelAttributes loaded = LoadChannelAttributes(file, n, type, edition);
        fuzz::Check(loaded.entries.size() <= commands, "more entries than the file has commands");
        WriteChannelAttributes(file, n, edition, loaded, loaded);
    }
    const std::vector<RecordingEvent> events = LoadRecordingEvents(file, edition);
    fuzz::Check(events.size() <= commands, "more events than the file has commands");
    WriteRecordingEvents(file, edition, events, events);
    fuzz::Check(!file.Changed(), "an unchanged load and write changed the group");
    for (const int trackEdition : {2001, 2004, 2007, 2011}) {
        const std::vector<RecorderTrack> listed = LoadRecorderTracks(file, trackEdition);
        fuzz::Check(listed.size() <= static_cast<size_t>(kMaxRecorderTracks), "more tracks than the list takes");
        (void)WriteRecorderTracks(file, trackEdition, listed, listed);
        fuzz::Check(!file.Changed(), "an unchanged track list changed the group");
    }
    if (const std::vector<RecorderTrack> listed = LoadRecorderTracks(file, edition); !listed.empty()) {
        GroupWorkFile copy = file;
        (void)WriteRecorderTracks(copy, edition, listed, std::vector<RecorderTrack>(listed.begin() + 1, listed.end()));
        (void)LoadRecorderTracks(copy, edition);
    }
    DeleteChannel(file, 1);
    if (!events.empty())
        WriteRecordingEvents(file, edition, events, std::vector<RecordingEvent>(events.begin() + 1, events.end()));
    (void)LoadRecordingEvents(file, edition);
    return 0;
}

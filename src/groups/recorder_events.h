// src/groups/recorder_events.h: the recording events of the recorder group and their measurements to process.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "groups/coded_choices.h"

namespace vexa {

class GroupWorkFile;

/// One column of the events list: its caption, the code stem of event n ("EV\ID" for "EV\ID-n"), the
/// editions that have it, the width a value is cut to (0: whole) and, for a choice, its texts and codes.
struct RecordingEventColumn {
    std::string_view caption;
    std::string_view code;
    int fromEdition;
    int untilEdition;
    int width;
    std::span<const CodedChoice> values;
};

/// The columns of |edition| in list order; empty before 2005 (no events).
[[nodiscard]] std::vector<RecordingEventColumn> RecordingEventColumns(int edition);

/// One measurement to process of an event (from 2011).
struct EventMeasurement {
    std::string name;
    std::string preEvent;
    std::string postEvent;
    bool operator==(const EventMeasurement&) const = default;
};

/// One event as the list shows it: a text per column of the edition, choices as their texts.
/// |loadedNumber| is the event's number in the file it was read from (0 for an event added since).
struct RecordingEvent {
    int loadedNumber = 0;
    std::vector<std::string> values;
    std::vector<EventMeasurement> measurements;
    bool operator==(const RecordingEvent&) const = default;
};

/// Every event 1..EV\N of the R group |file| (bounded by the file's size), in |edition|: a missing ID
/// shows "ID" and the number, a missing or unknown choice code its table's first text; from 2011
/// every measurement to process up to the event's count, empty ones too.
[[nodiscard]] std::vector<RecordingEvent> LoadRecordingEvents(const GroupWorkFile& file, int edition);

/// Writes the events back in place. |loaded| is what the load gave, |edited| the list now, in its
/// order: the commands of an event no longer listed go (unknown event codes too), those of the others
/// take the event's new number, and only values that differ from the loaded ones are written, so an
/// unchanged list leaves every command as it was. "EV\N" is written when the number changed; from
/// 2011 "EV\PM\N-n" when the event's measurements changed and always for an added event.
void WriteRecordingEvents(GroupWorkFile& file, int edition, const std::vector<RecordingEvent>& loaded,
                          const std::vector<RecordingEvent>& edited);

}  // namespace vexa

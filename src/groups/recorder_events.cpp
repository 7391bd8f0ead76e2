// src/groups/recorder_events.cpp: the recording events of the recorder group and their measurements to process.
#include "groups/recorder_events.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "groups/group_work_file.h"
#include "toolkit/text_conversions.h"

namespace vexa {
namespace {

// Turns the events of an edition into lists of texts and writes an edited list back into the same
// commands. The column table drives both ways: the load stores one text per column of the edition
// and the write compares texts by the same position, so both need the same edition. The write
// first moves or drops the commands of the loaded events, then stores the changed values under the
// new numbers. That order matters, because a value left alone reaches its new number only through
// the move.
constexpr int kLast = 9999;

// The first row of a choice table is also what a missing or unknown code shows, so row order
// matters: without "EV\EDP-2", event 2 shows "True".
constexpr CodedChoice kTrueFalse[] = {{"True", "T"}, {"False", "F"}};
constexpr CodedChoice kTriggerType[] = {{"External", "E"},
                                        {"Measurement Discrete", "D"},
                                        {"Measurement Limit", "L"},
                                        {"Recorder", "R"},
                                        {"Other", "O"}};
constexpr CodedChoice kPriority[] = {{"Priority 1", "1"}, {"Priority 2", "2"}, {"Priority 3", "3"},
                                     {"Priority 4", "4"}, {"Priority 5", "5"}};
constexpr CodedChoice kCaptureMode[] = {{"Mode 1", "1"}, {"Mode 2", "2"}, {"Mode 3", "3"},
                                        {"Mode 4", "4"}, {"Mode 5", "5"}, {"Mode 6", "6"}};

// The position among the edition's columns is the index into an event's values. It shifts with the
// edition: "Type" has index 2 in 2005 but 3 in 2011, where "EV\EDP" comes before it.
constexpr RecordingEventColumn kColumns[] = {
    {"ID", "EV\\ID", 2005, kLast, 32, {}},
    {"Description", "EV\\D", 2005, kLast, 256, {}},
    {"Data Processing Enabled", "EV\\EDP", 2011, kLast, 1, kTrueFalse},
    {"Type", "EV\\T", 2005, kLast, 1, kTriggerType},
    {"Priority", "EV\\P", 2005, kLast, 1, kPriority},
    {"Capture Mode", "EV\\CM", 2007, kLast, 1, kCaptureMode},
    {"Initial Capture", "EV\\IC", 2007, kLast, 1, kTrueFalse},
    {"Limit Count", "EV\\LC", 2005, kLast, 8, {}},
    {"Trigger Measurement Source", "EV\\MS", 2005, kLast, 32, {}},
    {"Trigger Measurement Name", "EV\\MN", 2005, kLast, 32, {}},
    {"Processing Measurement Datalink Name", "EV\\DLN", 2011, kLast, 0, {}},
};

constexpr const char* kEventCount = "EV\\N";
constexpr const char* kMeasurementCount = "EV\\PM\\N";
// In the order name, preEvent, postEvent; the load and the write pair them with the fields by
// index.
constexpr const char* kMeasurementCodes[] = {"EV\\PM\\MN", "EV\\PM\\PRE", "EV\\PM\\PST"};

bool HasMeasurements(int edition)
{
    return edition >= 2011;
}

// The event number goes first, then the measurement: "EV\PM\MN" with 3 and 1 gives "EV\PM\MN-3-1".
// EventOfCode relies on that order.
std::string EntryCode(std::string_view stem, int n, int k)
{
    return NumberedCode(NumberedCode(stem, n), k);
}

// The event number of a code of an event's own ("EV\ID-3", "EV\PM\MN-3-1" give 3); 0 for any other.
int EventOfCode(std::string_view code)
{
    // Without the prefix test a channel's code such as "TK1-3" would count as one of event 3 and
    // be moved with it.
    if (code.size() < 3 || !EqualNoCase(code.substr(0, 3), "EV\\"))
        return 0;
    return FirstIndexOfCode(code);
}

std::string ShownText(const RecordingEventColumn& column, const GroupWorkFile& file, int n)
{
    const std::string code = NumberedCode(column.code, n);
    if (column.values.empty()) {
        // Only an ID with no stored value gets the made-up text; one that is stored is shown as it
        // is.
        if (EqualNoCase(column.code, "EV\\ID") && !file.StoredValue(code).has_value())
            return "ID" + std::to_string(n);
        return file.Text(code, column.width);
    }
    // A negative index means no row has the code; it is raised to 0, which picks the first row.
    const int index = SelectByCode(column.values, file.Text(code, column.width));
    return std::string(column.values[static_cast<size_t>(std::max(index, 0))].text);
}

void WriteText(GroupWorkFile& file, const RecordingEventColumn& column, int n, const std::string& text)
{
    const std::string code = NumberedCode(column.code, n);
    if (column.values.empty()) {
        file.SetText(code, text, column.width);
        return;
    }
    // Texts are matched without regard to case and the row's code is stored: "measurement limit"
    // for event 2 becomes "EV\T-2" with L.
    for (const CodedChoice& choice : column.values) {
        if (EqualNoCase(choice.text, text)) {
            file.SetText(code, choice.code);
            return;
        }
    }
    file.Remove(code);  // a text that is none of the choices
}

void WriteMeasurements(GroupWorkFile& file, int n, const std::vector<EventMeasurement>& before,
                       const std::vector<EventMeasurement>& now, bool added)
{
    // An added event gets past this even with no measurements, so that its count is written as 0.
    if (!added && before == now)
        return;
    file.SetText(NumberedCode(kMeasurementCount, n), std::to_string(now.size()));
    for (size_t i = 0; i < now.size(); ++i) {
        const int k = static_cast<int>(i) + 1;
        const std::string* values[] = {&now[i].name, &now[i].preEvent, &now[i].postEvent};
        for (size_t c = 0; c < 3; ++c)
            file.SetText(EntryCode(kMeasurementCodes[c], n, k), *values[c]);
    }
    // Entries past the new end would otherwise stay behind: going from 3 measurements to 1
    // rewrites entry 1 and removes entries 2 and 3.
    for (size_t i = now.size(); i < before.size(); ++i) {
        for (const char* stem : kMeasurementCodes)
            file.Remove(EntryCode(stem, n, static_cast<int>(i) + 1));
    }
}

}  // namespace

std::vector<RecordingEventColumn> RecordingEventColumns(int edition)
{
    std::vector<RecordingEventColumn> columns;
    for (const RecordingEventColumn& column : kColumns) {
        if (edition >= column.fromEdition && edition <= column.untilEdition)
            columns.push_back(column);
    }
    return columns;
}

std::vector<RecordingEvent> LoadRecordingEvents(const GroupWorkFile& file, int edition)
{
    std::vector<RecordingEvent> events;
    const std::vector<RecordingEventColumn> columns = RecordingEventColumns(edition);
    if (columns.empty())
        return events;
    // No more events or measurements than the file has commands.
    const int limit = static_cast<int>(std::min<size_t>(file.CommandCount(), 1u << 20));
    const int count = file.Count(kEventCount, limit);
    events.resize(static_cast<size_t>(count));
    for (int n = 1; n <= count; ++n) {
        RecordingEvent& event = events[static_cast<size_t>(n - 1)];
        // Kept with the event so that the write can find its commands after the list was
        // reordered.
        event.loadedNumber = n;
        for (const RecordingEventColumn& column : columns)
            event.values.push_back(ShownText(column, file, n));
        if (!HasMeasurements(edition))
            continue;
        const int entries = file.Count(NumberedCode(kMeasurementCount, n), limit);
        for (int k = 1; k <= entries; ++k) {
            event.measurements.push_back({file.Text(EntryCode(kMeasurementCodes[0], n, k)),
                                          file.Text(EntryCode(kMeasurementCodes[1], n, k)),
                                          file.Text(EntryCode(kMeasurementCodes[2], n, k))});
        }
    }
    return events;
}

void WriteRecordingEvents(GroupWorkFile& file, int edition, const std::vector<RecordingEvent>& loaded,
                          const std::vector<RecordingEvent>& edited)
{
    const std::vector<RecordingEventColumn> columns = RecordingEventColumns(edition);
    if (columns.empty())
        return;
    // Where each loaded event goes: its new number, or 0 when it was deleted.
    std::unordered_map<int, int> newNumber;
    // Every loaded event starts out as deleted; those still found in |edited| get their list
    // position next.
    for (const RecordingEvent& event : loaded)
        newNumber[event.loadedNumber] = 0;
    std::unordered_map<int, const RecordingEvent*> loadedByNumber;
    for (const RecordingEvent& event : loaded)
        loadedByNumber[event.loadedNumber] = &event;
    for (size_t i = 0; i < edited.size(); ++i) {
        // A number that was not loaded is ignored here, and the event is later written as an added
        // one.
        if (edited[i].loadedNumber > 0 && loadedByNumber.count(edited[i].loadedNumber) != 0)
            newNumber[edited[i].loadedNumber] = static_cast<int>(i) + 1;
    }
    // Each code is mapped from its old number, so events can trade places. With events 1, 2, 3
    // loaded and 3, 1 left, "EV\ID-3" becomes "EV\ID-1", "EV\ID-1" becomes "EV\ID-2" and the
    // commands of event 2 go. Codes of events that were not loaded stay as they are.
    file.RecodeCommands([&newNumber](std::string_view code) -> std::optional<std::string> {
        const int n = EventOfCode(code);
        const auto found = newNumber.find(n);
        if (n == 0 || found == newNumber.end() || found->second == n)
            return std::nullopt;
        return found->second == 0 ? std::string() : WithFirstIndex(code, found->second);
    });
    // Deleting one event and adding another leaves the count right, so the command is not touched.
    if (edited.size() != loaded.size())
        file.SetText(kEventCount, std::to_string(edited.size()));
    for (size_t i = 0; i < edited.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        const RecordingEvent& event = edited[i];
        const auto found = loadedByNumber.find(event.loadedNumber);
        const RecordingEvent* before = event.loadedNumber > 0 && found != loadedByNumber.end() ? found->second : nullptr;
        for (size_t c = 0; c < columns.size(); ++c) {
            // A value the event lacks counts as empty; for a choice column that matches no row, so
            // the command is removed.
            const std::string text = c < event.values.size() ? event.values[c] : std::string();
            // Compares shown texts, not codes, so an unknown code shown as the first row survives
            // until the user picks another text.
            if (before != nullptr && c < before->values.size() && before->values[c] == text)
                continue;
            WriteText(file, columns[c], n, text);
        }
        if (HasMeasurements(edition)) {
            static const std::vector<EventMeasurement> kNone;
            WriteMeasurements(file, n, before != nullptr ? before->measurements : kNone, event.measurements,
                              before == nullptr);
        }
    }
}

}  // namespace vexa

// src/groups/recorder_info.cpp: the R group of a recorder data source as its editor shows it.
#include "groups/recorder_info.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>
#include <unordered_set>

#include "groups/group_work_file.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

// Describes the fields and columns of the recorder group for an edition, and loads and writes its
// tracks. The track columns drive both directions: a track's values are matched to them by index,
// so the load and the write need the same edition. The write first removes the deleted channels
// and closes the gaps in one pass, then stores the changed values under the new numbers, hands
// each track's attributes to WriteChannelAttributes and finally raises "N" if tracks were added.
// Tracks are recognized by the number they were loaded with, not by their place in the list.
constexpr CodedChoice kRecorderTypes[] = {{"ANALOG", "ANAL"},     {"HDDR", "HDDR"},        {"PARALLEL", "PARA"},
                                          {"OTH", "OTH", 0, 1996}, {"OTHR", "OTHR", 1997}, {"CASS", "CASS"}};
constexpr CodedChoice kReelDiameters[] = {{"10.5", "10.5"},  {"12.65", "12.65", 1997}, {"14.0", "14.0"},
                                          {"15.0", "15.0"},  {"16.0", "16.0"},         {"19.0", "19.0", 1997},
                                          {"OTHER", "OTHER"}};
// The two "OTHER" rows cover separate editions, so one list holds the text once: it stands for OTH
// in 1996 and for OT from 1997.
constexpr CodedChoice kDensities[] = {{"IM - Intermediate", "IM"},
                                      {"WB - Wideband", "WB"},
                                      {"DD - Double Density", "DD"},
                                      {"OTHER", "OTH", 0, 1996},
                                      {"OTHER", "OT", 1997}};
constexpr CodedChoice kYesNo[] = {{"Yes", "Y"}, {"No", "N"}};
constexpr CodedChoice kTrueFalse[] = {{"True", "T"}, {"False", "F"}};
constexpr CodedChoice kTrackTypes[] = {{"LO - Longitudinal", "LO"}, {"RO - Rotary", "RO"}};
constexpr CodedChoice kMediaLocations[] = {
    {"Internal", "I"}, {"External", "E"}, {"Both Internal And External", "B"}};
constexpr CodedChoice kBusSpeeds[] = {{"AUTO", "AUTO"},   {"S100", "S100"},   {"S200", "S200"}, {"S400", "S400"},
                                      {"S800", "S800"},   {"S1600", "S1600"}, {"S3200", "S3200"}};
constexpr CodedChoice kIndexTypes[] = {{"Time", "T"}, {"Count", "C"}};
// No code here is longer than 6 characters, the width "TK2" is read and written with; a longer one
// would be cut and no longer match its row.
constexpr CodedChoice kTechniques[] = {{"FM/FM", "FM/FM"},
                                       {"HDDR", "HDDR"},
                                       {"PRE-Detection", "PRE-D"},
                                       {"Direct", "DIRECT"},
                                       {"FM Wideband Group 1", "FMWBI"},
                                       {"FM Wideband Group 2", "FMWBII"},
                                       {"FM Intermediate Band", "FM-IM"},
                                       {"FM Narrow Band", "FM-NB"},
                                       {"Double Density", "DOUDEN"},
                                       {"Rotary (Single Track)", "RO-TK", 1999},
                                       {"Rotary (Multiplexed)", "RO-MUX", 1999},
                                       {"Other", "OTHER"}};
// The order does not decide what a missing "CHE" shows; that is the column's own missing text,
// "False".
constexpr CodedChoice kFalseTrue[] = {{"False", "F"}, {"True", "T"}};
// These codes serve the writing; reading "TK3" goes by its first letters instead.
constexpr CodedChoice kDirections[] = {{"Forward", "FWD"}, {"Reverse", "REV"}};

constexpr std::string_view kTypeCode = "CDT";
constexpr std::string_view kDirectionCode = "TK3";

// The text a track's stored value shows.
std::string ShownTrackValue(const TrackColumn& column, const GroupWorkFile& file, int n)
{
    const std::string text = file.Text(NumberedCode(column.code, n), column.width);
    if (column.values.empty())
        return text;
    // Must come before the table lookup, which would show "Forward" for an unknown code such as
    // "X" instead of "Reverse".
    if (column.code == kDirectionCode)  // anything but a missing value or one beginning with FWD is reverse
        return text.empty() || (text.size() >= 3 && EqualNoCase(text.substr(0, 3), "FWD")) ? "Forward" : "Reverse";
    const int index = SelectByCode(column.values, text);
    // An unknown code looks the same as a missing one: "TK2-1" with "XYZ" shows "FM/FM". The write
    // compares shown texts, so the unknown code stays in the file unless the user changes the
    // value.
    return index >= 0 ? std::string(column.values[static_cast<size_t>(index)].text) : std::string(column.missing);
}

// Choices are matched exactly, case included, and stored as their code: "Reverse" on track 2 gives
// "TK3-2" with REV. A text that matches no choice is stored as entered, within the column's width.
void WriteTrackValue(GroupWorkFile& file, const TrackColumn& column, int n, const std::string& text)
{
    std::string stored = text;
    for (const CodedChoice& choice : column.values) {
        if (choice.text == text) {
            stored = std::string(choice.code);
            break;
        }
    }
    file.SetText(NumberedCode(column.code, n), stored, column.width);
}

}  // namespace

// Fields for later editions are inserted in the middle rather than added at the end, so that
// entries with the same fifth value stay together. Captions repeat ("Name", "Agency",
// "Manufacturer"), so only the code tells two fields apart.
std::vector<FormField> RecorderFields(int edition)
{
    const auto list = [edition](std::span<const CodedChoice> table) { return ChoicesFor(table, edition); };
    std::vector<FormField> fields{
        {"RID", 172, 32, {}, 1, "Identification"},
        {"R1", 173, 32, {}, 1, "Description"},
        {"TC1", 174, 4, list(kRecorderTypes), 2, "Type"},
        {"TC2", 175, 8, {}, 2, "Manufacturer"},
        {"TC3", 176, 8, {}, 2, "Media Code"},
        {"TC4", 177, 4, {}, 2, "Width"},
        {"TC5", 178, 5, list(kReelDiameters), 2, "Reel Diameter"},
        {"TC6", 180, 4, {}, 2, "Record Speed"},
        {"TC7", 181, edition == 1996 ? 3 : 2, list(kDensities), 2, "Density"},
        {"TC8", 182, 1, list(kYesNo), 2, "Tape Rewound?"},
    };
    if (edition >= 2005)
        fields.push_back({"NSB", 184, 2, {}, 2, "Number Of Source Bits"});
    if (edition >= 1999)
        fields.push_back({"TT", 1781, 2, list(kTrackTypes), 2, "Type Of Tracks"});
    if (edition >= 2011) {
        fields.push_back({"RML", 1751, 1, list(kMediaLocations), 2, "Media Location"});
        fields.push_back({"ERBS", 1753, 5, list(kBusSpeeds), 2, "RMM Bus Speed"});
    }
    fields.push_back({"RI1", 185, 0, {}, 3, "Manufacturer"});
    fields.push_back({"RI2", 186, 0, {}, 3, "Model"});
    fields.push_back({"RI3", 187, 1, list(kYesNo), 3, "Original Tape"});
    if (edition >= 2009) {
        fields.push_back({"RI6", 198, 64, {}, 3, "Recorder Serial Number"});
        fields.push_back({"RI7", 200, 256, {}, 3, "Recorder Firmware Revision"});
    }
    // In 1996 this field and "RI5" below are both two characters shorter than in the other
    // editions; the two widths belong together.
    fields.push_back({"RI4", 188, edition == 1996 ? 17 : 19, {}, 4, "Date/Time Created"});
    fields.push_back({"POC1", 189, 24, {}, 4, "Name"});
    fields.push_back({"POC2", 190, 48, {}, 4, "Agency"});
    fields.push_back({"POC3", 191, 48, {}, 4, "Address"});
    fields.push_back({"POC4", 192, 20, {}, 4, "Phone"});
    fields.push_back({"RI5", 193, edition == 1996 ? 8 : 10, {}, 5, "Date Of Dub"});
    fields.push_back({"DPOC1", 194, 24, {}, 5, "Name"});
    fields.push_back({"DPOC2", 195, 48, {}, 5, "Agency"});
    fields.push_back({"DPOC3", 196, 48, {}, 5, "Address"});
    fields.push_back({"DPOC4", 197, 20, {}, 5, "Phone"});
    if (edition >= 2005)
        fields.push_back({"EV\\E", 302, 1, list(kTrueFalse), 6, "Recording Events Enabled"});
    if (edition >= 2011)
        fields.push_back({"EV\\TK1", 3021, 0, {}, 6, "Recording Events Channel ID"});
    if (edition >= 2005)
        fields.push_back({"IDX\\E", 303, 1, list(kTrueFalse), 7, "Recording Index Enabled"});
    if (edition >= 2011)
        fields.push_back({"IDX\\TK1", 3031, 0, {}, 7, "Recording Index Channel ID"});
    if (edition >= 2005) {
        fields.push_back({"IDX\\IT", 304, 1, list(kIndexTypes), 7, "Recording Index Type"});
        fields.push_back({"IDX\\ITV", 305, 8, {}, 7, "Index Time Value"});
        fields.push_back({"IDX\\ICV", 306, 4, {}, 7, "Index Count Value"});
    }
    if (edition >= 2011)
        fields.push_back({"UD\\TK1", 2011, 0, {}, 11, "User Defined Channel ID"});
    return fields;
}

// These columns are the same in every edition, so no edition is asked for; the same holds for the
// media and reference track columns.
std::array<RowColumn, 3> RecorderModuleColumns()
{
    return {{{"RIMI", 64, 64, nullptr, {}}, {"RIMS", 64, 64, nullptr, {}}, {"RIMF", 256, 256, nullptr, {}}}};
}

std::array<RowColumn, 3> RecorderMediaColumns()
{
    return {{{"RMMID", 2, 2, nullptr, {}}, {"RMMS", 64, 64, nullptr, {}}, {"RMMF", 256, 256, nullptr, {}}}};
}

std::array<RowColumn, 2> ReferenceTrackColumns()
{
    return {{{"RT1", 1, 1, nullptr, {}}, {"RT2", 6, 6, nullptr, {}}}};
}

std::vector<CodedChoice> RecordingTechniques(int edition)
{
    return ChoicesFor(kTechniques, edition);
}

// Order is part of the contract: a track's values are stored and compared by these indexes, which
// shift with the edition. There are 4 columns before 2004, 6 from 2004, 8 from 2007 and 9 from
// 2011.
std::vector<TrackColumn> TrackColumns(int edition)
{
    std::vector<TrackColumn> columns;
    columns.push_back({"Track Number", "TK1", 2, {}, ""});
    columns.push_back({"Recording Technique", "TK2", 6, RecordingTechniques(edition), "FM/FM"});
    if (edition >= 2011)
        columns.push_back({"Input Stream Derandomization", "IDDR", 1, ChoicesFor(kYesNo, edition), "No"});
    columns.push_back({"Data Source ID", "DSI", 32, {}, ""});
    columns.push_back({"Data Direction", kDirectionCode, 3, ChoicesFor(kDirections, edition), "Forward"});
    if (edition >= 2007)
        columns.push_back({"Physical Channel Number", "TK4", 2, {}, ""});
    if (edition >= 2004) {
        columns.push_back({"Channel Enable", "CHE", 1, ChoicesFor(kFalseTrue, edition), "False"});
        std::vector<CodedChoice> types;
        // Built from the table of channel types rather than a second list, so that a text picked
        // here can be turned back into a type by ChannelTypeByText.
        for (const ChannelDataType& type : ChannelDataTypes())
            types.push_back({type.text, type.code, type.fromEdition});
        columns.push_back({"Channel Data Type", kTypeCode, 6, ChoicesFor(types, edition), "PCM Input"});
    }
    if (edition >= 2007)
        columns.push_back({"Data Link Name", "CDLN", 32, {}, ""});
    return columns;
}

// Searched by code because the place moves: index 5 in 2004, 6 in 2007 and 7 in 2011. Before 2004
// there is no such column, and on -1 the load and the write both leave the channel attributes
// alone.
int TrackTypeColumn(int edition)
{
    const std::vector<TrackColumn> columns = TrackColumns(edition);
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].code == kTypeCode)
            return static_cast<int>(i);
    }
    return -1;
}

// A text unknown in the edition gives type 0 instead of -1, so the result can always be used as a
// type index.
int TrackChannelType(std::string_view text, int edition)
{
    return std::max(ChannelTypeByText(text, edition), 0);
}

std::vector<RecorderTrack> LoadRecorderTracks(const GroupWorkFile& file, int edition)
{
    const std::vector<TrackColumn> columns = TrackColumns(edition);
    const int typeColumn = TrackTypeColumn(edition);
    std::vector<RecorderTrack> tracks;
    const int count = file.Count("N", kMaxRecorderTracks);
    for (int n = 1; n <= count; ++n) {
        // A channel without a track number is not listed but keeps its place. With "N" at 3 and no
        // "TK1-2", the loaded numbers are 1 and 3, which is why the write goes by loadedNumber.
        if (file.Text(NumberedCode("TK1", n), 2).empty())
            continue;
        RecorderTrack track;
        track.loadedNumber = n;
        for (const TrackColumn& column : columns)
            track.values.push_back(ShownTrackValue(column, file, n));
        if (typeColumn >= 0)
            track.channel = LoadChannelAttributes(
                file, n, TrackChannelType(track.values[static_cast<size_t>(typeColumn)], edition), edition);
        tracks.push_back(std::move(track));
    }
    return tracks;
}

// Kept tracks stay in their order in the file even if |edited| lists them differently; only
// deletions change their numbers. Returns the highest channel number given to an edited track, 0
// when the list is empty.
int WriteRecorderTracks(GroupWorkFile& file, int edition, const std::vector<RecorderTrack>& loaded,
                        const std::vector<RecorderTrack>& edited)
{
    const std::vector<TrackColumn> columns = TrackColumns(edition);
    const int typeColumn = TrackTypeColumn(edition);
    std::unordered_set<int> kept;
    for (const RecorderTrack& track : edited) {
        if (track.loadedNumber > 0)
            kept.insert(track.loadedNumber);
    }
    std::vector<int> deleted;  // ascending, as loaded
    std::unordered_map<int, const RecorderTrack*> before;
    for (const RecorderTrack& track : loaded) {
        before[track.loadedNumber] = &track;
        if (kept.find(track.loadedNumber) == kept.end())
            deleted.push_back(track.loadedNumber);
    }
    // The searches below need ascending numbers, whatever order |loaded| came in.
    std::sort(deleted.begin(), deleted.end());
    // Subtracts the deleted channels below |n|: with 2 and 5 deleted, 1 stays 1, 3 becomes 2 and 6
    // becomes 4. Meant for channels that are kept.
    const auto newNumber = [&deleted](int n) {
        return n - static_cast<int>(std::lower_bound(deleted.begin(), deleted.end(), n) - deleted.begin());
    };
    // Counts the channels that the load skipped for want of a track number too, so a new track
    // does not land on one of them.
    int count = file.Count("N", 1 << 20);
    if (!deleted.empty()) {
        // One pass: the deleted channels' commands go, those above take their new number.
        file.RecodeCommands([&](std::string_view code) -> std::optional<std::string> {
            const int channel = ChannelOfCode(code);
            // Codes that belong to no channel, such as those of events and media, keep their
            // index.
            if (channel < 1)
                return std::nullopt;
            if (std::binary_search(deleted.begin(), deleted.end(), channel))
                return std::string();
            const int renumbered = newNumber(channel);
            if (renumbered == channel)
                return std::nullopt;
            return WithFirstIndex(code, renumbered);
        });
        // Asking for one past the end also counts a deleted last channel: of 6 channels with 2 and
        // 5 deleted, 7 becomes 5, which leaves 4.
        count = newNumber(count + 1) - 1;
        file.SetText("N", std::to_string(count));
    }
    int last = count;
    int highest = 0;
    for (const RecorderTrack& track : edited) {
        // Raises the start for new tracks above every kept one, in case "N" is lower than a number
        // in use.
        if (track.loadedNumber > 0)
            last = std::max(last, newNumber(track.loadedNumber));
    }
    // Stands in for the loaded state of a new track; having no values, it makes every value of the
    // new track count as changed.
    const RecorderTrack empty;
    for (const RecorderTrack& track : edited) {
        const auto found = before.find(track.loadedNumber);
        const RecorderTrack& old = found == before.end() ? empty : *found->second;
        // New tracks go after the last channel in list order: with 4 channels left, two added ones
        // get 5 and 6.
        const int n = found == before.end() ? ++last : newNumber(track.loadedNumber);
        highest = std::max(highest, n);
        for (size_t c = 0; c < columns.size() && c < track.values.size(); ++c) {
            if (static_cast<int>(c) == typeColumn)
                continue;  // the channel's type, written with its attributes
            if (c < old.values.size() && old.values[c] == track.values[c])
                continue;
            WriteTrackValue(file, columns[c], n, track.values[c]);
        }
        if (typeColumn < 0)
            continue;
        RecorderChannelAttributes channel = track.channel;
        // From 2004 on each track must hold a value for the type column; unlike the loop above,
        // this step does not allow for a shorter list.
        const int type = TrackChannelType(track.values[static_cast<size_t>(typeColumn)], edition);
        if (channel.type != type) {  // the former type's values do not belong to the new one
            channel = RecorderChannelAttributes();
            // Set even though the attributes are now blank, because WriteChannelAttributes tells a
            // change of type from it and then removes the old type's commands.
            channel.type = type;
        }
        RecorderChannelAttributes loadedChannel = old.channel;
        if (found == before.end())
            loadedChannel.type = -1;  // a new track: its type is written
        WriteChannelAttributes(file, n, edition, loadedChannel, channel);
    }
    // Only added tracks, or a kept number beyond the count, get here; otherwise "N" stays as it
    // was or as the deletion left it.
    if (last > count)
        file.SetText("N", std::to_string(last));
    return highest;
}

}  // namespace vexa

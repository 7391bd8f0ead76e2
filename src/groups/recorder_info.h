// src/groups/recorder_info.h: the R group of a recorder data source as its editor shows it: fields, lists
// and the data tracks with their channels.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "groups/group_form.h"
#include "groups/recorder_channels.h"

namespace vexa {

inline constexpr int kMaxRecorderTracks = 99;
inline constexpr int kMaxRecorderModules = 999;
inline constexpr int kMaxRecorderMedia = 99;
inline constexpr int kMaxReferenceTracks = 9;
inline constexpr int kMaxRecordingEvents = 9;

/// The fields of the recorder editor's pages in |edition| (those the edition does not have are left out),
/// in page order. Pages: 1 recorder, 2 characteristics, 3 information, 4 creation, 5 dubbing, 6 events,
/// 7 index, 11 computer generated data.
[[nodiscard]] std::vector<FormField> RecorderFields(int edition);

/// The width of the number of tracks "N".
inline constexpr int kTrackCountWidth = 2;

/// The recorder module rows (RIM\N: RIMI-n, RIMS-n, RIMF-n), the removable media rows (RMM\N: RMMID-n,
/// RMMS-n, RMMF-n) and the reference track rows (RT\N: RT1-n, RT2-n).
[[nodiscard]] std::array<RowColumn, 3> RecorderModuleColumns();
[[nodiscard]] std::array<RowColumn, 3> RecorderMediaColumns();
[[nodiscard]] std::array<RowColumn, 2> ReferenceTrackColumns();

/// The recording techniques of |edition| (text shown, code of "TK2-n").
[[nodiscard]] std::vector<CodedChoice> RecordingTechniques(int edition);

/// One column of the track list: caption, code stem of track n, width, editions, and for a choice its
/// texts and codes; |missing| is shown for a missing command or a code not in the table.
struct TrackColumn {
    std::string_view caption;
    std::string_view code;
    int width;
    std::vector<CodedChoice> values;
    std::string_view missing;
};

/// The track list's columns in |edition|, in list order. Data Type ("CDT") stands for the channel's type.
[[nodiscard]] std::vector<TrackColumn> TrackColumns(int edition);

/// One data track: its texts per column and its channel's data-type attributes. |loadedNumber| is the
/// track's number in the file (0: added since).
struct RecorderTrack {
    int loadedNumber = 0;
    std::vector<std::string> values;
    RecorderChannelAttributes channel;
    bool operator==(const RecorderTrack&) const = default;
};

/// The tracks 1..N of the R group (N bounded by the tracks' limit); a track without "TK1-n" is not shown.
[[nodiscard]] std::vector<RecorderTrack> LoadRecorderTracks(const GroupWorkFile& file, int edition);

/// Writes the tracks back in place: the channels of loaded tracks no longer listed are removed and
/// those above them renumbered (DeleteChannel), added tracks take the numbers after the last one, and
/// only values that differ from the loaded ones are written, so that an unchanged list keeps every
/// command. A changed type text changes the channel's type. "N" follows the deleted tracks and grows to
/// the last number written. Answers the highest track number written (0: none).
int WriteRecorderTracks(GroupWorkFile& file, int edition, const std::vector<RecorderTrack>& loaded,
                        const std::vector<RecorderTrack>& edited);

/// The channel type shown by a track's data type text: the type of that text in |edition|, else the
/// first type ("PCM Input").
[[nodiscard]] int TrackChannelType(std::string_view text, int edition);

/// The index of the data type column in the track list of |edition|; -1 before 2004.
[[nodiscard]] int TrackTypeColumn(int edition);

}  // namespace vexa

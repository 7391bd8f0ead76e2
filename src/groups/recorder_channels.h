// src/groups/recorder_channels.h: the data-type attributes of the recorder group's channels.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "groups/coded_choices.h"

namespace vexa {

class GroupWorkFile;

/// One channel data type: the text shown, the code of "CDT-n", the first edition that has it and
/// the first edition whose Data Tracks page shows its details list.
struct ChannelDataType {
    std::string_view text;
    std::string_view code;
    int fromEdition;
    int detailsFromEdition;
};

/// The 14 channel data types in index order (the index is the channel's type).
[[nodiscard]] std::span<const ChannelDataType> ChannelDataTypes();

/// The type whose text (or code) equals |text| without regard to case among the types of |edition|;
/// -1 when none does.
[[nodiscard]] int ChannelTypeByText(std::string_view text, int edition);
[[nodiscard]] int ChannelTypeByCode(std::string_view code, int edition);

enum class ChannelAttributeKind {
    Scalar,  // one value per channel: code "STEM-n"
    Count,   // the number of entries: code "STEM-n"
    Entry,   // one value per entry k: code "STEM-n-k"
};

/// How a value that is not one of the attribute's texts is written.
enum class ChannelValueRule {
    Plain,
    TransferOrder,  // "MSB" -> M, "LSB" -> L, anything else D
    CommandWord,    // "Use Command Word value" -> W, anything else F
};

/// One attribute of a channel type. |key| is the name the attribute's value is kept under (the
/// code stem, except the data link name of the oldest editions, "PDLN"/"BDLN" for "CDLN").
struct ChannelAttribute {
    std::string_view key;
    std::string_view code;
    ChannelAttributeKind kind;
    int fromEdition;
    int untilEdition;
    std::span<const CodedChoice> values;  // empty: the value is taken as entered
    int loadLimit = 0;                     // above 0: a value read is cut to this length
    ChannelValueRule rule = ChannelValueRule::Plain;
};

/// The attributes of |type| in |edition|, in table order: scalars, count, entry attributes.
/// Empty for an unknown type or an edition before 2004.
[[nodiscard]] std::vector<ChannelAttribute> ChannelAttributesOf(int type, int edition);

/// The data-type attributes of one channel as the editor shows them: coded values as their texts.
/// A missing key and an empty value both mean "not set".
struct RecorderChannelAttributes {
    int type = -1;
    std::map<std::string, std::string, std::less<>> scalars;  // key -> text
    std::vector<std::map<std::string, std::string, std::less<>>> entries;  // per entry: key -> text

    bool operator==(const RecorderChannelAttributes&) const = default;
};

/// Reads the attributes of |type| in |edition| of channel |n| (from 1) from the R group |file|.
/// Every entry up to the count command is kept, empty ones too (bounded by the file's size); a
/// code that is not in its attribute's table is shown as the code itself.
[[nodiscard]] RecorderChannelAttributes LoadChannelAttributes(const GroupWorkFile& file, int n, int type,
                                                              int edition);

/// Writes the attributes of channel |n| back into |file| in place. |loaded| is what the load gave,
/// |edited| what the editor holds now: a value the user left alone keeps its command as it was
/// (unknown codes, values shown cut, case), so a load followed by a write changes nothing. A
/// changed value is written as its code (empty: its command goes); entries beyond the edited
/// ones lose their commands; a changed type writes "CDT-n" and removes the old type's commands.
void WriteChannelAttributes(GroupWorkFile& file, int n, int edition, const RecorderChannelAttributes& loaded,
                            const RecorderChannelAttributes& edited);

/// The number of the channel of a code of the recorder group ("TK1-3", "AMN-3-2" and "VNM-3" give 3);
/// 0 when the code is not a channel's (no index, or a list of its own: events, reference tracks,
/// recorder modules, media, points of contact, the recording index).
[[nodiscard]] int ChannelOfCode(std::string_view code);

/// Removes every command of channel |n| and renumbers the channels above it one down, so that
/// their commands follow their channel; "N" (the number of tracks) goes one down when it counts channel |n|.
void DeleteChannel(GroupWorkFile& file, int n);

}  // namespace vexa

// src/groups/message_group.h: a message data link's S group (streams, messages, fields, measurements, locations)
// read from its work file and written back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "groups/group_work_file.h"

namespace vexa {

struct MessageLocation {
    std::string fieldNumber;    // MFN
    std::string bitMask;        // MBM
    std::string transferOrder;  // MTO
    std::string fragment;       // MFP
};

/// Values in their display forms: parity "Even"/"Odd"/"None", parity transfer order "Leads Word"/"Trails
/// Word", orientation "Big Endian"/"Little Endian", floating point format by its name; a value the
/// forms do not know stays as read, and an absent value stays empty.
struct MessageMeasurement {
    std::string name;                 // MN
    std::string parity;               // MN1
    std::string parityTransferOrder;  // MN2
    std::string dataType;             // MBFM
    std::string floatFormat;          // MFPF (data type FLOAT)
    std::string orientation;          // MDO (stream type Binary)
    std::vector<MessageLocation> locations;
};

struct MessageField {
    std::string number;    // FNUM
    std::string position;  // FPOS (layout Fixed)
    std::string length;    // FLEN (layout Fixed)
};

struct MessageRecord {
    std::string id;           // MID
    std::string description;  // MNA
    std::vector<MessageField> fields;
    std::vector<MessageMeasurement> measurements;
};

/// Type "Binary" or as read; layout "Fixed", "Delimited" or as read (first letter upper case).
struct MessageStream {
    std::string name;             // SNA
    std::string type;             // MDT
    std::string layout;           // MDL
    std::string elementSize;      // MES
    std::string idLocation;       // MIDL
    std::string length;           // MLEN (layout Fixed)
    std::string delimiter;        // MDEL (layout Delimited)
    std::string delimiterLength;  // MDLEN (layout Delimited)
    std::string fieldDelimiter;   // FDEL (layout Delimited)
    std::string orientation;      // DO (type Binary)
    std::vector<MessageRecord> messages;
};

struct MessageGroup {
    std::string testItem;  // TA
    std::vector<MessageStream> streams;
    std::string comment;   // COM
    bool countsCut = false;  // a damaged count was cut when the group was read
};

/// The longest test item and comment the editor shows.
inline constexpr int kMessageTestItemLength = 16;
inline constexpr int kMessageCommentLength = 3200;

/// The floating point formats: display name and TMATS code, in their order.
struct FloatFormat {
    const char* name;
    const char* code;
};
[[nodiscard]] const std::vector<FloatFormat>& FloatFormatTable();

/// Reads the group from |file|. Counts bound the nodes read; a count beyond the commands present
/// gives nodes with empty values, but never more nodes in all than the file has commands (plus one per
/// level), so that a damaged count cannot make millions of them.
[[nodiscard]] MessageGroup LoadMessageGroup(const GroupWorkFile& file);

/// Writes |group| into |file| with DLN |linkName|: every value of a node where its command stands (a new
/// command at the end), counts always, empty values removed, and the commands of nodes that no longer
/// exist removed (unless counts were cut when the group was read: then nodes may be missing and
/// nothing is removed for that). Commands this editor does not write (unknown codes, a code whose condition does not
/// hold, such as MLEN of a delimited stream) stay as they are. A coded value that equals the stored one
/// without regard to case keeps the stored spelling.
void WriteMessageGroup(const MessageGroup& group, std::string_view linkName, GroupWorkFile& file);

}  // namespace vexa

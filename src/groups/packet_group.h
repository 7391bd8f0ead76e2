// src/groups/packet_group.h: a packet (PKTM) data link's S group: transfer frame, source packets and their
// measurements, read with their checks and written back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "groups/group_work_file.h"

namespace vexa {

struct PacketLocation {
    std::string wordPosition;   // WP
    std::string wordLength;     // WL
    std::string bitMask;        // BM: '0'/'1' digits or "FW"
    std::string transferOrder;  // TO: "MSB" or "LSB"
    std::string fragment;       // FP
};

/// Parity "Even"/"Odd"/"None" and parity transfer order "Leads Word"/"Trails Word".
struct PacketMeasurement {
    std::string name;
    std::string parity;
    std::string parityTransferOrder;
    std::vector<PacketLocation> locations;
};

struct SourcePacket {
    std::string secondaryHeaderFlag;    // PSHF: "0" or "1"
    std::string processId;              // APID: binary digits
    std::string dataLength;             // PDL
    std::string secondaryHeaderLength;  // PSHL
    std::vector<PacketMeasurement> header;  // group H
    std::vector<PacketMeasurement> data;    // group S
    std::string comment;                // COM-p
};

/// The pages of the packet editor, and whether reading replaced a value (cut, missing or invalid).
struct PacketGroup {
    std::string syncMarker;      // ASM
    std::string firstHeaderFlag; // FEF
    std::string controlFlag;     // CEF
    std::string frameLength;     // TFL
    std::string testArticle;     // TA
    std::string versionId;       // VID
    std::string operationalFlag; // OCF
    std::string secondaryFlag;   // SHF
    std::string syncFlag;        // OSF
    std::string headerLength;    // SHL
    std::string dataFieldLength; // DFL
    std::vector<PacketMeasurement> frameMeasurements;  // group T
    std::vector<SourcePacket> packets;
    std::string comment;         // COM
    bool replaced = false;
    bool countsCut = false;  // a damaged count was cut: nodes may be missing, so none is taken for deleted
};

/// The measurement code of |base| in group |letter| ('T', 'H', 'S') of source packet |packet| (H and S
/// only), with the indexes |n| and |l| when above 0: ("PAR", 'H', 2, 5, 0) gives "HPAR-2-5".
[[nodiscard]] std::string PacketMeasurementCode(std::string_view base, char letter, int packet, int n, int l);

/// Reads the definition from |file|. Missing and invalid values are replaced by their defaults, and
/// values longer than their field are cut; each replacement is logged to the work-file log |logName|
/// (messages 278, 450, 451, 452, 454) and sets |replaced|. Counts make at most as many nodes as the
/// file has commands (plus a few).
[[nodiscard]] PacketGroup LoadPacketGroup(const GroupWorkFile& file, const char* logName);

/// Writes |group| into |file|: every value where its command stands (new ones at the end), counts
/// always, values cut to their field, empty values and the commands of measurements, locations and
/// packets that are gone removed. DLN and the commands the editor does not know stay as they are.
void WritePacketGroup(const PacketGroup& group, GroupWorkFile& file);

}  // namespace vexa

// src/document/new_tmats_file.h: the groups of a new document: its General Information, first data source and first stream.
#pragma once

#include <string>

#include "platform/user_interaction.h"

namespace vexa {

// INI keys (section "Vexa-9") of the defaults of a new PCM format (P group): texts PD1..PD8, PF2..PF4,
// PMF3, PMF5 and PSYNC1..PSYNC4; integers PF1 (word length), PMFN and PMF1.
inline constexpr const char* kKeyNewPcmWordLength = "PF1";
inline constexpr const char* kKeyNewPcmSyncPattern = "PMF5";

/// The frame sync pattern and word length of a new PCM stream when the settings give none, and those
/// of a new 1553 stream.
inline constexpr const char* kDefaultPcmSyncPattern = "11111110011010110010100001000000";
inline constexpr int kDefaultPcmWordLength = 16;
inline constexpr const char* k1553SyncPattern = "111110101111001100100000";
inline constexpr int k1553WordLength = 24;
/// A sync pattern from the settings is cut to this many characters.
inline constexpr int kMaxNewSyncPatternLength = 33;

/// Starts the groups of a new document. With |offerTemplate| asks (message -146) whether to make the
/// template and then which kind of source ("RF" or "Tape"). The G work file is always written: empty
/// without the template; with it G\106 (from 106-99), G\OD (today) and the source list of one source
/// ("RF Data Source" of type RF, or "Tape Data Source" of type TAP). Then the source's T or R group 1
/// and CreateStream for it. True when the template was written. A work file that cannot be written is
/// reported (message 158) and the rest is left out.
[[nodiscard]] bool CreateDataSource(UserInteraction* ui, bool offerTemplate);

/// Offers a first stream for data source |sourceName| ("Do you want to create a new stream, too?",
/// then the kind: PCM, 1553, or from 106-05 to 106-07 Packet Telemetry) and writes the source's
/// multiplex group (also without a stream; its BB\DLN then names none) and, with a stream, the P group
/// and its D group (B group for 1553) at the first free numbers. The stream is named "PCM Stream n"
/// or "1553 Stream n" with n its P group number, or the next number whose name no link uses yet.
/// Nothing is written when the source already has a multiplex group, or when no P, D, B or M number is
/// free (message 303). True when the multiplex group was written. Work files that cannot be written
/// are reported (message 158); a stream whose groups could not all be written is removed again and
/// the multiplex group names no stream.
bool CreateStream(UserInteraction* ui, const std::string& sourceName);

/// Writes P group |n| of a new stream named |streamName| with type format |typeFormat| ("ONE",
/// "PKTM" or "1553"), word length |wordLength| (below 1: the setting PF1, default 16) and frame sync
/// pattern |pattern| (empty: the setting PMF5 or its default), the other values from the settings of
/// new PCM formats (1553 streams use fixed values for F2..F4, MF\N and MF3); then the stream's empty
/// D group (measurement list "Measurement List") at the first free D number, or for 1553 its B group
/// at the first free B number. A setting that holds ';' is replaced by its default. True when every
/// group was written; on a failure (reported, message 158) what was written is removed again.
[[nodiscard]] bool WriteDefaultPcmGroup(UserInteraction* ui, int n, const std::string& streamName,
                                        const std::string& typeFormat, int wordLength, const std::string& pattern,
                                        bool is1553);

}  // namespace vexa

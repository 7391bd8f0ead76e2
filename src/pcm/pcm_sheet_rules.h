// src/pcm/pcm_sheet_rules.h: what the PCM attributes sheet applies to the loaded stream: the entries of its
// lists, the type format rules, sync pattern texts, and the three work files its last pages edit.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/user_interaction.h"

namespace vexa {

// ---- Lists of the sheet ---------------------------------------------------------------------------

/// The type formats offered in |edition|, in their order ("ONE - Class I", "TWO - Class II" from 2004,
/// "1553 Bus", "BUS - BUS" from 2004, "ALTD - Alternate Tag & Data", "PKTM - Packet Telemetry" 2005 to
/// 2007, "OTHR - Other").
[[nodiscard]] std::vector<std::string> TypeFormatEntries(int edition);
/// The PCM codes offered: the full list, or for a 1553 format only "NRZ-L", "BIO-L", "RNRZ-L".
[[nodiscard]] std::vector<std::string> PcmCodeEntries(bool is1553);
/// True when |typeFormat| is a 1553 bus format (its first four characters are "1553").
[[nodiscard]] bool IsBusTypeFormat(const std::string& typeFormat);
/// True when |typeFormat| is packet telemetry ("PKTM") and |edition| offers it.
[[nodiscard]] bool IsPacketTypeFormat(const std::string& typeFormat, int edition);

/// The stream's type format follows TF: a 1553 format gets 24-bit words (positions of the common length
/// follow), one minor frame, the 24-bit sync pattern (in the stream's radix), sync type "FPT", parity
/// transfer order "L", parity "OD", word transfer order "M" and the 1553 flag; any other format clears
/// the flag. True when the stream is a 1553 format.
bool ApplyTypeFormatRules(UserInteraction* owner);
/// The stream takes type format |typeFormat| and its rules (ApplyTypeFormatRules). A 1553 format has one
/// minor frame of words of 24 bits: when the stream cannot be lowered to it (an ID counter needs more, or
/// a bit mask would lose set bits, said to |owner|; or the user keeps what the cut would take) the type
/// format stays as it was and false is returned. A link loaded as a 1553 or packet format gets its D
/// group read into the grid when the new type has one.
[[nodiscard]] bool ChangeTypeFormat(UserInteraction* owner, const std::string& typeFormat);

// ---- Sync pattern texts ---------------------------------------------------------------------------

/// |digits| with a blank after every |groupSize| digits counted from the right, cut to |maxLength|.
[[nodiscard]] std::string GroupDigitsFromRight(const std::string& digits, int groupSize, int maxLength);
/// The pattern without blanks converted to hexadecimal (|toHex|) or to binary (leading zeros removed),
/// grouped by four or three from the right; the text as it was when it does not convert.
[[nodiscard]] std::string ConvertSyncPatternText(const std::string& pattern, int maxLength, bool toHex);
/// The recommended patterns for the lengths 7 to 33, in binary or hexadecimal.
[[nodiscard]] std::vector<std::string> RecommendedSyncPatterns(bool hex);
/// The pattern a chosen length gives: below 7, |bits| one-bits (binary in threes from the left,
/// hexadecimal as its value); from 7 the recommended pattern. Empty for a length outside 0..33.
[[nodiscard]] std::string DefaultSyncPattern(int bits, bool hex);
/// The pattern as the INI default PMF5 keeps it: binary digits without blanks.
[[nodiscard]] std::string SyncPatternIniText(const std::string& pattern, bool hex);

// ---- Work files of the format switch, alternate tag and minor frame filter pages ------------------

/// Format switch: FFI location and mask, and the rows of the measurement list changes (MLC) and of the
/// format changes (FSC): pattern and name.
struct FormatSwitchData {
    std::string location;  // FFI1
    std::string mask;      // FFI2
    std::vector<std::array<std::string, 2>> listChanges;
    std::vector<std::array<std::string, 2>> formatChanges;
};

/// Alternate tag and data: the ALT\N, ALT1, ALT2, ALT3 texts and the sequence ALT4 ("N" or "R").
struct AltTagData {
    std::array<std::string, 4> fields;
    std::string sequence;
};

/// Minor frame filtering: the type ("IN" or "EX") and, per minor frame, whether it is filtered.
struct MinorFrameFilterData {
    std::string type;
    std::vector<bool> filtered;
};

/// The page read from its work file; a missing file gives empty values.
[[nodiscard]] FormatSwitchData LoadFormatSwitchFile();
[[nodiscard]] AltTagData LoadAltTagFile();
/// The rows follow |frames| (none for a 1553 format); frame numbers without a row are ignored.
[[nodiscard]] MinorFrameFilterData LoadMinorFrameFilterFile(int frames, bool is1553);
/// One row per minor frame (none for a 1553 format): rows beyond |frames| go, new rows are not filtered.
void SyncMinorFrameFilterRows(MinorFrameFilterData& data, int frames, bool is1553);

/// Rewrites the work file from the page. False (nothing shown) when it cannot be written.
[[nodiscard]] bool SaveFormatSwitchFile(const FormatSwitchData& data);
[[nodiscard]] bool SaveAltTagFile(const AltTagData& data);
[[nodiscard]] bool SaveMinorFrameFilterFile(const MinorFrameFilterData& data);

}  // namespace vexa

// src/conversion/conversion_details.h: the values of a conversion that depend on its type (pair sets,
// coefficients, derived algorithm, discrete events, voice and video, time words, other processing), as
// the detail window shows them, read from and saved into the editing scratch.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace vexa {

/// A row of two texts (pair set: telemetry value, EU value; discrete: conversion data, event).
using DetailRow = std::array<std::string, 2>;

struct ConversionDetails {
    std::string type;  // the first three characters of the conversion type ("PRS", "COE", ...)
    // PRS: PS1 ("Y"/"N"), PS2 (order of fit), pairs PS3-n/PS4-n.
    std::string fitDefined, order;
    std::vector<DetailRow> pairs;
    // COE and NPC: CO1/NPC1 ("Y"/"N"), CO/NPC (offset), CO-n/NPC-n.
    std::string fromPairSet, offset;
    std::vector<std::string> coefficients;
    // OTH.
    std::string other;
    // DER: DP-n, DPC-n, DPA and (from 2009) DPAT, DPTM, DPNO.
    std::vector<std::string> measurands, constants;
    std::string algorithm, algorithmType, trigger, occurrences;
    // DIS: DICI\N and the rows DICC-n/DICP-n.
    std::string indicators;
    std::vector<DetailRow> events;
    // VOI and VID: VOI\E/VID\E, VOI\D/VID\D.
    std::string encoding, description;
    // BTM and PTM: the time word's first character.
    std::string timeWord;
};

/// True when conversions of |type| (its first three characters count) have type-specific values in
/// IRIG 106 edition |edition| (NPC from 2007).
[[nodiscard]] bool HasConversionDetails(const std::string& type, int edition);

/// Reads the values of |type| from the measurement's section of the scratch, with the defaults the
/// detail window shows for missing keys (a missing indexed value is "??"; PS1 defaults to "Y" with
/// |fitDefault|, else "N"). Counts are bounded by the keys the section holds. False without a scratch
/// section or for a type without values.
[[nodiscard]] bool ReadConversionDetails(const std::string& name, const std::string& type, int edition,
                                         bool fitDefault, ConversionDetails* details);

/// Writes |details| into the measurement's section of the scratch for its type, as the keys the C
/// group writer reads; indexed keys of the type beyond the new counts are removed. Nothing for a type
/// without values. False when the scratch could not be written.
[[nodiscard]] bool SaveConversionDetails(const std::string& name, int edition, const ConversionDetails& details);

/// What the pair-set import took from two pasted columns.
struct ImportedPairSets {
    std::vector<DetailRow> pairs;  // telemetry value, EU value
    int badRow = 0;                // 1-based row of the first value that is no number; 0 when none
    char badColumn = 0;            // 'X' for the telemetry value, 'Y' for the EU value
};

/// Pairs the lines of |tmText| and |euText| one by one (as many as the shorter text has; blanks, tabs and
/// carriage returns around a value dropped; a line empty on either side dropped with its partner) and
/// checks every value is a floating-point number. False with no pairs when a text is empty, no pair
/// remains, or a value is no number (badRow and badColumn then say which).
[[nodiscard]] bool ParseImportedPairSets(const std::string& tmText, const std::string& euText, ImportedPairSets* out);

/// The bit weight table of the measurement in the scratch: rows of bit number (BWTB-n) and value (BWTV-n)
/// for n = 1 to BWT\N (bounded by the keys present); a row with both empty is left out.
[[nodiscard]] std::vector<DetailRow> ReadBitWeights(const std::string& name);

/// Writes the table as BWT\N and BWTB-n, BWTV-n in row order; keys of rows beyond it are removed.
[[nodiscard]] bool SaveBitWeights(const std::string& name, const std::vector<DetailRow>& rows);

/// Writes |type| (its first three characters) as DCT into the measurement's section of the scratch.
bool SetScratchConversionType(const std::string& name, const std::string& type);

}  // namespace vexa

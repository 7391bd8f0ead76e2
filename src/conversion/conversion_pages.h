// src/conversion/conversion_pages.h: what the pages of the conversion editor hold, and its saving into the
// editing scratch.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/user_interaction.h"

namespace vexa {

/// One row of a calibration list: stimulus, telemetry value, data value.
using CalibrationRow = std::array<std::string, 3>;

/// The values of the eight editor pages as the user sees them (texts with real line breaks). A choice
/// is the text of the selected entry, empty when none is selected.
struct ConversionPageValues {
    // Transducer (page 6): TRD1..TRD3, the classification choice (TRD4), TRD5..TRD7.
    std::string trd1, trd2, trd3, classification, trd5, trd6, trd7;
    // Point of contact (page 7): POC1..POC4.
    std::array<std::string, 4> poc;
    // Measurand (page 1): MN1..MN3 and the link type choice (MN4).
    std::string mn1, mn2, mn3, linkType;
    // Telemetry (page 2): binary format choice (BFM), float format (FPF), release date (CRT), type (DCT).
    std::string binaryFormat, floatFormat, released, conversionType;
    // In-flight (page 5, MC) and ambient (page 4, MA) calibration rows.
    std::vector<CalibrationRow> inFlight, ambient;
    // Other information (page 3): MOT1..MOT6 and the sample rate (SR).
    std::array<std::string, 6> mot;
    std::string sampleRate;
    // Comments (page 8), without the tag.
    std::string comment;
    // Set by the read when enabled EU comment entries were added to the comment: the pages need saving.
    bool euCommentsAdded = false;
    // The type choice shown when the pages were read and the stored DCT: while the user keeps that
    // choice, the save writes the stored DCT back as it was.
    std::string typeAtRead, storedType;
    // The binary format choice shown when the pages were read: a float format stored without "FPT" is
    // removed only when the user changes the format.
    std::string binaryFormatAtRead;
};

/// Reads the pages from the measurement's section of the scratch (or, without |fromScratch|, of its
/// store file) for IRIG 106 edition |edition|; the choices are the matching entries of the choice
/// lists (empty when none matches). The enabled EU comment entries of the user INI file that the comment
/// lacks are put in front of it (euCommentsAdded). False when the measurement has no section there.
[[nodiscard]] bool ReadConversionPageValues(const std::string& name, int edition, bool fromScratch,
                                            ConversionPageValues* values);

/// Writes the pages into the measurement's section of the scratch, marks the entry changed (Chg) and
/// stores the comment with the section's tag before it. Indexed calibration rows beyond the new counts
/// are removed. False when the scratch could not be written (a message through |owner| for the comment).
[[nodiscard]] bool SaveDataConversionPages(UserInteraction* owner, const std::string& name, int edition,
                                           const ConversionPageValues& values);

}  // namespace vexa

// src/pcm/generate_measurements.h: a basic measurement definition for every unused cell of the PCM format.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/user_interaction.h"

namespace vexa {

/// INI keys (section "Vexa-9") of the attributes given to generated measurements.
inline constexpr const char* kKeyGeneratedParity = "DMN1";
inline constexpr const char* kKeyGeneratedParityOrder = "DMN2";
inline constexpr const char* kKeyGeneratedTransferOrder = "DMN3";
inline constexpr const char* kKeyGeneratedMask = "DMask";
inline constexpr const char* kKeyGeneratedWordFrameMask = "DFragWDFR";
inline constexpr const char* kKeyGeneratedBinaryFormat = "CBFM";
inline constexpr const char* kKeyGeneratedConversionType = "CDCT";

/// The attributes of generated measurements as stored: MN1, MN2 and MN3 codes, the bit mask, and
/// the binary format and conversion type codes of their conversions.
struct GeneratedMeasurementDefaults {
    std::string parity = "DE";
    std::string parityTransferOrder = "D";
    std::string measurementTransferOrder = "D";
    std::string bitMask = "FW";
    std::string binaryFormat = "UNS";
    std::string conversionType = "NON";
};

/// The stored attributes; the mask from DFragWDFR when |wordFrame|, else from DMask.
[[nodiscard]] GeneratedMeasurementDefaults ReadGeneratedMeasurementDefaults(bool wordFrame);
/// Stores the attributes (the mask under the key it was read from). False when a write failed.
bool StoreGeneratedMeasurementDefaults(const GeneratedMeasurementDefaults& defaults, bool wordFrame);

// The six fields of the "Change Default Attributes?" editor: names, choices and the stored code of a
// chosen text.
struct GeneratedDefaultsField {
    const char* name;
    const char* choices;  // "\n"-separated; null for a text field
};
inline constexpr GeneratedDefaultsField kGeneratedDefaultsFields[] = {
    {"Measurement Parity", "Even\nOdd\nNone\nDefault"},
    {"Parity Transfer Order", "Leads Word\nTrails Word\nDefault"},
    {"Measurement Transfer Order", "MSB\nLSB\nDefault"},
    {"Bitmask", nullptr},
    {"EU Binary Format", nullptr},  // the binary formats of the document's edition
    {"EU Type", "None\nCoefficients"},
};

/// The editor's six values (field order) for |defaults|: the stored codes as they stand (the editor
/// shows the choice a code stands for).
[[nodiscard]] std::vector<std::string> GeneratedDefaultsToFields(const GeneratedMeasurementDefaults& defaults);
/// The codes stored for the editor's six values: the first two characters of the parity upper-cased,
/// the first character of each transfer order (upper-cased), the mask as typed, the first three
/// characters of the binary format and conversion type upper-cased.
[[nodiscard]] GeneratedMeasurementDefaults GeneratedDefaultsFromFields(const std::vector<std::string>& values);

/// Offers the attributes to the user; false when the user cancelled.
using EditGeneratedDefaults = std::function<bool(GeneratedMeasurementDefaults& defaults)>;

/// The name given to the generated measurement of (fwp, row): "FWP%4.4d_FN%3.3d", with "_2", "_3",
/// ... appended while that name is taken (|taken| answers true). Empty when no free name was found.
[[nodiscard]] std::string GeneratedMeasurementName(int fwp, int row, const std::function<bool(const std::string&)>& taken);

/// Steps before a generation: asks first (message -226, Yes/No, No the default), offers the stored
/// attributes through |edit| and stores what the user confirmed (a mask that is not valid becomes "FW"
/// after message -232). False when the user declined or cancelled; |defaults| then holds nothing new.
[[nodiscard]] bool AskGeneratedMeasurementDefaults(UserInteraction* owner, const EditGeneratedDefaults& edit,
                                                   GeneratedMeasurementDefaults& defaults);

/// Gives each row of each data word and subframe column of ThePcmStream() that holds no measurement
/// and no asynchronous format a measurement with |defaults| (by word and frame in word/frame-only
/// streams and in the program's own columns, which no subframe definition names), under the busy text
/// with a cancel poll (a confirmed cancel keeps what was made). Each gets a name no measurement of the
/// document and no conversion uses, is registered for the link, and gets a conversion from the
/// defaults. Answers the number made.
[[nodiscard]] int GenerateMeasurementsInFreeCells(UserInteraction* owner, const GeneratedMeasurementDefaults& defaults);

/// The whole command: AskGeneratedMeasurementDefaults, then |busy|(true) (when given), the generation,
/// |busy|(false), and the count reported (message -227). 1 when at least one measurement was made.
[[nodiscard]] int GenerateDataWordDefinitions(UserInteraction* owner, const EditGeneratedDefaults& edit,
                                              const std::function<void(bool open)>& busy = {});

}  // namespace vexa

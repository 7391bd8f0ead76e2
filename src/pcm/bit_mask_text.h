// src/pcm/bit_mask_text.h: bit mask texts ("FW" or '0'/'1' digits): validation, radix and bit counts.
#pragma once

#include <string>

#include "platform/user_interaction.h"

namespace vexa {

/// Removes every blank from |text|, then: true for an empty text, "FW" in any case, or (with |hex|)
/// hexadecimal digits, (without) '0'/'1' digits. Otherwise message 143 (hexadecimal) or 142
/// (binary) to |owner| (silent when null) and false.
[[nodiscard]] bool ValidateMaskString(UserInteraction* owner, std::string& text, bool hex);

/// |text| (in binary for |radix| 564, hexadecimal for 565) in the radix the INI key HexBM chooses.
/// "FW", a text already in that radix and a text that does not convert come back unchanged.
[[nodiscard]] std::string MaskToCurrentRadix(const std::string& text, int radix);

/// Data bits of a mask of frame word position |fwp| of the loaded stream: "FW" counts the word
/// length (|fwp| >= 1), the absolute value of a negative |fwp|, or 0 for position 0; any other text
/// counts its '1' digits, converted from hexadecimal first when |hex| is set and HexBM is hexadecimal.
[[nodiscard]] int MaskBitCount(int fwp, const std::string& mask, bool hex);

/// Data bits of one sample of measurement |name| in the loaded stream, summed over its fragments;
/// the word length of its first position when the masks give 0; 0 when it is not placed.
[[nodiscard]] int MeasurementBitCount(const std::string& name);

}  // namespace vexa

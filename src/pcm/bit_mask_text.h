// src/pcm/bit_mask_text.h: bit mask texts ("FW" or '0'/'1' digits): validation, radix and bit counts.
#pragma once

#include <string>

#include "platform/user_interaction.h"

namespace vexa {

/// Removes every blank from |text|, then: true for an empty text, "FW" in any case, or (with |hex|)
/// hexadecimal digits, (without) '0'/'1' digits. Otherwise message 143 (hexadecimal) or 142
/// (binary) to |owner| (silent when null) and false.
[[nodiscard]] bool ValidateMaskString(UserInteraction* owner, std::string& text, bool hex);

/// ValidateMaskString for callers that hold the mask as a string object: the same check, the same
/// messages, and the text kept without its blanks.
[[nodiscard]] inline bool ValidateMaskText(UserInteraction* owner, std::string& text, bool hex)
{
    return ValidateMaskString(owner, text, hex);
}

/// The title of the box that asks for a mask: "Enter Hex Bitmask (or FW)" or "Enter Binary Bitmask (or FW)".
[[nodiscard]] const char* MaskPrompt(bool hex);

/// A stored binary mask as shown for a word of |wordLength| bits. "FW" in any case stays as it is; a
/// text holding a '0' loses characters from its start while it is longer than the word and gets '0'
/// characters in front while it is shorter; a text without any '0' becomes "FW" (every bit of the
/// word). A |wordLength| below 1 (no word known) leaves a text with a '0' as it is.
[[nodiscard]] std::string FitMaskToWordLength(std::string text, int wordLength);

/// A stored mask of a word of |oldLength| bits made the mask of the same word at |newLength| bits: its
/// bits keep their places counted from the least significant one, as a mask of another length is read
/// ('0' digits put in front, or leading '0' digits taken away), and a mask of every bit of the old word
/// becomes one of every bit of the new word. "FW", a text that is not binary digits and a length below
/// 1 leave it as it is. False, |mask| unchanged, when a '1' digit would be cut.
[[nodiscard]] bool RefitMaskToWordLength(std::string& mask, int oldLength, int newLength);

/// A typed mask (valid, without blanks) fitted to a word of |width| bits, the typed digits standing
/// for the most significant bits: "FW" in any case becomes "FW"; in binary '0' digits are appended up
/// to |width| digits and a longer text keeps its first |width|; in hexadecimal the text gets as many
/// digits as |width| bits fill (a last digit that is partly beyond the word included), by appending
/// '0' digits or cutting the last ones. Nothing is fitted for a |width| of 0 or less.
[[nodiscard]] std::string FitEnteredMask(std::string answer, bool hex, int width);

/// The binary form of a mask that FitEnteredMask gave: "FW" and binary texts as they are; hexadecimal
/// converted, keeping the last |width| digits when |width| is above 0 (the bits of the word: a last
/// digit that is partly beyond the word holds leading pad bits, as the mask is shown). Empty when the
/// text does not convert.
[[nodiscard]] std::string EnteredMaskBinary(const std::string& answer, bool hex, int width);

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

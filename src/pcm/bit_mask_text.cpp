// src/pcm/bit_mask_text.cpp: bit mask validation, radix conversion and data bit counts.
#include "pcm/bit_mask_text.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>

#include "document/messages.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_stream.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

// Checks masks, fits them to a word length, converts them between binary and hexadecimal, and
// counts the data bits they select. A typed mask goes through ValidateMaskString, then
// FitEnteredMask, then EnteredMaskBinary, which relies on the fitted digit count. The two
// refitting functions work on masks already in binary. MeasurementBitCount adds up MaskBitCount
// over the fragments of a measurement in the loaded stream, finding them in a different way for
// each location type.
constexpr int kMsgInvalidBinaryMask = 142;
constexpr int kMsgInvalidHexMask = 143;

[[nodiscard]] bool IsFullWord(const std::string& text) { return ::strcasecmp(text.c_str(), "FW") == 0; }

// A mask's bit count with an empty mask taken as the full word.
[[nodiscard]] int RecordBits(int fwp, const std::string& mask)
{
    // Without the substitution an empty mask would hold no '1' digits and count as 0 bits.
    return MaskBitCount(fwp, mask.empty() ? std::string("FW") : mask, false);
}

[[nodiscard]] int WordFrameBits(const MeasurementLocation& record, int fwp)
{
    const PcmStream& stream = ThePcmStream();
    const int index = record.wordFrameIndex;
    // The index counts from 1, so 0 or a number past the list gives 0 bits, and
    // MeasurementBitCount falls back to the word length.
    if (index < 1 || index > static_cast<int>(stream.wordFrameDefinitions.size()))
        return 0;
    const auto& locations = stream.wordFrameDefinitions[static_cast<size_t>(index - 1)].locations;
    int sum = 0;
    // The first location alone is summed, because the result is the size of one sample.
    if (!locations.empty())
        for (const WordFrameFragment& fragment : locations.front().fragments)
            sum += MaskBitCount(fwp, fragment.bitMask, false);
    return sum;
}

// Fragments in subframes: each fragment number counts once, by its first record.
[[nodiscard]] int SubframeFragmentBits(const std::string& name)
{
    // Sized one larger so that fragment numbers index it directly; slot 0 stays unused.
    bool seen[kMaxFragments + 1] = {};
    int sum = 0;
    int fwp = 0;
    // The first call names the measurement and the following ones pass null to continue that
    // search, so another search must not be started inside the loop.
    for (MeasurementLocation* record = FindNextLocation(name.c_str(), nullptr, &fwp, nullptr, 0); record;
         record = FindNextLocation(nullptr, nullptr, &fwp, nullptr, 0)) {
        const int number = record->fragmentPosition;
        if (number < 1 || number > kMaxFragments || seen[number])
            continue;
        seen[number] = true;
        sum += RecordBits(fwp, record->bitMask);
    }
    return sum;
}

}  // namespace

bool ValidateMaskString(UserInteraction* owner, std::string& text, bool hex)
{
    RemoveChar(text, ' ');
    if (text.empty() || IsFullWord(text))
        return true;
    if (hex ? IsHexText(text) : IsBinaryText(text))
        return true;
    (void)DisplayErrorMessage(owner, hex ? kMsgInvalidHexMask : kMsgInvalidBinaryMask, kCaptionIllegalValueEntered,
                              kIconInformation);
    return false;
}

const char* MaskPrompt(bool hex)
{
    return hex ? "Enter Hex Bitmask (or FW)" : "Enter Binary Bitmask (or FW)";
}

std::string FitMaskToWordLength(std::string text, int wordLength)
{
    if (IsFullWord(text))
        return text;
    // Tested before the length, so even a short text of ones, or an empty one, becomes "FW" and is
    // not padded.
    if (text.find('0') == std::string::npos)
        return "FW";
    if (wordLength < 1)
        return text;
    const size_t width = static_cast<size_t>(wordLength);
    // For a word of 3 bits "0110" becomes "110"; for 6 bits it becomes "000110". Digits are cut
    // here whatever their value, unlike in RefitMaskToWordLength.
    if (text.size() > width)
        text.erase(0, text.size() - width);
    else
        text.insert(0, width - text.size(), '0');
    return text;
}

bool RefitMaskToWordLength(std::string& mask, int oldLength, int newLength)
{
    if (mask.empty() || mask.find_first_not_of("01") != std::string::npos || oldLength < 1 || newLength < 1 || oldLength == newLength)
        return true;
    const size_t width = static_cast<size_t>(newLength);
    // Must come before the padding: "1111" going from 4 to 6 bits becomes "111111", where padding
    // would give "001111". A shorter "11" in a 4-bit word is not a full mask and is padded.
    if (mask.size() == static_cast<size_t>(oldLength) && mask.find('0') == std::string::npos) {
        mask.assign(width, '1');
        return true;
    }
    if (mask.size() < width) {
        mask.insert(0, width - mask.size(), '0');
        return true;
    }
    const size_t cut = mask.size() - width;
    // From 4 to 3 bits "0011" becomes "011", but "1011" is refused because its first '1' lies in
    // the part to be cut. A mask of zeros has no '1' to find and passes.
    if (mask.find('1') < cut)
        return false;
    mask.erase(0, cut);
    return true;
}

std::string FitEnteredMask(std::string answer, bool hex, int width)
{
    if (IsFullWord(answer))
        return "FW";
    if (width <= 0)
        return answer;
    // A word whose length is not a multiple of four is shown with a first hex digit that is partly
    // pad bits (the digits are grouped from the right); the typed text gets that many digits, so that
    // what is shown can be typed back unchanged.
    const size_t digits = hex ? (static_cast<size_t>(width) + 3) / 4 : static_cast<size_t>(width);
    // Appends or cuts at the end: binary "101" for 8 bits becomes "10100000". In hexadecimal a
    // 10-bit word takes 3 digits.
    answer.resize(digits, '0');
    return answer;
}

std::string EnteredMaskBinary(const std::string& answer, bool hex, int width)
{
    if (IsFullWord(answer) || !hex)
        return answer;
    std::string binary = HexToBinary(answer);
    // A 10-bit word has 3 hex digits, or 12 binary ones, so the 2 leading pad bits are dropped.
    if (width > 0 && binary.size() > static_cast<size_t>(width))
        binary.erase(0, binary.size() - static_cast<size_t>(width));
    return binary;
}

std::string MaskToCurrentRadix(const std::string& text, int radix)
{
    if (text.empty() || IsFullWord(text))
        return text;
    const bool hexNow = IsHexRadixKey("HexBM");
    std::string converted;
    if (radix == kRadixHexadecimal && !hexNow)
        converted = HexToBinary(text);
    else if (radix == kRadixBinary && hexNow)
        converted = BinaryToHex(text);
    // An empty result means that no conversion was needed or that it failed; both return the text
    // as given.
    return converted.empty() ? text : converted;
}

int MaskBitCount(int fwp, const std::string& mask, bool hex)
{
    if (mask == "FW") {
        if (fwp >= 1)
            return ThePcmStream().GetFwpWordLength(fwp);
        // A negative fwp carries a word length itself, so -12 with "FW" counts 12 bits.
        return fwp < 0 ? -fwp : 0;
    }
    const std::string digits = (hex && IsHexRadixKey("HexBM")) ? HexToBinary(mask) : mask;
    return static_cast<int>(std::count(digits.begin(), digits.end(), '1'));
}

int MeasurementBitCount(const std::string& name)
{
    const PcmStream& stream = ThePcmStream();
    if (!stream.HasFormat())
        return 0;
    int fwp = 0;
    const MeasurementLocation* record = FindNextLocation(name.c_str(), nullptr, &fwp, nullptr, 0);
    if (record == nullptr)
        return 0;
    int sum = 0;
    if (record->locationType == "MFFR") {
        // Fragments in minor frame words are looked up cell by cell in row 1, and words without
        // the measurement add nothing.
        for (int word = 0; word < stream.wordsPerMinorFrame; ++word)
            if (const MeasurementLocation* part = FindLocationInCell(word, 1, name))
                sum += RecordBits(word, part->bitMask);
    } else if (record->locationType == "SFFR") {
        sum = SubframeFragmentBits(name);
    } else if (record->locationType == "WDFR") {
        sum = WordFrameBits(*record, fwp);
    } else {
        sum = MaskBitCount(fwp, record->bitMask, false);
    }
    // fwp is still the position of the first record found, since the helpers keep their own, so
    // the fallback uses that word's length.
    return sum != 0 ? sum : (fwp >= 1 ? stream.GetFwpWordLength(fwp) : 0);
}

}  // namespace vexa

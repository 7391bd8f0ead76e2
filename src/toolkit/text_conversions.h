// src/toolkit/text_conversions.h: binary/hex/number texts, character-class tests, trims, date stamps, tokenizer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>

namespace vexa {

// Texts are 8-bit bytes. A "blank" is the space character. Binary texts hold '0' and '1', hexadecimal
// texts 0-9 and A-F (either case on input, upper case on output), most significant digit first; blanks
// may separate groups of digits and stay in place through conversions. Nothing here talks to the user:
// bad input gives the stated quiet result (empty, 0, false, "*" or an unchanged text).

// ---- Binary and hexadecimal texts -------------------------------------------------------------------

/// Hex digits of a binary text: each blank-separated run is converted from its right end in groups
/// of four ("1010 0001" -> "A 1", "11111" -> "1F"); blanks stay. Empty when any character is not
/// '0', '1' or blank.
[[nodiscard]] std::string BinaryToHex(std::string_view binary);

/// Binary digits of a hex text, four per digit, blanks kept ("a 1" -> "1010 0001"). Empty when any
/// character is not a hex digit or blank.
[[nodiscard]] std::string HexToBinary(std::string_view hex);

/// Significant bits of a hex value (blanks ignored): "00A" -> 4, "1F" -> 5, "000" -> 0. 0 for an
/// empty or non-hexadecimal text.
[[nodiscard]] int HexSignificantBits(std::string_view hex);

/// Value of a binary text, rightmost digit bit 0; digits beyond the 32nd from the right add nothing.
/// 0 for an empty text or one holding anything but '0' and '1' (a blank included).
[[nodiscard]] std::uint32_t BinaryTextToValue(std::string_view binary);

/// Exactly |width| binary digits of |value| (width above 32 counts as 32), or "*" when the value
/// needs more digits. Empty when width is below 2.
[[nodiscard]] std::string ValueToBinaryText(std::uint32_t value, int width);

/// Replaces a decimal integer text (leading white space, optional sign, digits up to the first other
/// character; no digits read as 0) with its binary text without leading zeros: "5" -> "101".
/// A negative value, or one that does not fit 32 bits, gives "*". An empty text stays empty.
void IntegerTextToBinary(std::string& text);

/// IntegerTextToBinary, then '0's in front up to |width| characters ("5", 8 -> "00000101").
/// A longer text, and the "*" of a value out of range, are left as they are.
void IntegerTextToBinaryWidth(std::string& text, int width);

// ---- Character-class tests (characters only; "1-2" passes the integer and float tests) --------------

/// Every character '0', '1' or blank; an empty text passes.
[[nodiscard]] bool IsBinaryText(std::string_view text);
/// Every character a hex digit of either case or blank; an empty text passes.
[[nodiscard]] bool IsHexText(std::string_view text);
/// False when empty. Blanks at both ends ignored (blanks only pass); the rest digits, '+' or '-'.
[[nodiscard]] bool IsIntegerText(std::string_view text);
/// False when empty. White space at both ends ignored (white space only passes); the rest digits,
/// '+', '-', '.', 'E' or 'e', with 'E'/'e' at most once in all.
[[nodiscard]] bool IsFloatText(std::string_view text);

// ---- Edits in place: true when the text changed (never for an empty text) ---------------------------
// Not [[nodiscard]]: the edit is the point, the flag is for the few callers that care.

/// Replaces every |oldChar| with |newChar|.
bool ReplaceChar(std::string& text, char oldChar, char newChar);
/// Removes every |ch|.
bool RemoveChar(std::string& text, char ch);
/// Removes the blanks at the end; blanks only become empty.
bool TrimTrailingBlanks(std::string& text);
/// Removes the blanks at the start.
bool TrimLeadingBlanks(std::string& text);
/// Removes every blank, CR and LF at the end, in any mix.
bool TrimLineEnd(std::string& text);

// ---- Date and time of the local clock ---------------------------------------------------------------

/// "MM/DD/YYYY", month first: "01/31/2011".
[[nodiscard]] std::string DateText();
[[nodiscard]] std::string DateText(const std::tm& when);
/// "HH:MM:SS", 24-hour clock.
[[nodiscard]] std::string TimeText();
[[nodiscard]] std::string TimeText(const std::tm& when);
/// "YYYYMMDD".
[[nodiscard]] std::string DateStampText();
[[nodiscard]] std::string DateStampText(const std::tm& when);

// ---- Tables of texts (empty entries never match) ----------------------------------------------------

/// Index of the first non-empty entry equal to |text| without regard to case; -1 when |text| is empty
/// or nothing matches.
[[nodiscard]] int FindStringInTable(std::span<const std::string_view> table, std::string_view text);

/// When |text| is not empty, replaces it with the first non-empty entry that begins with it
/// (case-sensitive), cut to |size| - 1 characters. True when it was replaced; otherwise (no entry,
/// empty text, size 0) the text is unchanged.
bool CompleteFromTable(std::string& text, std::size_t size, std::span<const std::string_view> table);

// ---- Tokenizer and line lookups (each with one program-wide cursor: one walk at a time) -------------

/// Next token of |text|, or with null the continuation of the previous text. The token ends at the
/// first character of |delimiters| (overwritten with '\0' in the caller's buffer) or at the end; no
/// delimiter is skipped, so ",," gives empty tokens. Null after the last token, at once for an empty
/// text; a delimiter at the very end gives no empty token after it. The buffer must outlive the walk.
[[nodiscard]] char* NextToken(char* text, const char* delimiters);

/// The rest of the line (up to CR, LF or the end) after the next occurrence of |key| in |text|; with
/// a null text the search goes on after the previous find. |defaultValue| when the key does not occur
/// again, or when the key is empty. The text must outlive the walk.
[[nodiscard]] std::string FindKeyValueLine(std::string_view key, const char* text, std::string_view defaultValue);

/// Forgets the places of NextToken and FindKeyValueLine.
void ResetTextCursors();

// ---- Words and appended lines -----------------------------------------------------------------------

/// Word |n| (from 0) of blank-separated words; a word in double quotes may hold blanks and loses its
/// quotes. With n == -1, the rest of the text after the first word (blanks before it skipped).
/// False (|word| empty) when there is no such word or no rest.
[[nodiscard]] bool GetQuotedWord(std::string_view text, std::string& word, int n);

/// Appends the printf line to |buffer|, a line feed first when the buffer is not empty and does not end
/// with one, but only when old length + line length + 2 < |size|. True when appended.
bool AppendLineF(std::string& buffer, std::size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

/// True when the texts are equal without regard to case (ASCII letters folded; other bytes as they are).
[[nodiscard]] bool EqualNoCase(std::string_view a, std::string_view b);

/// |text| with its letters in upper case (std::toupper byte by byte).
[[nodiscard]] std::string UpperText(std::string text);

}  // namespace vexa

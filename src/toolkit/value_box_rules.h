// src/toolkit/value_box_rules.h: what the value input boxes accept, offer and return, and where they open.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexa {

// The input boxes come in two forms. The first keeps its value in a buffer of 100 characters and
// checks numbers as typed; the second takes values of any length, removes blanks from numbers before
// checking them and adds the choice list.
enum class ValueBoxForm { First = 1, Second = 2 };

/// What a box asks for (the values are those the boxes have always used).
enum class ValueKind { Float = 1, Integer = 2, Text = 3, Choice = 4 };

/// Characters of the first form's value buffer, and its edit limit when the caller sets none.
inline constexpr int kFirstFormBufferSize = 100;
/// The longest value of the second form's integer box (EnterInteger).
inline constexpr int kSecondFormIntegerLength = 50;
/// The longest value of the second form's text boxes when the caller leaves it open.
inline constexpr int kSecondFormOpenLength = 999;

inline constexpr const char* kValueBoxDefaultTitle = "Enter Value";
inline constexpr const char* kValueBoxErrorTitle = "ERROR: Illegal Value Entered";
inline constexpr const char* kValueBoxLockCaption = "Lock this window's position on screen";
inline constexpr const char* kNotFloatMessage = "Value entered is not a valid floating point number. Please re-enter.";
inline constexpr const char* kNotIntegerMessage = "Value entered is not a valid integer. Please re-enter.";

/// The box's title: |prompt|, or "Enter Value" when it is empty.
[[nodiscard]] std::string ValueBoxTitle(std::string_view prompt);

/// Left and right margin of the value field: 60 pixels for numbers, 20 for texts and choices.
[[nodiscard]] int ValueBoxEditMargin(ValueKind kind);

/// Checks the text of the value field when the user presses OK. Answers the empty text when the
/// entry is accepted, else the message to show (the box then stays open). For numbers of the second
/// form every blank is removed from |text| first, so that |text| is the value to return.
/// Numbers must be whole numbers, not just made of number characters: an integer is an optional sign
/// and digits (blanks around it allowed in the first form) and lies within the 32-bit range; a
/// floating-point number is read in full, in the C locale, and is finite. Texts and choices pass.
[[nodiscard]] std::string CheckValueBoxEntry(ValueBoxForm form, ValueKind kind, std::string& text);

/// The value of an integer entry that CheckValueBoxEntry accepted; 0 for any other text.
[[nodiscard]] int ValueBoxIntegerValue(std::string_view text);

/// The entries of a choice list: each list text is split at line feeds, and every piece that is not
/// empty once the blanks at both ends are removed becomes one entry, in order. The lists are read up
/// to the first empty one.
[[nodiscard]] std::vector<std::string> SplitChoiceLists(const std::vector<std::string>& lists);

/// The entry a choice box starts on: |firstIndex| when it is 0 or more (-1 when it lies outside the
/// list: nothing selected); otherwise the entry equal to |current| without regard to case, else entry 0.
[[nodiscard]] int InitialChoiceIndex(const std::vector<std::string>& choices, int firstIndex, std::string_view current);

/// Checks a typed binary string: blanks are removed; then every character must be '0' or '1'. When it
/// passes, '0' characters go in front up to |maximum| characters (when above 0) and the answer is the
/// empty text; otherwise |text| keeps what was typed and the answer is the message to show.
[[nodiscard]] std::string CheckBinaryStringEntry(std::string& text, int maximum);

inline constexpr const char* kBinaryStringTitle = "Illegal Value Entered";

// ---- Geometry ---------------------------------------------------------------------------------------

/// The box's width: the larger of 250 and the title's width plus the widest character plus 10 (and,
/// in the second form, twice the dialog frame width) pixels.
[[nodiscard]] int ValueBoxWidth(ValueBoxForm form, int titleWidth, int widestCharWidth, int frameWidth);

struct BoxRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

/// Where a box of |width| x |height| opens: centred horizontally on |anchor| with its top 50 pixels
/// above the anchor's vertical centre (on the screen's centre without an anchor), then moved back onto
/// the screen so that it keeps 10 pixels from an edge it would have passed. A locked box opens at
/// |lockedLeft|, |lockedTop| instead, and is kept on the screen the same way.
[[nodiscard]] BoxRect PlaceValueBox(const BoxRect* anchor, int width, int height, const BoxRect& screen,
                                    const int* lockedLeft = nullptr, const int* lockedTop = nullptr);

}  // namespace vexa

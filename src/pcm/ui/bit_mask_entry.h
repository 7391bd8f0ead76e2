// src/pcm/ui/bit_mask_entry.h: bit masks in dialogs: the Binary/Hex radio pair, mask controls and list columns.
#pragma once

#include <string>

class QWidget;

namespace vexa {

// The program-wide radix of masks lives in the INI key HexBM of the program section: 565 means
// hexadecimal, anything else binary. Every dialog that shows a mask has the radio pair 564 (binary)
// and 565 (hexadecimal). Masks are stored in binary ("FW" for the full word) and shown in the radix.

inline constexpr int kMaskBinaryRadioId = 564;
inline constexpr int kMaskHexRadioId = 565;
inline constexpr const char* kMaskRadixKey = "HexBM";

/// Makes the radio pair "Binary" (564) and "Hex" (565) as children of |dialog|, side by side in the
/// widget answered (for the caller's layout). Neither is checked: IsHexMaskMode sets them.
QWidget* CreateMaskRadixButtons(QWidget* dialog);

/// True when the INI key |key| of the program section holds 565. With a dialog, its radio 565 is
/// checked and 564 unchecked when true, the reverse when false.
bool IsHexMaskMode(QWidget* dialog, const char* key);

/// Stores the clicked radio |radioId| in |key| (as "%d") and checks the matching radio button (564 or
/// 565); |oldValue| (may be null) receives the key's previous value (0 when absent). True when the id
/// differs from that value.
bool SetHexMaskMode(QWidget* dialog, int radioId, const char* key, int* oldValue);

/// |text| (in binary for |radix| 564, hexadecimal for 565) in the radix of HexBM; when that is not
/// empty and |controlId| is at least 1, it also becomes the control's text.
std::string ShowMaskInRadix(QWidget* dialog, int controlId, const std::string& text, int radix);

/// Sets the radio pair from HexBM and shows a stored mask on control |controlId|, fitted to a word of
/// |wordLength| bits (FitMaskToWordLength), in the current radix; answers the text shown. An empty
/// |maskText| takes the value of |key| (default "FW"); with |textInCurrentRadix| a given text is in the
/// radix of HexBM (converted to binary first while that is hexadecimal).
std::string MaskDisplayText(QWidget* dialog, int controlId, const char* key, const std::string& maskText,
                            bool textInCurrentRadix, int wordLength);

/// After a click on radio |radioId| (564 or 565): stores the radix and, when it changed, shows mask
/// control |maskControlId| in the new radix. With |radioId| 0: brings the dialog in line with HexBM as
/// another window may have set it (radios and mask control). True when the radix changed.
bool OnMaskRadixChange(QWidget* dialog, int radioId, int maskControlId);

/// Asks for a mask in the input box at control |maskControlId| ("Enter Hex Bitmask (or FW)" or "Enter
/// Binary Bitmask (or FW)"), again until it is valid; fits it to |bitWidth| bits (FitEnteredMask),
/// shows it on the control and stores its binary form as the next default under |key|. False, and the
/// control as it was, when the user cancelled.
bool EnterMaskValue(QWidget* dialog, int maskControlId, const char* key, int bitWidth);

/// The text of control |controlId|; unless |raw|, in binary while HexBM is hexadecimal ("FW" and a
/// text that does not convert come back as they are).
[[nodiscard]] std::string GetMaskFromControl(const QWidget* dialog, int controlId, bool raw);

/// The text of a cell of list |listId| (any item view; |row| below 0: the first selected row), in
/// binary as GetMaskFromControl gives it. Empty when there is no such cell.
[[nodiscard]] std::string GetMaskFromListCell(const QWidget* dialog, int listId, int row, int column);

/// After the radix changed: every cell of |column| of list |listId| that is not "FW" is converted into
/// the radix of HexBM (cells that do not convert stay as they are); the selection is kept.
void ConvertMaskColumn(QWidget* dialog, int listId, int column);

}  // namespace vexa

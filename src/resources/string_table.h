// src/resources/string_table.h: the program's numbered texts (messages, captions, status-bar help).
#pragma once

#include <span>
#include <string>

namespace vexa {

/// One row of the string table.
struct StringTableItem {
    int number = 0;
    const char* text = nullptr;
};

/// Size of the buffer a string-table text is loaded into: at most this many characters less one.
inline constexpr int kMessageBufferSize = 600;

/// What LoadResString answers for a number the table does not hold.
inline constexpr const char* kResStringNotFound = "<internal error: String not found>";

// Captions used throughout the program (string-table numbers).
inline constexpr int kCaptionErrorReadingTmats = 75;
inline constexpr int kCaptionVexaError = 78;
inline constexpr int kCaptionVexaWarning = 79;
inline constexpr int kCaptionVexa = 80;
inline constexpr int kCaptionInternalError = 81;
inline constexpr int kCaptionErrorSavingTmats = 84;
inline constexpr int kCaptionIllegalValueEntered = 87;
inline constexpr int kCaptionErrorReadingConversions = 106;

/// The text of entry |number| (messages are printf formats), or null when the table has none.
/// Lookup is a binary search over the rows, which are kept in number order.
[[nodiscard]] const char* StringTableEntry(int number);

/// Every row of the table, in number order (for tests and tools that walk the table).
[[nodiscard]] std::span<const StringTableItem> StringTableItems();

/// The text of entry |number| cut to kMessageBufferSize - 1 characters; kResStringNotFound when
/// the table has no such entry.
[[nodiscard]] std::string LoadResString(int number);

}  // namespace vexa

// src/document/tmats_attributes.h: reading and writing single TMATS attributes, line-break escapes.
#pragma once

#include <string>

#include "platform/file_stream.h"
#include "platform/user_interaction.h"

namespace vexa {

/// Line breaks inside a value as stored in work files: CR as 0x14, LF as 0x15. A byte 0x14, 0x15
/// or 0x16 that the value itself holds is stored with 0x16 before it, so that it does not read as a
/// line break.
inline constexpr char kEscapedCr = '\x14';
inline constexpr char kEscapedLf = '\x15';
inline constexpr char kEscapedLiteral = '\x16';

/// Every CR becomes 0x14 and every LF 0x15, in place; nothing else changes, so that a text already
/// escaped stays as it is (writers are given both kinds).
void EscapeNewlines(std::string& text);

/// The escape of text from outside the work files (an opened TMATS file): line breaks as
/// EscapeNewlines makes them, and each byte 0x14, 0x15 or 0x16 of the text with 0x16 before it.
/// UnescapeNewlines gives the text back byte for byte.
void EscapeForWorkFile(std::string& text);

/// Every 0x14 becomes CR and every 0x15 LF; a 0x16 and the byte after it become that byte alone
/// (a 0x16 at the very end stays).
void UnescapeNewlines(std::string& text);

/// Cuts |text| to |n| characters when |n| is at least 1 and the text is longer.
void TruncateCString(std::string& text, int n);

/// Writes one command "prefix code:value;" and the stream's line end (CR LF for a binary stream, LF
/// for a text stream). The value's line breaks are escaped first, then its trailing blanks removed
/// (an escaped trailing line break survives; a value of blanks only is written as "code:;").
/// Writes nothing for a null or empty value. Answers true when a command was written and the
/// write did not fail (the stream also remembers a failure for its Close).
bool WriteTmatsAttribute(FileStream& file, const char* prefix, const char* codeFormat, const char* value, ...)
    __attribute__((format(printf, 3, 5)));

/// As WriteTmatsAttribute, for the final TMATS text: escaped line breaks are written as CR LF and
/// trailing blanks are kept.
bool WriteTmatsAttributeRaw(FileStream& file, const char* prefix, const char* codeFormat, const char* value, ...)
    __attribute__((format(printf, 3, 5)));

/// Always writes "prefix code:%d;" and the stream's line end; false when the write failed.
bool WriteTmatsIntAttribute(FileStream& file, const char* prefix, const char* codeFormat, int value, ...)
    __attribute__((format(printf, 3, 5)));

/// The value of prefix + |code| (code taken literally, searched with the global reader's FindValue,
/// no length limit) with its line breaks unescaped into |text|; empty when missing. Answers its length.
int ReadAttributeToCString(UserInteraction* owner, FileStream& file, const char* prefix, const char* code,
                           std::string& text);

/// |size| above 0: |buffer| is emptied, then receives the value cut to |size| characters (a longer
/// value is reported as FindValue reports it). |size| 0: |buffer| is replaced by the whole value, or
/// left as it was when the command is missing. Line breaks come back unescaped. True when found.
bool ReadAttributeToBuffer(UserInteraction* owner, FileStream& file, const char* prefix, const char* code,
                           std::string& buffer, int size);

/// The value read as a decimal integer into |value| (0 when missing or not a number), found with
/// |maxLength| as FindValue's limit. Answers the value text (valid until the global reader reads
/// again) or null when missing.
const char* ReadAttributeInt(UserInteraction* owner, FileStream& file, const char* prefix, const char* code,
                             int& value, int maxLength);

}  // namespace vexa

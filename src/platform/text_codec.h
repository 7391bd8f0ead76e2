// src/platform/text_codec.h: Windows-1252 <-> UTF-8 conversion for the Qt and XML boundaries.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexa {

/// The UTF-8 form of Windows-1252 |text|. Bytes below 0x80 pass unchanged (0x14 and 0x15 too);
/// 0x80-0x9F map as Windows-1252 does, and its five unassigned bytes (0x81 0x8D 0x8F 0x90 0x9D)
/// map to U+0081.. so that every byte survives a round trip.
[[nodiscard]] std::string Cp1252ToUtf8(std::string_view text);

/// The Windows-1252 form of UTF-8 |text|; the inverse of Cp1252ToUtf8 for all 256 bytes. Each
/// invalid UTF-8 sequence, and each character with no Windows-1252 byte, becomes '?'.
[[nodiscard]] std::string Utf8ToCp1252(std::string_view text);

/// The characters of UTF-8 |text| that Utf8ToCp1252 writes as '?', in order: each character with
/// no Windows-1252 byte named "U+4E2D", each invalid sequence by its first byte ("byte 0xE9").
/// Empty (and no work beyond one look at each byte) for plain ASCII.
[[nodiscard]] std::vector<std::string> Cp1252UnmappableCharacters(std::string_view text);

/// A file name as the file system holds it (UTF-8 on this system) as Windows-1252 text, for a TMATS
/// value (G\FN) or a report line: Utf8ToCp1252, so a character that Windows-1252 cannot hold, or a
/// byte that is no UTF-8, becomes '?' there. The name that is opened is never this text.
[[nodiscard]] std::string FileNameToCp1252(std::string_view path);

/// The UTF-8 form of a text that is only shown (a message, a status text, a log line): Windows-1252
/// text in which a file name keeps the file system's UTF-8. Each well-formed UTF-8 sequence of a
/// character from U+00A0 up is kept as that character; every other byte is read as Windows-1252.
[[nodiscard]] std::string ShownTextToUtf8(std::string_view text);

}  // namespace vexa

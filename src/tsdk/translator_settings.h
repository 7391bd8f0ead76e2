// src/tsdk/translator_settings.h: the converters' vendor sections of the translator settings file and its version check.
#pragma once

#include <string>
#include <string_view>

#include "platform/user_interaction.h"

namespace vexa {

/// A converter's writer of its configuration items: (ui, vendor section, settings file path); it calls
/// AddVendorDefault once per item (InitVendorSection is called after it).
using VendorDefaultsWriter = void (*)(UserInteraction* ui, const std::string& section, const std::string& settingsPath);

/// Adds the line "description=value" to the vendor default collection (scratch file 1): the value is the
/// item's current value in |section| of |settingsPath|, else |defaultValue|, else a single blank.
/// Nothing when the collection cannot be opened.
void AddVendorDefault(UserInteraction* ui, const std::string& section, const std::string& settingsPath,
                      const std::string& description, const std::string& defaultValue);

/// Replaces |section| of |settingsPath| by "[section]" and the collected item lines, then deletes the
/// collection. The file is replaced whole (a failure leaves the old one), which "Internal error
/// attempting to initialize vendor information..." reports through |ui|. Nothing for an empty section
/// or path. True when the section was written.
bool InitVendorSection(UserInteraction* ui, const std::string& section, const std::string& settingsPath);

/// |content| without its first section whose header line begins with "[section]" (letter case ignored):
/// the header and every line up to the next line that begins with '[' go. A line feed is added when the
/// last line kept is not a blank line.
[[nodiscard]] std::string TextWithoutSection(std::string_view content, const std::string& section);

/// Removes |section| from |settingsPath| (TextWithoutSection), keeping everything else; the file is
/// replaced whole. False, and the file unchanged, when it cannot be read or written.
bool RemoveVendorSection(UserInteraction* ui, const std::string& settingsPath, const std::string& section);

/// True when the vendor sections must be refreshed: the program file |programPath| is newer than
/// "translat.dat", or that file does not hold the settings file's time stamp, or the Version of
/// section "Translator" is not the current one (it is then set to it).
[[nodiscard]] bool CheckTranslatorVersion(const std::string& settingsPath, const std::string& programPath);
/// CheckTranslatorVersion for the running program's own file.
[[nodiscard]] bool CheckTranslatorVersion(const std::string& settingsPath);

/// Records the settings file's time stamp as 4 bytes (little-endian, unsigned) in "translat.dat".
bool StampTranslatorDataFile(const std::string& settingsPath);

}  // namespace vexa

// src/tsdk/translator_registry.h: the converters installed for the three target formats (none ship with the program).
#pragma once

#include <cstdint>
#include <string>

#include "tsdk/translator_run.h"
#include "tsdk/translator_settings.h"

namespace vexa {

/// The target formats of the File menu's convert commands.
enum class TranslatorTarget { WyleExport = 0, L3Com550 = 1, L3ComVts = 2 };
inline constexpr int kTranslatorTargetCount = 3;

/// What the program must know of one installed converter.
struct TranslatorEntry {
    TranslatorConverter convert;
    ParserKitMaker makeKit;           ///< empty: the program's parser kit
    std::int32_t value1 = 0;
    std::int32_t value2 = 0;
    std::int32_t value3 = 0;
    std::string vendorSection;        ///< its section of "translat.ini"
    std::string description;          ///< shown at the head of its configuration dialog
    int helpContext = 0;
    std::string helpFile;             ///< empty: no help
    VendorDefaultsWriter writeDefaults = nullptr;
};

/// The message shown when a command finds no converter for its format.
inline constexpr const char* kNoConverterInstalled = "No converter for this format is installed.";

/// The installed converter of |target|; null when none is installed (as in every build of this program).
[[nodiscard]] const TranslatorEntry* FindTranslator(TranslatorTarget target);

/// Installs |entry| for |target|, replacing any earlier one (tests install their own).
void InstallTranslator(TranslatorTarget target, TranslatorEntry entry);

/// Removes every installed converter.
void ResetTranslators();

}  // namespace vexa

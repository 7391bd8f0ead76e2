// tests/fuzz/translator_settings_fuzz.cpp: the translator settings file over any bytes: its first section
// removed as text, then rebuilt from collected vendor items and read back through the INI layer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/ini_reading.h"
#include "document/work_folder.h"
#include "fuzz/fuzz_env.h"
#include "platform/ini_file.h"
#include "tsdk/translator_run.h"
#include "tsdk/translator_settings.h"

namespace {

// A section name the vendor code can be given: the file's first one when it is plain text.
std::string VendorSection(const std::vector<std::string>& sections)
{
    if (sections.empty() || sections.front().empty() || sections.front().size() > 64)
        return "Vendor";
    for (const char c : sections.front())
        if (c == '\0' || c == '\n' || c == '\r' || c == ']' || c == '[')
            return "Vendor";
    return sections.front();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vexa;
    fuzz::StartInput();
    const std::string path = WorkFilePath("%s", "translat.ini");
    fuzz::WriteInput(path, data, size);
    const std::string content(reinterpret_cast<const char*>(data), size);

    const std::string section = VendorSection(ProfileSectionNames(path));
    const std::string without = TextWithoutSection(content, section);
    fuzz::Check(without.size() <= content.size() + 1, "removing a section made the text longer");

    AddVendorDefault(nullptr, section, path, "Item One", "1");
    AddVendorDefault(nullptr, section, path, "Item Two", "");
    if (InitVendorSection(nullptr, section, path)) {
        fuzz::Check(!WorkFileExists(kTranslatorScratchFile, 1), "the vendor collection was left behind");
        (void)ProfileKeyNames(section.c_str(), path);
        (void)ReadProfileCString(section.c_str(), "Item One", "", path);
    }
    fuzz::Check(RemoveVendorSection(nullptr, path, section), "a readable settings file could not be rewritten");
    fuzz::Check(DeleteTranslatorTempFiles(nullptr), "a scratch file stayed");
    DiscardAllProfiles();
    return 0;
}

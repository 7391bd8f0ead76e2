// src/tsdk/translator_settings.cpp: vendor sections of "translat.ini", rebuilt whole, and the support-file version check.
#include "tsdk/translator_settings.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "document/ini_reading.h"
#include "document/work_folder.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "toolkit/file_helpers.h"
#include "toolkit/text_conversions.h"
#include "tsdk/translator_run.h"

namespace vexa {
namespace {

constexpr int kVendorCollectionFile = 1;

// The whole file as bytes; nothing when it cannot be read.
std::optional<std::string> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

bool StartsWithNoCase(std::string_view line, std::string_view prefix)
{
    return line.size() >= prefix.size() && EqualNoCase(line.substr(0, prefix.size()), prefix);
}

void ReportVendorFailure(UserInteraction* ui)
{
    ShowMessage(ui, "Vexa Translator Error",
                "Internal error attempting to initialize vendor information. Conversion may be invalid",
                kButtonsOk | kIconStop);
}

std::string ParentFolder(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

void AddVendorDefault(UserInteraction* ui, const std::string& section, const std::string& settingsPath,
                      const std::string& description, const std::string& defaultValue)
{
    PumpMessages(ui);
    FileStream collection = OpenWorkFile(kTranslatorScratchFile, "a", kVendorCollectionFile);
    if (!collection)
        return;
    std::string value = ReadProfileCString(section.c_str(), description.c_str(), "", settingsPath);
    if (value.empty())
        value = defaultValue.empty() ? std::string(" ") : defaultValue;
    collection.Write(description + "=" + value + "\n");
    collection.Close();
}

std::string TextWithoutSection(std::string_view content, const std::string& section)
{
    const std::string header = "[" + section + "]";
    enum class Phase { BeforeSection, InSection, After } phase = Phase::BeforeSection;
    std::string kept;
    kept.reserve(content.size() + 1);
    bool lastBlank = false;
    while (!content.empty()) {
        const size_t end = content.find('\n');
        const std::string_view line = content.substr(0, end == std::string_view::npos ? content.size() : end + 1);
        content.remove_prefix(line.size());
        if (phase == Phase::BeforeSection && StartsWithNoCase(line, header)) {
            phase = Phase::InSection;
            continue;
        }
        if (phase == Phase::InSection) {
            if (line.front() != '[')
                continue;
            phase = Phase::After;
        }
        kept += line;
        lastBlank = line.front() == '\r' || line.front() == '\n';
    }
    if (!lastBlank)
        kept += '\n';
    return kept;
}

bool RemoveVendorSection(UserInteraction* ui, const std::string& settingsPath, const std::string& section)
{
    (void)ui;
    SyncProfileBeforeFileAccess(settingsPath, false);
    const std::optional<std::string> content = ReadFileBytes(settingsPath);
    return content && ReplaceProfileFile(settingsPath, TextWithoutSection(*content, section));
}

bool InitVendorSection(UserInteraction* ui, const std::string& section, const std::string& settingsPath)
{
    if (section.empty() || settingsPath.empty())
        return false;
    const std::optional<std::string> items = ReadFileBytes(WorkFilePath(kTranslatorScratchFile, kVendorCollectionFile));
    if (!items) {
        ReportVendorFailure(ui);
        return false;
    }
    SyncProfileBeforeFileAccess(settingsPath, false);
    // A settings file not there yet simply gets the section; one that is loses its old section in the
    // same replacement that adds the new one, so that no failure leaves it without either.
    const std::optional<std::string> old = ReadFileBytes(settingsPath);
    std::string content = old ? TextWithoutSection(*old, section) : std::string();
    content += "[" + section + "]\n" + *items;
    const std::string folder = ParentFolder(settingsPath);
    if ((!folder.empty() && !CreateFolderTree(folder)) || !ReplaceProfileFile(settingsPath, content)) {
        ReportVendorFailure(ui);
        return false;
    }
    (void)DeleteWorkFiles(nullptr, kTranslatorScratchFile, kVendorCollectionFile);
    return true;
}

bool CheckTranslatorVersion(const std::string& settingsPath, const std::string& programPath)
{
    bool refresh = false;
    const std::time_t programStamp = programPath.empty() ? 0 : FileTimeStamp(programPath);
    const std::string dataPath = TranslatorDataFilePath();
    if (programStamp != 0 && programStamp > FileTimeStamp(dataPath)) {
        refresh = true;
    } else {
        std::array<unsigned char, 4> bytes{};
        std::ifstream in(dataPath, std::ios::binary);
        if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), bytes.size())) {
            refresh = true;
        } else {
            const std::uint32_t stored = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
                                         (static_cast<std::uint32_t>(bytes[3]) << 24);
            refresh = stored != static_cast<std::uint32_t>(FileTimeStamp(settingsPath));
        }
    }
    const std::string version = ReadProfileCString(kSectionTranslator, kKeyTranslatorVersion, "VERSION", settingsPath);
    if (version != kTranslatorVersion) {
        refresh = true;
        WriteProfileText(kSectionTranslator, kKeyTranslatorVersion, kTranslatorVersion, settingsPath);
    }
    return refresh;
}

bool CheckTranslatorVersion(const std::string& settingsPath)
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return CheckTranslatorVersion(settingsPath, error ? std::string() : program.string());
}

bool StampTranslatorDataFile(const std::string& settingsPath)
{
    FlushProfile(settingsPath);
    const auto stamp = static_cast<std::uint32_t>(FileTimeStamp(settingsPath));
    const std::array<char, 4> bytes = {static_cast<char>(stamp & 0xFF), static_cast<char>((stamp >> 8) & 0xFF),
                                       static_cast<char>((stamp >> 16) & 0xFF), static_cast<char>(stamp >> 24)};
    const std::string dataPath = TranslatorDataFilePath();
    if (dataPath.empty())
        return false;
    std::ofstream out(dataPath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), bytes.size());
    out.close();
    return static_cast<bool>(out);
}

}  // namespace vexa

// src/mdb/database_viewer.cpp: the viewer's names, details text and placement.
#include "mdb/database_viewer.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "toolkit/progress_pacing.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

std::vector<std::string> SplitAtBlanks(const std::string& text)
{
    std::vector<std::string> values;
    size_t position = 0;
    while (position < text.size()) {
        const size_t start = text.find_first_not_of(' ', position);
        if (start == std::string::npos)
            break;
        const size_t end = std::min(text.find(' ', start), text.size());
        values.push_back(text.substr(start, end - start));
        position = end;
    }
    return values;
}

std::string ConversionTypeText(const std::string& type)
{
    const struct {
        const char* code;
        const char* text;
    } kTypes[] = {{"COE", "Coefficients"}, {"NPC", "Negative Powers Of X"}, {"PRS", "Pair Sets"},
                  {"DIS", "Discrete"},     {"NON", "None"}};
    for (const auto& entry : kTypes)
        if (EqualNoCase(type, entry.code))
            return entry.text;
    return type;
}

// Pair sets shown in the details before the list is cut off.
constexpr int kDetailsMaxPairs = 20;

}  // namespace

std::vector<std::string> ReadMeasurementNames(MeasurementDb& db, const std::function<void(int count)>& counted)
{
    std::vector<std::string> names;
    if (!db.IsOpen() || !db.Restart())
        return names;
    const std::vector<int> nameOnly;  // the XML form reads no field besides the name and conversion
    MeasurementRecord record;
    while (db.Get(nullptr, record, nullptr, &nameOnly)) {
        names.push_back(record.Name());
        if (counted && OncePerSecond())
            counted(static_cast<int>(names.size()));
    }
    std::stable_sort(names.begin(), names.end(), NameLessNoCase());
    return names;
}

std::string BuildMeasurementDetails(const MeasurementRecord& record)
{
    const auto field = [&record](int slot) -> const std::string& { return record[slot]; };
    std::string text = "Name: " + record.Name();
    if (!field(3).empty())
        text += "\nBitMask: " + field(3);
    if (!field(6).empty() || !field(5).empty() || !field(4).empty()) {
        text += "\n";
        if (!field(6).empty())
            text += "Parity: " + field(6) + " ";
        if (!field(5).empty())
            text += "Parity Transfer Order: " + field(5) + " ";
        if (!field(4).empty())
            text += "Measurement Transfer Order: " + field(4) + " ";
    }
    if (!field(26).empty())
        text += "\nDescription: " + field(26);
    if (!field(27).empty())
        text += "\nUnits: " + field(27);
    if (!field(32).empty())
        text += "\nInput Format: " + field(32);
    text += "\n";
    const std::string& type = field(kSlotEuType);
    if (type.empty())
        return text;
    text += "Conversion Type: " + ConversionTypeText(type);
    const bool coefficients = EqualNoCase(type, "COE") || EqualNoCase(type, "NPC");
    const bool pairs = EqualNoCase(type, "PRS");
    if ((!coefficients && !pairs) || field(kSlotConversionData).empty())
        return text;
    text += "\n\nConverstion Data:\n\n";
    const std::vector<std::string> values = SplitAtBlanks(field(kSlotConversionData));
    for (size_t i = 0; i < values.size(); ++i) {
        const int number = static_cast<int>(i);
        if (coefficients) {
            text += FormatText("\tc(%d): %s\n", number, values[i].c_str());
        } else if (i % 2 == 0) {
            if (number / 2 >= kDetailsMaxPairs) {
                text += "\n\t(Truncated)";
                break;
            }
            text += FormatText("\tX(%d): %s", number / 2 + 1, values[i].c_str());
        } else {
            text += FormatText("\tY(%d): %s\n", number / 2 + 1, values[i].c_str());
        }
    }
    return text;
}

std::optional<ViewerPlacement> ReadViewerPlacement(const IniFile& ini, int screenWidth, int screenHeight)
{
    const auto stored = [&ini](const char* key) { return !ini.GetText(kSectionViewMdb, key, "").empty(); };
    const auto value = [&ini](const char* key) {
        const int number = ini.GetInt(kSectionViewMdb, key, 0);
        return number == INT_MIN ? INT_MAX : std::abs(number);
    };
    if (!stored("X") || !stored("DX"))
        return std::nullopt;
    const ViewerPlacement placement{value("X"), value("Y"), value("DX"), value("DY")};
    if (placement.x > screenWidth || placement.width > screenWidth || placement.y > screenHeight ||
        placement.height > screenHeight)
        return std::nullopt;
    return placement;
}

void SaveViewerPlacement(IniFile& ini, const ViewerPlacement& placement)
{
    ini.WriteInt(kSectionViewMdb, "X", placement.x);
    ini.WriteInt(kSectionViewMdb, "DX", placement.width);
    ini.WriteInt(kSectionViewMdb, "Y", placement.y);
    ini.WriteInt(kSectionViewMdb, "DY", placement.height);
}

}  // namespace vexa

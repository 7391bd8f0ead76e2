// src/parserkit/conversion_index.cpp: the parser kit's index of C groups by measurement name.
#include <algorithm>
#include <climits>

#include "parserkit/translator_sdk.h"
#include "platform/text_format.h"

namespace vexa {

bool TranslatorSdk::AddConversionIndexEntry(std::string_view command)
{
    const size_t colon = command.find(':');
    if (colon == std::string_view::npos)
        return true;
    std::string_view value = command.substr(colon + 1);
    if (!value.empty() && value.back() == ';')
        value.remove_suffix(1);
    if (value.empty())
        return false;
    unsigned long group = 0;
    for (size_t i = 2; i < command.size() && command[i] >= '0' && command[i] <= '9'; ++i)
        group = std::min<unsigned long>(group * 10 + static_cast<unsigned long>(command[i] - '0'), UINT_MAX);
    conversionByName_.clear();  // its views may move with the entries
    conversionIndex_.push_back({std::string(value.substr(0, kSdkMaxNameLength)), static_cast<unsigned>(group), false});
    conversionNumberTable_.clear();
    return true;
}

void TranslatorSdk::SortConversionIndex()
{
    // Stable, so that of two equal names the one defined first is found.
    std::stable_sort(conversionIndex_.begin(), conversionIndex_.end(),
                     [](const ConversionIndexEntry& a, const ConversionIndexEntry& b) { return a.name < b.name; });
    for (size_t i = 0; i + 1 < conversionIndex_.size(); ++i) {
        if (conversionIndex_[i].name == conversionIndex_[i + 1].name)
            Log("Warning: Measurement '%s'\nis defined in the TMATS 'C' section more than once.\n"
                "EU values retrieved for this measurement may not be correct.\n\n",
                conversionIndex_[i].name.c_str());
    }
    // A name is then found at once; of equal names the first, as the search of the sorted index finds.
    conversionByName_.clear();
    conversionByName_.reserve(conversionIndex_.size());
    for (size_t i = 0; i < conversionIndex_.size(); ++i)
        conversionByName_.try_emplace(conversionIndex_[i].name, i);
}

void TranslatorSdk::ClearConversionIndex()
{
    conversionByName_.clear();
    conversionIndex_.clear();
    conversionNumberTable_.clear();
}

const ConversionIndexEntry* TranslatorSdk::FindConversionEntry(std::string_view name) const
{
    if (!conversionByName_.empty()) {
        const auto named = conversionByName_.find(name);
        return named != conversionByName_.end() ? &conversionIndex_[named->second] : nullptr;
    }
    const auto found = std::lower_bound(conversionIndex_.begin(), conversionIndex_.end(), name,
                                        [](const ConversionIndexEntry& e, std::string_view n) { return e.name < n; });
    return found != conversionIndex_.end() && found->name == name ? &*found : nullptr;
}

unsigned TranslatorSdk::FindConversionGroup(std::string_view name) const
{
    const ConversionIndexEntry* entry = FindConversionEntry(name);
    return entry != nullptr ? entry->groupNumber : 0;
}

void TranslatorSdk::MarkConversionUsed(std::string_view name)
{
    if (const ConversionIndexEntry* entry = FindConversionEntry(name))
        const_cast<ConversionIndexEntry*>(entry)->used = true;
}

bool TranslatorSdk::GetConversionName(unsigned group, std::string& name) const
{
    if (conversionNumberTable_.empty()) {
        for (const ConversionIndexEntry& entry : conversionIndex_)
            conversionNumberTable_.try_emplace(entry.groupNumber, entry.name);
    }
    const auto found = conversionNumberTable_.find(group);
    if (found == conversionNumberTable_.end())
        return false;
    name = found->second;
    return true;
}

void TranslatorSdk::MarkUsedNames(const SdkCommandFile& file)
{
    for (size_t i = 0; i < file.CommandCount(); ++i) {
        std::string_view code = file.CodeAt(i);
        if (const size_t slash = code.find('\\'); slash != std::string_view::npos)
            code.remove_prefix(slash + 1);
        if (code.size() >= 3 && (code[0] == 'M' || code[0] == 'm') && (code[1] == 'N' || code[1] == 'n') && code[2] == '-')
            MarkConversionUsed(file.ValueAt(i));
    }
}

// Every measurement file the split wrote is visited (also past file numbers no measurement used),
// then every B group file the split wrote.
void TranslatorSdk::ValidateEuAssignments()
{
    for (const long file : measurementFileNumbers_) {
        Progress("Validating PCM EU definition assignments (%ld)", file + 1);
        if (const SdkCommandFile* measurements = SelectMeasurementBucket(-file))
            MarkUsedNames(*measurements);
    }
    for (const int group : GroupNumbers('B')) {
        const std::unique_ptr<SdkCommandFile> bGroup = OpenGroupFile('B', group);
        if (!bGroup)
            continue;
        Progress("Validating Bus EU definition assignments (%d)", group);
        MarkUsedNames(*bGroup);
    }
}

}  // namespace vexa

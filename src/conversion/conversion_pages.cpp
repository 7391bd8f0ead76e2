// src/conversion/conversion_pages.cpp: reading the editor pages from, and saving them into, the scratch.
#include "conversion/conversion_pages.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "conversion/conversion_codes.h"
#include "conversion/conversion_edit.h"
#include "conversion/conversion_store.h"
#include "conversion/eu_comments.h"
#include "document/app_globals.h"
#include "conversion/sample_rates.h"
#include "document/tmats_attributes.h"
#include "document/work_folder.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"

namespace vexa {

namespace {

constexpr const char* kInFlightKeys[3] = {"MC1", "MC2", "MC3"};
constexpr const char* kAmbientKeys[3] = {"MA1", "MA2", "MA3"};
constexpr std::size_t kCalibrationLimits[3] = {32, 16, 32};
constexpr std::size_t kLimitLength = 32;

std::string Cut(std::string text, std::size_t limit)
{
    if (limit != 0 && text.size() > limit)
        text.resize(limit);
    return text;
}

// The first |count| characters of a choice, without the blanks that pad the short codes.
std::string ChoiceCode(const std::string& choice, std::size_t count)
{
    std::string code = Cut(choice, count);
    while (!code.empty() && code.back() == ' ')
        code.pop_back();
    return code;
}

std::string ChoiceByPrefix(const std::vector<std::string>& list, const std::string& prefix)
{
    const int index = FindEntryByPrefix(list, prefix);
    return index < 0 ? std::string() : list[static_cast<std::size_t>(index)];
}

bool StartsWithNoCase(const std::string& text, std::string_view prefix)
{
    return text.size() >= prefix.size() && UpperCaseName(std::string_view(text).substr(0, prefix.size())) ==
                                                UpperCaseName(prefix);
}

// Reads and writes one section of one file; values shown with real line breaks.
class Section {
public:
    Section(std::string name, std::string path) : name_(std::move(name)), path_(std::move(path)) {}

    [[nodiscard]] std::string Get(const char* key, const char* defaultValue = "", std::size_t limit = 0) const
    {
        std::string text = ReadConversionValue(name_, key, defaultValue, path_);
        UnescapeNewlines(text);
        return Cut(std::move(text), limit);
    }
    [[nodiscard]] std::string Get(const std::string& key, std::size_t limit = 0) const
    {
        return Get(key.c_str(), "", limit);
    }
    // An edit's text: line breaks stored escaped, cut to |limit|, an empty text removes the key.
    bool PutText(const char* key, const std::string& text, std::size_t limit = 0)
    {
        std::string stored = Cut(text, limit);
        if (stored.empty())
            return Remove(key);
        EscapeNewlines(stored);
        return Put(key, stored);
    }
    bool PutText(const std::string& key, const std::string& text, std::size_t limit = 0)
    {
        return PutText(key.c_str(), text, limit);
    }
    bool Put(const char* key, const std::string& value)
    {
        ok_ = WriteConversionValue(name_, key, value, path_) && ok_;
        return ok_;
    }
    bool Remove(const char* key)
    {
        WriteProfileText(name_.c_str(), key, nullptr, path_);
        return ok_;
    }
    // Removes the indexed keys of |codes| whose index is above |count|.
    void RemoveRowsAbove(const char* const (&codes)[3], int count)
    {
        for (const std::string& key : ProfileKeyNames(name_.c_str(), path_)) {
            const ConversionKey split = SplitConversionKey(key);
            if (!split.indexed || split.index <= count)
                continue;
            if (std::any_of(std::begin(codes), std::end(codes), [&](const char* code) { return split.code == code; }))
                WriteProfileText(name_.c_str(), key.c_str(), nullptr, path_);
        }
    }
    [[nodiscard]] bool Ok() const { return ok_; }
    [[nodiscard]] const std::string& Path() const { return path_; }

private:
    std::string name_;
    std::string path_;
    bool ok_ = true;
};

std::vector<CalibrationRow> ReadRows(const Section& section, const char* const (&codes)[3], int count)
{
    std::vector<CalibrationRow> rows;
    for (int i = 1; i <= count; ++i) {
        CalibrationRow row;
        for (int c = 0; c < 3; ++c)
            row[static_cast<std::size_t>(c)] = section.Get(FormatText("%s-%d", codes[c], i), kCalibrationLimits[c]);
        if (!row[0].empty() || !row[1].empty() || !row[2].empty())
            rows.push_back(std::move(row));
    }
    return rows;
}

// A stored count bounded by what a section can hold: the keys of one row per index.
int BoundedCount(const Section& section, const std::string& name, const char* key)
{
    const int count = LeadingInteger(section.Get(key));
    const int keys = static_cast<int>(ProfileKeyNames(name.c_str(), section.Path()).size());
    return std::clamp(count, 0, keys);
}

// A stored row count that already says "no rows" ("N...", absent, 0 or negative) is kept as it stands
// for an empty list, so that opening and confirming a conversion does not change its text.
bool MeansNoRows(const std::string& count)
{
    return count.empty() || count[0] == 'N' || LeadingInteger(count) <= 0;
}

void WriteRows(Section& section, const char* const (&codes)[3], const std::vector<CalibrationRow>& rows)
{
    int i = 0;
    for (const CalibrationRow& row : rows) {
        ++i;
        for (int c = 0; c < 3; ++c)
            section.PutText(FormatText("%s-%d", codes[c], i), row[static_cast<std::size_t>(c)], kCalibrationLimits[c]);
    }
    section.RemoveRowsAbove(codes, i);
}

}  // namespace

bool ReadConversionPageValues(const std::string& name, int edition, bool fromScratch, ConversionPageValues* values)
{
    const std::string folder = WorkFolderPath();
    if (folder.empty() || values == nullptr)
        return false;
    std::string path = folder + kConversionScratch;
    if (!fromScratch && !FindConversionFile(name, &path))
        return false;
    if (ProfileKeyNames(name.c_str(), path).empty())
        return false;
    const Section s(name, path);
    ConversionPageValues& v = *values;
    v = {};
    v.trd1 = s.Get("TRD1");
    v.trd2 = s.Get("TRD2");
    v.trd3 = s.Get("TRD3");
    v.classification = ChoiceByPrefix(ClassificationList(edition), Cut(s.Get("TRD4"), edition <= 1996 ? 5 : 3));
    v.trd5 = s.Get("TRD5");
    v.trd6 = s.Get("TRD6");
    v.trd7 = s.Get("TRD7");
    for (int i = 0; i < 4; ++i)
        v.poc[static_cast<std::size_t>(i)] = s.Get(FormatText("POC%d", i + 1));
    v.mn1 = s.Get("MN1");
    v.mn2 = s.Get("MN2");
    v.mn3 = s.Get("MN3");
    v.linkType = ChoiceByPrefix(LinkTypeList(), Cut(s.Get("MN4"), 3));
    v.binaryFormat = ChoiceByPrefix(BinaryFormatList(edition), Cut(s.Get("BFM"), 3));
    if (edition >= 2000 && StartsWithNoCase(s.Get("BFM"), "FPT"))
        v.floatFormat = s.Get("FPF");
    const std::string inFlight = s.Get("MC\\N");
    if (!inFlight.empty() && inFlight[0] != 'N')
        v.inFlight = ReadRows(s, kInFlightKeys, BoundedCount(s, name, "MC\\N"));
    if (edition >= 1999) {
        v.ambient = ReadRows(s, kAmbientKeys, BoundedCount(s, name, "MA\\N"));
    } else {
        const CalibrationRow row = {s.Get("MA1", 32), s.Get("MA2", 16), s.Get("MA3", 32)};
        if (!row[0].empty() || !row[1].empty() || !row[2].empty())
            v.ambient.push_back(row);
    }
    for (int i = 0; i < (edition > 1996 ? 6 : 4); ++i)
        v.mot[static_cast<std::size_t>(i)] = s.Get(FormatText("MOT%d", i + 1), kLimitLength);
    v.sampleRate = s.Get("SR", kLimitLength);
    TrimToSampleRatePrecision(v.sampleRate);
    if (edition >= 2004)
        v.released = s.Get("CRT", 19);
    const std::string type = Cut(s.Get("DCT", "NON"), 3);
    v.conversionType = ChoiceByPrefix(ConversionTypeList(edition), type);
    if (type == "NON") {
        if (!s.Get("VOI\\E").empty() || !s.Get("VOI\\D").empty())
            v.conversionType = ChoiceByPrefix(ConversionTypeList(edition), "VOI");
        else if (!s.Get("VID\\E").empty() || !s.Get("VID\\D").empty())
            v.conversionType = ChoiceByPrefix(ConversionTypeList(edition), "VID");
    }
    v.typeAtRead = v.conversionType;
    v.binaryFormatAtRead = v.binaryFormat;
    v.storedType = s.Get("DCT");
    // The tag of the comment goes into VexaCmd; the page shows the rest.
    const TaggedComment comment = SplitTaggedComment(GetConversionComment(name, folder, fromScratch));
    if (comment.tagged) {
        if (!WriteConversionValue(name, kKeyVexaCmd, comment.tag, path))
            return false;
    }
    v.comment = comment.text;
    v.euCommentsAdded = AddEuCommentsToText(ReadEuCommentEntries(Globals().iniPath), v.comment);
    return true;
}

bool SaveDataConversionPages(UserInteraction* owner, const std::string& name, int edition,
                             const ConversionPageValues& v)
{
    const std::string folder = WorkFolderPath();
    if (folder.empty())
        return false;
    Section s(name, folder + kConversionScratch);
    s.Put(kKeyChg, "1");
    s.PutText("TRD1", v.trd1);
    s.PutText("TRD2", v.trd2);
    s.PutText("TRD3", v.trd3);
    if (!v.classification.empty())
        s.Put("TRD4", ChoiceCode(v.classification, edition <= 1996 ? 4 : 2));
    s.PutText("TRD5", v.trd5);
    s.PutText("TRD6", v.trd6);
    s.PutText("TRD7", v.trd7);
    for (int i = 0; i < 4; ++i)
        s.PutText(FormatText("POC%d", i + 1), v.poc[static_cast<std::size_t>(i)]);
    s.PutText("MN1", v.mn1);
    s.PutText("MN2", v.mn2);
    s.PutText("MN3", v.mn3);
    if (!v.linkType.empty())
        s.Put("MN4", ChoiceCode(v.linkType, 3));
    if (!v.binaryFormat.empty())
        s.Put("BFM", ChoiceCode(v.binaryFormat, 3));
    if (edition >= 2000) {
        if (StartsWithNoCase(v.binaryFormat, "FPT"))
            s.PutText("FPF", v.floatFormat);
        else if (v.binaryFormat != v.binaryFormatAtRead)
            s.Remove("FPF");
    }
    if (!v.inFlight.empty() || !MeansNoRows(s.Get("MC\\N")))
        s.Put("MC\\N", v.inFlight.empty() ? std::string("N") : FormatText("%zu", v.inFlight.size()));
    WriteRows(s, kInFlightKeys, v.inFlight);
    if (edition >= 1999) {
        if (!v.ambient.empty() || !MeansNoRows(s.Get("MA\\N")))
            s.Put("MA\\N", FormatText("%zu", v.ambient.size()));
        WriteRows(s, kAmbientKeys, v.ambient);
    } else {
        const CalibrationRow empty;
        const CalibrationRow& row = v.ambient.empty() ? empty : v.ambient.front();
        for (int c = 0; c < 3; ++c)
            s.PutText(kAmbientKeys[c], row[static_cast<std::size_t>(c)], kCalibrationLimits[c]);
    }
    for (int i = 0; i < (edition > 1996 ? 6 : 4); ++i)
        s.PutText(FormatText("MOT%d", i + 1), v.mot[static_cast<std::size_t>(i)], kLimitLength);
    std::string rate = v.sampleRate;
    TrimToSampleRatePrecision(rate);
    s.PutText("SR", rate);
    if (edition >= 2004)
        s.PutText("CRT", v.released, 19);
    // An unknown stored type (no entry selected) is kept rather than turned into "NON".
    std::string type = ChoiceCode(v.conversionType, 3);
    if (type.empty())
        type = s.Get("DCT", "NON");
    std::string stored = type;
    if (edition <= 1996 && (type == "VOI" || type == "VID"))
        stored = "NON";
    // A type the user left as shown keeps its stored text (a "NON" shown as voice or video because of
    // its keys, a voice type kept from another edition).
    if (!v.storedType.empty() && v.conversionType == v.typeAtRead)
        stored = v.storedType;
    s.Put("DCT", stored);
    if (type == "VOI") {
        s.Remove("VID\\E");
        s.Remove("VID\\D");
    } else if (type == "VID") {
        s.Remove("VOI\\E");
        s.Remove("VOI\\D");
    }
    const std::string tag = s.Get(kKeyVexaCmd);
    const bool commentOk = SetConversionComment(owner, name, JoinTaggedComment(tag, v.comment), true);
    return FlushProfile(s.Path()) && s.Ok() && commentOk;
}

}  // namespace vexa

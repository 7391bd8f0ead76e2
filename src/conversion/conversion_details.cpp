// src/conversion/conversion_details.cpp: the type-specific values of a conversion, read from and saved into
// the editing scratch.
#include "conversion/conversion_details.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "conversion/conversion_codes.h"
#include "conversion/conversion_store.h"
#include "document/tmats_attributes.h"
#include "toolkit/text_conversions.h"
#include "document/work_folder.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"

namespace vexa {

namespace {

constexpr std::size_t kValueLength = 32;
constexpr std::size_t kTelemetryLength = 16;
constexpr std::size_t kEventDataLength = 16;
constexpr std::size_t kEventLength = 240;
constexpr std::size_t kDescriptionLength = 640;
constexpr std::size_t kEncodingLength = 64;

std::string Cut(std::string text, std::size_t limit)
{
    if (limit != 0 && text.size() > limit)
        text.resize(limit);
    return text;
}

std::string TypeCode(const std::string& type) { return type.substr(0, 3); }

// One section of the scratch; values with real line breaks.
class ScratchSection {
public:
    explicit ScratchSection(std::string name) : name_(std::move(name)), path_(WorkFolderPath() + kConversionScratch) {}

    [[nodiscard]] bool Exists() const
    {
        return !WorkFolderPath().empty() && !ProfileKeyNames(name_.c_str(), path_).empty();
    }
    [[nodiscard]] std::string Get(const std::string& key, const char* defaultValue = "", std::size_t limit = 0) const
    {
        std::string text = ReadConversionValue(name_, key.c_str(), defaultValue, path_);
        UnescapeNewlines(text);
        return Cut(std::move(text), limit);
    }
    // A count key bounded by the keys the section holds.
    [[nodiscard]] int Count(const std::string& key, const char* defaultValue = "0") const
    {
        const int keys = static_cast<int>(ProfileKeyNames(name_.c_str(), path_).size());
        return std::clamp(LeadingInteger(Get(key, defaultValue)), 0, keys);
    }
    void Put(const std::string& key, const std::string& text, std::size_t limit = 0)
    {
        std::string stored = Cut(text, limit);
        if (stored.empty()) {
            WriteProfileText(name_.c_str(), key.c_str(), nullptr, path_);
            return;
        }
        EscapeNewlines(stored);
        ok_ = WriteConversionValue(name_, key.c_str(), stored, path_) && ok_;
    }
    void PutCount(const std::string& key, std::size_t count) { Put(key, FormatText("%d", static_cast<int>(count))); }
    // Removes the indexed keys of |codes| numbered above |count|.
    void RemoveAbove(std::initializer_list<std::string_view> codes, std::size_t count)
    {
        for (const std::string& key : ProfileKeyNames(name_.c_str(), path_)) {
            const ConversionKey split = SplitConversionKey(key);
            if (split.indexed && split.index > static_cast<int>(count) &&
                std::find(codes.begin(), codes.end(), split.code) != codes.end())
                WriteProfileText(name_.c_str(), key.c_str(), nullptr, path_);
        }
    }
    [[nodiscard]] bool Ok() const { return ok_; }

private:
    std::string name_;
    std::string path_;
    bool ok_ = true;
};

std::string Indexed(const char* code, std::size_t i) { return FormatText("%s-%d", code, static_cast<int>(i)); }

std::string FirstCharacter(const std::string& text) { return text.substr(0, 1); }

}  // namespace

bool HasConversionDetails(const std::string& type, int edition)
{
    const std::string code = TypeCode(type);
    for (const char* known : {"PRS", "COE", "OTH", "DER", "DIS", "VOI", "VID", "BTM", "PTM"})
        if (code == known)
            return true;
    return code == "NPC" && edition >= 2007;
}

bool ReadConversionDetails(const std::string& name, const std::string& type, int edition, bool fitDefault,
                           ConversionDetails* details)
{
    const ScratchSection s(name);
    if (details == nullptr || !HasConversionDetails(type, edition) || !s.Exists())
        return false;
    ConversionDetails& d = *details;
    d = {};
    d.type = TypeCode(type);
    if (d.type == "PRS") {
        d.fitDefined = FirstCharacter(s.Get("PS1", fitDefault ? "Y" : "N"));
        d.order = s.Get("PS2", "1", 2);
        const int n = s.Count("PS\\N");
        for (int i = 1; i <= n; ++i)
            d.pairs.push_back({s.Get(Indexed("PS3", i), "??", kTelemetryLength), s.Get(Indexed("PS4", i), "??", kValueLength)});
    } else if (d.type == "COE" || d.type == "NPC") {
        const bool coe = d.type == "COE";
        const std::string code = coe ? "CO" : "NPC";
        d.fromPairSet = FirstCharacter(s.Get(code + "1", "N"));
        d.offset = s.Get(code, coe ? "0.0" : "", kValueLength);
        const int n = s.Count(code + "\\N", coe ? "1" : "0");
        for (int i = 1; i <= n; ++i)
            d.coefficients.push_back(s.Get(Indexed(code.c_str(), i), coe ? "1.0" : "??", kValueLength));
    } else if (d.type == "OTH") {
        d.other = s.Get("OTH");
    } else if (d.type == "DER") {
        const int measurands = s.Count("DP\\N");
        for (int i = 1; i <= measurands; ++i)
            d.measurands.push_back(s.Get(Indexed("DP", i), "??", kValueLength));
        if (edition > 1996) {
            const int constants = s.Count("DPC\\N");
            for (int i = 1; i <= constants; ++i)
                d.constants.push_back(s.Get(Indexed("DPC", i), "??", kValueLength));
        }
        d.algorithm = s.Get("DPA");
        if (edition >= 2009) {
            d.algorithmType = FirstCharacter(s.Get("DPAT", "N"));
            d.trigger = s.Get("DPTM", "", kValueLength);
            d.occurrences = s.Get("DPNO", "1", 2);
        }
    } else if (d.type == "DIS") {
        d.indicators = s.Get("DICI\\N", "", 2);
        const int n = s.Count("DIC\\N");
        for (int i = 1; i <= n; ++i) {
            DetailRow row{s.Get(Indexed("DICC", i), "", kEventDataLength), s.Get(Indexed("DICP", i), "", kEventLength)};
            if (!row[0].empty() && !row[1].empty())
                d.events.push_back(std::move(row));
        }
    } else if (d.type == "VOI" || d.type == "VID") {
        d.encoding = s.Get(d.type + "\\E", "", d.type == "VID" ? kEncodingLength : edition == 1996 ? kEncodingLength : 4);
        d.description = s.Get(d.type + "\\D", "", kDescriptionLength);
    } else {
        d.timeWord = FirstCharacter(s.Get(d.type));
    }
    return true;
}

bool SaveConversionDetails(const std::string& name, int edition, const ConversionDetails& d)
{
    ScratchSection s(name);
    if (!HasConversionDetails(d.type, edition))
        return true;
    if (d.type == "PRS") {
        s.Put("PS1", FirstCharacter(d.fitDefined));
        s.Put("PS2", Cut(d.order, 2));
        s.PutCount("PS\\N", d.pairs.size());
        for (std::size_t i = 1; i <= d.pairs.size(); ++i) {
            s.Put(Indexed("PS3", i), d.pairs[i - 1][0], kTelemetryLength);
            s.Put(Indexed("PS4", i), d.pairs[i - 1][1], kValueLength);
        }
        s.RemoveAbove({"PS3", "PS4"}, d.pairs.size());
    } else if (d.type == "COE" || d.type == "NPC") {
        const std::string code = d.type == "COE" ? "CO" : "NPC";
        s.Put(code + "1", FirstCharacter(d.fromPairSet));
        s.Put(code, d.offset, kValueLength);
        s.PutCount(code + "\\N", d.coefficients.size());
        for (std::size_t i = 1; i <= d.coefficients.size(); ++i)
            s.Put(Indexed(code.c_str(), i), d.coefficients[i - 1], kValueLength);
        s.RemoveAbove({code}, d.coefficients.size());
    } else if (d.type == "OTH") {
        s.Put("OTH", d.other);
    } else if (d.type == "DER") {
        s.PutCount("DP\\N", d.measurands.size());
        for (std::size_t i = 1; i <= d.measurands.size(); ++i)
            s.Put(Indexed("DP", i), d.measurands[i - 1], kValueLength);
        s.RemoveAbove({"DP"}, d.measurands.size());
        if (edition > 1996) {
            s.PutCount("DPC\\N", d.constants.size());
            for (std::size_t i = 1; i <= d.constants.size(); ++i)
                s.Put(Indexed("DPC", i), d.constants[i - 1], kValueLength);
            s.RemoveAbove({"DPC"}, d.constants.size());
        }
        if (edition >= 2009) {
            s.Put("DPAT", FirstCharacter(d.algorithmType));
            s.Put("DPTM", d.trigger, kValueLength);
            s.Put("DPNO", d.occurrences.empty() ? std::string("1") : Cut(d.occurrences, 2));
        }
        s.Put("DPA", d.algorithm);
    } else if (d.type == "DIS") {
        s.Put("DICI\\N", d.indicators, 2);
        std::size_t k = 0;
        for (const DetailRow& row : d.events) {
            const std::string data = Cut(row[0], kEventDataLength);
            const std::string event = Cut(row[1], kEventLength);
            if (data.empty() || event.empty())
                continue;
            ++k;
            s.Put(Indexed("DICC", k), data);
            s.Put(Indexed("DICP", k), event);
        }
        s.PutCount("DIC\\N", k);
        s.RemoveAbove({"DICC", "DICP"}, k);
    } else if (d.type == "VOI" || d.type == "VID") {
        s.Put(d.type + "\\E", d.encoding, d.type == "VID" || edition == 1996 ? kEncodingLength : 4);
        s.Put(d.type + "\\D", d.description, kDescriptionLength);
    } else {
        s.Put(d.type, FirstCharacter(d.timeWord));
    }
    return s.Ok();
}

bool ParseImportedPairSets(const std::string& tmText, const std::string& euText, ImportedPairSets* out)
{
    *out = {};
    if (tmText.empty() || euText.empty())
        return false;
    const auto trim = [](std::string_view text) {
        const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
        while (!text.empty() && blank(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && blank(text.back()))
            text.remove_suffix(1);
        return std::string(text);
    };
    std::string_view tm = tmText;
    std::string_view eu = euText;
    // Both texts end with a line feed of their own, so that the last lines count.
    const std::string tmAll = std::string(tm) + "\n";
    const std::string euAll = std::string(eu) + "\n";
    tm = tmAll;
    eu = euAll;
    while (tm.find('\n') != std::string_view::npos && eu.find('\n') != std::string_view::npos) {
        const std::size_t tmEnd = tm.find('\n');
        const std::size_t euEnd = eu.find('\n');
        std::string x = trim(tm.substr(0, tmEnd));
        std::string y = trim(eu.substr(0, euEnd));
        tm.remove_prefix(tmEnd + 1);
        eu.remove_prefix(euEnd + 1);
        if (!x.empty() && !y.empty())
            out->pairs.push_back({std::move(x), std::move(y)});
    }
    if (out->pairs.empty())
        return false;
    for (std::size_t i = 0; i < out->pairs.size(); ++i) {
        const bool xOk = IsFloatText(out->pairs[i][0]);
        if (xOk && IsFloatText(out->pairs[i][1]))
            continue;
        out->badRow = static_cast<int>(i + 1);
        out->badColumn = xOk ? 'Y' : 'X';
        out->pairs.clear();
        return false;
    }
    return true;
}

std::vector<DetailRow> ReadBitWeights(const std::string& name)
{
    const ScratchSection s(name);
    std::vector<DetailRow> rows;
    const int n = s.Exists() ? s.Count("BWT\\N") : 0;
    for (int i = 1; i <= n; ++i) {
        DetailRow row{s.Get(Indexed("BWTB", i), "", 2), s.Get(Indexed("BWTV", i), "", kValueLength)};
        if (!row[0].empty() || !row[1].empty())
            rows.push_back(std::move(row));
    }
    return rows;
}

bool SaveBitWeights(const std::string& name, const std::vector<DetailRow>& rows)
{
    ScratchSection s(name);
    if (!s.Exists())
        return false;
    s.PutCount("BWT\\N", rows.size());
    for (std::size_t i = 1; i <= rows.size(); ++i) {
        s.Put(Indexed("BWTB", i), rows[i - 1][0], 2);
        s.Put(Indexed("BWTV", i), rows[i - 1][1], kValueLength);
    }
    s.RemoveAbove({"BWTB", "BWTV"}, rows.size());
    return s.Ok();
}

bool SetScratchConversionType(const std::string& name, const std::string& type)
{
    ScratchSection s(name);
    if (!s.Exists())
        return false;
    s.Put("DCT", TypeCode(type));
    return s.Ok();
}

}  // namespace vexa

// src/conversion/conversion_editions.cpp: the conversion store's part of converting between IRIG 106 editions.
#include "conversion/conversion_editions.h"

#include <string>
#include <string_view>
#include <vector>

#include "conversion/conversion_store.h"
#include "document/error_log.h"
#include "document/irig_conversion.h"
#include "document/log_text.h"
#include "document/work_folder.h"
#include "platform/ini_file.h"
#include "resources/string_table.h"

namespace vexa {

namespace {

// Rewrites the codes of stored measurements so that they fit another IRIG 106 edition. The three
// public functions each hand a per-entry edit to EditEveryConversion, which walks the numbered
// store files and wraps each measurement in an Entry. The edit reads and writes keys through that
// Entry, which remembers whether something changed or failed. The walk collects these marks per
// file, flushes a changed file once after its last entry, and logs a file that had a failure.
[[nodiscard]] bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

// One measurement's entry in one store file, changed key by key.
class Entry {
public:
    // Only references are kept, so the name and the path must outlive the Entry; the walk's loop
    // variables do.
    Entry(const std::string& name, const std::string& path) : name_(name), path_(path) {}

    /// The key's value; empty when it is missing.
    [[nodiscard]] std::string Get(const char* key) const { return ReadConversionValue(name_, key, "", path_); }

    void Set(const char* key, std::string_view value)
    {
        // The write stands left of the ||, so an earlier failure never short-circuits it away. A
        // failed write still counts as a change.
        failed_ = !WriteConversionValue(name_, key, value, path_) || failed_;
        changed_ = true;
    }

    void Delete(const std::string& key)
    {
        // A missing key is left alone without marking the entry changed, so callers may delete
        // without checking first.
        if (!ProfileKeyExists(name_.c_str(), key.c_str(), path_))
            return;
        failed_ = !WriteProfileText(name_.c_str(), key.c_str(), nullptr, path_) || failed_;
        changed_ = true;
    }

    void DeleteWhenSet(const char* key)
    {
        // A key that is present with an empty value reads like a missing one and stays.
        if (!Get(key).empty())
            Delete(key);
    }

    /// Deletes every key "|stem|-n" (n any decimal number, the stem without regard to case).
    void DeleteIndexed(std::string_view stem)
    {
        for (const std::string& key : ProfileKeyNames(name_.c_str(), path_)) {
            // At least one character must follow the '-'. With the stem "MA1", the keys "MA1" and
            // "MA1-" stay, "MA1-12" goes, and "MA1-2A" is kept by the digit test below.
            if (key.size() <= stem.size() + 1 || !EqualNoCase(std::string_view(key).substr(0, stem.size()), stem) ||
                key[stem.size()] != '-')
                continue;
            const std::string_view index = std::string_view(key).substr(stem.size() + 1);
            if (index.find_first_not_of("0123456789") == std::string_view::npos)
                Delete(key);
        }
    }

    [[nodiscard]] bool Changed() const { return changed_; }
    [[nodiscard]] bool Failed() const { return failed_; }

private:
    const std::string& name_;
    const std::string& path_;
    bool changed_ = false;
    bool failed_ = false;
};

// Calls |edit|(entry) for every entry of every store file; a file that cannot be written is logged.
template <typename EditEntry>
bool EditEveryConversion(EditEntry edit)
{
    const ErrorLogSession log(kErrorLogName);
    const std::string folder = WorkFolderPath();
    bool changed = false;
    std::vector<std::string> names;
    // An empty work folder ends the walk before it starts; otherwise the first file number with a
    // negative name count ends it.
    for (long f = 0; !folder.empty() && ListConversionNames(f, &names) >= 0; ++f) {
        const std::string path = folder + ConversionFileName(f);
        bool fileChanged = false;
        bool failed = false;
        for (const std::string& name : names) {
            Entry entry(name, path);
            edit(entry);
            fileChanged = entry.Changed() || fileChanged;
            failed = entry.Failed() || failed;
        }
        // An unchanged file is not flushed. A failed flush is logged like a failed key write, and
        // the walk goes on to the next file.
        if (fileChanged && !FlushProfile(path))
            failed = true;
        if (failed)
            WriteTextToLog(kErrorLogName, kCaptionVexaError,
                           {"A part of the file could not be converted to the new IRIG 106 edition.",
                            "The data conversion work file " + ConversionFileName(f) +
                                " could not be written; its conversions may be saved only partly converted."});
        // Failure plays no part in the answer: a file that was changed but could not be written
        // still yields true.
        changed = fileChanged || changed;
    }
    return changed;
}

// |fromEdition| is the edition whose date form the entry holds now, not the target: 1996 when
// updating, 1999 when downgrading.
void ConvertDate(Entry& entry, const char* key, int fromEdition)
{
    std::string date = entry.Get(key);
    if (ConvertTmatsDate(date, fromEdition))
        entry.Set(key, date);
}

void UpdateEntry(Entry& entry)
{
    if (entry.Get("TRD4") == "OTH")
        entry.Set("TRD4", "O");
    ConvertDate(entry, "TRD5", 1996);
    bool limits = false;
    for (const auto& [single, row] :
         {std::pair{"MA1", "MA1-1"}, std::pair{"MA2", "MA2-1"}, std::pair{"MA3", "MA3-1"}}) {
        const std::string value = entry.Get(single);
        // Limits are moved one by one: with only MA2 = "80", the entry gets MA2-1 = "80" and MA\N
        // = "1", and no MA1-1 or MA3-1.
        if (value.empty())
            continue;
        entry.Set(row, value);
        limits = true;
    }
    // Without a single limit, an existing MA\N and its rows stay untouched.
    if (limits) {
        entry.Set("MA\\N", "1");
        for (const char* single : {"MA1", "MA2", "MA3"})
            entry.Delete(single);
    }
    const std::string voiceEncoding = entry.Get("VOI\\E");
    // The cut comes first and its result is not checked against the two codes: "CVSD - x" becomes
    // "CVSD". An empty value reaches Delete, which does nothing for a missing key.
    if (voiceEncoding.size() > 4)
        entry.Set("VOI\\E", voiceEncoding.substr(0, 4));
    else if (voiceEncoding != "CVSD" && voiceEncoding != "OTHR")
        entry.Delete("VOI\\E");
    // Uses the encoding as read before the step above, so a value just deleted still marks the
    // entry as voice.
    const bool voice = !voiceEncoding.empty() || !entry.Get("VOI\\D").empty();
    const bool video = !entry.Get("VID\\E").empty() || !entry.Get("VID\\D").empty();
    const std::string type = entry.Get("DCT");
    // A type other than "NON" is kept. When both voice and video keys are set, voice wins.
    if ((voice || video) && (type.empty() || type == "NON"))
        entry.Set("DCT", voice ? "VOI" : "VID");
}

void DowngradeEntry(Entry& entry)
{
    if (entry.Get("TRD4") == "O")
        entry.Set("TRD4", "OTH");
    ConvertDate(entry, "TRD5", 1999);
    entry.DeleteWhenSet("MNA");
    if (entry.Get("BFM") == "FPT")
        entry.Set("BFM", "OTH");
    entry.DeleteWhenSet("MN\\N");
    // The first rows must be copied back before the loop below deletes them, as it removes row 1
    // along with the others.
    for (const auto& [row, single] :
         {std::pair{"MA1-1", "MA1"}, std::pair{"MA2-1", "MA2"}, std::pair{"MA3-1", "MA3"}}) {
        const std::string value = entry.Get(row);
        if (!value.empty())
            entry.Set(single, value);
    }
    // The restored MA1..MA3 survive this, because only keys with '-' and a number after the stem
    // match.
    for (const char* stem : {"MA1", "MA2", "MA3"})
        entry.DeleteIndexed(stem);
    entry.DeleteWhenSet("MOT5");
    entry.DeleteWhenSet("MOT6");
    const std::string type = entry.Get("DCT");
    if (type == "PTM" || type == "BTM" || type == "VOI" || type == "VID")
        entry.Delete("DCT");
    const std::string derivedCount = entry.Get("DP\\N");
    if (derivedCount.size() > 1)
        entry.Set("DP\\N", derivedCount.substr(0, 1));
    // Needs its own deletion: in DPC\N a backslash follows the stem, so DeleteIndexed passes over
    // it.
    entry.DeleteWhenSet("DPC\\N");
    entry.DeleteIndexed("DPC");
    entry.DeleteWhenSet("PTM");
    entry.DeleteWhenSet("BTM");
}

}  // namespace

bool Remove106_00ConversionChanges(UserInteraction* ui)
{
    (void)ui;
    return EditEveryConversion([](Entry& entry) {
        entry.DeleteWhenSet("FPF");
        const std::string format = entry.Get("BFM");
        if (EqualNoCase(format, "BCD"))
            entry.Set("BFM", "OTH");
        else if (EqualNoCase(format, "SIM"))
            entry.Set("BFM", "SIG");
    });
}

bool UpdateConversionsTo106_99(UserInteraction* ui)
{
    (void)ui;
    return EditEveryConversion(UpdateEntry);
}

bool DowngradeConversionsTo106_96(UserInteraction* ui)
{
    (void)ui;
    return EditEveryConversion(DowngradeEntry);
}

}  // namespace vexa

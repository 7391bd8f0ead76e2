// src/conversion/eu_comments.cpp: the EU comment entries of the user INI file.
#include "conversion/eu_comments.h"

#include <algorithm>

#include "platform/ini_file.h"
#include "platform/text_format.h"

namespace vexa {

namespace {
// Entry n is spread over the keys En, Rn, Sn and Dn, numbered from 0, beside C, which holds the
// count.
constexpr const char* kSection = "EUComment";
constexpr std::size_t kMaxValueLength = 99;

std::string Value(const std::string& ini, char letter, int n)
{
    return GetProfileText(kSection, FormatText("%c%d", letter, n).c_str(), "", ini);
}
}  // namespace

std::vector<EuCommentEntry> ReadEuCommentEntries(const std::string& ini)
{
    std::vector<EuCommentEntry> entries;
    if (ini.empty())
        return entries;
    // Each entry takes at least its E key, so the count cannot usefully exceed the keys present.
    const int keys = static_cast<int>(ProfileKeyNames(kSection, ini).size());
    // A negative C gives no entries, and C=500 in a section of 9 keys stops the loop at 9.
    const int count = std::clamp(GetProfileInt(kSection, "C", 0, ini), 0, keys);
    for (int n = 0; n < count; ++n) {
        EuCommentEntry entry;
        entry.enabled = Value(ini, 'E', n);
        // A skipped number leaves no gap in the result, so an entry's index can be lower than its
        // n in the file; storing the list numbers it afresh.
        if (entry.enabled.empty())
            continue;
        // Anything but an exact "Yes" becomes "No", whereas E is kept as read.
        entry.inReports = Value(ini, 'R', n) == "Yes" ? "Yes" : "No";
        entry.text = Value(ini, 'S', n);
        entry.defaultValue = Value(ini, 'D', n);
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool StoreEuCommentEntries(const std::string& ini, const std::vector<EuCommentEntry>& entries)
{
    if (ini.empty())
        return false;
    // The null key drops the whole section first; otherwise going from 5 entries to 3 would leave
    // E3 and E4 behind.
    WriteProfileText(kSection, nullptr, nullptr, ini);
    bool ok = WriteProfileText(kSection, "C", FormatText("%zu", entries.size()).c_str(), ini);
    const auto cut = [](const std::string& text) { return text.substr(0, kMaxValueLength); };
    int n = 0;
    for (const EuCommentEntry& entry : entries) {
        // The write stands left of && so that it still runs after an earlier failure; ok only
        // remembers that one happened.
        ok = WriteProfileText(kSection, FormatText("E%d", n).c_str(), cut(entry.enabled).c_str(), ini) && ok;
        ok = WriteProfileText(kSection, FormatText("R%d", n).c_str(), cut(entry.inReports).c_str(), ini) && ok;
        ok = WriteProfileText(kSection, FormatText("S%d", n).c_str(), cut(entry.text).c_str(), ini) && ok;
        ok = WriteProfileText(kSection, FormatText("D%d", n).c_str(), cut(entry.defaultValue).c_str(), ini) && ok;
        ++n;
    }
    return FlushProfile(ini) && ok;
}

bool AddEuCommentsToText(const std::vector<EuCommentEntry>& entries, std::string& comment)
{
    bool added = false;
    for (const EuCommentEntry& entry : entries) {
        if (entry.enabled != "Yes")
            continue;
        const std::string key = entry.text + ":";
        // The search covers lines added earlier in this loop, so two entries with the same text
        // add one line.
        if (comment.find(key) != std::string::npos)
            continue;
        std::string line = key;
        if (!entry.defaultValue.empty())
            line += " " + entry.defaultValue;
        // Entries A and B without defaults turn "x" into "B:", "A:" and "x" on separate lines.
        comment = line + "\r\n" + comment;
        added = true;
    }
    return added;
}

}  // namespace vexa

// src/pcm/p_group_keys.cpp: reading a P group work file once into a code -> value table.
#include "pcm/p_group_keys.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "document/tmats_attributes.h"
#include "document/tmats_reader.h"
#include "platform/text_format.h"

namespace vexa {

namespace {

std::string UpperCode(std::string_view code)
{
    std::string upper(code);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// "SF4-1-2-3" gives the stems "SF4" (1), "SF4-1" (2) and "SF4-1-2" (3) with the index that follows
// each; a part that is not a number ends the list. |visit| gets each stem (and the whole code).
template <typename Visit>
void ForEachStem(const std::string& code, Visit visit)
{
    size_t dash = code.find('-');
    while (dash != std::string::npos) {
        const size_t next = code.find('-', dash + 1);
        const std::string part = code.substr(dash + 1, next == std::string::npos ? std::string::npos : next - dash - 1);
        if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos)
            break;
        const long index = std::strtol(part.c_str(), nullptr, 10);
        visit(code.substr(0, dash), static_cast<int>(std::min<long>(index, INT_MAX)));
        dash = next;
    }
    visit(code, 0);
}

}  // namespace

PGroupKeys::PGroupKeys(UserInteraction* owner, FileStream& file, std::string prefix)
    : owner_(owner), file_(file), prefix_(std::move(prefix))
{
    const std::string upperPrefix = UpperCode(prefix_);
    std::string command;
    for (long offset = std::ftell(file_.Get()); Reader().NextCommand(file_, command, nullptr, nullptr, owner_);
         offset = std::ftell(file_.Get())) {
        const size_t colon = command.find(':');
        Entry entry;
        entry.command = command;
        entry.offset = offset;
        entry.code = UpperCode(std::string_view(command).substr(0, std::min(colon, command.find(';'))));
        if (colon != std::string::npos) {
            size_t end = command.size();
            if (end > colon + 1 && command[end - 1] == ';')
                --end;
            if (end > colon + 1)
                entry.value = command.substr(colon + 1, end - colon - 1);
        }
        // An empty value counts as missing.
        const bool first = !entry.value.empty() && first_.try_emplace(entry.code, entries_.size()).second;
        if (entry.code.starts_with(upperPrefix)) {
            ForEachStem(entry.code.substr(upperPrefix.size()), [&](const std::string& stem, int index) {
                byStem_[stem].push_back(entries_.size());
                if (first && index > 0) {
                    int& top = highest_[stem];
                    top = std::max(top, index);
                }
            });
        }
        entries_.push_back(std::move(entry));
    }
}

PGroupKeys::Entry* PGroupKeys::Find(const std::string& code)
{
    const auto found = first_.find(UpperCode(prefix_ + code));
    return found == first_.end() ? nullptr : &entries_[found->second];
}

const std::string* PGroupKeys::Raw(const std::string& code, int maxLength)
{
    Entry* entry = Find(code);
    if (entry == nullptr)
        return nullptr;
    entry->asked = true;
    if (maxLength > 0 && entry->value.size() > static_cast<size_t>(maxLength)) {
        // The command reader reports the cut value (log and too-long flag) as every reader does;
        // starting at the command, its search reads just that one.
        if (std::fseek(file_.Get(), entry->offset, SEEK_SET) == 0)
            (void)Reader().FindValue(owner_, file_, prefix_.c_str(), "%s", maxLength, code.c_str());
        entry->value.resize(static_cast<size_t>(maxLength));
    }
    return &entry->value;
}

bool PGroupKeys::Text(const std::string& code, int maxLength, std::string& text)
{
    const std::string* value = Raw(code, maxLength);
    text = value ? *value : std::string();
    UnescapeNewlines(text);
    return value != nullptr;
}

bool PGroupKeys::Int(const std::string& code, int maxLength, int& value)
{
    const std::string* text = Raw(code, maxLength);
    value = text ? std::max(TextToInt(*text), 0) : 0;
    return text != nullptr;
}

bool PGroupKeys::SignedInt(const std::string& code, int& value)
{
    const std::string* text = Raw(code, 0);
    value = text ? TextToInt(*text) : 0;
    return text != nullptr;
}

bool PGroupKeys::Has(const std::string& code) const
{
    return first_.count(UpperCode(prefix_ + code)) != 0;
}

int PGroupKeys::HighestIndex(const std::string& stem) const
{
    const auto found = highest_.find(UpperCode(stem));
    return found == highest_.end() ? 0 : found->second;
}

int PGroupKeys::HighestIndex(std::initializer_list<std::string> stems) const
{
    int highest = 0;
    for (const std::string& stem : stems)
        highest = std::max(highest, HighestIndex(stem));
    return highest;
}

void PGroupKeys::MarkRead(const std::string& stem)
{
    const auto found = byStem_.find(UpperCode(stem));
    if (found == byStem_.end())
        return;
    for (const size_t index : found->second)
        entries_[index].asked = true;
}

std::vector<KeptCommand> PGroupKeys::UnreadCommands() const
{
    std::vector<KeptCommand> kept;
    const std::string upperPrefix = UpperCode(prefix_);
    for (const Entry& entry : entries_) {
        if (entry.asked)
            continue;
        const auto first = first_.find(entry.code);
        if (first != first_.end() && entries_[first->second].asked) {
            const Entry& used = entries_[first->second];
            if (!entry.value.empty() && entry.value != used.value)
                Note(FormatText("%s appears more than once in the P group; the first value '%s' is used and "
                                "'%s' is not kept.",
                                entry.command.substr(0, entry.command.find(':')).c_str(), used.value.c_str(),
                                entry.value.c_str()));
            continue;
        }
        // The group's own prefix is written anew; a command of another prefix is kept whole.
        const bool own = entry.code.starts_with(upperPrefix);
        kept.push_back(KeptCommand{entry.command.substr(own ? prefix_.size() : 0), !own});
    }
    return kept;
}

void PGroupKeys::Note(const std::string& text) const { AppendLogNote(kErrorLogName, text); }

}  // namespace vexa

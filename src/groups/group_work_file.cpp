// src/groups/group_work_file.cpp: the commands of one group's work file, edited in place.
#include "groups/group_work_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <set>
#include <utility>

#include "document/tmats_attributes.h"
#include "document/tmats_reader.h"
#include "platform/file_stream.h"
#include "platform/ini_file.h"
#include "toolkit/text_conversions.h"

namespace vexa {

// Keeps a group's commands as a list, with an index from each lower-cased code to its positions
// there, so that one command can change while the others keep their text and place. A removed
// command stays as an empty string, because taking it out would shift the positions in the index;
// saving and listing skip such strings. Whatever changes the list must keep the index in step:
// single edits adjust it, and recoding rebuilds it. Reading goes from code to first position to
// value, and writing compares with that same view first. The free functions take numbered codes
// apart and put them together.
GroupWorkFile::GroupWorkFile(std::string prefix) : prefix_(std::move(prefix)) {}

GroupWorkFile::Load GroupWorkFile::LoadFile(const std::string& path)
{
    // The old state goes before the file is opened, so a missing or failed file leaves the object
    // empty, not holding the commands of an earlier load.
    commands_.clear();
    byCode_.clear();
    changed_ = false;
    if (!FileStream::Open(path, "rb"))
        return Load::Missing;
    // Commands are gathered aside and taken over only on success, so a failure partway through
    // leaves none behind.
    std::vector<std::string> read;
    const auto result = TmatsReader::RewriteCommands(path, [&read](std::string& command) {
        if (!command.empty())
            read.push_back(command);
        return true;
    });
    if (result == TmatsReader::Rewrite::Failed)
        return Load::Failed;
    commands_ = std::move(read);
    for (size_t i = 0; i < commands_.size(); ++i) {
        // A command without a colon or with another prefix has no key: it stays in the list and is
        // saved again, but cannot be found by code. Commands with the same code share one key, in
        // list order.
        std::string key = KeyOf(commands_[i]);
        if (!key.empty())
            byCode_[key].push_back(i);
    }
    return Load::Loaded;
}

bool GroupWorkFile::SaveFile(const std::string& path) const
{
    std::string bytes;
    for (const std::string& command : commands_) {
        if (command.empty())
            continue;
        bytes += command;
        bytes += '\n';
    }
    return ReplaceProfileFile(path, bytes);
}

std::vector<std::string> GroupWorkFile::Commands() const
{
    std::vector<std::string> commands;
    std::copy_if(commands_.begin(), commands_.end(), std::back_inserter(commands),
                 [](const std::string& command) { return !command.empty(); });
    return commands;
}

std::string GroupWorkFile::KeyOfCode(std::string_view code) const
{
    std::string key(code);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');  // as EqualNoCase folds
    return key;
}

std::string GroupWorkFile::KeyOf(const std::string& command) const
{
    const size_t colon = command.find(':');
    // With the prefix "G\", the command "g\PN:X;" gives the key "pn". A colon that comes before
    // the prefix could end rules the command out, and the test also keeps the length computed
    // below from wrapping around.
    if (colon == std::string::npos || colon < prefix_.size() ||
        !EqualNoCase(std::string_view(command).substr(0, prefix_.size()), prefix_))
        return {};
    return KeyOfCode(std::string_view(command).substr(prefix_.size(), colon - prefix_.size()));
}

const std::vector<size_t>* GroupWorkFile::Positions(std::string_view code) const
{
    const auto found = byCode_.find(KeyOfCode(code));
    // Remove leaves an entry with no positions in the index. Treating it as not found lets callers
    // use front() on whatever they get.
    return found == byCode_.end() || found->second.empty() ? nullptr : &found->second;
}

std::optional<std::string> GroupWorkFile::StoredValue(std::string_view code) const
{
    const std::vector<size_t>* positions = Positions(code);
    if (positions == nullptr)
        return std::nullopt;
    const std::string& command = commands_[positions->front()];
    // The value starts after the first colon, so further colons belong to it, and only one closing
    // semicolon is dropped. Where a code occurs more than once, its first command gives the value.
    std::string value = command.substr(command.find(':') + 1);
    if (!value.empty() && value.back() == ';')
        value.pop_back();
    return value;
}

std::string GroupWorkFile::Text(std::string_view code, int maxLength) const
{
    std::string text = StoredValue(code).value_or(std::string());
    // Unescaping comes before the cut, so that the length applies to the text as shown and not to
    // its escaped form.
    UnescapeNewlines(text);
    TruncateCString(text, maxLength);
    return text;
}

int GroupWorkFile::Count(std::string_view code, int limit) const
{
    const std::string text = Text(code);
    int value = 0;
    // Only the leading digits count: "12abc" gives 12, while a leading blank or letter gives 0. A
    // number too large for int gives |limit|, or 0 when it is negative.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range && !text.empty() && text[0] != '-')
        return limit;
    if (error != std::errc() || value < 0)
        return 0;
    return value > limit ? limit : value;
}

void GroupWorkFile::SetText(std::string_view code, std::string_view text, int maxLength)
{
    std::string value(text);
    TruncateCString(value, maxLength);
    // The stored text is cut the same way before comparing: if 40 characters are stored and the 24
    // shown come back, nothing changes and all 40 stay. An empty value returns here only when
    // there is no command; a stored command with an empty value goes on to be removed.
    if (value == Text(code, maxLength) && (!value.empty() || !StoredValue(code).has_value()))
        return;
    if (value.empty()) {
        Remove(code);
        return;
    }
    EscapeForWorkFile(value);
    // For a value of blanks alone the search gives npos, and npos + 1 is 0, so all of it is
    // erased.
    value.erase(value.find_last_not_of(' ') + 1);
    std::string command = prefix_;
    command.append(code).append(":").append(value).append(";");
    if (const std::vector<size_t>* positions = Positions(code)) {
        // The first command is the one StoredValue reads, so it is the one replaced; later
        // commands with the same code stay as they are.
        commands_[positions->front()] = std::move(command);
    } else {
        // The size before the append is the new command's position, so the index entry has to be
        // made first.
        byCode_[KeyOfCode(code)].push_back(commands_.size());
        commands_.push_back(std::move(command));
    }
    changed_ = true;
}

void GroupWorkFile::Remove(std::string_view code)
{
    const auto found = byCode_.find(KeyOfCode(code));
    if (found == byCode_.end() || found->second.empty())
        return;
    // All commands with the code go, or a later one would supply the value after the next load.
    for (size_t position : found->second)
        commands_[position].clear();
    found->second.clear();
    changed_ = true;
}

void GroupWorkFile::RecodeCommands(
    const std::function<std::optional<std::string>(std::string_view code)>& recode)
{
    bool recoded = false;
    for (std::string& command : commands_) {
        if (KeyOf(command).empty())
            continue;
        const size_t colon = command.find(':');
        const std::string_view code = std::string_view(command).substr(prefix_.size(), colon - prefix_.size());
        // |code| points into the command, so the callback must not keep it. The index still has
        // the old codes until the loop is over, so the callback cannot rely on lookups by code
        // either.
        const std::optional<std::string> newCode = recode(code);
        if (!newCode.has_value() || *newCode == code)
            continue;
        // An empty new code removes the command. Otherwise only the code changes, and everything
        // from the colon on is kept.
        if (newCode->empty())
            command.clear();
        else
            command = prefix_ + *newCode + command.substr(colon);
        recoded = true;
    }
    if (!recoded)
        return;
    byCode_.clear();
    for (size_t i = 0; i < commands_.size(); ++i) {
        std::string key = KeyOf(commands_[i]);
        if (!key.empty())
            byCode_[key].push_back(i);
    }
    changed_ = true;
}

void GroupValueWriter::SetCoded(const std::string& code, const std::string& value)
{
    // A stored value that differs only in case keeps its spelling, where SetText alone would
    // rewrite it. An empty value goes on to SetText, which removes the command.
    if (!value.empty() && EqualNoCase(file_.Text(code), value))
        return;
    file_.SetText(code, value);
}

void RemoveOrphanCommands(GroupWorkFile& file,
                          const std::function<bool(std::string_view stem, const std::vector<int>& indexes)>& orphan)
{
    std::set<std::string> orphans;
    const std::string& prefix = file.Prefix();
    for (const std::string& command : file.Commands()) {
        if (command.size() <= prefix.size() || !EqualNoCase(std::string_view(command).substr(0, prefix.size()), prefix))
            continue;
        const size_t colon = command.find(':', prefix.size());
        // Without a colon the code comes out empty, has no dash and is passed over.
        const std::string code = command.substr(prefix.size(), colon == std::string::npos ? 0 : colon - prefix.size());
        const size_t dash = code.find('-');
        if (dash == std::string::npos)
            continue;
        std::vector<int> at;
        bool digits = true;
        // DST-2-1 gives the stem DST and the indexes 2 and 1. Letting |start| reach the size makes
        // a trailing dash yield an empty part, which rules the code out. At most five digits are
        // taken, so stoi cannot overflow.
        for (size_t start = dash + 1; start <= code.size() && digits;) {
            const size_t end = std::min(code.find('-', start), code.size());
            const std::string part = code.substr(start, end - start);
            digits = !part.empty() && part.size() < 6 &&
                     std::all_of(part.begin(), part.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
            if (digits)
                at.push_back(std::stoi(part));
            start = end + 1;
        }
        // The callback sees only codes whose parts after the first dash are all numbers; other
        // codes are kept.
        if (digits && orphan(std::string_view(code).substr(0, dash), at))
            orphans.insert(code);
    }
    for (const std::string& code : orphans)
        file.Remove(code);
}

std::string NumberedCode(std::string_view stem, int n)
{
    std::string code(stem);
    code += '-';
    code += std::to_string(n);
    return code;
}

// DSI-12-3 gives 12 and a stem length of 3, while DSI-, DSI-x and DSI-12a give 0. The length is
// left untouched when no index is found, so callers set it beforehand. Six digits at most keep the
// value within int.
int FirstIndexOfCode(std::string_view code, size_t* stemLength)
{
    const size_t dash = code.find('-');
    if (dash == std::string_view::npos || dash == 0)
        return 0;
    size_t end = dash + 1;
    while (end < code.size() && code[end] >= '0' && code[end] <= '9')
        ++end;
    if (end == dash + 1 || end - dash - 1 > 6 || (end < code.size() && code[end] != '-'))
        return 0;
    int value = 0;
    std::from_chars(code.data() + dash + 1, code.data() + end, value);
    if (stemLength != nullptr)
        *stemLength = dash;
    return value;
}

std::string WithFirstIndex(std::string_view code, int index)
{
    size_t stem = 0;
    // DSI-3-1 with index 4 becomes DSI-4-1. A code without a first index, or with index 0, comes
    // back as it was.
    if (FirstIndexOfCode(code, &stem) == 0)
        return std::string(code);
    size_t end = stem + 1;
    while (end < code.size() && code[end] >= '0' && code[end] <= '9')
        ++end;
    std::string out(code.substr(0, stem + 1));
    out += std::to_string(index);
    out.append(code.substr(end));
    return out;
}

namespace {

// Every line break (CR LF, CR or LF) as LF.
std::string WithLfBreaks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            // CR LF counts as one break, so the LF is skipped; CR CR LF gives two.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::string EditedLines(std::string_view edited, const std::string& loaded)
{
    const std::string lines = WithLfBreaks(edited);
    // A text that differs only in its kind of line break counts as unedited and keeps the breaks
    // it was loaded with. After a real edit every break becomes CR LF, those in untouched lines
    // included.
    if (lines == WithLfBreaks(loaded))
        return loaded;
    std::string out;
    out.reserve(lines.size() + lines.size() / 16);
    for (char c : lines) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

}  // namespace vexa

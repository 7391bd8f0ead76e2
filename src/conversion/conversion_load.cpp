// src/conversion/conversion_load.cpp: loading the C groups of an opened file into the conversion store.
#include "conversion/conversion_load.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "conversion/conversion_codes.h"
#include "conversion/conversion_store.h"
#include "document/app_globals.h"
#include "document/error_log.h"
#include "document/messages.h"
#include "document/progress_pacing.h"
#include "document/work_folder.h"
#include "platform/file_stream.h"
#include "platform/ini_file.h"
#include "platform/memory_hints.h"
#include "platform/name_table.h"
#include "platform/text_format.h"
#include "resources/string_table.h"

namespace vexa {

namespace {

constexpr int kMsgUnableTo = 313;
constexpr int kMsgFieldTooLong = 315;
constexpr int kMsgDuplicateMeasurement = 317;
constexpr int kMsgNameTooLong = 318;
constexpr std::size_t kShownValueLength = 80;
constexpr uint32_t kCancelPollInterval = 256;  // commands between two polls of the user's cancel

constexpr uint32_t kNone = UINT32_MAX;
// A repeated code is looked for by walking its conversion's few keys; a conversion with more keys than
// this (no real one has) is indexed, so that a hostile file cannot make the load quadratic.
constexpr uint32_t kKeysWalked = 32;

// One C command of the scratch file: its code and value in the scratch text (or a normalised copy), the
// value after the code and its ':'. The commands of a group are chained, so that a load of many groups
// makes few allocations; the record is small, as a large file holds a million of them.
struct LoadCommand {
    const char* text = nullptr;  // the code's first character
    uint32_t codeLength = 0;
    uint32_t valueLength = 0;
    uint32_t group = 0;   // index into LoadState::groups
    uint32_t next = kNone;  // the next command of the same group

    [[nodiscard]] std::string_view Code() const { return {text, codeLength}; }
    [[nodiscard]] std::string_view Value() const
    {
        return valueLength == 0 ? std::string_view() : std::string_view(text + codeLength + 1, valueLength);
    }
};

// A key of a section: the code of one command (blanks trimmed) with the value of the same or of a later
// command of that code (the first |valueLength| bytes of it: a value too long is cut).
struct LoadKey {
    uint32_t codeCommand = 0;
    uint32_t valueCommand = 0;
    uint32_t valueLength = 0;
    uint32_t next = kNone;  // the next key of the same group
};

// One conversion of the scratch file: the commands of one C group number up to the next DCN command of
// that number. A second DCN under one number starts a conversion of its own, so that files which
// repeat group numbers (merged by other tools) keep each measurement apart.
struct LoadGroup {
    int number = 0;
    uint32_t firstCommand = kNone;
    uint32_t lastCommand = kNone;
    uint32_t nameCommand = kNone;  // command index of its DCN
    uint32_t firstKey = kNone;  // chain of its keys in LoadState::keys
    uint32_t lastKey = kNone;
    uint32_t keyCount = 0;      // beyond kKeysWalked its keys are also in LoadState::keyIndex
    uint32_t order = kNone;  // command index of its first key: the order of the sections
    uint32_t splitComment = kNone;  // index into LoadState::splitComments
    long bytes = 0;         // bytes of its commands in a chunk file, line feeds included
    long commentBytes = 0;  // of those, the bytes of its comment commands
    std::string_view name;  // the DCN value, trimmed and cut to the longest name
    bool commentToFile = false;  // the group kept by a split: its comment goes to its comment file
    bool hasNameCommand = false;  // a DCN command with a value was met for it
    bool repeatsNumber = false;   // it began at a second DCN command of its group number
    bool named = false;
    bool rejected = false;

    [[nodiscard]] bool HasKeys() const { return firstKey != kNone; }
};

// The comment of a group kept by a split, and its code as the file spells it.
struct SplitComment {
    std::string_view code;
    std::string_view text;
};

// A key of one conversion, for finding a repeated code without walking the conversion's keys.
struct KeyName {
    uint32_t group = 0;
    std::string_view code;
};
struct KeyNameHash {
    std::size_t operator()(const KeyName& key) const
    {
        return HashNoCase(key.code) ^ (std::size_t{key.group} * 0x9E3779B97F4A7C15ull);
    }
};
struct KeyNameEqual {
    bool operator()(const KeyName& a, const KeyName& b) const
    {
        return a.group == b.group && EqualConversionNames(a.code, b.code);
    }
};

// The text and the records of a large file run to megabytes, each filled once.
template <class T>
using LargeVector = std::vector<T, LargeBlockAllocator<T>>;

// The measurement names taken (compared as conversion names are), in a table over their list, as a
// large file names tens of thousands.
class TakenNames {
public:
    void Reserve(std::size_t count)
    {
        names_.reserve(count);
        table_.Reserve(count);
    }
    // False when an equal name is taken already.
    bool Insert(std::string_view name)
    {
        const auto at = [this](uint32_t position) { return names_[position]; };
        if (!table_.Insert(name, static_cast<uint32_t>(HashNoCase(name)), static_cast<uint32_t>(names_.size()), at))
            return false;
        names_.push_back(name);
        return true;
    }

private:
    std::vector<std::string_view> names_;
    NameTable<NoCaseEqual> table_;
};

struct LoadState {
    UserInteraction* owner = nullptr;
    int edition = 0;
    FileContents scratch;                  // the whole scratch file
    std::string_view text;                 // its bytes
    std::deque<std::string> normalised;    // commands that held line breaks or NUL bytes; names made storable
    LargeVector<LoadCommand> commands;
    LargeVector<LoadKey> keys;
    // -> index into keys, for the keys of conversions with more than kKeysWalked keys
    std::unordered_map<KeyName, uint32_t, KeyNameHash, KeyNameEqual> keyIndex;
    LargeVector<LoadGroup> groups;
    std::vector<SplitComment> splitComments;
    std::vector<std::vector<uint32_t>> files;  // the groups of each new store file, in order
    std::deque<std::string> existingNames;  // names of the store before this load
    TakenNames takenNames;
    std::string_view currentName;          // the last DCN value met, for the messages
    unsigned measurements = 0;
    std::vector<std::string> written;      // files this load wrote (removed again on failure)
};

bool IsCommandSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\x1A' || c == '\0';
}

bool StartsWithCommentCommand(std::string_view command)
{
    constexpr std::string_view kComment = "COMMENT:";
    return command.size() >= kComment.size() && EqualConversionNames(command.substr(0, kComment.size()), kComment);
}

// A command with line breaks or NUL bytes, as the command reader gives it: NULs dropped, every line
// break as CR LF.
std::string NormaliseCommand(std::string_view raw)
{
    std::string command;
    command.reserve(raw.size() + 8);
    for (const char c : raw) {
        if (c == '\0')
            continue;
        if (c == '\n' || c == '\r') {
            if (c == '\n' && !command.empty() && command.back() == '\r') {
                command.push_back('\n');
                continue;
            }
            command.append(c == '\n' ? "\r\n" : "\r");
            continue;
        }
        command.push_back(c);
    }
    return command;
}

// The commands of the scratch text, by the rules of the command reader: from the first character that
// is not white space through the next ';', blanks before the ';' removed, "COMMENT:" commands skipped,
// an unfinished last command dropped.
void ForEachScratchCommand(LoadState& state, const auto& take)
{
    const std::string_view text = state.text;
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && IsCommandSpace(text[pos]))
            ++pos;
        const void* semicolon = pos < text.size() ? std::memchr(text.data() + pos, ';', text.size() - pos) : nullptr;
        if (semicolon == nullptr)
            return;
        const auto end = static_cast<std::size_t>(static_cast<const char*>(semicolon) - text.data());
        std::string_view command = text.substr(pos, end - pos);
        pos = end + 1;
        const bool special = std::any_of(command.begin(), command.end(), [](char c) {
            return static_cast<unsigned char>(c) <= '\r' && (c == '\r' || c == '\n' || c == '\0');
        });
        if (special)
            command = state.normalised.emplace_back(NormaliseCommand(command));
        while (!command.empty() && command.back() == ' ')
            command.remove_suffix(1);
        if (!command.empty() && !StartsWithCommentCommand(command))
            take(command);
    }
}

// The group number of "C-n\...": the decimal number after the letter and '-'; 0 without one.
int GroupNumber(std::string_view command)
{
    if (command.size() < 3 || command[1] != '-')
        return 0;
    int number = 0;
    for (std::size_t i = 2; i < command.size() && command[i] >= '0' && command[i] <= '9'; ++i)
        number = number > 100000000 ? number : number * 10 + (command[i] - '0');
    return number;
}

// The conversion that each group number met now stands for. The numbers of a real file run from 1 to
// about its count of conversions and are held in a table; others (a hostile file's) in a map.
struct GroupIndex {
    LargeVector<uint32_t> dense;  // by number: 1 + the conversion, 0 for a number not met
    std::unordered_map<int, uint32_t> sparse;
    int lastNumber = -1;
    uint32_t lastIndex = 0;

    [[nodiscard]] uint32_t& Slot(int number)
    {
        if (number >= 0 && static_cast<std::size_t>(number) < dense.size())
            return dense[static_cast<std::size_t>(number)];
        return sparse[number];
    }
};

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool IsCommentCode(std::string_view code)
{
    return EqualConversionNames(code, "COM");
}

// Records one command: its conversion, code and value ("C-n\code:value").
void AddCommand(LoadState& state, GroupIndex& groupIndex, std::string_view command)
{
    const int number = GroupNumber(command);
    const std::size_t backslash = command.find('\\');
    const std::size_t codeStart = backslash == std::string_view::npos ? 0 : backslash + 1;
    const std::size_t colon = command.find(':', codeStart);
    const std::string_view code =
        command.substr(codeStart, colon == std::string_view::npos ? command.npos : colon - codeStart);
    LoadCommand loaded;
    loaded.text = code.data();
    loaded.codeLength = static_cast<uint32_t>(code.size());
    loaded.valueLength = colon == std::string_view::npos ? 0 : static_cast<uint32_t>(command.size() - colon - 1);
    const auto length = static_cast<long>(command.size() + 2);  // its ';' and line feed
    const bool names = loaded.valueLength != 0 && IsConversionNameCode(TrimBlanks(code));
    if (number != groupIndex.lastNumber || (names && state.groups[groupIndex.lastIndex].hasNameCommand)) {
        uint32_t& slot = groupIndex.Slot(number);
        const bool added = slot == 0;
        const bool repeats = !added && names && state.groups[slot - 1].hasNameCommand;
        if (added || repeats) {
            slot = static_cast<uint32_t>(state.groups.size()) + 1;
            LoadGroup group;
            group.number = number;
            group.repeatsNumber = repeats;
            state.groups.push_back(std::move(group));
        }
        groupIndex.lastNumber = number;
        groupIndex.lastIndex = slot - 1;
    }
    if (names)
        state.groups[groupIndex.lastIndex].hasNameCommand = true;
    loaded.group = groupIndex.lastIndex;
    LoadGroup& group = state.groups[loaded.group];
    const auto index = static_cast<uint32_t>(state.commands.size());
    if (group.lastCommand == kNone)
        group.firstCommand = index;
    else
        state.commands[group.lastCommand].next = index;
    group.lastCommand = index;
    group.bytes += length;
    if (IsCommentCode(code))
        group.commentBytes += length;
    state.commands.push_back(loaded);
}

void ParseScratchCommands(LoadState& state)
{
    const auto commands = static_cast<std::size_t>(std::count(state.text.begin(), state.text.end(), ';'));
    state.commands.reserve(commands);
    state.keys.reserve(commands);
    state.groups.reserve(commands / 8 + 16);  // a real conversion has eight or more commands
    GroupIndex groupIndex;
    groupIndex.dense.assign(commands / 4 + 1024, 0);
    ForEachScratchCommand(state, [&](std::string_view command) { AddCommand(state, groupIndex, command); });
}

// Deals the groups out to new store files, 25 group numbers to a file, in group-number order. Files are
// numbered without gaps even when the group numbers have gaps, so that no chunk is left unconverted.
void DealGroupsToFiles(LoadState& state)
{
    std::map<int, std::vector<uint32_t>> chunks;
    for (uint32_t g = 0; g < state.groups.size(); ++g)
        chunks[state.groups[g].number / kConversionGroupsPerChunk].push_back(g);
    for (auto& [chunk, groups] : chunks)
        state.files.push_back(std::move(groups));
}

long FileBytes(const LoadState& state, const std::vector<uint32_t>& file)
{
    long bytes = 0;
    for (const uint32_t g : file) {
        const LoadGroup& group = state.groups[g];
        bytes += group.bytes;
        if (group.commentToFile)
            bytes -= group.commentBytes;
    }
    return bytes;
}

// A file above the size limit keeps its first measurement, without its comment, and hands the others to a
// new file at the end; passes repeat until no file was split.
void SplitLargeConversionFiles(LoadState& state)
{
    for (bool moved = true; moved;) {
        moved = false;
        for (std::size_t f = 0; f < state.files.size(); ++f) {
            if (FileBytes(state, state.files[f]) <= kConversionFileLimit)
                continue;
            state.groups[state.files[f].front()].commentToFile = true;
            if (state.files[f].size() < 2)
                continue;
            std::vector<uint32_t> rest(state.files[f].begin() + 1, state.files[f].end());
            state.files[f].resize(1);
            state.files.push_back(std::move(rest));
            moved = true;
        }
    }
}

// The code of a key line must not read as another kind of INI line, nor be one of the store's own keys.
bool IsStorableCode(std::string_view code)
{
    if (code.empty() || code.front() == '[' || code.front() == ';' || code.front() == '#')
        return false;
    for (const char* own : {kKeyEuTemplate, kKeyVexaCmd, kKeyChg})
        if (EqualConversionNames(code, own))
            return false;
    return std::none_of(code.begin(), code.end(), [](char c) {
        return c == '=' || static_cast<unsigned char>(c) < 0x20;
    });
}

// A text from the file as the log shows it: its first 80 characters, then "..." when it is longer.
std::string Shown(std::string_view text)
{
    std::string shown(text.substr(0, kShownValueLength));
    if (text.size() > kShownValueLength)
        shown += "...";
    return shown;
}

// "C-n\code:value" of a command, bounded for the log.
std::string ShownCommand(const LoadState& state, const LoadCommand& command)
{
    return FormatText("C-%d\\%s:%s", state.groups[command.group].number, Shown(command.Code()).c_str(),
                      Shown(command.Value()).c_str());
}

std::string_view ShownName(std::string_view name)
{
    return name.empty() ? std::string_view("<name not defined>") : name;
}

void LogUnstorable(LoadState& state, const std::string& what)
{
    WriteMessageToFile(state.owner, kErrorLogName, kMsgUnableTo, kCaptionErrorReadingConversions,
                       "store", what);
    Globals().changed = true;
}

// A DCN value as a section name can hold it: line breaks as the store keeps them (0x14, 0x15), without
// the outer blanks that the INI functions would trim anyway.
std::string_view StorableName(LoadState& state, std::string_view value)
{
    if (value.find_first_of("\r\n") != std::string_view::npos) {
        std::string escaped(value);
        std::replace(escaped.begin(), escaped.end(), '\r', '\x14');
        std::replace(escaped.begin(), escaped.end(), '\n', '\x15');
        value = state.normalised.emplace_back(std::move(escaped));
    }
    const auto trimmed = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
    while (!value.empty() && trimmed(value.front()))
        value.remove_prefix(1);
    while (!value.empty() && trimmed(value.back()))
        value.remove_suffix(1);
    return value;
}

// A DCN command: the group's measurement name (outer blanks trimmed, cut when too long), unless it is
// blank or taken.
void TakeNameCommand(LoadState& state, uint32_t index, std::size_t fileNumber, std::size_t fileCount)
{
    const LoadCommand& command = state.commands[index];
    LoadGroup& group = state.groups[command.group];
    std::string_view name = StorableName(state, command.Value());
    if (name.empty()) {
        AppendLogNote(kErrorLogName, FormatText("Blank measurement name: '%s' names no measurement. It is not kept.",
                                                ShownCommand(state, command).c_str()));
        return;
    }
    const bool trimmed = name.size() != command.Value().size();
    if (name.size() > kMaxConversionNameLength) {
        name = StorableName(state, name.substr(0, kMaxConversionNameLength));
        WriteMessageToFile(state.owner, kErrorLogName, kMsgNameTooLong, kCaptionErrorReadingConversions,
                           group.number, command.Code(), command.Value(), name);
    } else if (trimmed) {
        AppendLogNote(kErrorLogName,
                      FormatText("Measurement name trimmed: the name of '%s' began or ended with blanks, which a "
                                 "measurement name cannot keep. It is stored as '%.*s'.",
                                 ShownCommand(state, command).c_str(), static_cast<int>(name.size()), name.data()));
    }
    state.currentName = name;
    if (group.named || group.rejected)
        return;
    if (group.repeatsNumber)
        AppendLogNote(kErrorLogName,
                      FormatText("Group number given twice: '%s' follows another measurement under the same group "
                                 "number. It is kept as a conversion of its own.",
                                 ShownCommand(state, command).c_str()));
    if (!IsValidConversionName(name)) {
        group.rejected = true;
        LogUnstorable(state, FormatText("the conversion of measurement '%s': its name cannot be stored. It has been "
                                        "removed.", Shown(name).c_str()));
        return;
    }
    if (!state.takenNames.Insert(name)) {
        group.rejected = true;
        WriteMessageToFile(state.owner, kErrorLogName, kMsgDuplicateMeasurement,
                           kCaptionErrorReadingConversions, name);
        Globals().changed = true;
        return;
    }
    group.named = true;
    group.name = name;
    group.nameCommand = index;
    ++state.measurements;
    if (OncePerSecond()) {
        SetStatusText(state.owner, 2, FormatText("Initializing Data Conversion Info. Measurement #%u: %.*s",
                                                 state.measurements, static_cast<int>(name.size()), name.data()));
        SetProgress(state.owner, static_cast<int>(fileNumber * 100 / std::max<std::size_t>(fileCount, 1)));
    }
}

// A later value of a code replaces the earlier one (INI semantics); the earlier one is lost, so say so.
void LogReplacedValue(LoadState& state, int group, std::string_view earlierCode, std::string_view earlierValue,
                      std::string_view laterCode, std::string_view laterValue)
{
    if (earlierValue == laterValue)
        return;
    AppendLogNote(kErrorLogName,
                  FormatText("Repeated code: 'C-%d\\%s:%s' is replaced by the later 'C-%d\\%s:%s' (measurement "
                             "'%s'). The earlier value is not kept.",
                             group, Shown(earlierCode).c_str(), Shown(earlierValue).c_str(), group,
                             Shown(laterCode).c_str(), Shown(laterValue).c_str(),
                             Shown(ShownName(state.currentName)).c_str()));
    Globals().changed = true;
}

std::string_view KeyCode(const LoadState& state, const LoadKey& key)
{
    return TrimBlanks(state.commands[key.codeCommand].Code());
}

std::string_view KeyValue(const LoadState& state, const LoadKey& key)
{
    return state.commands[key.valueCommand].Value().substr(0, key.valueLength);
}

// The key of |code| that conversion |g| already holds, or kNone.
uint32_t FindKey(const LoadState& state, uint32_t g, std::string_view code)
{
    const LoadGroup& group = state.groups[g];
    if (group.keyCount > kKeysWalked) {
        const auto found = state.keyIndex.find(KeyName{g, code});
        return found == state.keyIndex.end() ? kNone : found->second;
    }
    for (uint32_t k = group.firstKey; k != kNone; k = state.keys[k].next)
        if (EqualConversionNames(KeyCode(state, state.keys[k]), code))
            return k;
    return kNone;
}

// Any other command: a key of its group's section (a later value of the same code replaces the earlier).
void TakeKeyCommand(LoadState& state, uint32_t index)
{
    const LoadCommand& command = state.commands[index];
    LoadGroup& group = state.groups[command.group];
    const std::string_view code = TrimBlanks(command.Code());
    std::string_view value = command.Value();
    if (!CheckConversionFieldLength(state.owner, kErrorLogName, group.number, state.currentName, code, value,
                                    state.edition))
        Globals().changed = true;
    if (group.commentToFile && IsCommentCode(code)) {
        if (group.splitComment == kNone) {
            group.splitComment = static_cast<uint32_t>(state.splitComments.size());
            state.splitComments.emplace_back();
        }
        SplitComment& comment = state.splitComments[group.splitComment];
        if (!comment.text.empty())
            LogReplacedValue(state, group.number, comment.code, comment.text, code, value);
        comment = {code, value};
        group.order = std::min(group.order, index);
        return;
    }
    if (!IsStorableCode(code)) {
        LogUnstorable(state, FormatText("the command 'C-%d\\%s': its code cannot be kept. It has been removed.",
                                        group.number, Shown(code).c_str()));
        return;
    }
    const auto key = static_cast<uint32_t>(state.keys.size());
    if (const uint32_t earlierKey = FindKey(state, command.group, code); earlierKey != kNone) {
        LoadKey& earlier = state.keys[earlierKey];
        LogReplacedValue(state, group.number, KeyCode(state, earlier), KeyValue(state, earlier), code, value);
        earlier.valueCommand = index;
        earlier.valueLength = static_cast<uint32_t>(value.size());
        return;
    }
    state.keys.push_back({index, index, static_cast<uint32_t>(value.size()), kNone});
    if (++group.keyCount == kKeysWalked + 1) {
        for (uint32_t k = group.firstKey; k != kNone; k = state.keys[k].next)
            state.keyIndex.emplace(KeyName{command.group, KeyCode(state, state.keys[k])}, k);
    }
    if (group.keyCount > kKeysWalked)
        state.keyIndex.emplace(KeyName{command.group, code}, key);
    if (group.lastKey == kNone)
        group.firstKey = key;
    else
        state.keys[group.lastKey].next = key;
    group.lastKey = key;
    group.order = std::min(group.order, index);
}

// The commands of one new store file in file order.
std::vector<uint32_t> FileCommands(const LoadState& state, const std::vector<uint32_t>& file)
{
    std::vector<uint32_t> commands;
    for (const uint32_t g : file)
        for (uint32_t c = state.groups[g].firstCommand; c != kNone; c = state.commands[c].next)
            commands.push_back(c);
    if (file.size() > 1)
        std::sort(commands.begin(), commands.end());
    return commands;
}

// Reads every command of every new file into names and keys; false when the user cancelled.
bool BuildConversionSections(LoadState& state)
{
    SetProgress(state.owner, 0);
    SetStatusText(state.owner, 2, "Initializing PCM Data Conversion Information...");
    uint32_t polled = 0;
    for (std::size_t f = 0; f < state.files.size(); ++f) {
        for (const uint32_t index : FileCommands(state, state.files[f])) {
            if (polled++ % kCancelPollInterval == 0 && CancelRequested(state.owner))
                return false;
            const LoadCommand& command = state.commands[index];
            if (command.valueLength == 0) {
                AppendLogNote(kErrorLogName, FormatText("Empty value: '%s' holds no value. It is not kept.",
                                                        ShownCommand(state, command).c_str()));
                continue;
            }
            if (IsConversionNameCode(TrimBlanks(command.Code())))
                TakeNameCommand(state, index, f, state.files.size());
            else
                TakeKeyCommand(state, index);
        }
    }
    return true;
}

// A conversion without a name cannot be stored: its commands are named in the log, so that nothing goes
// without a word.
void LogUnnamedGroups(const LoadState& state)
{
    constexpr std::size_t kShownCommandsLength = 400;
    for (const LoadGroup& group : state.groups) {
        if (group.named || group.rejected || group.firstCommand == kNone)
            continue;
        std::string commands;
        unsigned count = 0;
        for (uint32_t c = group.firstCommand; c != kNone; c = state.commands[c].next, ++count) {
            if (commands.size() < kShownCommandsLength)
                commands.append(commands.empty() ? "" : " ").append(ShownCommand(state, state.commands[c])).append(";");
            else if (!commands.ends_with("..."))
                commands.append(" ...");
        }
        AppendLogNote(kErrorLogName, FormatText("No measurement name: group C-%d has no DCN command naming a "
                                                "measurement, so its %u command(s) cannot be kept: %s",
                                                group.number, count, commands.c_str()));
    }
}

std::string_view SplitCommentText(const LoadState& state, const LoadGroup& group)
{
    return group.splitComment == kNone ? std::string_view() : state.splitComments[group.splitComment].text;
}

// A measurement whose comment was moved out keeps it in its entry when the comment is all it holds, so
// that the entry does not vanish.
bool KeepsCommentKey(const LoadState& state, const LoadGroup& group)
{
    return !group.HasKeys() && !SplitCommentText(state, group).empty();
}

// A measurement named and nothing else keeps its entry through the default conversion type, which the
// writer writes for it anyway: an entry without keys would count as absent.
bool KeepsTypeKey(const LoadState& state, const LoadGroup& group)
{
    return !group.HasKeys() && SplitCommentText(state, group).empty();
}

// A key line: line breaks of a command that held them stored escaped, the value guarded when the INI
// functions would trim it.
void AppendKeyLine(std::string& text, std::string_view code, std::string_view value, bool escape)
{
    text.append(code).push_back('=');
    const std::size_t start = text.size();
    text.append(value);
    if (escape) {
        std::replace(text.begin() + static_cast<long>(start), text.end(), '\r', '\x14');
        std::replace(text.begin() + static_cast<long>(start), text.end(), '\n', '\x15');
    }
    if (const std::string_view stored = std::string_view(text).substr(start); ConversionValueNeedsGuard(stored))
        text.replace(start, std::string::npos, EncodeConversionValue(stored));
    text.push_back('\n');
}

// The INI text of one new store file: its named groups, in the order of their first key (of their name
// when they hold no key).
std::string SectionText(const LoadState& state, const std::vector<uint32_t>& file)
{
    std::vector<uint32_t> order;
    for (const uint32_t g : file)
        if (state.groups[g].named)
            order.push_back(g);
    const auto position = [&](uint32_t g) {
        return state.groups[g].order != kNone ? state.groups[g].order : state.groups[g].nameCommand;
    };
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return position(a) < position(b); });
    std::string text;
    for (const uint32_t g : order) {
        const LoadGroup& group = state.groups[g];
        text.push_back('[');
        text.append(group.name).append("]\n");
        const bool escape = !state.normalised.empty();
        for (uint32_t k = group.firstKey; k != kNone; k = state.keys[k].next)
            AppendKeyLine(text, KeyCode(state, state.keys[k]), KeyValue(state, state.keys[k]), escape);
        if (KeepsCommentKey(state, group))
            AppendKeyLine(text, "COM", SplitCommentText(state, group), escape);
        if (KeepsTypeKey(state, group))
            AppendKeyLine(text, "DCT", "NON", false);
    }
    return text;
}

bool WriteLoadedFile(LoadState& state, const std::string& path, const std::string& bytes)
{
    FileStream file = FileStream::Open(path, "wb");  // also drops a cached copy of the file
    if (file)
        state.written.push_back(path);
    bool ok = static_cast<bool>(file) && file.Write(bytes);
    ok = file.Close() && ok;
    if (ok)
        return true;
    const std::string name = std::filesystem::path(path).filename().string();
    WriteMessageToFile(state.owner, kErrorLogName, kMsgUnableTo, kCaptionErrorReadingConversions,
                       "Write/Create", name);
    DisplayErrorMessage(state.owner, kMsgUnableTo, kCaptionErrorReadingConversions, kButtonsOk | kIconStop,
                        "Write/Create", name);
    return false;
}

// Writes the new store files and the comment files of split measurements; false when one failed.
bool WriteConversionSections(LoadState& state, const std::string& folder, long first)
{
    for (std::size_t f = 0; f < state.files.size(); ++f) {
        const std::string path = folder + ConversionFileName(first + static_cast<long>(f));
        if (!WriteLoadedFile(state, path, SectionText(state, state.files[f])))
            return false;
        for (const uint32_t g : state.files[f]) {
            const LoadGroup& group = state.groups[g];
            if (!group.named || !group.HasKeys() || SplitCommentText(state, group).empty())
                continue;
            std::string comment(SplitCommentText(state, group));
            std::replace(comment.begin(), comment.end(), '\r', '\x14');
            std::replace(comment.begin(), comment.end(), '\n', '\x15');
            if (!WriteLoadedFile(state, folder + ConversionCommentFileName(group.name, false), comment))
                return false;
        }
    }
    return true;
}

void RemoveWrittenFiles(const LoadState& state)
{
    for (const std::string& path : state.written) {
        SyncProfileBeforeFileAccess(path, true);
        std::error_code error;
        std::filesystem::remove(path, error);
    }
}

// The names of the store before this load: a measurement keeps its one entry.
void TakeExistingNames(LoadState& state, const std::string& folder, long first)
{
    for (long i = 0; i < first; ++i)
        for (std::string& name : ProfileSectionNames(folder + ConversionFileName(i)))
            (void)state.takenNames.Insert(state.existingNames.emplace_back(std::move(name)));
}

void DeleteScratchFiles(const std::string& folder)
{
    for (const char* name : {kConversionScratch, kConversionScratch2}) {
        const std::string path = folder + name;
        SyncProfileBeforeFileAccess(path, true);
        std::error_code error;
        std::filesystem::remove(path, error);
    }
}

}  // namespace

bool CheckConversionFieldLength(UserInteraction* owner, const char* logName, int group, std::string_view name,
                                std::string_view code, std::string_view& value, int edition)
{
    const std::size_t limit = ConversionFieldLimit(code, edition);
    if (limit == 0 || value.size() <= limit)
        return true;
    // A coded field whose value does not begin with one of its codes holds something this program does
    // not understand: cutting it would turn it into another value.
    if (IsUnknownCodedValue(code, value.substr(0, limit))) {
        AppendLogNote(logName, FormatText("Unknown value kept whole: 'C-%d\\%s:%s' (measurement '%s') is none of "
                                          "the codes of its field, and cut to %d characters it would read as "
                                          "another value.",
                                          group, Shown(code).c_str(), Shown(value).c_str(),
                                          Shown(ShownName(name)).c_str(), static_cast<int>(limit)));
        return true;
    }
    WriteMessageToFile(owner, logName, kMsgFieldTooLong, kCaptionErrorReadingConversions, ShownName(name), group,
                       code, Shown(value), static_cast<int>(limit));
    // Blanks left at the end of the cut ("SP " of "SP  - Special Processing") are no part of the value.
    value = value.substr(0, limit);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    return false;
}

bool LoadConversionStore(UserInteraction* owner, int edition)
{
    const std::string folder = WorkFolderPath();
    if (folder.empty())
        return false;
    const long first = CountConversionFiles(folder);
    const ErrorLogSession logSession(kErrorLogName);
    LoadState state;
    state.owner = owner;
    state.edition = edition;
    if (!state.scratch.Load(folder + kConversionScratch))
        return false;
    state.text = state.scratch.Bytes();
    DeleteScratchFiles(folder);
    ParseScratchCommands(state);
    state.takenNames.Reserve(state.groups.size());
    DealGroupsToFiles(state);
    SplitLargeConversionFiles(state);
    TakeExistingNames(state, folder, first);
    const bool built = BuildConversionSections(state);
    if (built)
        LogUnnamedGroups(state);
    const bool loaded = built && WriteConversionSections(state, folder, first);
    if (!loaded)
        RemoveWrittenFiles(state);
    SetProgress(owner, 0);
    if (loaded)
        CompactConversionFiles(owner);
    return loaded;
}

}  // namespace vexa

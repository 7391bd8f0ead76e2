// src/pcm/pcm_d_kept.cpp: saving and reading the kept D group text, and renumbering a measurement's commands.
#include "pcm/pcm_d_kept.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <iterator>
#include <utility>

#include "document/work_folder.h"
#include "pcm/even_step.h"
#include "platform/file_stream.h"
#include "platform/text_format.h"

namespace vexa {

namespace {

// Words beyond any minor frame are not enumerated (a range read from a file is bounded so).
constexpr int kMaxKeptWord = 4096;

// Every entry is one tag character, the decimal length of its text, a blank, the text and a line
// feed, so that any byte of a command survives: "L4 LINK", "G13 D-1\XYZ:abc;", "+16 D-1\MN-1-1:ALT;".
// A measurement opens with "M", its kind, its list, 0 and its name ("MP1 0 3 ALT"); the fingerprints of
// the placed ones follow all entries ("F0 P 1c2d...": ordinal, kind, fingerprint in hexadecimal).

// Appends the length of |text|, a blank, the text and a line feed to |out|, without a text of its
// own (the kept text of a large group has hundreds of thousands of entries).
void AppendSized(std::string& out, std::string_view text)
{
    char length[24];
    const auto [end, error] = std::to_chars(length, length + sizeof length, text.size());
    (void)error;
    out.append(length, static_cast<size_t>(end - length));
    out += ' ';
    out.append(text);
    out += '\n';
}

void AppendEntry(std::string& out, char tag, std::string_view text)
{
    out += tag;
    AppendSized(out, text);
}

// Reads the text of an entry at |pos| (its length, a blank, the text, a line feed); false when the
// file is cut short.
[[nodiscard]] bool TakeText(const std::string& bytes, size_t& pos, std::string& text)
{
    char* end = nullptr;
    const unsigned long long length = std::strtoull(bytes.c_str() + pos, &end, 10);
    pos = static_cast<size_t>(end - bytes.c_str());
    if (pos >= bytes.size() || bytes[pos] != ' ' || length > bytes.size() - pos - 1)
        return false;
    text = bytes.substr(pos + 1, static_cast<size_t>(length));
    pos += 1 + static_cast<size_t>(length);
    if (pos >= bytes.size() || bytes[pos] != '\n')
        return false;
    ++pos;
    return true;
}

[[nodiscard]] bool ParseMeasurementHead(const std::string& bytes, size_t& pos, KeptMeasurement& m)
{
    if (pos >= bytes.size())
        return false;
    const char kind = bytes[pos++];
    if (kind != 'P' && kind != 'R' && kind != 'U' && kind != 'B')
        return false;
    m.kind = static_cast<KeptKind>(kind);
    char* end = nullptr;
    m.list = static_cast<int>(std::strtol(bytes.c_str() + pos, &end, 10));
    m.fingerprint = std::strtoull(end, &end, 16);
    pos = static_cast<size_t>(end - bytes.c_str());
    while (pos < bytes.size() && bytes[pos] == ' ')
        ++pos;
    return TakeText(bytes, pos, m.name);
}

// "F" entries: the ordinal of a measurement entry, its kind and its fingerprint, written when the
// text was finished.
[[nodiscard]] bool ParseFingerprint(const std::string& bytes, size_t& pos, KeptMeasurementGroup& group)
{
    char* end = nullptr;
    const unsigned long long k = std::strtoull(bytes.c_str() + pos, &end, 10);
    if (k >= group.measurements.size() || *end != ' ' || (end[1] != 'P' && end[1] != 'R'))
        return false;
    KeptMeasurement& m = group.measurements[static_cast<size_t>(k)];
    m.kind = static_cast<KeptKind>(end[1]);
    m.fingerprint = std::strtoull(end + 2, &end, 16);
    pos = static_cast<size_t>(end - bytes.c_str());
    if (pos >= bytes.size() || bytes[pos] != '\n')
        return false;
    ++pos;
    return true;
}

[[nodiscard]] bool ParseKept(const std::string& bytes, KeptMeasurementGroup& group)
{
    size_t pos = 0;
    while (pos < bytes.size()) {
        const char tag = bytes[pos++];
        std::string text;
        switch (tag) {
        case 'L':
            if (!TakeText(bytes, pos, group.linkName))
                return false;
            break;
        case 'G':
            if (!TakeText(bytes, pos, text))
                return false;
            group.groupCommands.push_back(std::move(text));
            break;
        case 'M':
            group.measurements.emplace_back();
            if (!ParseMeasurementHead(bytes, pos, group.measurements.back()))
                return false;
            break;
        case 'F':
            if (!ParseFingerprint(bytes, pos, group))
                return false;
            break;
        case '+':
        case '?':
            if (group.measurements.empty() || !TakeText(bytes, pos, text))
                return false;
            group.measurements.back().commands.push_back({std::move(text), tag == '+'});
            break;
        default:
            return false;
        }
    }
    return true;
}

[[nodiscard]] bool ScanNumber(const std::string& text, size_t& pos)
{
    const size_t start = pos;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])))
        ++pos;
    return pos > start;
}

}  // namespace

// The text goes to the file in blocks of about this size.
constexpr size_t kKeptBlock = 1 << 16;

KeptTextBuilder& KeptTextBuilder::operator=(KeptTextBuilder&& other) noexcept
{
    if (this != &other) {
        Discard();
        file_ = std::move(other.file_);
        d_ = other.d_;
        block_ = std::move(other.block_);
        group_ = std::move(other.group_);
        heads_ = std::move(other.heads_);
    }
    return *this;
}

KeptTextBuilder::~KeptTextBuilder()
{
    Discard();
}

void KeptTextBuilder::Discard()
{
    if (!file_)
        return;
    (void)file_.Close();
    DeleteKeptMeasurementGroup(d_);
}

void KeptTextBuilder::Flush(bool always)
{
    if (!always && block_.size() < kKeptBlock)
        return;
    (void)file_.Write(block_);
    block_.clear();
}

bool KeptTextBuilder::Start(int d, const std::string& linkName)
{
    Discard();
    d_ = d;
    block_.clear();
    block_.reserve(kKeptBlock + 1024);
    group_.clear();
    heads_.clear();
    file_ = FileStream::Open(WorkFilePath(kWorkFileKeptMeasurements, d), "wb");
    AppendEntry(block_, 'L', linkName);
    return static_cast<bool>(file_);
}

size_t KeptTextBuilder::BeginMeasurement(KeptKind kind, int list, const std::string& name)
{
    const char tag = static_cast<char>(kind);
    heads_.push_back({0, tag, kind == KeptKind::Placed});
    block_ += FormatText("M%c%d 0 ", tag, list);
    AppendSized(block_, name);
    Flush(false);
    return heads_.size() - 1;
}

void KeptTextBuilder::AddCommand(std::string_view command, bool known)
{
    AppendEntry(block_, known ? '+' : '?', command);
    Flush(false);
}

void KeptTextBuilder::AddGroupCommand(std::string_view command)
{
    AppendEntry(group_, 'G', command);
}

void KeptTextBuilder::SetFingerprint(size_t handle, std::uint64_t fingerprint)
{
    if (handle < heads_.size())
        heads_[handle].fingerprint = fingerprint;
}

void KeptTextBuilder::SetRepaired(size_t handle)
{
    if (handle < heads_.size())
        heads_[handle].kind = static_cast<char>(KeptKind::Repaired);
}

bool KeptTextBuilder::Finish()
{
    if (!file_)
        return false;
    block_ += group_;
    // The fingerprints follow the entries, so that nothing written has to be rewritten.
    for (size_t k = 0; k < heads_.size(); ++k)
        if (heads_[k].placed)
            block_ += FormatText("F%zu %c %016llx\n", k, heads_[k].kind,
                                 static_cast<unsigned long long>(heads_[k].fingerprint));
    Flush(true);
    const bool written = file_.Close();
    if (!written)
        DeleteKeptMeasurementGroup(d_);
    return written;
}

bool LoadKeptMeasurementGroup(KeptMeasurementGroup& group, int d, const std::string& linkName)
{
    group = KeptMeasurementGroup{};
    FileStream file = OpenWorkFile(kWorkFileKeptMeasurements, "rb", d);
    if (!file)
        return false;
    std::string bytes;
    char buffer[8192];
    for (size_t n = 0; (n = std::fread(buffer, 1, sizeof buffer, file.Get())) > 0;)
        bytes.append(buffer, n);
    if (!ParseKept(bytes, group) || group.linkName != linkName) {
        group = KeptMeasurementGroup{};
        return false;
    }
    return true;
}

void DeleteKeptMeasurementGroup(int d)
{
    (void)DeleteWorkFiles(nullptr, kWorkFileKeptMeasurements, d);
}

std::string RenumberMeasurementCommand(const std::string& command, const std::string& prefix, int list,
                                       int measurement)
{
    const size_t backslash = command.find('\\');
    const size_t codeEnd = std::min(command.find(':'), command.find(';'));
    if (backslash == std::string::npos || (codeEnd != std::string::npos && codeEnd < backslash))
        return command;
    const size_t dash = command.find('-', backslash);
    if (dash == std::string::npos || dash > codeEnd)
        return command;
    size_t pos = dash + 1;
    if (!ScanNumber(command, pos) || pos >= command.size() || command[pos] != '-')
        return command;
    ++pos;
    if (!ScanNumber(command, pos))
        return command;
    const std::string ownPrefix = command.substr(0, backslash + 1);
    const bool samePrefix = ::strcasecmp(ownPrefix.c_str(), prefix.c_str()) == 0;
    const std::string& head = samePrefix ? ownPrefix : prefix;
    const std::string numbers = FormatText("-%d-%d", list, measurement);
    // Made in one piece: the commit renumbers every command of every measurement it writes back.
    std::string renumbered;
    renumbered.reserve(head.size() + (dash - backslash - 1) + numbers.size() + (command.size() - pos));
    renumbered.append(head).append(command, backslash + 1, dash - backslash - 1).append(numbers).append(command, pos);
    return renumbered;
}

namespace {

// The parts of a fragment command: the code's letters, its four indices and where its value lies.
struct FragmentCommand {
    std::string base;
    int indices[4] = {0, 0, 0, 0};
    size_t valueStart = 0;
    size_t valueEnd = 0;
    int value = 0;
};

[[nodiscard]] bool ParseFragmentCommand(std::string_view command, FragmentCommand& out)
{
    const size_t backslash = command.find('\\');
    const size_t colon = command.find(':');
    if (backslash == std::string_view::npos || colon == std::string_view::npos || colon < backslash)
        return false;
    size_t pos = backslash + 1;
    while (pos < colon && std::isalpha(static_cast<unsigned char>(command[pos])))
        out.base += static_cast<char>(std::toupper(static_cast<unsigned char>(command[pos++])));
    for (int& index : out.indices) {
        if (pos >= colon || command[pos] != '-')
            return false;
        const auto [end, error] = std::from_chars(command.data() + pos + 1, command.data() + colon, index);
        if (error != std::errc() || end == command.data() + pos + 1)
            return false;
        pos = static_cast<size_t>(end - command.data());
    }
    if (pos != colon)
        return false;
    out.valueStart = colon + 1;
    out.valueEnd = std::min(command.find(';', colon), command.size());
    size_t start = out.valueStart;
    while (start < out.valueEnd && command[start] == ' ')
        ++start;
    const auto [end, error] = std::from_chars(command.data() + start, command.data() + out.valueEnd, out.value);
    return error == std::errc() && end != command.data() + start;
}

[[nodiscard]] KeptFragment& FragmentOf(std::vector<KeptFragment>& fragments, int location, int fragment)
{
    for (KeptFragment& f : fragments)
        if (f.location == location && f.fragment == fragment)
            return f;
    fragments.push_back({});
    fragments.back().location = location;
    fragments.back().fragment = fragment;
    return fragments.back();
}

}  // namespace

void AddKeptFragmentCommand(std::vector<KeptFragment>& fragments, std::string_view command)
{
    FragmentCommand c;
    if (!ParseFragmentCommand(command, c))
        return;
    static constexpr std::pair<const char*, int KeptFragment::*> kFields[] = {
        {"WP", &KeptFragment::startWord},   {"WI", &KeptFragment::wordInterval}, {"EWP", &KeptFragment::endWord},
        {"FP", &KeptFragment::startFrame},  {"FI", &KeptFragment::frameInterval}, {"EFP", &KeptFragment::endFrame}};
    for (const auto& [base, field] : kFields)
        if (c.base == base) {
            KeptFragment& f = FragmentOf(fragments, c.indices[2], c.indices[3]);
            f.*field = c.value;
            return;
        }
}

std::vector<int> KeptFragmentWords(const KeptFragment& f, int lastWord)
{
    std::vector<int> words{f.startWord};
    if (f.wordInterval <= 0)
        return words;
    const int end = std::min(f.endWord >= 0 ? f.endWord : lastWord, kMaxKeptWord);
    for (int word = f.startWord + f.wordInterval; word <= end; word += f.wordInterval)
        words.push_back(word);
    return words;
}

int KeptFragmentLastFrame(const KeptFragment& f)
{
    return f.endFrame >= 0 ? std::max(f.endFrame, f.startFrame) : f.startFrame;
}

std::set<int> KeptLocationsBeyond(const std::vector<KeptFragment>& fragments, int lastFrame)
{
    std::set<int> beyond;
    for (const KeptFragment& f : fragments)
        if (f.startFrame > lastFrame)
            beyond.insert(f.location);
    return beyond;
}

namespace {

// The code of a measurement command split after its prefix: the letters before the first '-' ("MNF\N")
// and where each index lies; the value is read as a number when it is one.
struct IndexedCommand {
    std::string base;
    std::vector<std::pair<size_t, size_t>> spans;  // each index's first character and its end
    std::vector<int> indices;
    size_t valueStart = 0;
    size_t valueEnd = 0;
    bool numeric = false;
    int value = 0;
};

[[nodiscard]] bool ParseIndexedCommand(std::string_view command, IndexedCommand& out)
{
    const size_t backslash = command.find('\\');
    const size_t colon = command.find(':');
    if (backslash == std::string_view::npos || colon == std::string_view::npos || colon < backslash)
        return false;
    const size_t dash = command.find('-', backslash);
    if (dash == std::string_view::npos || dash > colon)
        return false;
    for (size_t at = backslash + 1; at < dash; ++at)
        out.base += static_cast<char>(std::toupper(static_cast<unsigned char>(command[at])));
    for (size_t pos = dash; pos < colon;) {
        int index = 0;
        if (command[pos] != '-')
            return false;
        const auto [end, error] = std::from_chars(command.data() + pos + 1, command.data() + colon, index);
        if (error != std::errc() || end == command.data() + pos + 1)
            return false;
        const size_t next = static_cast<size_t>(end - command.data());
        out.spans.emplace_back(pos + 1, next);
        out.indices.push_back(index);
        pos = next;
    }
    out.valueStart = colon + 1;
    out.valueEnd = std::min(command.find(';', colon), command.size());
    const auto [end, error] =
        std::from_chars(command.data() + out.valueStart, command.data() + out.valueEnd, out.value);
    out.numeric = error == std::errc() && end == command.data() + out.valueEnd;
    return true;
}

}  // namespace

std::vector<KeptDCommand> EndKeptFramesAt(const std::vector<KeptDCommand>& commands, int lastFrame)
{
    std::vector<KeptFragment> fragments;
    for (const KeptDCommand& command : commands)
        AddKeptFragmentCommand(fragments, command.text);
    const std::set<int> gone = KeptLocationsBeyond(fragments, lastFrame);
    const auto goneBefore = [&gone](int location) {
        return static_cast<int>(std::distance(gone.begin(), gone.lower_bound(location)));
    };
    std::vector<KeptDCommand> out;
    out.reserve(commands.size());
    for (const KeptDCommand& command : commands) {
        IndexedCommand c;
        if (!ParseIndexedCommand(command.text, c)) {
            out.push_back(command);
            continue;
        }
        std::string text = command.text;
        if (c.indices.size() == 2 && c.base == "MML\\N" && c.numeric) {
            const int count = c.value - goneBefore(c.value + 1);
            if (count != c.value)
                text = text.substr(0, c.valueStart) + std::to_string(count) + text.substr(c.valueEnd);
        } else if (c.indices.size() == 3 || c.indices.size() == 4) {
            const int location = c.indices[2];
            if (gone.contains(location))
                continue;  // the location goes with every command of its own
            // The value first: the index lies before it.
            if (c.indices.size() == 4 && c.base == "EFP" && c.numeric && c.value > lastFrame)
                text = text.substr(0, c.valueStart) + std::to_string(lastFrame) + text.substr(c.valueEnd);
            if (const int before = goneBefore(location); before > 0) {
                const auto [first, end] = c.spans[2];
                text = text.substr(0, first) + std::to_string(location - before) + text.substr(end);
            }
        }
        out.push_back({std::move(text), command.known});
    }
    return out;
}

std::vector<KeptDCommand> MoveKeptWords(const std::vector<KeptDCommand>& commands, const std::vector<int>& wordNow,
                                        int lastWordRead, int lastWordNow)
{
    std::vector<KeptFragment> fragments;
    for (const KeptDCommand& command : commands)
        AddKeptFragmentCommand(fragments, command.text);
    const auto now = [&wordNow](int word) {
        return word >= 0 && word < static_cast<int>(wordNow.size()) ? wordNow[static_cast<size_t>(word)] : word;
    };
    // The start, interval and end each fragment takes now.
    std::vector<KeptFragment> moved = fragments;
    for (KeptFragment& f : moved) {
        if (f.startWord < 0)
            continue;
        std::vector<int> words;
        for (const int word : KeptFragmentWords(f, lastWordRead))
            if (now(word) >= 0)
                words.push_back(now(word));
        std::sort(words.begin(), words.end());
        if (words.empty())
            continue;
        f.startWord = words.front();
        // An end word without an interval names a word of its own: it moves as that word does.
        if (f.endWord >= 0)
            f.endWord = f.wordInterval > 0 || now(f.endWord) < 0 ? words.back() : now(f.endWord);
        if (const int step = EvenStep(words); step > 0 && (f.endWord >= 0 || words.back() == lastWordNow))
            f.wordInterval = step;
    }
    std::vector<KeptDCommand> out;
    out.reserve(commands.size());
    for (const KeptDCommand& command : commands) {
        FragmentCommand c;
        out.push_back(command);
        if (!ParseFragmentCommand(command.text, c) || (c.base != "WP" && c.base != "WI" && c.base != "EWP"))
            continue;
        for (size_t k = 0; k < fragments.size(); ++k) {
            if (fragments[k].location != c.indices[2] || fragments[k].fragment != c.indices[3])
                continue;
            const KeptFragment& f = moved[k];
            const int value = c.base == "WP" ? f.startWord : c.base == "WI" ? f.wordInterval : f.endWord;
            if (value != c.value && value >= 0)
                out.back().text = command.text.substr(0, c.valueStart) + std::to_string(value) +
                                  command.text.substr(c.valueEnd);
        }
    }
    return out;
}

std::uint64_t TextFingerprint(std::string_view text)
{
    return ExtendFingerprint(14695981039346656037ULL, text);
}

std::uint64_t ExtendFingerprint(std::uint64_t fingerprint, std::string_view more)
{
    for (const char c : more) {
        fingerprint ^= static_cast<unsigned char>(c);
        fingerprint *= 1099511628211ULL;
    }
    return fingerprint;
}

}  // namespace vexa

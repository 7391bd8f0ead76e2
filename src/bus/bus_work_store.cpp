// src/bus/bus_work_store.cpp: loading the bus work store from the B group text, the terminal file.
#include "bus/bus_work_store.h"

#include <algorithm>
#include <cstdio>

#include "document/error_log.h"
#include "document/tmats_attributes.h"
#include "document/tmats_reader.h"
#include "document/work_folder.h"
#include "platform/file_stream.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"

namespace vexa {

namespace {

// Turns the commands of a link's B group text into keys of one INI section, answers lookups on
// them from memory, and takes single entries out with renumbering. LoadBusWorkStore comes first:
// it writes the store file, then has BuildTerminalNamesFile reread it to collect the terminals per
// bus. Lookups go through BusStoreKeys, a snapshot made by Load, so a later change to the file
// needs a new Load to be seen. DeleteBusStoreEntry rewrites the whole file from such a snapshot.
// Keys are compared in lower case but written back in the case they came in.
std::string Folded(std::string_view text)
{
    std::string folded(text);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

// A number of a code's index: 1 to 9 digits without a leading zero (so "BNA-01" stays its own key).
bool ReadIndex(std::string_view text, int* value)
{
    // Nine digits reach at most 999999999, which an int holds, so the loop below needs no overflow
    // check. Refusing a leading zero also refuses 0 itself and means that a number printed again
    // gives the text it was read from.
    if (text.empty() || text.size() > 9 || text.front() == '0')
        return false;
    int n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
    }
    *value = n;
    return true;
}

// The tag goes in front of the parent in the index map, so one map keeps the three families apart:
// under parent "1", tracks are listed at "t:1" and messages at "m:1".
const char* FamilyTag(BusStoreKeys::Family family)
{
    switch (family) {
    case BusStoreKeys::Family::Receive: return "r:";
    case BusStoreKeys::Family::Track: return "t:";
    case BusStoreKeys::Family::Main: break;
    }
    return "m:";
}

// The stems whose last number counts receive commands (before 2011) or track sequences.
BusStoreKeys::Family FamilyOfStem(std::string_view stem)
{
    const std::string folded = Folded(stem);
    if (folded == "ts")
        return BusStoreKeys::Family::Track;
    if (folded == "rtrn" || folded == "rtra" || folded == "rstn" || folded == "rsta" || folded == "rdwc")
        return BusStoreKeys::Family::Receive;
    return BusStoreKeys::Family::Main;
}

// True when |key| can be a key of the INI section and read back as the same text.
bool UsableKey(std::string_view key)
{
    // ';' and '#' would start a comment line and '[' a section, blanks at either end may be
    // trimmed on reading, and '=' or a line break would end the key early.
    if (key.empty() || key.front() == ';' || key.front() == '#' || key.front() == '[')
        return false;
    if (key.front() == ' ' || key.front() == '\t' || key.back() == ' ' || key.back() == '\t')
        return false;
    return key.find_first_of("=\r\n") == std::string_view::npos;
}

void DeleteStoreFile(UserInteraction* owner, const char* name)
{
    DiscardProfile(WorkFilePath("%s", name));
    (void)DeleteWorkFiles(owner, "%s", name);
}

// Adds a terminal pair to its lists unless its address or its name is known already.
void AddTerminal(std::vector<std::pair<std::string, std::string>>& list, const std::string& name,
                 std::string address)
{
    if (name.empty() && address.empty())
        return;
    // Addresses are compared and stored with at least five digits, so "101" and "00101" are one
    // terminal. A name without an address gets "00000", and longer text stays as it is.
    if (address.size() < 5)
        address.insert(0, 5 - address.size(), '0');
    for (const auto& [knownAddress, knownName] : list)
        if (knownAddress == address || knownName == name)
            return;
    list.emplace_back(std::move(address), name);
}

}  // namespace

int ReadBusCount(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    // The sum is kept wider than an int and tested after each digit, so the first value above
    // 2147483647 ends the loop before the sum itself could overflow. Text after the digits is
    // ignored: "12 x" gives 12, "-3" gives 0.
    long long n = 0;
    size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        n = n * 10 + (text[i] - '0');
        if (n > 0x7fffffff)
            return 0;
    }
    return digits ? static_cast<int>(n) : 0;
}

BusStoreKeys BusStoreKeys::Load(const std::string& path)
{
    BusStoreKeys keys;
    for (const std::string& key : ProfileKeyNames(kBusStoreSection, path))
        keys.Add(key, GetProfileText(kBusStoreSection, key.c_str(), "", path));
    return keys;
}

void BusStoreKeys::Add(std::string_view key, std::string_view value)
{
    // A repeated key, in whatever case, gets its new value in the first position and keeps its
    // first spelling. It is not indexed again, since its numbers are already there.
    std::string folded = Folded(key);
    if (const auto found = byKey_.find(folded); found != byKey_.end()) {
        entries_[found->second].second = value;
        return;
    }
    byKey_.emplace(std::move(folded), entries_.size());
    entries_.emplace_back(key, value);
    IndexKey(key);
}

void BusStoreKeys::IndexKey(std::string_view key)
{
    // The numbers are the trailing "-n" parts of the key (at most four).
    std::vector<int> numbers;
    std::string_view stem = key;
    // Numbers are peeled from the right and put in front, so they end up in reading order. The
    // first part that is no index stops the peeling: "BNA-01" keeps its whole text as stem and is
    // not indexed at all.
    for (size_t dash; numbers.size() < 4 && (dash = stem.rfind('-')) != std::string_view::npos;) {
        int n = 0;
        if (!ReadIndex(stem.substr(dash + 1), &n))
            break;
        numbers.insert(numbers.begin(), n);
        stem = stem.substr(0, dash);
    }
    std::string parent;
    // Each number is filed under the numbers before it. "MN-1-2-3" adds 1 to "m:", 2 to "m:1" and
    // 3 to "m:1-2", so a measurement also makes its bus and message known. Just the last number
    // can belong to another family: "RTRN-1-2-4" adds 4 to "r:1-2".
    for (size_t level = 0; level < numbers.size(); ++level) {
        const Family family = level + 1 == numbers.size() ? FamilyOfStem(stem) : Family::Main;
        indexes_[FamilyTag(family) + parent].insert(numbers[level]);
        if (!parent.empty())
            parent += '-';
        parent += std::to_string(numbers[level]);
    }
}

// The key is marked as used even when it is missing. The reference points into entries_ or to a
// shared empty string, so it must not be held across an Add, which may move the entries.
const std::string& BusStoreKeys::Value(const std::string& key)
{
    static const std::string kEmpty;
    std::string folded = Folded(key);
    const auto found = byKey_.find(folded);
    used_.insert(std::move(folded));
    return found == byKey_.end() ? kEmpty : entries_[found->second].second;
}

int BusStoreKeys::Count(const std::string& key)
{
    return ReadBusCount(Value(key));
}

bool BusStoreKeys::Has(const std::string& key) const
{
    return byKey_.count(Folded(key)) != 0;
}

std::vector<int> BusStoreKeys::Indexes(Family family, const std::string& parent, int limit) const
{
    std::vector<int> numbers;
    const auto found = indexes_.find(FamilyTag(family) + parent);
    if (found == indexes_.end())
        return numbers;
    // The set is ascending, so the first number above |limit| ends the list. With 1, 2 and 5
    // present and a limit of 4 the answer is 1, 2; a limit of 0 gives nothing.
    for (const int n : found->second) {
        if (n > limit)
            break;
        numbers.push_back(n);
    }
    return numbers;
}

std::vector<std::pair<std::string, std::string>> BusStoreKeys::Unused() const
{
    std::vector<std::pair<std::string, std::string>> unused;
    for (const auto& entry : entries_)
        if (used_.count(Folded(entry.first)) == 0)
            unused.push_back(entry);
    return unused;
}

namespace {

// Steps of the load: every command of |text| into the store file; false when the user cancelled.
bool ReadCommandsIntoStore(UserInteraction* owner, FileStream& text, long length)
{
    const ErrorLogSession logSession(kErrorLogName);
    IniFile store(WorkFilePath("%s", kBusStoreFile));
    std::string command;
    std::string prefix;
    std::string code;
    std::string value;
    long line = 0;
    while (Reader().NextCommand(text, command, &line, nullptr, owner)) {
        if (CancelRequested(owner))
            return false;
        TmatsReader::SplitCommand(command, &prefix, &code, &value);
        if (command.find('\\') == std::string::npos || !UsableKey(code)) {
            AppendLogNote(kErrorLogName, "Bus definition: the command '" + command.substr(0, 200) +
                                             "' cannot be edited and is left out.");
            continue;
        }
        // An INI value ends with its line, so line breaks inside the value have to be escaped
        // before it is written.
        EscapeNewlines(value);
        (void)store.WriteText(kBusStoreSection, code.c_str(), value);
        SetStatusText(owner, 2, FormatText("Initializing Bus Info. Parsing TMATS file line #%ld.", line));
        if (length > 0)
            SetProgress(owner, static_cast<int>(std::ftell(text.Get()) * 100.0 / static_cast<double>(length)));
    }
    return store.Flush();
}

}  // namespace

bool LoadBusWorkStore(UserInteraction* owner, int edition)
{
    SetProgress(owner, 0);
    SetStatusText(owner, 2, "Initializing Bus Information...");
    bool result = true;
    FileStream text = OpenWorkFile("%s", "rb", kBusGroupCopy);
    if (!text) {
        // Nothing to load: no store of an earlier link may stand in for this one.
        DeleteStoreFile(owner, kBusStoreFile);
        DeleteStoreFile(owner, kBusTerminalFile);
    } else {
        (void)std::fseek(text.Get(), 0, SEEK_END);
        const long length = std::ftell(text.Get());
        std::rewind(text.Get());
        DeleteStoreFile(owner, kBusStoreFile);
        // The terminal file is derived from the store, so it is built only once the store has been
        // written out. A failed write is treated like a cancel: the partial store is removed.
        if (ReadCommandsIntoStore(owner, text, length)) {
            result = BuildTerminalNamesFile(owner, edition);
        } else {
            DeleteStoreFile(owner, kBusStoreFile);
            result = false;
        }
    }
    SetProgress(owner, -1);
    SetStatusText(owner, 2, "Edit Bus Definition.");
    return result;
}

bool BuildTerminalNamesFile(UserInteraction* owner, int edition)
{
    BusStoreKeys keys = BusStoreKeys::Load(WorkFilePath("%s", kBusStoreFile));
    DeleteStoreFile(owner, kBusTerminalFile);
    IniFile terminals(WorkFilePath("%s", kBusTerminalFile));
    for (int bus = 1; bus <= kMaxTerminalBuses; ++bus) {
        if (CancelRequested(owner)) {
            DeleteStoreFile(owner, kBusTerminalFile);
            return false;
        }
        SetStatusText(owner, 2, "Initializing 1553 Info. Initalizing Remote/Sub Terminal Addresses");
        SetProgress(owner, bus * 100 / kMaxTerminalBuses);
        std::vector<std::pair<std::string, std::string>> remotes;  // address, name
        std::vector<std::pair<std::string, std::string>> subs;
        const std::string b = std::to_string(bus);
        for (const int m : keys.Indexes(BusStoreKeys::Family::Main, b, keys.Count("NMS\\N-" + b))) {
            const std::string bm = b + "-" + std::to_string(m);
            AddTerminal(remotes, keys.Value("TRN-" + bm), keys.Value("TRA-" + bm));
            AddTerminal(subs, keys.Value("STN-" + bm), keys.Value("STA-" + bm));
            // Where the receive terminals stand depends on the edition: from 2011 in the message's
            // own keys ("RTRN-1-2"), from 1999 in a single numbered entry ("RTRN-1-2-1"), and
            // before that in a list whose numbers are taken from the keys present, up to RNRT\N.
            std::vector<std::string> receives;
            if (edition >= 2011)
                receives.push_back(bm);
            else if (edition >= 1999)
                receives.push_back(bm + "-1");
            else
                for (const int r : keys.Indexes(BusStoreKeys::Family::Receive, bm, keys.Count("RNRT\\N-" + bm)))
                    receives.push_back(bm + "-" + std::to_string(r));
            for (const std::string& indexes : receives) {
                AddTerminal(remotes, keys.Value("RTRN-" + indexes), keys.Value("RTRA-" + indexes));
                AddTerminal(subs, keys.Value("RSTN-" + indexes), keys.Value("RSTA-" + indexes));
            }
        }
        for (size_t i = 0; i < remotes.size(); ++i) {
            (void)terminals.WriteText(b.c_str(), FormatText("RTN%zu", i + 1).c_str(), remotes[i].second);
            (void)terminals.WriteText(b.c_str(), FormatText("RTA%zu", i + 1).c_str(), remotes[i].first);
        }
        for (size_t i = 0; i < subs.size(); ++i) {
            (void)terminals.WriteText(b.c_str(), FormatText("STN%zu", i + 1).c_str(), subs[i].second);
            (void)terminals.WriteText(b.c_str(), FormatText("STA%zu", i + 1).c_str(), subs[i].first);
        }
    }
    (void)terminals.Flush();
    return true;
}

namespace {

// A key split into its stem and its trailing numbers ("MN-1-2-3": "MN", 1, 2, 3).
struct SplitKey {
    std::string stem;
    std::vector<int> numbers;
};

SplitKey SplitStoreKey(std::string_view key)
{
    SplitKey split;
    std::string_view stem = key;
    for (size_t dash; split.numbers.size() < 4 && (dash = stem.rfind('-')) != std::string_view::npos;) {
        int n = 0;
        if (!ReadIndex(stem.substr(dash + 1), &n))
            break;
        split.numbers.insert(split.numbers.begin(), n);
        stem = stem.substr(0, dash);
    }
    split.stem = stem;
    return split;
}

// Undoes SplitStoreKey exactly: the stem keeps its case, and since indexes have no leading zeros
// the printed numbers match the ones read. Keys that a delete does not concern therefore come out
// unchanged.
std::string JoinKey(const SplitKey& split)
{
    std::string key = split.stem;
    for (const int n : split.numbers)
        key += "-" + std::to_string(n);
    return key;
}

// The user-defined word of a stem ("UMN2", "U2PT": 2), 0 for other stems.
int UserWordOfStem(const std::string& stem)
{
    const std::string folded = Folded(stem);
    for (int k = 1; k <= 3; ++k) {
        const std::string digit = std::to_string(k);
        for (const std::string& known : {"umn" + digit, "u" + digit + "p", "u" + digit + "pt", "u" + digit + "m",
                                         "u" + digit + "t"})
            if (folded == known)
                return k;
    }
    return 0;
}

// How deep the numbers of |kind| go, and whether a key of that depth and stem belongs to the kind's list.
size_t Depth(BusEntry kind)
{
    switch (kind) {
    case BusEntry::Bus: return 1;
    case BusEntry::UserWord:
    case BusEntry::Track:
    case BusEntry::Message: return 2;
    case BusEntry::Receive:
    case BusEntry::Measurement: return 3;
    case BusEntry::Location: return 4;
    }
    return 0;
}

// Tells whether |key| is an entry of the list or lies beneath one. Keys with more numbers than the
// message or measurement depth go along as children, so "MN-1-2-3" belongs to message 2. At equal
// depth the stem decides, so deleting message 2 of bus 1 leaves "TS-1-2" alone. A true answer
// guarantees at least Depth(kind) numbers, which DeleteBusStoreEntry relies on when it indexes
// them.
bool InList(BusEntry kind, const SplitKey& key)
{
    const size_t depth = Depth(kind);
    const BusStoreKeys::Family family = FamilyOfStem(key.stem);
    switch (kind) {
    case BusEntry::Bus: return !key.numbers.empty();
    case BusEntry::Track: return key.numbers.size() == 2 && family == BusStoreKeys::Family::Track;
    case BusEntry::Message:
        return key.numbers.size() > 2 || (key.numbers.size() == 2 && family != BusStoreKeys::Family::Track);
    case BusEntry::Receive: return key.numbers.size() == 3 && family == BusStoreKeys::Family::Receive;
    case BusEntry::Measurement:
        return key.numbers.size() > 3 || (key.numbers.size() == 3 && family != BusStoreKeys::Family::Receive);
    case BusEntry::Location: return key.numbers.size() == depth;
    case BusEntry::UserWord: return false;
    }
    return false;
}

// The count of a list hangs on its parent, so the last number is left off: measurement {1, 2, 3}
// gives "MN\N-1-2" and a bus plain "NBS\N". User words have no count and give an empty key.
std::string CountKey(BusEntry kind, const std::vector<int>& numbers)
{
    std::string parent;
    for (size_t i = 0; i + 1 < numbers.size(); ++i)
        parent += "-" + std::to_string(numbers[i]);
    switch (kind) {
    case BusEntry::Bus: return "NBS\\N";
    case BusEntry::Track: return "TK\\N" + parent;
    case BusEntry::Message: return "NMS\\N" + parent;
    case BusEntry::Receive: return "RNRT\\N" + parent;
    case BusEntry::Measurement: return "MN\\N" + parent;
    case BusEntry::Location: return "NML\\N" + parent;
    case BusEntry::UserWord: break;
    }
    return {};
}

}  // namespace

bool DeleteBusStoreEntry(BusEntry kind, const std::vector<int>& numbers)
{
    if (numbers.size() != Depth(kind) || std::any_of(numbers.begin(), numbers.end(), [](int n) { return n < 1; }))
        return false;
    if (kind == BusEntry::UserWord && numbers[1] > 3)
        return false;
    const std::string path = WorkFilePath("%s", kBusStoreFile);
    BusStoreKeys keys = BusStoreKeys::Load(path);
    const std::string countKey = CountKey(kind, numbers);
    const size_t last = numbers.size() - 1;
    std::string text = FormatText("[%s]\n", kBusStoreSection);
    // Worked through for message {1, 2}: "CMD-1-2" and "MN-1-2-1" are dropped, "MN-1-3-1" becomes
    // "MN-1-2-1", keys of message 1 or of bus 2 stay, and "NMS\N-1" goes from 3 to 2. The new text
    // is gathered in memory and handed over in one call at the end.
    for (const auto& [key, value] : keys.Entries()) {
        SplitKey split = SplitStoreKey(key);
        std::string newValue = value;
        // User words carry their number in the stem instead of the trailing numbers, so InList
        // does not cover them. Deleting word 1 of bus 1 drops "UMN1-1" and turns "UMN2-1" into
        // "UMN1-1".
        if (kind == BusEntry::UserWord) {
            const int k = UserWordOfStem(split.stem);
            if (k != 0 && split.numbers.size() == 1 && split.numbers[0] == numbers[0]) {
                if (k == numbers[1])
                    continue;
                if (k > numbers[1]) {
                    // "U3PT" becomes "U2PT", "UMN3" "UMN2": the word number is the stem's only digit.
                    std::string& stem = split.stem;
                    stem[stem.find_first_of("123")] = static_cast<char>('0' + k - 1);
                }
            }
        } else if (InList(kind, split) && std::equal(numbers.begin(), numbers.begin() + static_cast<long>(last),
                                                     split.numbers.begin())) {
            if (split.numbers[last] == numbers[last])
                continue;
            if (split.numbers[last] > numbers[last])
                --split.numbers[last];
        } else if (!countKey.empty() && Folded(key) == Folded(countKey)) {
            // An entry above the stored count was not counted, so removing it leaves the count
            // alone: with a count of 2, deleting number 3 keeps 2.
            const int count = ReadBusCount(value);
            if (count >= numbers[last])
                newValue = std::to_string(count - 1);
        }
        text += JoinKey(split) + "=" + newValue + "\n";
    }
    return ReplaceProfileFile(path, text);
}

// Measurements above the MN\N count are passed over. |names| is not cleared, so a caller can
// gather several messages in one list; the answer then includes the earlier names.
int CollectMessageMeasurementNames(int bus, int message, std::vector<std::string>& names)
{
    BusStoreKeys keys = BusStoreKeys::Load(WorkFilePath("%s", kBusStoreFile));
    const std::string bm = std::to_string(bus) + "-" + std::to_string(message);
    for (const int n : keys.Indexes(BusStoreKeys::Family::Main, bm, keys.Count("MN\\N-" + bm)))
        if (const std::string& name = keys.Value("MN-" + bm + "-" + std::to_string(n)); !name.empty())
            names.push_back(name);
    return static_cast<int>(names.size());
}

}  // namespace vexa

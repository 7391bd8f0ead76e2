// src/parserkit/sdk_command_file.h: one temporary file of the parser kit, read once and looked up by code.
#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <new>
#include <type_traits>
#include <string>
#include <string_view>
#include <vector>

#include "document/tmats_reader.h"

namespace vexa {

/// The low bits of a measurement key (MeasurementKey) that hold the measurement number.
inline constexpr unsigned kMeasurementKeyNumberBits = 19;

/// Memory for the indexes of the many files a parse keeps: taken from large blocks (AllocateLargeBlock)
/// and given back all at once, so that indexing a file does not fault page by page on fresh memory.
/// Shared by the files it serves, so that it lives as long as the last of them.
class SdkIndexMemory {
public:
    SdkIndexMemory() = default;
    ~SdkIndexMemory();
    SdkIndexMemory(const SdkIndexMemory&) = delete;
    SdkIndexMemory& operator=(const SdkIndexMemory&) = delete;

    /// |bytes| bytes (not zeroed), aligned for any index record; held until the memory goes.
    [[nodiscard]] void* Take(size_t bytes);
    /// About |bytes| bytes will be taken: the first block is made that large (within the largest
    /// block), so that a large parse does not start with small blocks. Only the first block heeds it.
    void Expect(size_t bytes) { expected_ = bytes; }
    /// Room for |count| hashes that one index uses while it is made; the next call may reuse it.
    [[nodiscard]] uint64_t* Scratch(size_t count);

private:
    struct Block {
        void* data;
        size_t size;
    };
    std::vector<Block> blocks_;
    size_t used_ = 0;  // of the last block
    size_t expected_ = 0;
    Block scratch_{nullptr, 0};
};

/// An allocator over SdkIndexMemory (none: the heap's); what it gives back stays with the memory.
template <class T>
struct SdkIndexAllocator {
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    SdkIndexMemory* memory = nullptr;
    SdkIndexAllocator() = default;
    explicit SdkIndexAllocator(SdkIndexMemory* from) noexcept : memory(from) {}
    template <class U>
    SdkIndexAllocator(const SdkIndexAllocator<U>& other) noexcept : memory(other.memory) {}
    [[nodiscard]] T* allocate(size_t count)
    {
        if (memory == nullptr)
            return std::allocator<T>().allocate(count);
        if (count > SIZE_MAX / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(memory->Take(count * sizeof(T)));
    }
    void deallocate(T* data, size_t count) noexcept
    {
        if (memory == nullptr)
            std::allocator<T>().deallocate(data, count);
    }
    template <class U>
    bool operator==(const SdkIndexAllocator<U>& other) const noexcept { return memory == other.memory; }
};

/// The commands of one of the kit's temporary files, read once through the kit's command reader
/// (so its substitutions apply) and indexed by code. A lookup costs no file read, so the many
/// lookups of one measurement or one group never rescan the file.
class SdkCommandFile {
public:
    /// One command as read: its whole text, its code (the text before the first ':') and its value
    /// (the text after that ':' without a final ';'); a command without ':' has an empty value.
    /// The text and the code view the file's own copy of its commands and live as long as the file.
    struct Command {
        std::string_view text;
        std::string_view code;
        std::string value;
    };

    SdkCommandFile() = default;
    SdkCommandFile(const SdkCommandFile&) = delete;
    SdkCommandFile& operator=(const SdkCommandFile&) = delete;

    /// Reads the file at |path|; null when it cannot be opened.
    [[nodiscard]] static std::unique_ptr<SdkCommandFile> Read(TmatsReader& reader, const std::string& path);
    /// Read of a file held in memory: the commands of |bytes| as a read of the file |path| holding them
    /// would give them; null when they cannot be read.
    [[nodiscard]] static std::unique_ptr<SdkCommandFile> ReadText(TmatsReader& reader, const std::string& path,
                                                                  std::string_view bytes);

    /// A stretch [start, end) of a text that holds whole commands, each followed by a line end.
    struct Run {
        size_t start;
        size_t end;
    };

    /// The keys (MeasurementKeyOfCodeAt) of the commands of one run, as the writer of the run read
    /// them: |count| of them at |keys|, in order.
    struct RunKeys {
        const int32_t* keys;
        size_t count;
    };

    /// The file at |path| whose commands are those of the |runs| of |text|, a text the file shares
    /// with others: the commands the kit wrote there, each as the command reader gave it (without
    /// substitutions) followed by a line end, |count| of them (a hint). What Read would give,
    /// without reading the file back or copying its commands. With |memory| the file's command
    /// records and its index are made there. With |keys| (one per run) a measurement file's index
    /// takes its keys from there instead of reading each code again, when each run holds the
    /// commands its keys count; the keys are read where they lie, kept by |keysOwner| (none: they
    /// outlive the file).
    [[nodiscard]] static std::unique_ptr<SdkCommandFile> FromSharedText(
        const std::string& path, std::shared_ptr<const std::string> text, const std::vector<Run>& runs, size_t count,
        std::shared_ptr<SdkIndexMemory> memory = nullptr, const std::vector<RunKeys>* keys = nullptr,
        std::shared_ptr<const void> keysOwner = nullptr);

    /// A measurement file: its index lists the commands of each measurement apart (by the key of
    /// their codes, MeasurementKey), which costs less to make than the table of every code, unless
    /// the file's keys spread too far, a key holds too many commands or a code is long. Before the
    /// first lookup only.
    void ListByMeasurement() { byMeasurement_ = true; }

    /// The value of the first command whose code equals |code| without regard to case and whose
    /// value is not empty; null when there is none. The value lives as long as the file.
    [[nodiscard]] const std::string* Find(std::string_view code) const;

    /// Find of the code |prefix| followed by |code|, without joining them first.
    [[nodiscard]] const std::string* Find(std::string_view prefix, std::string_view code) const;

    /// Find of |prefix| followed by |code| that hands out a view of the value instead of the value
    /// Find keeps: the same value, without making a string of it (for a caller that reads it at
    /// once). False when Find would give null.
    [[nodiscard]] bool FindView(std::string_view prefix, std::string_view code, std::string_view& value) const;

    /// Every command, in file order. Made at the first call: lookups, counts and CodeAt/ValueAt
    /// never need it, so the large files of the kit are kept compact.
    [[nodiscard]] const std::vector<Command>& Commands() const;

    [[nodiscard]] size_t CommandCount() const { return entries_.size(); }
    /// The code and the value of command |i| (below CommandCount()), as in Commands().
    [[nodiscard]] std::string_view CodeAt(size_t i) const { return CodeOf(entries_[i]); }
    [[nodiscard]] std::string_view ValueAt(size_t i) const { return ValueOf(entries_[i]); }

    /// The value a lookup returned for command |i| (the same pointer Find gave), or null when no
    /// lookup has asked for it yet or another command answers for its code. Lets a caller that
    /// keeps the pointers Find returned tell which commands were read.
    [[nodiscard]] const std::string* FoundValueAt(size_t i) const
    {
        if (i >= entries_.size() || !indexed_ || valueOf_[i] < kFirstValue)
            return nullptr;
        return &values_[valueOf_[i] - kFirstValue];
    }

    [[nodiscard]] const std::string& Path() const { return path_; }

    /// The index is made in |memory| (shared with other files of the same parse) instead of memory
    /// of the file's own; before the first lookup only.
    void UseIndexMemory(std::shared_ptr<SdkIndexMemory> memory) { indexMemory_ = std::move(memory); }

private:
    static std::unique_ptr<SdkCommandFile> ReadStream(TmatsReader& reader, const std::string& path,
                                                      FileStream& stream);
    // Where a command lies in the file's text: its start, its length and the place of its first
    // ':' in it (its length when it has none).
    struct Entry {
        size_t start;
        uint32_t length;
        uint32_t colon;
    };
    // Adds the commands the kit wrote in [from, to) of the text.
    void AddWrittenCommands(size_t from, size_t to);
    void Add(size_t start, size_t length, size_t colon);
    [[nodiscard]] std::string_view TextOf(const Entry& entry) const { return text_.substr(entry.start, entry.length); }
    [[nodiscard]] std::string_view CodeOf(const Entry& entry) const { return TextOf(entry).substr(0, entry.colon); }
    [[nodiscard]] std::string_view ValueOf(const Entry& entry) const;
    // The index is built at the first lookup, so that it is made while its file is in use.
    void BuildIndex() const;
    void EnsureIndex() const
    {
        if (!indexed_)
            BuildIndex();
    }

    std::string path_;
    std::string texts_;  // the commands' texts, one after another, when the file holds its own
    std::shared_ptr<const std::string> shared_;  // the text the file shares with others, if any
    std::string_view text_;                      // texts_ or *shared_
    std::shared_ptr<SdkIndexMemory> indexMemory_;  // null: the file's own memory
    std::vector<Entry, SdkIndexAllocator<Entry>> entries_;
    // The commands that answer for their codes (folded to upper case), grouped by the top bits of
    // the code's hash: group g is items_[groups_[g], groups_[g + 1]), in file order, each item with
    // low bits of the hash beside it, so that most other codes are passed without looking at a
    // command. Made by counting the groups' sizes and then placing each command, which walks the
    // commands twice in order instead of probing a table once per command.
    struct Item {
        uint32_t tag;
        uint32_t command;
    };
    // Raw memory of the file's own (null: none, or the index memory's).
    struct FreeMemory {
        bool owned;  // false: the index memory's
        void operator()(void* memory) const;
    };
    template <class T>
    [[nodiscard]] std::unique_ptr<T[], FreeMemory> TakeMemory(size_t count, bool zeroed) const;
    mutable std::unique_ptr<uint32_t[], FreeMemory> groups_;
    mutable std::unique_ptr<Item[], FreeMemory> items_;
    mutable unsigned groupBits_ = 0;  // 2^groupBits_ groups
    // Per command, in file order (lookups in file order read it in order): 0 when another command
    // answers for its code or it has no value, kAnswers when it answers and no lookup has asked for
    // it yet, else kFirstValue + the index of its value in values_.
    static constexpr uint32_t kAnswers = 1;
    static constexpr uint32_t kFirstValue = 2;
    mutable std::unique_ptr<uint32_t[], FreeMemory> valueOf_;
    // A measurement file's index (ListByMeasurement) lists the commands with a value by the key of
    // their codes, in file order: the key of group g and number m (the halves of the key) is the
    // list keyed_[keyStarts_[k], keyStarts_[k + 1]) with k = (g - lowGroup_) * numberSpan_ + m -
    // lowNumber_. A lookup the walk from the last command found does not answer reads the list of
    // its code's key from its start, so the first command of a code answers, as in the table.
    bool byMeasurement_ = false;
    mutable bool keyedOn_ = false;
    mutable uint32_t lowGroup_ = 0;
    mutable uint32_t groupSpan_ = 0;
    mutable uint32_t lowNumber_ = 0;
    mutable uint32_t numberSpan_ = 0;
    mutable std::unique_ptr<uint32_t[], FreeMemory> keyStarts_;
    mutable std::unique_ptr<uint32_t[], FreeMemory> keyed_;
    std::vector<RunKeys> keyRuns_;           // the keys of the file's runs, when the writer gave them
    std::shared_ptr<const void> keysOwner_;  // what holds them
    [[nodiscard]] bool BuildKeyedIndex() const;
    // The command that answers for |prefix| + |code|, joined at |joined| with |readable| bytes
    // readable there, from the list of its key; npos when there is none.
    [[nodiscard]] size_t FindKeyed(const char* joined, size_t readable, std::string_view prefix,
                                   std::string_view code) const;
    // Lookups tend to ask for the commands of one group or measurement in file order: a few
    // commands from the one after the last found are tried before the table.
    mutable size_t cursor_ = 0;
    mutable bool indexed_ = false;
    // The shapes of the codes the table holds (a code with each run of digits as one mark), so that
    // a lookup of a code whose shape no command has (an optional command a file leaves out) is
    // answered without probing the large table. Off when the file holds more shapes than fit.
    static constexpr size_t kShapeSlots = 64;
    mutable std::array<uint64_t, kShapeSlots> shapes_{};  // 0: empty
    mutable bool shapesOn_ = false;
    [[nodiscard]] bool HasShape(uint64_t shape) const;
    [[nodiscard]] const std::string* ValueFor(size_t command) const;
    // The command that answers for prefix + code (moving the cursor after it), or npos.
    [[nodiscard]] size_t FindCommand(std::string_view prefix, std::string_view code) const;
    // The values lookups asked for; a deque never moves what it holds and grows only with the
    // values made (most lookups read a view and make none).
    mutable std::deque<std::string> values_;
    mutable std::vector<Command> commands_;
    mutable bool commandsMade_ = false;
};

/// The decimal number at the start of |text| (leading digits only), held at LONG_MAX; -1 when
/// |text| does not start with a digit.
[[nodiscard]] inline long LeadingDecimal(std::string_view text)
{
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return -1;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        const int digit = c - '0';
        // Below the bound no digit can overflow; only a long number pays the exact test.
        if (value <= (LONG_MAX - 9) / 10)
            value = value * 10 + digit;
        else
            value = value > (LONG_MAX - digit) / 10 ? LONG_MAX : value * 10 + digit;
    }
    return value;
}

/// The measurement number of a D-group code (of a command: of the text before its first ':'): the
/// number after the second '-' that follows its first '\', held at LONG_MAX; 0 when a character is
/// missing, -1 when no digit follows the second '-'. Codes equal without regard to case have the
/// same number.
[[nodiscard]] inline long MeasurementNumberOfCode(std::string_view code)
{
    // A character at a time: NumbersOfCodeAt reads short codes with room after them at once.
    size_t at = 0;
    const size_t size = code.size();
    while (at < size && code[at] != '\\' && code[at] != ':')
        ++at;
    if (at == size || code[at] == ':')
        return 0;
    for (int dashes = 0; dashes < 2; ++dashes) {
        ++at;
        while (at < size && code[at] != '-' && code[at] != ':')
            ++at;
        if (at == size || code[at] == ':')
            return 0;
    }
    // The number ends at the code's end, which a digit never passes.
    return LeadingDecimal(code.substr(at + 1));
}

/// The key a measurement file lists a command by: its D group's number (|group|, the number after
/// "D-", -1 for none) and its measurement number (MeasurementNumberOfCode), each held at the
/// bits it has (larger numbers share a key). Never negative.
[[nodiscard]] inline int32_t MeasurementKey(long group, long number)
{
    constexpr long kGroups = long{1} << (31 - kMeasurementKeyNumberBits);
    constexpr long kNumbers = long{1} << kMeasurementKeyNumberBits;
    // Numbers are at least -1; the largest (up to LONG_MAX) are held before the one is added.
    const long g = std::max(std::min(group, kGroups - 2), -1L) + 1;
    const long m = std::max(std::min(number, kNumbers - 2), -1L) + 1;
    return static_cast<int32_t>((g << kMeasurementKeyNumberBits) | m);
}

/// The D group's number of a code: the number after its "D-" (without regard to case); -1 without one.
[[nodiscard]] inline long DGroupNumberOfCode(std::string_view code)
{
    return code.size() >= 2 && (code[0] == 'D' || code[0] == 'd') && code[1] == '-' ? LeadingDecimal(code.substr(2))
                                                                                     : -1;
}

/// The D group's number and the measurement number of a code (DGroupNumberOfCode and
/// MeasurementNumberOfCode of the text before its first ':').
struct CodeNumbers {
    long group;
    long measurement;
};
/// CodeNumbers of the |size| bytes at |code| (a code, or a command), which may read up to
/// |readable| bytes from |code| (at least |size|): a short code with room after it is looked at
/// sixteen bytes at a time.
[[nodiscard]] CodeNumbers NumbersOfCodeAt(const char* code, size_t size, size_t readable);
/// MeasurementKey of NumbersOfCodeAt: codes equal without regard to case have one key.
[[nodiscard]] int32_t MeasurementKeyOfCodeAt(const char* code, size_t size, size_t readable);

/// |text| with 'a'..'z' raised to 'A'..'Z' (the fold of TMATS codes).
[[nodiscard]] std::string UpperAscii(std::string_view text);

/// |name| followed by "-n" for each number, in decimal: IndexedCode("WP", {1, 5, 1, 2}) is
/// "WP-1-5-1-2" (the codes the lookups of every measurement build, without a format).
[[nodiscard]] std::string IndexedCode(std::string_view name, std::initializer_list<long> numbers);

}  // namespace vexa

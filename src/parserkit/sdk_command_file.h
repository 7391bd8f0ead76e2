// src/parserkit/sdk_command_file.h: one temporary file of the parser kit, read once and looked up by code.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/tmats_reader.h"

namespace vexa {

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

    /// The file at |path| whose commands are those of the |runs| of |text|, a text the file shares
    /// with others: the commands the kit wrote there, each as the command reader gave it (without
    /// substitutions) followed by a line end, |count| of them (a hint). What Read would give,
    /// without reading the file back or copying its commands.
    [[nodiscard]] static std::unique_ptr<SdkCommandFile> FromSharedText(const std::string& path,
                                                                        std::shared_ptr<const std::string> text,
                                                                        const std::vector<Run>& runs, size_t count);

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
    std::vector<Entry> entries_;
    // Open addressing over the codes folded to upper case: each slot holds 1 + the index of the
    // first command with a value of its code (0: empty) and high bits of the code's hash, so that
    // most probes of other codes never look at a command. The size is a power of two.
    struct Slot {
        uint32_t tag = 0;
        uint32_t command = 0;
    };
    // The table and valueOf_ are zeroed by the allocator: fresh memory is not written twice.
    struct FreeMemory {
        void operator()(void* memory) const;
    };
    mutable std::unique_ptr<Slot[], FreeMemory> slots_;
    mutable size_t slotCount_ = 0;
    // Per command, in file order (lookups in file order read it in order): 0 when another command
    // answers for its code or it has no value, kAnswers when it answers and no lookup has asked for
    // it yet, else kFirstValue + the index of its value in values_.
    static constexpr uint32_t kAnswers = 1;
    static constexpr uint32_t kFirstValue = 2;
    mutable std::unique_ptr<uint32_t[], FreeMemory> valueOf_;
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

/// |text| with 'a'..'z' raised to 'A'..'Z' (the fold of TMATS codes).
[[nodiscard]] std::string UpperAscii(std::string_view text);

/// |name| followed by "-n" for each number, in decimal: IndexedCode("WP", {1, 5, 1, 2}) is
/// "WP-1-5-1-2" (the codes the lookups of every measurement build, without a format).
[[nodiscard]] std::string IndexedCode(std::string_view name, std::initializer_list<long> numbers);

}  // namespace vexa

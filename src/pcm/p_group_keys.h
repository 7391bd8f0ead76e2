// src/pcm/p_group_keys.h: the commands of one P group work file, read once and looked up by code.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "document/error_log.h"
#include "pcm/pcm_stream.h"
#include "platform/file_stream.h"
#include "platform/user_interaction.h"

namespace vexa {

/// The P group text held in memory: each code (compared without regard to case) answers the value
/// of its first command with a non-empty value, as the command reader's search from the start of
/// the file would. Values too long for their field are cut and reported by the command reader.
/// Every command keeps its place in the file and remembers whether the reader asked for it, so
/// that what the model does not hold can be written back.
class PGroupKeys {
public:
    /// Reads every command of |file| (left open at its end for reports). |prefix| is "P-n\".
    PGroupKeys(UserInteraction* owner, FileStream& file, std::string prefix);

    [[nodiscard]] const std::string& Prefix() const { return prefix_; }
    [[nodiscard]] UserInteraction* Owner() const { return owner_; }

    /// The value of prefix + |code| as stored (escaped line breaks kept), cut to |maxLength| when
    /// that is above 0 (reported, the too-long flag set); null when missing or empty.
    [[nodiscard]] const std::string* Raw(const std::string& code, int maxLength);
    /// As Raw with line breaks restored into |text|; false (|text| emptied) when missing.
    [[nodiscard]] bool Text(const std::string& code, int maxLength, std::string& text);
    /// The value read as a decimal integer (missing or negative: 0) after the cut to |maxLength|;
    /// true when present.
    [[nodiscard]] bool Int(const std::string& code, int maxLength, int& value);
    /// As Int, negative numbers kept.
    [[nodiscard]] bool SignedInt(const std::string& code, int& value);
    /// True when prefix + |code| has a non-empty value (not counted as asked for).
    [[nodiscard]] bool Has(const std::string& code) const;

    /// The highest last index of the codes "|stem|-i" with a non-empty value, where |stem| is a
    /// code with all its indexes but the last: "SF1-3" answers the highest m of "SF1-3-m", "ISF1"
    /// the highest n of "ISF1-n". 0 when there is none.
    [[nodiscard]] int HighestIndex(const std::string& stem) const;
    /// The largest HighestIndex of the stems.
    [[nodiscard]] int HighestIndex(std::initializer_list<std::string> stems) const;

    /// Counts every command of |stem| as read: the code itself and every code with more indexes
    /// ("SF4-1-2" also takes "SF4-1-2-3"). For a definition the reader drops as a whole (logged),
    /// so that no part of it is written back on its own.
    void MarkRead(const std::string& stem);

    /// The commands never asked for, in file order, without their prefix. A later command of a
    /// code that was read (a repeat) is left out; one with another value is logged.
    [[nodiscard]] std::vector<KeptCommand> UnreadCommands() const;

    /// Appends message |messageNo| to the load's error log.
    template <typename... Args>
    void Log(int messageNo, int captionNo, const Args&... args) const
    {
        WriteMessageToFile(owner_, kErrorLogName, messageNo, captionNo, args...);
    }
    /// Appends a line of the program's own wording to the load's error log.
    void Note(const std::string& text) const;

private:
    struct Entry {
        std::string code;     // upper case, prefix included
        std::string command;  // as read, prefix included
        std::string value;
        long offset = 0;      // where the command starts in the file, for the reader's report
        bool asked = false;
    };
    [[nodiscard]] Entry* Find(const std::string& code);

    UserInteraction* owner_;
    FileStream& file_;
    std::string prefix_;
    std::vector<Entry> entries_;                       // every command, in file order
    std::unordered_map<std::string, size_t> first_;    // upper-case code -> first non-empty entry
    std::unordered_map<std::string, int> highest_;     // upper-case stem -> highest last index
    std::unordered_map<std::string, std::vector<size_t>> byStem_;  // upper-case stem -> its entries
};

}  // namespace vexa

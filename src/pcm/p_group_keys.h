// src/pcm/p_group_keys.h: the commands of one P group work file, read once and looked up by code.
#pragma once

#include <string>
#include <unordered_map>

#include "document/error_log.h"
#include "platform/file_stream.h"
#include "platform/user_interaction.h"

namespace vexa {

/// The P group text held in memory: each code (compared without regard to case) answers the value
/// of its first command with a non-empty value, as the command reader's search from the start of
/// the file would. Values too long for their field are cut and reported by the command reader.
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

    /// Appends message |messageNo| to the load's error log.
    template <typename... Args>
    void Log(int messageNo, int captionNo, const Args&... args) const
    {
        WriteMessageToFile(owner_, kErrorLogName, messageNo, captionNo, args...);
    }

private:
    UserInteraction* owner_;
    FileStream& file_;
    std::string prefix_;
    struct Entry {
        std::string value;
        long offset = 0;  // where the command starts in the file, for the reader's report
    };
    std::unordered_map<std::string, Entry> values_;  // upper-case code -> first non-empty value
    std::string scratch_;
};

}  // namespace vexa

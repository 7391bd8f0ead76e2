// src/groups/group_work_file.h: the commands of one group's work file, edited in place.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "toolkit/text_conversions.h"

namespace vexa {

/// The commands of a group's work file in their order. Editors read values by code, replace them
/// where they stand, append new ones and delete old ones; every other command (unknown codes,
/// comments) stays as it was. Values are handed in and out as plain text: line breaks are escaped
/// in the file and restored here.
class GroupWorkFile {
public:
    /// |prefix| is the group's prefix with its '\' ("G\", "T-3\").
    explicit GroupWorkFile(std::string prefix);

    enum class Load { Loaded, Missing, Failed };

    /// Reads every command of the file at |path| (trimmed of blanks and line breaks). Missing: the
    /// file does not exist and the group starts empty. Failed: it could not be read.
    Load LoadFile(const std::string& path);

    /// Replaces the file at |path| by the commands, one a line ending LF; the old file stays whole
    /// when the new one cannot be written completely. False on failure.
    [[nodiscard]] bool SaveFile(const std::string& path) const;

    /// The commands in their order.
    [[nodiscard]] std::vector<std::string> Commands() const;
    /// At least the number of commands (every command read or added, the removed ones too).
    [[nodiscard]] size_t CommandCount() const { return commands_.size(); }
    [[nodiscard]] const std::string& Prefix() const { return prefix_; }
    /// True once a Set or Remove changed a command.
    [[nodiscard]] bool Changed() const { return changed_; }

    /// The stored value (escapes kept, without its ';') of the first command whose code is the
    /// prefix and |code|, compared without regard to case; none when there is no such command.
    [[nodiscard]] std::optional<std::string> StoredValue(std::string_view code) const;

    /// The value as text: line breaks restored, cut to |maxLength| characters when that is above 0;
    /// empty when missing.
    [[nodiscard]] std::string Text(std::string_view code, int maxLength = 0) const;

    /// The value read as a decimal count (0 when missing or not a number), at most |limit|.
    [[nodiscard]] int Count(std::string_view code, int limit) const;

    /// Gives the command |code| the value |text|, cut to |maxLength| when above 0. Nothing changes
    /// when |text| equals what Text(code, maxLength) answers, so that a value the editor showed
    /// cut and the user left alone keeps its whole text. Otherwise the first command of the code
    /// takes the new value where it stands (a new command is appended when there is none), and an
    /// empty text removes every command of the code. The value is stored with its line breaks
    /// escaped and its trailing blanks removed.
    void SetText(std::string_view code, std::string_view text, int maxLength = 0);

    /// Removes every command of the code.
    void Remove(std::string_view code);

    /// Gives every command of the group the code |recode| answers for its code (as written, without
    /// the prefix): none keeps the command, an empty code removes it, any other code replaces the
    /// code where the command stands, its value unchanged.
    void RecodeCommands(const std::function<std::optional<std::string>(std::string_view code)>& recode);

private:
    // The folded code of a command of this group ("" for any other command).
    [[nodiscard]] std::string KeyOf(const std::string& command) const;
    [[nodiscard]] std::string KeyOfCode(std::string_view code) const;
    [[nodiscard]] const std::vector<size_t>* Positions(std::string_view code) const;

    std::string prefix_;
    std::vector<std::string> commands_;  // a removed command is left empty, so positions stay valid
    std::unordered_map<std::string, std::vector<size_t>> byCode_;  // folded code: positions, in order
    bool changed_ = false;
};

/// Writes an editor's values into a group's work file, each command where it stands.
class GroupValueWriter {
public:
    explicit GroupValueWriter(GroupWorkFile& file) : file_(file) {}

    void Set(const std::string& code, const std::string& value, int maxLength = 0)
    {
        file_.SetText(code, value, maxLength);
    }
    /// A coded value: the stored spelling stays when it means the same (compared without regard to case).
    void SetCoded(const std::string& code, const std::string& value);
    void SetCount(const std::string& code, size_t count) { file_.SetText(code, std::to_string(count)); }

protected:
    GroupWorkFile& file_;
};

/// Removes every command of the group whose code is a stem and one or more indexes ("AMN-3-2": "AMN",
/// {3, 2}), each index of 1 to 5 digits, for which |orphan| answers true.
void RemoveOrphanCommands(GroupWorkFile& file,
                          const std::function<bool(std::string_view stem, const std::vector<int>& indexes)>& orphan);

/// True when the 1-based |index| names one of |count| records.
[[nodiscard]] inline bool IndexWithin(int index, size_t count)
{
    return index >= 1 && static_cast<size_t>(index) <= count;
}

/// RemoveOrphanCommands over the codes of |shapes| (each shape a |stem|, compared without regard to case,
/// and the number of |indexes| it takes): a command of a shape is an orphan when |exists| answers false
/// for the shape and the command's indexes.
template <typename Shapes, typename Exists>
void RemoveOrphanShapes(GroupWorkFile& file, const Shapes& shapes, const Exists& exists)
{
    RemoveOrphanCommands(file, [&shapes, &exists](std::string_view stem, const std::vector<int>& at) {
        for (const auto& shape : shapes)
            if (EqualNoCase(stem, shape.stem) && static_cast<int>(at.size()) == shape.indexes && !exists(shape, at))
                return true;
        return false;
    });
}

/// The text of a multi-line edit (lines ended by LF) as a group value: its line breaks as CR LF. When it
/// differs from |loaded| only in the form of its line breaks (CR LF, CR or LF), |loaded| itself, so that
/// a text the user left alone keeps its bytes.
[[nodiscard]] std::string EditedLines(std::string_view edited, const std::string& loaded);

/// A numbered code: |stem| followed by "-" and |n| ("POC1" and 3 give "POC1-3").
[[nodiscard]] std::string NumberedCode(std::string_view stem, int n);

/// The first index of a numbered code ("AMN-3-2" gives 3, with |stemLength| 3); 0 when the code has
/// no index of at most 6 digits after its first '-'.
[[nodiscard]] int FirstIndexOfCode(std::string_view code, size_t* stemLength = nullptr);

/// |code| with its first index replaced by |index| ("AMN-3-2" and 2 give "AMN-2-2").
[[nodiscard]] std::string WithFirstIndex(std::string_view code, int index);

}  // namespace vexa

// src/parserkit/sdk_command_file.h: one temporary file of the parser kit, read once and looked up by code.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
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
    struct Command {
        std::string text;
        std::string code;
        std::string value;
    };

    /// Reads the file at |path|; null when it cannot be opened.
    [[nodiscard]] static std::unique_ptr<SdkCommandFile> Read(TmatsReader& reader, const std::string& path);

    /// The value of the first command whose code equals |code| without regard to case and whose
    /// value is not empty; null when there is none.
    [[nodiscard]] const std::string* Find(std::string_view code) const;

    [[nodiscard]] const std::vector<Command>& Commands() const { return commands_; }
    [[nodiscard]] const std::string& Path() const { return path_; }

private:
    std::string path_;
    std::vector<Command> commands_;
    std::unordered_map<std::string, size_t> firstByCode_;  // upper-case code -> command index
};

/// |text| with 'a'..'z' raised to 'A'..'Z' (the fold of TMATS codes).
[[nodiscard]] std::string UpperAscii(std::string_view text);

}  // namespace vexa

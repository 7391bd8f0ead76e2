// src/groups/group_work_file.cpp: the commands of one group's work file, edited in place.
#include "groups/group_work_file.h"

#include <charconv>
#include <utility>

#include "document/tmats_attributes.h"
#include "document/tmats_reader.h"
#include "platform/file_stream.h"
#include "platform/ini_file.h"
#include "toolkit/text_conversions.h"

namespace vexa {

GroupWorkFile::GroupWorkFile(std::string prefix) : prefix_(std::move(prefix)) {}

GroupWorkFile::Load GroupWorkFile::LoadFile(const std::string& path)
{
    commands_.clear();
    changed_ = false;
    if (!FileStream::Open(path, "rb"))
        return Load::Missing;
    std::vector<std::string> read;
    const auto result = TmatsReader::RewriteCommands(path, [&read](std::string& command) {
        if (!command.empty())
            read.push_back(command);
        return true;
    });
    if (result == TmatsReader::Rewrite::Failed)
        return Load::Failed;
    commands_ = std::move(read);
    return Load::Loaded;
}

bool GroupWorkFile::SaveFile(const std::string& path) const
{
    std::string bytes;
    for (const std::string& command : commands_) {
        bytes += command;
        bytes += '\n';
    }
    return ReplaceProfileFile(path, bytes);
}

bool GroupWorkFile::IsCode(const std::string& command, std::string_view code) const
{
    const size_t colon = command.find(':');
    if (colon == std::string::npos || colon != prefix_.size() + code.size())
        return false;
    const std::string_view whole(command.data(), colon);
    return EqualNoCase(whole.substr(0, prefix_.size()), prefix_) && EqualNoCase(whole.substr(prefix_.size()), code);
}

std::optional<std::string> GroupWorkFile::StoredValue(std::string_view code) const
{
    for (const std::string& command : commands_) {
        if (!IsCode(command, code))
            continue;
        std::string value = command.substr(prefix_.size() + code.size() + 1);
        if (!value.empty() && value.back() == ';')
            value.pop_back();
        return value;
    }
    return std::nullopt;
}

std::string GroupWorkFile::Text(std::string_view code, int maxLength) const
{
    std::string text = StoredValue(code).value_or(std::string());
    UnescapeNewlines(text);
    TruncateCString(text, maxLength);
    return text;
}

int GroupWorkFile::Count(std::string_view code, int limit) const
{
    const std::string text = Text(code);
    int value = 0;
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
    if (value == Text(code, maxLength) && (!value.empty() || !StoredValue(code).has_value()))
        return;
    if (value.empty()) {
        Remove(code);
        return;
    }
    EscapeForWorkFile(value);
    value.erase(value.find_last_not_of(' ') + 1);
    std::string command = prefix_;
    command.append(code).append(":").append(value).append(";");
    for (std::string& existing : commands_) {
        if (IsCode(existing, code)) {
            existing = std::move(command);
            changed_ = true;
            return;
        }
    }
    commands_.push_back(std::move(command));
    changed_ = true;
}

void GroupWorkFile::Remove(std::string_view code)
{
    const size_t before = commands_.size();
    std::erase_if(commands_, [&](const std::string& command) { return IsCode(command, code); });
    changed_ = changed_ || commands_.size() != before;
}

std::string NumberedCode(std::string_view stem, int n)
{
    std::string code(stem);
    code += '-';
    code += std::to_string(n);
    return code;
}

}  // namespace vexa

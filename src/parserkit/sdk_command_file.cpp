// src/parserkit/sdk_command_file.cpp: reading and indexing one temporary file of the parser kit.
#include "parserkit/sdk_command_file.h"

namespace vexa {

std::string UpperAscii(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

std::unique_ptr<SdkCommandFile> SdkCommandFile::Read(TmatsReader& reader, const std::string& path)
{
    FileStream stream = FileStream::Open(path, "rb");
    if (!stream)
        return nullptr;
    auto file = std::make_unique<SdkCommandFile>();
    file->path_ = path;
    std::string text;
    while (reader.NextCommand(stream, text)) {
        Command command;
        const size_t colon = text.find(':');
        if (colon == std::string::npos) {
            command.code = text;
        } else {
            command.code = text.substr(0, colon);
            size_t end = text.size();
            if (end > colon + 1 && text[end - 1] == ';')
                --end;
            command.value = text.substr(colon + 1, end - colon - 1);
        }
        command.text = std::move(text);
        text.clear();
        if (!command.value.empty())
            file->firstByCode_.try_emplace(UpperAscii(command.code), file->commands_.size());
        file->commands_.push_back(std::move(command));
    }
    return file;
}

const std::string* SdkCommandFile::Find(std::string_view code) const
{
    const auto found = firstByCode_.find(UpperAscii(code));
    return found == firstByCode_.end() ? nullptr : &commands_[found->second].value;
}

}  // namespace vexa

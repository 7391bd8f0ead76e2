// src/pcm/p_group_keys.cpp: reading a P group work file once into a code -> value table.
#include "pcm/p_group_keys.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "document/tmats_attributes.h"
#include "document/tmats_reader.h"
#include "pcm/pcm_stream.h"

namespace vexa {

namespace {

std::string UpperCode(std::string_view code)
{
    std::string upper(code);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

}  // namespace

PGroupKeys::PGroupKeys(UserInteraction* owner, FileStream& file, std::string prefix)
    : owner_(owner), file_(file), prefix_(std::move(prefix))
{
    std::string command;
    for (long offset = std::ftell(file_.Get()); Reader().NextCommand(file_, command, nullptr, nullptr, owner_);
         offset = std::ftell(file_.Get())) {
        const size_t colon = command.find(':');
        if (colon == std::string::npos)
            continue;
        size_t end = command.size();
        if (end > colon + 1 && command[end - 1] == ';')
            --end;
        if (end <= colon + 1)
            continue;  // an empty value counts as missing
        values_.try_emplace(UpperCode(std::string_view(command).substr(0, colon)),
                            Entry{command.substr(colon + 1, end - colon - 1), offset});
    }
}

const std::string* PGroupKeys::Raw(const std::string& code, int maxLength)
{
    const auto found = values_.find(UpperCode(prefix_ + code));
    if (found == values_.end())
        return nullptr;
    Entry& entry = found->second;
    if (maxLength > 0 && entry.value.size() > static_cast<size_t>(maxLength)) {
        // The command reader reports the cut value (log and too-long flag) as every reader does;
        // starting at the command, its search reads just that one.
        if (std::fseek(file_.Get(), entry.offset, SEEK_SET) == 0)
            (void)Reader().FindValue(owner_, file_, prefix_.c_str(), "%s", maxLength, code.c_str());
        entry.value.resize(static_cast<size_t>(maxLength));
    }
    return &entry.value;
}

bool PGroupKeys::Text(const std::string& code, int maxLength, std::string& text)
{
    const std::string* value = Raw(code, maxLength);
    text = value ? *value : std::string();
    UnescapeNewlines(text);
    return value != nullptr;
}

bool PGroupKeys::Int(const std::string& code, int maxLength, int& value)
{
    const std::string* text = Raw(code, maxLength);
    value = text ? std::max(TextToInt(*text), 0) : 0;
    return text != nullptr;
}

}  // namespace vexa

// src/mdb/conversion_data.cpp: splitting the conversion data text of a record.
#include "mdb/conversion_data.h"

namespace vexa {

namespace {

std::string Trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

}  // namespace

std::vector<std::string> SplitBlankTokens(std::string_view text)
{
    std::vector<std::string> tokens;
    size_t start = 0;
    while (start < text.size()) {
        start = text.find_first_not_of(' ', start);
        if (start == std::string_view::npos)
            break;
        size_t end = text.find(' ', start);
        if (end == std::string_view::npos)
            end = text.size();
        tokens.emplace_back(text.substr(start, end - start));
        start = end;
    }
    return tokens;
}

std::vector<std::pair<std::string, std::string>> ParseDiscreteEvents(std::string_view text)
{
    std::vector<std::pair<std::string, std::string>> events;
    if (text.find('=') != std::string_view::npos && text.find('"') != std::string_view::npos) {
        // A blank right after a double quote ends an event; then value '=' event text ';' in turn.
        std::string marked(text);
        for (size_t i = 1; i < marked.size(); ++i)
            if (marked[i] == ' ' && marked[i - 1] == '"')
                marked[i] = ';';
        size_t start = 0;
        while (start < marked.size()) {
            const size_t equals = marked.find('=', start);
            std::string value = Trimmed(std::string_view(marked).substr(start, equals == std::string::npos ? std::string::npos : equals - start));
            std::string event;
            if (equals == std::string::npos) {
                start = marked.size();
            } else {
                const size_t end = marked.find(';', equals + 1);
                event = std::string_view(marked).substr(equals + 1, end == std::string::npos ? std::string::npos : end - equals - 1);
                start = end == std::string::npos ? marked.size() : end + 1;
            }
            std::erase(event, '"');
            event = Trimmed(event);
            if (value.empty() && event.empty())
                continue;
            events.emplace_back(std::move(value), std::move(event));
        }
        return events;
    }
    const std::vector<std::string> tokens = SplitBlankTokens(text);
    for (size_t i = 0; i < tokens.size(); i += 2) {
        std::string event = i + 1 < tokens.size() ? tokens[i + 1] : std::string();
        for (char& ch : event)
            if (ch == '_')
                ch = ' ';
        events.emplace_back(Trimmed(tokens[i]), Trimmed(event));
    }
    return events;
}

std::string FormatDiscreteEvents(const std::vector<std::pair<std::string, std::string>>& events)
{
    std::string text;
    for (const auto& [value, event] : events) {
        if (!text.empty())
            text += ' ';
        text += value;
        text += "=\"";
        text += event;
        text += '"';
    }
    return text;
}

}  // namespace vexa

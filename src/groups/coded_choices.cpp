// src/groups/coded_choices.cpp: drop-down entries that stand for a code, offered per edition.
#include "groups/coded_choices.h"

#include "toolkit/text_conversions.h"

namespace vexa {

// Filters a table by edition and looks entries up by the start of their text or by their whole
// code; the index returned holds only for the span searched, so one found in a filtered list must
// not index the full table.
std::vector<CodedChoice> ChoicesFor(std::span<const CodedChoice> table, int edition)
{
    std::vector<CodedChoice> offered;
    for (const CodedChoice& choice : table) {
        if (edition >= choice.fromEdition && edition <= choice.untilEdition)
            offered.push_back(choice);
    }
    return offered;
}

int SelectByPrefix(std::span<const CodedChoice> offered, std::string_view value)
{
    // Every text begins with an empty value, so without this test it would select the first entry.
    if (value.empty())
        return -1;
    for (size_t i = 0; i < offered.size(); ++i) {
        const std::string_view text = offered[i].text;
        if (text.size() >= value.size() && EqualNoCase(text.substr(0, value.size()), value))
            return static_cast<int>(i);
    }
    return -1;
}

int SelectByCode(std::span<const CodedChoice> offered, std::string_view code)
{
    for (size_t i = 0; i < offered.size(); ++i) {
        if (EqualNoCase(offered[i].code, code))
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace vexa

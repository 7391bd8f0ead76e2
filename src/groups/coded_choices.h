// src/groups/coded_choices.h: drop-down entries that stand for a code, offered per edition.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexa {

/// One entry of a coded list: the text shown, the code written, and the editions that offer it
/// (from |fromEdition| through |untilEdition|, both years).
struct CodedChoice {
    std::string_view text;
    std::string_view code;
    int fromEdition = 0;
    int untilEdition = 9999;
};

/// The entries offered in |edition|, in table order.
[[nodiscard]] std::vector<CodedChoice> ChoicesFor(std::span<const CodedChoice> table, int edition);

/// The index of the first entry whose text begins with |value|, compared without regard to case
/// ("Y" selects "Yes"); -1 for an empty value or when no entry begins with it.
[[nodiscard]] int SelectByPrefix(std::span<const CodedChoice> offered, std::string_view value);

/// The index of the entry whose code equals |code| without regard to case; -1 when none does.
[[nodiscard]] int SelectByCode(std::span<const CodedChoice> offered, std::string_view code);

}  // namespace vexa

// tests/support/tmats_command_list.h: the commands of a TMATS file as a list of (code, value), normalised for
// what a save renumbers; no test framework, so that the fuzz targets read files the same way.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/tmats_reader.h"
#include "platform/file_stream.h"

namespace vexa::test {

using Command = std::pair<std::string, std::string>;  // code, value

/// The letters whose groups the open numbers anew from 1.
inline constexpr std::string_view kRenumberedLetters = "TRMVPDBAS";

// The commands of a TMATS file as the program's reader gives them (top-level comments skipped).
inline std::vector<Command> ReadCommands(const std::filesystem::path& path)
{
    FileStream file = FileStream::Open(path.string(), "rb");
    TmatsReader reader;
    std::vector<Command> commands;
    std::string command;
    while (reader.NextCommand(file, command)) {
        const size_t colon = command.find(':');
        std::string value = colon == std::string::npos ? std::string() : command.substr(colon + 1);
        if (!value.empty() && value.back() == ';')
            value.pop_back();
        commands.emplace_back(command.substr(0, colon), value);  // without ':' the code keeps its ';'
    }
    return commands;
}

[[nodiscard]] inline char GroupLetter(const Command& command)
{
    return static_cast<char>(std::toupper(static_cast<unsigned char>(command.first[0])));
}

[[nodiscard]] inline int GroupNumber(const Command& command)
{
    return command.first.size() > 2 && command.first[1] == '-' ? std::atoi(command.first.c_str() + 2) : 0;
}

// What follows the group number of a numbered command ("\\DLN" of "P-2\\DLN", "X" of "P-2X").
[[nodiscard]] inline std::string AfterGroupNumber(const Command& command)
{
    size_t end = 2;
    while (end < command.first.size() && std::isdigit(static_cast<unsigned char>(command.first[end])))
        ++end;
    return command.first.substr(std::min(end, command.first.size()));
}

// C groups are numbered anew by the save: they are compared by their measurement name (DCN). A
// command belongs to the DCN of its group number met last before it (files merged by other tools
// repeat group numbers), or to the first one when it comes before any.
inline void NameConversionGroups(std::vector<Command>& commands)
{
    std::map<int, std::string> first;
    for (const Command& c : commands) {
        if (GroupLetter(c) == 'C' && c.first.ends_with("\\DCN"))
            first.try_emplace(GroupNumber(c), c.second);
    }
    std::map<int, std::string> current = first;
    for (Command& c : commands) {
        if (GroupLetter(c) != 'C')
            continue;
        if (c.first.ends_with("\\DCN"))
            current[GroupNumber(c)] = c.second;
        c.first = "C-[" + current[GroupNumber(c)] + "]" + AfterGroupNumber(c);
    }
}

// The open closes gaps in the group numbers of each letter (P-10, P-12 become P-1, P-2): the groups are
// compared by their rank among the numbers of their letter.
inline void RankGroupNumbers(std::vector<Command>& commands)
{
    std::map<char, std::vector<int>> numbers;
    for (const Command& c : commands) {
        if (kRenumberedLetters.find(GroupLetter(c)) != std::string_view::npos && GroupNumber(c) > 0)
            numbers[GroupLetter(c)].push_back(GroupNumber(c));
    }
    for (auto& [letter, list] : numbers) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    for (Command& c : commands) {
        const auto found = numbers.find(GroupLetter(c));
        if (found == numbers.end() || GroupNumber(c) <= 0)
            continue;
        const std::vector<int>& list = found->second;
        const long rank = std::lower_bound(list.begin(), list.end(), GroupNumber(c)) - list.begin() + 1;
        c.first = std::string(1, c.first[0]) + "-" + std::to_string(rank) + AfterGroupNumber(c);
    }
}

}  // namespace vexa::test

// tests/groups/group_file_test_support.h: group work files made from a list of commands, and their values
// read back by code.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "groups/group_work_file.h"
#include "support/test_env.h"

namespace vexa::test {

/// The group |prefix| ("S-2\\") loaded from a work file at |path| written with |commands|, one a line.
inline GroupWorkFile GroupFileOf(const std::string& path, const std::vector<std::string>& commands,
                                 const std::string& prefix)
{
    std::string text;
    for (const std::string& command : commands)
        text += command + "\n";
    WriteFileBytes(path, text);
    GroupWorkFile file(prefix);
    EXPECT_EQ(file.LoadFile(path), GroupWorkFile::Load::Loaded);
    return file;
}

/// The values of a one-digit group's commands by their code (after the "S-2\\"), each with its ';'.
inline std::map<std::string, std::string> CommandValues(const GroupWorkFile& file)
{
    std::map<std::string, std::string> values;
    for (const std::string& command : file.Commands())
        values[command.substr(4, command.find(':') - 4)] = command.substr(command.find(':') + 1);
    return values;
}

}  // namespace vexa::test

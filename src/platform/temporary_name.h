// src/platform/temporary_name.h: the name of a new file made beside a user's file while it is written.
#pragma once

#include <climits>
#include <string>
#include <string_view>

namespace vexa {

/// The path of a hidden new file in the folder of |target|: "." and the file name of |target| followed by
/// |tail| (".XXXXXX" for mkstemp). The file name is cut so that the new name fits the longest name a
/// folder takes (NAME_MAX bytes): a file whose own name is that long still gets a new file beside it.
[[nodiscard]] inline std::string TemporaryNameBeside(std::string_view target, std::string_view tail = ".XXXXXX")
{
    const size_t slash = target.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? std::string_view(".") : target.substr(0, slash);
    std::string_view name = slash == std::string_view::npos ? target : target.substr(slash + 1);
    const size_t room = NAME_MAX > tail.size() + 1 ? NAME_MAX - tail.size() - 1 : 0;
    if (name.size() > room)
        name = name.substr(0, room);
    std::string path;
    path.reserve(folder.size() + name.size() + tail.size() + 2);
    path.append(folder.empty() ? std::string_view("") : folder).append("/.").append(name).append(tail);
    return path;
}

}  // namespace vexa

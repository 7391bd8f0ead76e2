// src/toolkit/small_utilities.cpp: text-file lines, string-list pruning, word-number progressions, user name.
#include "toolkit/small_utilities.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace vexa {

namespace {

constexpr size_t kMaxUserNameLength = 256;

// One line read with getline (which keeps NUL bytes and the LF), NULs dropped; with |textMode| a
// CR LF end becomes a single LF, as a text stream reads it.
[[nodiscard]] std::string ReadLine(FILE* stream, bool textMode)
{
    if (stream == nullptr)
        return {};
    char* buffer = nullptr;
    size_t capacity = 0;
    const ssize_t length = ::getline(&buffer, &capacity, stream);
    std::string line;
    if (length > 0)
        line.assign(buffer, static_cast<size_t>(length));
    std::free(buffer);
    std::erase(line, '\0');
    if (textMode && line.ends_with("\r\n"))
        line.erase(line.size() - 2, 1);
    return line;
}

}  // namespace

// ---- Text files ------------------------------------------------------------------------------------

std::string ReadTextLine(FILE* stream)
{
    return ReadLine(stream, true);
}

std::string ReadTextLine(FileStream& stream)
{
    return ReadLine(stream.Get(), !stream.IsBinary());
}

std::string ReadTextFile(const std::string& path)
{
    FileStream stream = FileStream::Open(path, "r");
    if (!stream)
        return {};
    std::string text;
    for (std::string line = ReadTextLine(stream); !line.empty(); line = ReadTextLine(stream))
        text += line;
    return text;
}

// ---- String lists ----------------------------------------------------------------------------------

int FindString(const std::vector<std::string>& list, std::string_view text)
{
    const auto found = std::find(list.begin(), list.end(), text);
    return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

void RemoveDuplicateStrings(std::vector<std::string>& list)
{
    // Mark first; the views into |list| stay valid until the compaction below moves entries.
    std::vector<bool> keep(list.size());
    {
        std::unordered_set<std::string_view> seen;
        seen.reserve(list.size());
        for (size_t i = 0; i < list.size(); ++i)
            keep[i] = seen.insert(list[i]).second;
    }
    size_t out = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (keep[i]) {
            if (out != i)
                list[out] = std::move(list[i]);
            ++out;
        }
    }
    list.resize(out);
}

void RemoveStrings(std::vector<std::string>& list, const std::vector<std::string>& remove)
{
    if (&list == &remove) {
        const std::vector<std::string> copy = remove;
        RemoveStrings(list, copy);
        return;
    }
    // Removing, for each string, the first equal entry still there removes the first k equal
    // entries, k being how often the string is asked for: one pass with counts does the same.
    std::unordered_map<std::string_view, int> wanted;
    for (const std::string& text : remove)
        ++wanted[text];
    bool removedAny = false;
    std::erase_if(list, [&](const std::string& entry) {
        const auto found = wanted.find(entry);
        if (found == wanted.end() || found->second == 0)
            return false;
        --found->second;
        removedAny = true;
        return true;
    });
    if (removedAny)
        std::erase_if(list, [](const std::string& entry) { return entry.empty(); });
}

// ---- Word numbers ----------------------------------------------------------------------------------

int FindWord(const std::vector<std::uint16_t>& words, std::uint16_t value)
{
    const auto found = std::find(words.begin(), words.end(), value);
    return found == words.end() ? -1 : static_cast<int>(found - words.begin());
}

namespace {

// The distinct numbers in ascending order.
[[nodiscard]] std::vector<int> DistinctAscending(const std::vector<std::uint16_t>& words)
{
    std::vector<int> distinct(words.begin(), words.end());
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    return distinct;
}

// The common difference of an ascending list, 0 for a single number, -1 when the gaps differ.
[[nodiscard]] int CommonStep(const std::vector<int>& distinct)
{
    if (distinct.size() < 2)
        return 0;
    const int step = distinct[1] - distinct[0];
    for (size_t i = 2; i < distinct.size(); ++i) {
        if (distinct[i] - distinct[i - 1] != step)
            return -1;
    }
    return step;
}

}  // namespace

bool GetWordProgression(const std::vector<std::uint16_t>& words, int* first, int* step, int* last)
{
    int firstWord = -1;
    int stepWord = -1;
    int lastWord = -1;
    if (words.size() == 1) {
        // One number (a measurement in one word of one frame): no list to sort.
        firstWord = lastWord = words.front();
        stepWord = 0;
    } else if (!words.empty()) {
        const std::vector<int> distinct = DistinctAscending(words);
        if (!distinct.empty()) {
            firstWord = distinct.front();
            lastWord = distinct.back();
            stepWord = CommonStep(distinct);
        }
    }
    if (first != nullptr)
        *first = firstWord;
    if (step != nullptr)
        *step = stepWord;
    if (last != nullptr)
        *last = lastWord;
    return firstWord != -1 && stepWord != -1 && lastWord != -1;
}

// ---- User -------------------------------------------------------------------------------------------

std::string CurrentUserName()
{
    std::string name;
    long bufferSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<size_t>(bufferSize > 0 ? bufferSize : 16384));
    passwd entry{};
    passwd* result = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr
        && result->pw_name != nullptr)
        name = result->pw_name;
    if (name.empty()) {
        const char* login = ::getlogin();
        if (login != nullptr)
            name = login;
    }
    if (name.size() > kMaxUserNameLength)
        name.resize(kMaxUserNameLength);
    return name;
}

}  // namespace vexa

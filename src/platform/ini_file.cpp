// src/platform/ini_file.cpp: private-profile (INI) files with the classic Windows semantics, cached and batched.
#include "platform/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "platform/clock.h"
#include "platform/file_calls.h"
#include "platform/name_table.h"
#include "platform/temporary_name.h"
#include "platform/text_format.h"

namespace vexa {
namespace {

// ---------------------------------------------------------------------------------------------------
// Names compare without regard to case, over the Windows-1252 letters as well as ASCII.

struct FoldTable {
    unsigned char map[256] = {};
    constexpr FoldTable()
    {
        for (int c = 0; c < 256; ++c)
            map[c] = static_cast<unsigned char>(c);
        for (int c = 'A'; c <= 'Z'; ++c)
            map[c] = static_cast<unsigned char>(c + 0x20);
        for (int c = 0xC0; c <= 0xDE; ++c)
            if (c != 0xD7)
                map[c] = static_cast<unsigned char>(c + 0x20);
        map[0x8A] = 0x9A;  // S caron
        map[0x8C] = 0x9C;  // OE
        map[0x8E] = 0x9E;  // Z caron
        map[0x9F] = 0xFF;  // Y diaeresis
    }
};
constexpr FoldTable kFold;

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    if (std::memcmp(a.data(), b.data(), a.size()) == 0)
        return true;
    for (size_t i = 0; i < a.size(); ++i)
        if (kFold.map[static_cast<unsigned char>(a[i])] != kFold.map[static_cast<unsigned char>(b[i])])
            return false;
    return true;
}

// Folds eight bytes at once for hashing: ASCII bytes get bit 0x20, the others bits 0x70. That is
// coarser than the fold table (names it calls equal get equal hashes) and costs a few operations.
uint64_t FoldWord(uint64_t word)
{
    constexpr uint64_t kLowBits = 0x2020202020202020ull;
    constexpr uint64_t kHighBits = 0x8080808080808080ull;
    return word | kLowBits | (((word & kHighBits) >> 7) * 0x50);
}

uint32_t NameHash(std::string_view name)
{
    uint64_t hash = name.size();
    for (size_t i = 0; i < name.size(); i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, name.data() + i, std::min<size_t>(8, name.size() - i));
        hash = (hash ^ FoldWord(word)) * 0x9E3779B97F4A7C15ull;
        hash ^= hash >> 32;
    }
    // The table uses the low bits: spread every input bit over them.
    hash = (hash ^ (hash >> 33)) * 0xFF51AFD7ED558CCDull;
    hash = (hash ^ (hash >> 33)) * 0xC4CEB9FE1A85EC53ull;
    return static_cast<uint32_t>(hash ^ (hash >> 33));
}

// Names as SameName compares them.
struct SameNameEqual {
    bool operator()(std::string_view a, std::string_view b) const { return SameName(a, b); }
};
// Case-insensitive name -> position in the owner's list (lines of a section, sections of a file).
using IniNameTable = NameTable<SameNameEqual>;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::string_view TrimName(const char* name)
{
    return Trim(name ? std::string_view(name) : std::string_view());
}

// ---------------------------------------------------------------------------------------------------
// The memory copy of one file: its sections in file order, each with its lines in file order.

enum class LineKind : uint8_t { Other, Key, Removed };

struct Line {
    std::string text;  // the bytes of the line, without its line end
    uint32_t keyBegin = 0;
    uint32_t keyEnd = 0;
    uint32_t valueBegin = 0;
    LineKind kind = LineKind::Other;

    [[nodiscard]] std::string_view Key() const
    {
        return std::string_view(text).substr(keyBegin, keyEnd - keyBegin);
    }
    [[nodiscard]] std::string_view Value() const { return Trim(std::string_view(text).substr(valueBegin)); }
};

struct Section {
    std::string header;  // the header line as it stands; empty for the lines before the first header
    uint32_t nameBegin = 0;
    uint32_t nameEnd = 0;
    bool removed = false;
    bool duplicateKeys = false;
    int lastKey = -1;  // the last live key line, -1 when none
    std::vector<Line> lines;
    IniNameTable keys;  // live key lines, the first of repeated names

    [[nodiscard]] bool HasHeader() const { return !header.empty(); }
    [[nodiscard]] std::string_view Name() const
    {
        return std::string_view(header).substr(nameBegin, nameEnd - nameBegin);
    }
};

struct FileSignature {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modifiedNs = 0;

    bool operator==(const FileSignature&) const = default;
};

struct ProfileFile {
    std::string path;               // normalised path text
    std::vector<Section> sections;  // [0] holds the lines before the first header
    IniNameTable sectionIndex;  // live sections, the first of repeated names
    bool duplicateSections = false;
    bool crlf = false;
    bool dirty = false;
    FileSignature signature;
    uint64_t checkedGeneration = 0;
    int64_t checkedAtMs = 0;
    std::vector<std::string> givenPaths;  // its keys in the cache's byGivenPath
};

struct KeyAt {
    const Section& section;
    std::string_view operator()(uint32_t position) const { return section.lines[position].Key(); }
};

struct SectionNameAt {
    const ProfileFile& file;
    std::string_view operator()(uint32_t position) const { return file.sections[position].Name(); }
};

bool IndexKey(Section& section, std::string_view key, uint32_t position)
{
    return section.keys.Insert(key, NameHash(key), position, KeyAt{section});
}

bool IndexSection(ProfileFile& file, std::string_view name, uint32_t position)
{
    return file.sectionIndex.Insert(name, NameHash(name), position, SectionNameAt{file});
}

// ---------------------------------------------------------------------------------------------------
// Parsing

// "key=value": the key is the trimmed text before the first '=', the value the trimmed rest. Comment
// lines (';' or '#' first) and lines with an empty key are not keys.
void ClassifyLine(Line& line)
{
    const std::string_view text = line.text;
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return;
    const std::string_view rawKey = text.substr(0, equals);
    const std::string_view key = Trim(rawKey);
    if (key.empty() || key.front() == ';' || key.front() == '#')
        return;
    line.kind = LineKind::Key;
    line.keyBegin = static_cast<uint32_t>(key.data() - text.data());
    line.keyEnd = static_cast<uint32_t>(line.keyBegin + key.size());
    size_t valueBegin = equals + 1;
    while (valueBegin < text.size() && IsBlank(text[valueBegin]))
        ++valueBegin;
    line.valueBegin = static_cast<uint32_t>(valueBegin);
}

void AddKeyLine(Section& section, Line&& line)
{
    const auto position = static_cast<uint32_t>(section.lines.size());
    section.lines.push_back(std::move(line));
    if (!IndexKey(section, section.lines.back().Key(), position))
        section.duplicateKeys = true;
    section.lastKey = static_cast<int>(position);
}

// A header is '[' (after blanks) up to the last ']' on the line; the name between them is trimmed.
// The name (a view into |text|), or nothing when the line is no header.
std::optional<std::string_view> HeaderName(std::string_view text)
{
    const std::string_view trimmed = Trim(text);
    if (trimmed.empty() || trimmed.front() != '[')
        return std::nullopt;
    const size_t open = static_cast<size_t>(trimmed.data() - text.data());
    const size_t close = text.rfind(']');
    if (close == std::string_view::npos || close <= open)
        return std::nullopt;
    return Trim(text.substr(open + 1, close - open - 1));
}

bool AddHeaderLine(ProfileFile& file, std::string_view text)
{
    const std::optional<std::string_view> header = HeaderName(text);
    if (!header)
        return false;
    const std::string_view name = *header;
    Section section;
    section.header.assign(text);
    section.nameBegin = static_cast<uint32_t>(name.data() - text.data());
    section.nameEnd = static_cast<uint32_t>(section.nameBegin + name.size());
    const auto position = static_cast<uint32_t>(file.sections.size());
    file.sections.push_back(std::move(section));
    if (!IndexSection(file, file.sections.back().Name(), position))
        file.duplicateSections = true;
    return true;
}

void AddParsedLine(ProfileFile& file, std::string_view text)
{
    if (AddHeaderLine(file, text))
        return;
    Section& section = file.sections.back();
    Line line;
    line.text.assign(text);
    if (section.HasHeader())
        ClassifyLine(line);
    if (line.kind == LineKind::Key)
        AddKeyLine(section, std::move(line));
    else
        section.lines.push_back(std::move(line));
}

// Each line of |bytes| without its line end (LF, or CR LF).
void ForEachLine(std::string_view bytes, const auto& take)
{
    size_t begin = 0;
    while (begin < bytes.size()) {
        size_t end = bytes.find('\n', begin);
        if (end == std::string_view::npos)
            end = bytes.size();
        std::string_view text = bytes.substr(begin, end - begin);
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        take(text);
        begin = end + 1;
    }
}

void Parse(ProfileFile& file, std::string_view bytes)
{
    file.sections.clear();
    file.sectionIndex.Clear();
    file.duplicateSections = false;
    file.sections.emplace_back();
    const size_t firstEnd = bytes.find('\n');
    file.crlf = firstEnd != std::string_view::npos && firstEnd > 0 && bytes[firstEnd - 1] == '\r';
    ForEachLine(bytes, [&file](std::string_view text) { AddParsedLine(file, text); });
}

// ---------------------------------------------------------------------------------------------------
// The file on disk

FileSignature SignatureOf(const struct stat& info)
{
    FileSignature signature;
    signature.exists = true;
    signature.device = info.st_dev;
    signature.inode = info.st_ino;
    signature.size = info.st_size;
    signature.modifiedNs = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return signature;
}

FileSignature StatSignature(const std::string& path)
{
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    return SignatureOf(info);
}

// The bytes of a file, with its signature; a missing or unreadable file reads as empty.
std::string ReadWholeFile(const std::string& path, FileSignature& signature)
{
    std::string bytes;
    signature = {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info{};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        signature = SignatureOf(info);
        bytes.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += static_cast<size_t>(got);
        }
        bytes.resize(done);
    }
    if (fd >= 0)
        ::close(fd);
    return bytes;
}

// Reads the whole file into memory and parses it; a missing or unreadable file reads as empty.
void Load(ProfileFile& file)
{
    Parse(file, ReadWholeFile(file.path, file.signature));
    file.dirty = false;
}

// The names of the section headers of |bytes| as Parse reads them, without keeping the file: listing
// the sections of many files need not parse and cache every line of each.
std::vector<std::string> ScanSectionNames(std::string_view bytes)
{
    std::vector<std::string> names;
    ForEachLine(bytes, [&names](std::string_view text) {
        if (const std::optional<std::string_view> name = HeaderName(text))
            names.emplace_back(*name);
    });
    return names;
}

std::string ParentFolder(const std::string& path)
{
    const std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? std::string(".") : parent;
}

// A write will go through a temporary file in the same folder, so the folder must be writable too. A
// file without any write permission bit counts as read-only even for a privileged user.
bool CanWrite(const std::string& path)
{
    const std::string folder = ParentFolder(path);
    struct stat info{};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || ::access(folder.c_str(), W_OK | X_OK) != 0)
        return false;
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT;
    return S_ISREG(info.st_mode) && (info.st_mode & 0222) != 0 && ::access(path.c_str(), W_OK) == 0;
}

// Writes |bytes| to a new file beside |path| and renames it over |path|, so that a failed write leaves
// the old file whole. A symbolic link is followed (the link stays); an existing file keeps its mode.
bool ReplaceFileContents(const std::string& path, const std::string& bytes)
{
    std::error_code error;
    std::string target = path;
    if (std::filesystem::is_symlink(path, error))
        target = std::filesystem::weakly_canonical(path, error).string();
    struct stat old{};
    const bool existed = ::stat(target.c_str(), &old) == 0;
    static unsigned counter = 0;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = TemporaryNameBeside(target, FormatText(".%ld-%u.tmp", static_cast<long>(::getpid()), ++counter));
        fd = SysOpen(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    bool ok = SysWriteAll(fd, bytes.data(), bytes.size());
    if (ok && existed)
        ok = SysChangeMode(fd, old.st_mode & 07777) == 0;
    ok = (SysClose(fd) == 0) && ok;
    if (ok)
        ok = SysRename(temporary, target) == 0;
    if (!ok)
        (void)SysUnlink(temporary);
    return ok;
}

size_t SerialisedSize(const ProfileFile& file, size_t lineEnd)
{
    size_t total = 0;
    for (const Section& section : file.sections) {
        if (section.removed)
            continue;
        if (section.HasHeader())
            total += section.header.size() + lineEnd;
        for (const Line& line : section.lines)
            if (line.kind != LineKind::Removed)
                total += line.text.size() + lineEnd;
    }
    return total;
}

std::string Serialise(const ProfileFile& file)
{
    const std::string_view lineEnd = file.crlf ? "\r\n" : "\n";
    std::string bytes;
    bytes.reserve(SerialisedSize(file, lineEnd.size()));
    for (const Section& section : file.sections) {
        if (section.removed)
            continue;
        if (section.HasHeader())
            bytes.append(section.header).append(lineEnd);
        for (const Line& line : section.lines)
            if (line.kind != LineKind::Removed)
                bytes.append(line.text).append(lineEnd);
    }
    return bytes;
}

// ---------------------------------------------------------------------------------------------------
// The cache of files

void FlushAtExit();

struct ProfileCache {
    std::unordered_map<std::string, std::unique_ptr<ProfileFile>> files;  // by normalised path
    std::unordered_map<std::string, ProfileFile*> byGivenPath;           // the path texts callers used
    std::string lastGivenPath;
    ProfileFile* last = nullptr;
    uint64_t generation = 1;
};

// Never destroyed, so that code running from other static destructors can still reach it; the dirty
// files are written from an exit handler instead.
ProfileCache& Cache()
{
    static ProfileCache* cache = [] {
        auto* made = new ProfileCache;
        std::atexit(FlushAtExit);
        return made;
    }();
    return *cache;
}

std::string NormalisePath(const std::string& given)
{
    return std::filesystem::path(given).lexically_normal().string();
}

void Remember(ProfileCache& cache, const std::string& given, ProfileFile* file)
{
    if (cache.byGivenPath.emplace(given, file).second)
        file->givenPaths.push_back(given);
    cache.lastGivenPath = given;
    cache.last = file;
}

// The cached copy of |given|, or null when it is not cached (nothing is read).
ProfileFile* FindCached(const std::string& given)
{
    ProfileCache& cache = Cache();
    if (cache.last && given == cache.lastGivenPath)
        return cache.last;
    if (const auto known = cache.byGivenPath.find(given); known != cache.byGivenPath.end()) {
        cache.lastGivenPath = given;
        cache.last = known->second;
        return known->second;
    }
    const auto found = cache.files.find(NormalisePath(given));
    if (found == cache.files.end())
        return nullptr;
    Remember(cache, given, found->second.get());
    return found->second.get();
}

// Re-reads a clean file that changed on disk; checked only when other code may have touched files
// since (the generation moved) or when the last check is more than a second old.
void Revalidate(ProfileFile& file)
{
    const ProfileCache& cache = Cache();
    const int64_t now = CoarseMilliseconds();
    if (file.checkedGeneration == cache.generation && now - file.checkedAtMs <= 1000)
        return;
    file.checkedGeneration = cache.generation;
    file.checkedAtMs = now;
    if (!file.dirty && StatSignature(file.path) != file.signature)
        Load(file);
}

// The cached copy of |given|, read on first use and brought up to date; null for an empty path.
ProfileFile* Acquire(const std::string& given)
{
    if (given.empty())
        return nullptr;
    if (ProfileFile* file = FindCached(given)) {
        Revalidate(*file);
        return file;
    }
    ProfileCache& cache = Cache();
    std::string normal = NormalisePath(given);
    auto made = std::make_unique<ProfileFile>();
    made->path = normal;
    Load(*made);
    made->checkedGeneration = cache.generation;
    made->checkedAtMs = CoarseMilliseconds();
    ProfileFile* file = made.get();
    cache.files.emplace(std::move(normal), std::move(made));
    Remember(cache, given, file);
    return file;
}

void Drop(ProfileFile* file)
{
    ProfileCache& cache = Cache();
    for (const std::string& given : file->givenPaths)
        cache.byGivenPath.erase(given);
    if (cache.last == file) {
        cache.last = nullptr;
        cache.lastGivenPath.clear();
    }
    const std::string path = file->path;  // the key must outlive the erased entry
    cache.files.erase(path);
}

bool FlushFile(ProfileFile& file)
{
    if (!file.dirty)
        return true;
    if (!ReplaceFileContents(file.path, Serialise(file)))
        return false;
    file.dirty = false;
    file.signature = StatSignature(file.path);
    file.checkedGeneration = Cache().generation;
    file.checkedAtMs = CoarseMilliseconds();
    return true;
}

void FlushAtExit()
{
    FlushAllProfiles();
}

// ---------------------------------------------------------------------------------------------------
// Reading and changing the memory copy

Section* FindSection(ProfileFile& file, std::string_view name)
{
    const uint32_t position = file.sectionIndex.Find(name, NameHash(name), SectionNameAt{file});
    return position == kNoPosition ? nullptr : &file.sections[position];
}

uint32_t FindKey(const Section& section, std::string_view key)
{
    return section.keys.Find(key, NameHash(key), KeyAt{section});
}

std::optional<std::string_view> FindValue(ProfileFile& file, std::string_view sectionName, std::string_view key)
{
    const Section* section = FindSection(file, sectionName);
    if (!section)
        return std::nullopt;
    const uint32_t position = FindKey(*section, key);
    if (position == kNoPosition)
        return std::nullopt;
    return section->lines[position].Value();
}

std::string SectionList(const ProfileFile& file)
{
    std::string list;
    for (const Section& section : file.sections)
        if (!section.removed && section.HasHeader())
            list.append(section.Name()).push_back('\0');
    return list;
}

std::string KeyList(const Section& section)
{
    std::string list;
    for (const Line& line : section.lines)
        if (line.kind == LineKind::Key)
            list.append(line.Key()).push_back('\0');
    return list;
}

// A clean file is checked once for writability when it gets its first pending change.
bool MarkDirty(ProfileFile& file)
{
    if (file.dirty)
        return true;
    if (!CanWrite(file.path))
        return false;
    file.dirty = true;
    return true;
}

void InsertKey(Section& section, std::string_view key, std::string_view value)
{
    Line line;
    line.text.reserve(key.size() + 1 + value.size());
    line.text.append(key).append(1, '=').append(value);
    line.kind = LineKind::Key;
    line.keyEnd = static_cast<uint32_t>(key.size());
    line.valueBegin = line.keyEnd + 1;
    // Only non-key lines follow the last key line, so no indexed position moves.
    const auto position = static_cast<uint32_t>(section.lastKey + 1);
    if (position == section.lines.size())
        section.lines.push_back(std::move(line));
    else
        section.lines.insert(section.lines.begin() + position, std::move(line));
    IndexKey(section, section.lines[position].Key(), position);
    section.lastKey = static_cast<int>(position);
}

Section& AppendSection(ProfileFile& file, std::string_view name)
{
    Section section;
    section.header.reserve(name.size() + 2);
    section.header.append(1, '[').append(name).append(1, ']');
    section.nameBegin = 1;
    section.nameEnd = static_cast<uint32_t>(1 + name.size());
    const auto position = static_cast<uint32_t>(file.sections.size());
    file.sections.push_back(std::move(section));
    IndexSection(file, file.sections.back().Name(), position);
    return file.sections.back();
}

bool SetValue(ProfileFile& file, std::string_view sectionName, std::string_view key, std::string_view value)
{
    Section* section = FindSection(file, sectionName);
    if (section) {
        if (const uint32_t position = FindKey(*section, key); position != kNoPosition) {
            Line& line = section->lines[position];
            if (line.Value() == value)
                return true;
            if (!MarkDirty(file))
                return false;
            line.text.resize(line.valueBegin);
            line.text.append(value);
            return true;
        }
    }
    if (!MarkDirty(file))
        return false;
    if (!section)
        section = &AppendSection(file, sectionName);
    InsertKey(*section, key, value);
    return true;
}

// After the first of repeated names goes, the next one with that name takes its place in the index.
void IndexNextKey(Section& section, uint32_t removed, std::string_view key)
{
    if (!section.duplicateKeys)
        return;
    for (auto i = static_cast<size_t>(removed) + 1; i < section.lines.size(); ++i) {
        if (section.lines[i].kind == LineKind::Key && SameName(section.lines[i].Key(), key)) {
            IndexKey(section, key, static_cast<uint32_t>(i));
            return;
        }
    }
}

bool DeleteKey(ProfileFile& file, std::string_view sectionName, std::string_view key)
{
    Section* section = FindSection(file, sectionName);
    if (!section)
        return true;
    const uint32_t position = FindKey(*section, key);
    if (position == kNoPosition)
        return true;
    if (!MarkDirty(file))
        return false;
    const std::string name(section->lines[position].Key());
    section->keys.Erase(name, NameHash(name), KeyAt{*section});
    Line& line = section->lines[position];
    line.kind = LineKind::Removed;
    std::string().swap(line.text);
    IndexNextKey(*section, position, name);
    if (static_cast<int>(position) == section->lastKey) {
        int last = static_cast<int>(position) - 1;
        while (last >= 0 && section->lines[static_cast<size_t>(last)].kind != LineKind::Key)
            --last;
        section->lastKey = last;
    }
    return true;
}

bool DeleteSection(ProfileFile& file, std::string_view sectionName)
{
    Section* found = FindSection(file, sectionName);
    if (!found)
        return true;
    if (!MarkDirty(file))
        return false;
    const auto position = static_cast<size_t>(found - file.sections.data());
    const std::string name(found->Name());
    file.sectionIndex.Erase(name, NameHash(name), SectionNameAt{file});
    found->removed = true;
    std::vector<Line>().swap(found->lines);
    found->keys.Clear();
    if (!file.duplicateSections)
        return true;
    for (size_t i = position + 1; i < file.sections.size(); ++i) {
        const Section& next = file.sections[i];
        if (!next.removed && SameName(next.Name(), name)) {
            IndexSection(file, name, static_cast<uint32_t>(i));
            break;
        }
    }
    return true;
}

std::string DefaultText(const char* defaultValue)
{
    std::string_view text = defaultValue ? std::string_view(defaultValue) : std::string_view();
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return std::string(text);
}

// Integers as the Windows profile reader takes them: anything up to a blank skipped, a sign, a
// 0x / 0o / 0b prefix (lower case), then digits of that base up to the first other character; the
// sum wraps around as unsigned 32-bit arithmetic.
int WindowsInteger(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    unsigned base = 10;
    if (i + 1 < text.size() && text[i] == '0') {
        const char mark = text[i + 1];
        base = mark == 'x' ? 16 : mark == 'o' ? 8 : mark == 'b' ? 2 : 10;
        if (base != 10)
            i += 2;
    }
    uint32_t total = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        unsigned digit = 99;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'z')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'Z')
            digit = static_cast<unsigned>(c - 'A' + 10);
        if (digit >= base)
            break;
        total = total * base + digit;
    }
    return static_cast<int>(negative ? 0u - total : total);
}

}  // namespace

// -------------------------------------------------------------------------------------------------------
// Public functions

std::string GetProfileText(const char* section, const char* key, const char* defaultValue, const std::string& file)
{
    ProfileFile* profile = Acquire(file);
    if (!section)
        return profile ? SectionList(*profile) : std::string();
    if (!key) {
        const Section* found = profile ? FindSection(*profile, TrimName(section)) : nullptr;
        return found ? KeyList(*found) : std::string();
    }
    if (profile)
        if (const auto value = FindValue(*profile, TrimName(section), TrimName(key)))
            return std::string(*value);
    return DefaultText(defaultValue);
}

int GetProfileBuffer(const char* section, const char* key, const char* defaultValue, char* buffer, int size,
                     const std::string& file)
{
    if (!buffer || size < 1)
        return 0;
    const std::string text = GetProfileText(section, key, defaultValue, file);
    const auto room = static_cast<size_t>(size);
    if (section && key) {
        const size_t copied = std::min(text.size(), room - 1);
        std::memcpy(buffer, text.data(), copied);
        buffer[copied] = '\0';
        return static_cast<int>(copied);
    }
    // A name list ends with an extra NUL; a list cut to fit ends with two NULs and answers size - 2.
    if (text.size() + 1 <= room) {
        std::memcpy(buffer, text.data(), text.size());
        buffer[text.size()] = '\0';
        if (text.empty() && room > 1)
            buffer[1] = '\0';
        return static_cast<int>(text.size());
    }
    if (room < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, text.data(), room - 2);
    buffer[room - 2] = '\0';
    buffer[room - 1] = '\0';
    return size - 2;
}

bool ProfileKeyExists(const char* section, const char* key, const std::string& file)
{
    ProfileFile* profile = (section && key) ? Acquire(file) : nullptr;
    return profile && FindValue(*profile, TrimName(section), TrimName(key)).has_value();
}

int GetProfileInt(const char* section, const char* key, int defaultValue, const std::string& file)
{
    ProfileFile* profile = (section && key) ? Acquire(file) : nullptr;
    if (!profile)
        return defaultValue;
    const auto value = FindValue(*profile, TrimName(section), TrimName(key));
    if (!value || value->empty())
        return defaultValue;
    return WindowsInteger(*value);
}

bool WriteProfileText(const char* section, const char* key, const char* value, const std::string& file)
{
    if (!section && !key && !value)
        return FlushProfile(file);
    if (!section)
        return false;
    ProfileFile* profile = Acquire(file);
    if (!profile)
        return false;
    const std::string_view sectionName = TrimName(section);
    if (!key)
        return DeleteSection(*profile, sectionName);
    const std::string_view keyName = TrimName(key);
    if (keyName.empty())
        return false;
    if (!value)
        return DeleteKey(*profile, sectionName, keyName);
    return SetValue(*profile, sectionName, keyName, TrimName(value));
}

std::vector<std::string> ProfileSectionNames(const std::string& file)
{
    if (file.empty())
        return {};
    ProfileFile* profile = FindCached(file);
    if (profile == nullptr) {
        FileSignature signature;
        return ScanSectionNames(ReadWholeFile(NormalisePath(file), signature));
    }
    Revalidate(*profile);
    std::vector<std::string> names;
    for (const Section& section : profile->sections)
        if (!section.removed && section.HasHeader())
            names.emplace_back(section.Name());
    return names;
}

std::vector<std::string> ProfileKeyNames(const char* section, const std::string& file)
{
    std::vector<std::string> names;
    ProfileFile* profile = section ? Acquire(file) : nullptr;
    if (const Section* found = profile ? FindSection(*profile, TrimName(section)) : nullptr)
        for (const Line& line : found->lines)
            if (line.kind == LineKind::Key)
                names.emplace_back(line.Key());
    return names;
}

bool FlushProfile(const std::string& file)
{
    ProfileFile* profile = file.empty() ? nullptr : FindCached(file);
    return !profile || FlushFile(*profile);
}

bool FlushAllProfiles()
{
    bool ok = true;
    for (auto& [path, profile] : Cache().files)
        ok = FlushFile(*profile) && ok;
    return ok;
}

void SyncProfileBeforeFileAccess(const std::string& file, bool replacing)
{
    ++Cache().generation;
    ProfileFile* profile = file.empty() ? nullptr : FindCached(file);
    if (!profile)
        return;
    FlushFile(*profile);
    if (replacing)
        Drop(profile);
}

void DiscardProfile(const std::string& file)
{
    ++Cache().generation;
    if (ProfileFile* profile = file.empty() ? nullptr : FindCached(file))
        Drop(profile);
}

bool ReplaceProfileFile(const std::string& file, const std::string& bytes)
{
    SyncProfileBeforeFileAccess(file, true);
    return !file.empty() && ReplaceFileContents(file, bytes);
}

void DiscardAllProfiles()
{
    ProfileCache& cache = Cache();
    cache.last = nullptr;
    cache.lastGivenPath.clear();
    cache.byGivenPath.clear();
    cache.files.clear();
    ++cache.generation;
}

// -------------------------------------------------------------------------------------------------------
// IniFile

std::string IniFile::GetText(const char* section, const char* key, const char* defaultValue, size_t maxLength) const
{
    std::string text = GetProfileText(section, key, defaultValue, path_);
    if (maxLength != 0 && text.size() > maxLength)
        text.resize(maxLength);
    return text;
}

int IniFile::GetInt(const char* section, const char* key, int defaultValue) const
{
    return GetProfileInt(section, key, defaultValue, path_);
}

bool IniFile::WriteText(const char* section, const char* key, const char* value)
{
    return WriteProfileText(section, key, value, path_);
}

bool IniFile::WriteText(const char* section, const char* key, const std::string& value)
{
    return WriteProfileText(section, key, value.c_str(), path_);
}

bool IniFile::WriteInt(const char* section, const char* key, int value)
{
    return WriteProfileText(section, key, std::to_string(value).c_str(), path_);
}

bool IniFile::DeleteKey(const char* section, const char* key)
{
    return key != nullptr && WriteProfileText(section, key, nullptr, path_);
}

bool IniFile::DeleteSection(const char* section)
{
    return section != nullptr && WriteProfileText(section, nullptr, nullptr, path_);
}

std::vector<std::string> IniFile::SectionNames() const
{
    return ProfileSectionNames(path_);
}

std::vector<std::string> IniFile::KeyNames(const char* section) const
{
    return ProfileKeyNames(section, path_);
}

bool IniFile::Flush()
{
    return FlushProfile(path_);
}

}  // namespace vexa

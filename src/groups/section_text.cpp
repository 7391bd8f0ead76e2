// src/groups/section_text.cpp: a group's work file edited as raw command text (H and V groups).
#include "groups/section_text.h"

#include <filesystem>

#include "document/tmats_attributes.h"
#include "document/tmats_reader.h"
#include "document/work_folder.h"
#include "platform/file_stream.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"

namespace vexa {

namespace {

// CR LF and lone CR as LF.
std::string WithLfLineEnds(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out += text[i];
            continue;
        }
        out += '\n';
        if (i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
    }
    return out;
}

// Opens |path| to be read: New when there is no such file, Unreadable when it cannot be opened.
SectionLoad OpenToLoad(const std::string& path, FileStream& file)
{
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return SectionLoad::New;
    file = FileStream::Open(path, "rb");
    return file ? SectionLoad::Existing : SectionLoad::Unreadable;
}

}  // namespace

std::string SectionFileName(char letter, int number)
{
    switch (letter) {
    case 'H': return kWorkFileH;
    case 'V': return FormatText(kWorkFileVendor, number);
    default: return {};
    }
}

SectionLoad LoadSectionText(const std::string& path, std::string& text)
{
    text.clear();
    FileStream file;
    if (const SectionLoad opened = OpenToLoad(path, file); opened != SectionLoad::Existing)
        return opened;
    // A reader of its own: the program's reader may carry substitutions meant for an opened file.
    TmatsReader reader;
    for (std::string command = reader.ReadCommand(file); !command.empty(); command = reader.ReadCommand(file)) {
        text += WithLfLineEnds(command);
        text += '\n';
    }
    return SectionLoad::Existing;
}

bool SaveSectionText(const std::string& path, std::string_view text)
{
    std::string bytes = WithLfLineEnds(text);
    if (!bytes.empty() && bytes.back() != '\n')
        bytes += '\n';
    return ReplaceProfileFile(path, bytes);
}

SectionLoad LoadMeasurementComment(const std::string& path, std::string& text)
{
    text.clear();
    FileStream file;
    if (const SectionLoad opened = OpenToLoad(path, file); opened != SectionLoad::Existing)
        return opened;
    std::string stored;
    char buffer[8192];
    for (size_t n = 0; (n = std::fread(buffer, 1, sizeof buffer, file.Get())) > 0;)
        stored.append(buffer, n);
    UnescapeNewlines(stored);
    text = WithLfLineEnds(stored);
    return SectionLoad::Existing;
}

bool SaveMeasurementComment(const std::string& path, std::string_view text)
{
    std::string bytes;
    for (const char c : WithLfLineEnds(text)) {
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    EscapeForWorkFile(bytes);
    return ReplaceProfileFile(path, bytes);
}

}  // namespace vexa

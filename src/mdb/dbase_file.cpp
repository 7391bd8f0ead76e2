// src/mdb/dbase_file.cpp: reading the header and the cells of a dBase table.
#include "mdb/dbase_file.h"

#include <array>
#include <cstring>
#include <limits>
#include <filesystem>
#include <system_error>

#include "platform/text_codec.h"
#include "platform/text_format.h"

namespace vexa {

namespace {

constexpr const char* kOpenCaption = "ERROR: Unable To Open Dbase File";
constexpr std::uint32_t kHeaderStart = 32;
constexpr std::uint32_t kDescriptorSize = 32;

std::uint32_t Little16(const unsigned char* bytes) { return bytes[0] | (static_cast<std::uint32_t>(bytes[1]) << 8); }

std::uint32_t Little32(const unsigned char* bytes)
{
    return bytes[0] | (static_cast<std::uint32_t>(bytes[1]) << 8) | (static_cast<std::uint32_t>(bytes[2]) << 16) |
           (static_cast<std::uint32_t>(bytes[3]) << 24);
}

/// Code page of the language driver byte (byte 29 of the header).
int CodePageOfDriver(unsigned char driver)
{
    switch (driver) {
    case 0x01: return 437;
    case 0x02: return 850;
    case 0x03: return 1252;
    case 0x57: return 1252;
    case 0x58: return 1252;
    case 0x59: return 1252;
    case 0x64: return 852;
    case 0x65: return 866;
    case 0x66: return 865;
    case 0xC8: return 1250;
    case 0xC9: return 1251;
    case 0xCA: return 1254;
    case 0xCB: return 1253;
    default: return 0;
    }
}

constexpr std::array<char16_t, 128> kWindows1251{
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C,
    0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122, 0x0459, 0x203A,
    0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9,
    0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415,
    0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431,
    0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D,
    0x044E, 0x044F,
};

void AppendUtf8(std::string& out, char32_t ch)
{
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

}  // namespace

std::string CodePageToUtf8(std::string_view text, int codePage)
{
    if (codePage != 1251)
        return Cp1252ToUtf8(text);
    std::string out;
    out.reserve(text.size() * 2);
    for (char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        AppendUtf8(out, byte < 0x80 ? byte : kWindows1251[byte - 0x80]);
    }
    return out;
}

DbaseFile::~DbaseFile() = default;

bool DbaseFile::Fail(UserInteraction* ui, const char* caption, std::string text)
{
    Close();
    error_ = std::move(text);
    (void)ShowMessage(ui, caption, error_, kButtonsOk | kIconStop);
    return false;
}

bool DbaseFile::ReadAt(std::uint64_t offset, void* buffer, size_t size)
{
    if (!file_ || offset > static_cast<std::uint64_t>(std::numeric_limits<long>::max()))
        return false;
    return std::fseek(file_.get(), static_cast<long>(offset), SEEK_SET) == 0 &&
           std::fread(buffer, 1, size, file_.get()) == size;
}

bool DbaseFile::Open(UserInteraction* ui, const std::string& path)
{
    Close();
    error_.clear();
    if (path.empty())
        return Fail(ui, kOpenCaption, "No Dbase filename found.");
    path_ = path;
    file_.reset(std::fopen(path.c_str(), "rb"));
    std::error_code sizeError;
    const std::uint64_t fileSize = file_ ? std::filesystem::file_size(path, sizeError) : 0;
    if (!file_ || sizeError)
        return Fail(ui, kOpenCaption, path);

    unsigned char header[kHeaderStart];
    if (fileSize < kHeaderStart + 1 || !ReadAt(0, header, sizeof header))
        return Fail(ui, kOpenCaption, FormatText("'%s' is too short to be a Dbase file.", path.c_str()));
    records_ = Little32(header + 4);
    headerLength_ = Little16(header + 8);
    recordLength_ = Little16(header + 10);
    codePage_ = CodePageOfDriver(header[29]);
    if (headerLength_ < kHeaderStart + 1 || headerLength_ > fileSize)
        return Fail(ui, kOpenCaption,
                    FormatText("'%s' is not a valid Dbase file: its header length %u does not fit the file.", path.c_str(),
                               headerLength_));
    if (recordLength_ < 1)
        return Fail(ui, kOpenCaption, FormatText("'%s' is not a valid Dbase file: its record length is 0.", path.c_str()));

    // The descriptors run from offset 32 to the 0x0D byte, which must lie inside the header.
    std::vector<unsigned char> descriptors(headerLength_ - kHeaderStart);
    if (!ReadAt(kHeaderStart, descriptors.data(), descriptors.size()))
        return Fail(ui, kOpenCaption, FormatText("'%s' cannot be read.", path.c_str()));
    size_t at = 0;
    int offset = 0;
    while (at < descriptors.size() && descriptors[at] != 0x0D) {
        if (at + kDescriptorSize >= descriptors.size())
            return Fail(ui, "Illegal Character Read", "Unable to verify that this is a valid Dbase file");
        const unsigned char* descriptor = descriptors.data() + at;
        Column column;
        column.name.assign(reinterpret_cast<const char*>(descriptor), strnlen(reinterpret_cast<const char*>(descriptor), 11));
        column.type = static_cast<char>(descriptor[11]);
        column.width = descriptor[16];
        column.offset = offset;
        if (column.width == 0)
            return Fail(ui, kOpenCaption,
                        FormatText("'%s' is not a valid Dbase file: column %zu has no width.", path.c_str(), columns_.size() + 1));
        offset += column.width;
        columns_.push_back(std::move(column));
        at += kDescriptorSize;
    }
    if (at >= descriptors.size())
        return Fail(ui, "Illegal Character Read", "Unable to verify that this is a valid Dbase file");
    if (1 + static_cast<std::uint32_t>(offset) > recordLength_)
        return Fail(ui, kOpenCaption,
                    FormatText("'%s' is not a valid Dbase file: its columns need %d bytes per record, but its records "
                               "are %u bytes long.",
                               path.c_str(), 1 + offset, recordLength_));
    const std::uint64_t needed = static_cast<std::uint64_t>(headerLength_) + static_cast<std::uint64_t>(records_) * recordLength_;
    if (needed > fileSize)
        return Fail(ui, kOpenCaption,
                    FormatText("'%s' is not a valid Dbase file: its header promises %u records of %u bytes, but the "
                               "file holds only %llu bytes.",
                               path.c_str(), records_, recordLength_, static_cast<unsigned long long>(fileSize)));
    return true;
}

void DbaseFile::Close()
{
    file_.reset();
    path_.clear();
    records_ = 0;
    headerLength_ = 0;
    recordLength_ = 0;
    codePage_ = 0;
    columns_.clear();
}

std::string DbaseFile::GetColumnName(int column) const
{
    return column >= 0 && column < static_cast<int>(columns_.size()) ? columns_[static_cast<size_t>(column)].name : std::string();
}

int DbaseFile::GetColumnWidth(int column) const
{
    return column >= 0 && column < static_cast<int>(columns_.size()) ? columns_[static_cast<size_t>(column)].width : 0;
}

char DbaseFile::GetColumnType(int column) const
{
    return column >= 0 && column < static_cast<int>(columns_.size()) ? columns_[static_cast<size_t>(column)].type : '\0';
}

int DbaseFile::FindColumn(const std::string& name) const
{
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].name == name)
            return static_cast<int>(i);
    return -1;
}

bool DbaseFile::IsDeleted(long record)
{
    if (!IsOpen() || record < 0 || static_cast<std::uint64_t>(record) >= records_)
        return false;
    unsigned char flag = 0;
    return ReadAt(headerLength_ + static_cast<std::uint64_t>(record) * recordLength_, &flag, 1) && flag == '*';
}

std::string DbaseFile::ReadCell(UserInteraction* ui, long record, int column, bool* deleted)
{
    if (deleted)
        *deleted = false;
    if (!IsOpen())
        return {};
    if (record < 0 || static_cast<std::uint64_t>(record) >= records_ || column < 0 ||
        column >= static_cast<int>(columns_.size())) {
        if (ui)
            (void)ShowMessage(ui, "ERROR: Unable To Locate Dbase Cell", "Invalid Row or Column specified",
                              kButtonsOk | kIconExclamation);
        return {};
    }
    if (deleted)
        *deleted = IsDeleted(record);
    const Column& cell = columns_[static_cast<size_t>(column)];
    std::string text(static_cast<size_t>(cell.width), ' ');
    if (!ReadAt(headerLength_ + static_cast<std::uint64_t>(record) * recordLength_ + 1 + static_cast<std::uint64_t>(cell.offset),
                text.data(), text.size()))
        return {};
    // A NUL ends the text of a cell (some writers pad with NUL bytes).
    text.resize(strnlen(text.c_str(), text.size()));
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::string DbaseFile::ReadCellUtf8(long record, int column) { return CodePageToUtf8(ReadCell(nullptr, record, column), codePage_); }

std::string DbaseFile::ReadCellText(long record, int column)
{
    std::string bytes = ReadCell(nullptr, record, column);
    if (codePage_ == 0 || codePage_ == 1252)
        return bytes;
    return Utf8ToCp1252(CodePageToUtf8(bytes, codePage_));
}

}  // namespace vexa

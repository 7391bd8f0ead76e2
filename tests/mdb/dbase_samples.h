// tests/mdb/dbase_samples.h: small dBase III tables made in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexa::test {

// The width ends up in a single descriptor byte, so a column is expected to be at most 255
// characters wide.
struct DbaseColumnSpec {
    std::string name;
    char type;
    int width;
};

struct DbaseRowSpec {
    char flag;  // ' ' live, '*' deleted
    std::vector<std::string> cells;
};

/// The bytes of a dBase III table with |columns| and |rows| (cells padded with blanks or cut to
/// their width), ended by 0x1A.
inline std::string MakeDbase(const std::vector<DbaseColumnSpec>& columns, const std::vector<DbaseRowSpec>& rows)
{
    // Writes the low byte first, as the format's 16-bit fields need: 97 becomes 0x61, 0x00.
    const auto put16 = [](std::string& out, size_t at, unsigned value) {
        out[at] = static_cast<char>(value & 0xFF);
        out[at + 1] = static_cast<char>((value >> 8) & 0xFF);
    };
    // Starts at 1 because the row's flag byte counts as part of the record: columns of 4 and 8
    // give 13.
    unsigned recordLength = 1;
    for (const DbaseColumnSpec& column : columns)
        recordLength += static_cast<unsigned>(column.width);
    // The final 1 is the 0x0D that closes the descriptors; two columns give 32 + 64 + 1 = 97, the
    // offset of the first row.
    const unsigned headerLength = 32 + 32 * static_cast<unsigned>(columns.size()) + 1;
    std::string out(32, '\0');
    out[0] = 0x03;
    const auto count = static_cast<std::uint32_t>(rows.size());
    for (int i = 0; i < 4; ++i)
        out[4 + static_cast<size_t>(i)] = static_cast<char>((count >> (8 * i)) & 0xFF);
    put16(out, 8, headerLength);
    put16(out, 10, recordLength);
    for (const DbaseColumnSpec& column : columns) {
        std::string descriptor(32, '\0');
        // Replaces as many bytes as it inserts, so the descriptor stays 32 bytes long and a short
        // name keeps its zero padding.
        descriptor.replace(0, std::min<size_t>(column.name.size(), 11), column.name.substr(0, 11));
        descriptor[11] = column.type;
        descriptor[16] = static_cast<char>(column.width);
        out += descriptor;
    }
    out += '\x0D';
    for (const DbaseRowSpec& row : rows) {
        out += row.flag;
        for (size_t c = 0; c < columns.size(); ++c) {
            std::string cell = c < row.cells.size() ? row.cells[c] : std::string();
            // One resize both pads and cuts, so every row has exactly recordLength bytes; a
            // missing cell becomes blanks and surplus cells are ignored.
            cell.resize(static_cast<size_t>(columns[c].width), ' ');
            out += cell;
        }
    }
    out += '\x1A';
    return out;
}

}  // namespace vexa::test

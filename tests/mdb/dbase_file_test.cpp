// tests/mdb/dbase_file_test.cpp: the dBase reader over real tables and over damaged headers.
#include "mdb/dbase_file.h"

#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "mdb/dbase_samples.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"

namespace vexa {
namespace {

using test::AnchorPath;
using test::FakeUserInteraction;
using test::TempDir;
using test::WriteFileBytes;

/// What the notes beside the real tables say of each (measured on the bytes by another tool).
struct TableNotes {
    long records;
    long live;
    std::string types;  // the column type letters in order
    std::vector<std::string> firstNames;
    int codePage;
};

const std::map<std::string, TableNotes>& KnownTables()
{
    static const std::map<std::string, TableNotes> tables{
        {"PYACFL.DBF", {45, 15, "CCCNCNNCNNCDDCCCCCNC", {"AFACCD", "AFLTCD", "AFCLPD"}, 0}},
        {"dbase_83.dbf", {67, 67, "NNNNNCCCCNNMNLL", {"ID", "CATCOUNT", "AGRPCOUNT"}, 0}},
        {"dbase_8b.dbf", {10, 10, "CNDLFM", {"CHARACTER", "NUMERICAL", "DATE"}, 0}},
        {"dbase_f5.dbf", {975, 975, "NCCCCCCNNCDCCCCCCCDCCCCCCCCCDCNCCCCDCNCCCCDCNCCCCDCCCCCCCMC", {"NF", "SEXE", "NOM"}, 0}},
        {"cp1251.dbf", {4, 4, "NC", {"RN", "NAME"}, 1251}},
        {"INNAKLKVT20180904.dbf", {3416, 3416, "DCDCCCNCNCCCCM", {"DATE_REG", "NUMBER", "DATEDOC"}, 0}},
    };
    return tables;
}

/// Tables the notes call malformed: the header's counts do not fit the bytes.
const std::map<std::string, std::string>& MalformedTables()
{
    static const std::map<std::string, std::string> tables{
        {"dbase_8b_incorrect_record_count.dbf", "promises 15 records of 160 bytes"},
        {"stations_with_deleted.dbf", "need 1017 bytes per record, but its records are 1016 bytes long"},
    };
    return tables;
}

bool IsTable(const std::filesystem::path& path)
{
    std::string extension = path.extension().string();
    for (char& ch : extension)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return extension == ".dbf";
}

TEST(DbaseFile, EveryRealTableReadsAsItsNotesSayOrIsRefused)
{
    VEXA_REQUIRE_ANCHOR_FOLDER("dbase");
    int tables = 0;
    for (const auto& entry : std::filesystem::directory_iterator(AnchorPath("dbase"))) {
        if (!IsTable(entry.path()))
            continue;
        ++tables;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        DbaseFile file;
        const auto malformed = MalformedTables().find(name);
        if (malformed != MalformedTables().end()) {
            FakeUserInteraction ui;
            ui.Expect(malformed->second);
            EXPECT_FALSE(file.Open(&ui, entry.path().string()));
            EXPECT_FALSE(file.IsOpen());
            EXPECT_EQ(file.GetRecordCount(), -1);
            continue;
        }
        ASSERT_TRUE(file.Open(nullptr, entry.path().string())) << file.Error();
        // Every cell of every record can be read.
        long live = 0;
        for (long r = 0; r < file.GetRecordCount(); ++r) {
            live += file.IsDeleted(r) ? 0 : 1;
            for (int c = 0; c < file.GetColumnCount(); ++c)
                EXPECT_LE(file.ReadCell(nullptr, r, c).size(), static_cast<size_t>(file.GetColumnWidth(c)));
        }
        const auto known = KnownTables().find(name);
        if (known == KnownTables().end())
            continue;
        const TableNotes& notes = known->second;
        EXPECT_EQ(file.GetRecordCount(), notes.records);
        EXPECT_EQ(live, notes.live);
        std::string types;
        for (int c = 0; c < file.GetColumnCount(); ++c)
            types += file.GetColumnType(c);
        EXPECT_EQ(types, notes.types);
        for (size_t c = 0; c < notes.firstNames.size(); ++c)
            EXPECT_EQ(file.GetColumnName(static_cast<int>(c)), notes.firstNames[c]);
        EXPECT_EQ(file.CodePage(), notes.codePage);
    }
    EXPECT_GE(tables, 1);
}

TEST(DbaseFile, CellsOfRealTables)
{
    VEXA_REQUIRE_ANCHOR_FOLDER("dbase");
    DbaseFile file;
    ASSERT_TRUE(file.Open(nullptr, AnchorPath("dbase/dbase_f5.dbf").string()));
    EXPECT_EQ(file.ReadCell(nullptr, 0, file.FindColumn("NOM")), "joan-ramon");
    EXPECT_EQ(file.FindColumn("nom"), -1);  // names compare exactly

    ASSERT_TRUE(file.Open(nullptr, AnchorPath("dbase/INNAKLKVT20180904.dbf").string()));
    const int vo = file.FindColumn("VO");
    ASSERT_GE(vo, 0);
    EXPECT_EQ(file.GetColumnWidth(vo), 100);
    // The file does not mark its code page: the bytes are kept; read as Windows-1251 they are Cyrillic.
    EXPECT_EQ(CodePageToUtf8(file.ReadCell(nullptr, 0, vo), 1251), "\xD0\x93.\xD0\x92.\xD0\x93\xD0\xB8\xD1\x80\xD0\xB8\xD1\x87");

    ASSERT_TRUE(file.Open(nullptr, AnchorPath("dbase/cp1251.dbf").string()));
    // Marked Windows-1251: the UTF-8 text is Cyrillic (Cyrillic letters are two bytes from 0xD0 up).
    const std::string name = file.ReadCellUtf8(0, file.FindColumn("NAME"));
    ASSERT_FALSE(name.empty());
    EXPECT_TRUE(static_cast<unsigned char>(name[0]) == 0xD0 || static_cast<unsigned char>(name[0]) == 0xD1) << name;
    EXPECT_EQ(file.ReadCell(nullptr, 0, file.FindColumn("RN")), "   1");

    ASSERT_TRUE(file.Open(nullptr, AnchorPath("dbase/PYACFL.DBF").string()));
    bool deleted = false;
    (void)file.ReadCell(nullptr, 0, 0, &deleted);
    EXPECT_EQ(deleted, file.IsDeleted(0));
}

TEST(DbaseFile, WideColumnsAndCellsOutsideTheTable)
{
    TempDir dir;
    const std::string path = dir.File("t.dbf");
    WriteFileBytes(path, test::MakeDbase({{"WIDE", 'C', 200}, {"NEXT", 'C', 3}},
                                         {{' ', {std::string(199, 'w') + "x", "abc"}}, {'*', {"gone", "d"}}}));
    DbaseFile file;
    ASSERT_TRUE(file.Open(nullptr, path));
    EXPECT_EQ(file.ReadCell(nullptr, 0, 0), std::string(199, 'w') + "x");
    EXPECT_EQ(file.ReadCell(nullptr, 0, 1), "abc");
    bool deleted = false;
    EXPECT_EQ(file.ReadCell(nullptr, 1, 0, &deleted), "gone");  // a deleted record still gives its cells
    EXPECT_TRUE(deleted);
    FakeUserInteraction ui;
    ui.Expect("Invalid Row or Column specified");
    ui.Expect("Invalid Row or Column specified");
    EXPECT_EQ(file.ReadCell(&ui, -1, 0), "");
    EXPECT_EQ(file.ReadCell(&ui, 0, file.GetColumnCount()), "");
    // Opening another file replaces the first one.
    const std::string other = dir.File("o.dbf");
    WriteFileBytes(other, test::MakeDbase({{"ONE", 'C', 1}}, {{' ', {"z"}}}));
    ASSERT_TRUE(file.Open(nullptr, other));
    EXPECT_EQ(file.GetColumnName(0), "ONE");
}

TEST(DbaseFile, DamagedHeadersAreRefusedWithTheirReason)
{
    const std::string good = test::MakeDbase({{"NAME", 'C', 10}, {"LEN", 'N', 2}}, {{' ', {"T1", "8"}}, {' ', {"T2", "16"}}});
    const auto with = [&good](size_t offset, std::initializer_list<unsigned char> bytes) {
        std::string damaged = good;
        for (unsigned char byte : bytes)
            damaged[offset++] = static_cast<char>(byte);
        return damaged;
    };
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty file", "", "too short"},
        {"header only", good.substr(0, 20), "too short"},
        {"huge record count", with(4, {0xFF, 0xFF, 0xFF, 0x7F}), "promises 2147483647 records"},
        {"one record too many", with(4, {3, 0, 0, 0}), "promises 3 records"},
        {"header past the end", with(8, {0xFF, 0xFF}), "header length 65535"},
        {"header below 33", with(8, {20, 0}), "header length 20"},
        {"record length 0", with(10, {0, 0}), "record length is 0"},
        {"record shorter than the cells", with(10, {5, 0}), "need 13 bytes per record"},
        {"no 0x0D after the descriptors", with(96, {0x20}), "Unable to verify that this is a valid Dbase file"},
        {"column of width 0", with(32 + 16, {0}), "column 1 has no width"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("bad.dbf");
        WriteFileBytes(path, c.bytes);
        FakeUserInteraction ui;
        ui.Expect(c.reason);
        DbaseFile file;
        EXPECT_FALSE(file.Open(&ui, path));
        EXPECT_EQ(file.GetColumnCount(), -1);
        EXPECT_NE(file.Error().find(c.reason), std::string::npos) << file.Error();
    }
    FakeUserInteraction ui;
    ui.Expect("No Dbase filename found.");
    DbaseFile file;
    EXPECT_FALSE(file.Open(&ui, ""));
    const std::string path = dir.File("good.dbf");
    WriteFileBytes(path, good);
    ASSERT_TRUE(file.Open(nullptr, path));
    EXPECT_EQ(file.GetRecordCount(), 2);
    EXPECT_EQ(file.ReadCell(nullptr, 1, 1), "16");
}

}  // namespace
}  // namespace vexa

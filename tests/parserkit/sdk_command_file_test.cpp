// tests/parserkit/sdk_command_file_test.cpp: the lookups of a kit file and the measurement files the
// parse keeps without reading them back.
#include "parserkit/sdk_command_file.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "parserkit/parser_kit_fixture.h"
#include "platform/text_format.h"

namespace vexa::test {
namespace {

TEST_F(ParserKitTest, CommandFileFindsTheFirstCommandWithAValueWithoutRegardToCase)
{
    const std::string path = files_.File("group.txt");
    WriteFileBytes(path, "P-1\\A:;\nP-1\\a:first;\np-1\\A:second;\nP-1\\NOCOLON;\nP-1\\EMPTY:;\n"
                         "P-1\\B-1:x:y;\nP-1\\LONG:" + std::string(300, 'v') + ";\n");
    TmatsReader reader;
    const auto file = SdkCommandFile::Read(reader, path);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->Commands().size(), 7u);
    EXPECT_EQ(file->Commands()[3].code, "P-1\\NOCOLON;");
    EXPECT_EQ(file->Commands()[5].value, "x:y");
    ASSERT_EQ(file->CommandCount(), 7u);
    for (size_t i = 0; i < file->CommandCount(); ++i) {
        EXPECT_EQ(file->CodeAt(i), file->Commands()[i].code);
        EXPECT_EQ(file->ValueAt(i), file->Commands()[i].value);
    }
    const auto fresh = SdkCommandFile::Read(reader, path);
    ASSERT_NE(fresh, nullptr);
    struct Case {
        const char* prefix;
        const char* code;
        const char* value;  // null: not found
    };
    for (const Case& c : {Case{"", "P-1\\A", "first"}, Case{"p-1\\", "a", "first"}, Case{"P-", "1\\A", "first"},
                          Case{"P-1\\A", "", "first"}, Case{"", "P-1\\EMPTY", nullptr},
                          Case{"", "P-1\\NOCOLON;", nullptr}, Case{"", "P-1\\B-1", "x:y"}, Case{"P-1\\", "B-", nullptr},
                          Case{"P-1\\", "A ", nullptr}, Case{"", "", nullptr}}) {
        SCOPED_TRACE(std::string(c.prefix) + "|" + c.code);
        const std::string* joined = file->Find(c.prefix, c.code);
        const std::string* whole = file->Find(std::string(c.prefix) + c.code);
        EXPECT_EQ(joined, whole);
        EXPECT_EQ(joined != nullptr ? *joined : std::string("(none)"), c.value != nullptr ? c.value : "(none)");
        // A view of the value answers alike, before any value is made (a fresh read) and after.
        for (const SdkCommandFile* viewed : {fresh.get(), file.get()}) {
            std::string_view value = "(untouched)";
            const bool found = viewed->FindView(c.prefix, c.code, value);
            EXPECT_EQ(found ? std::string(value) : std::string("(none)"), c.value != nullptr ? c.value : "(none)");
        }
    }
    EXPECT_EQ(*file->Find("P-1\\", "LONG"), std::string(300, 'v'));
}

// The codes the lookups build: every number in decimal after a '-', the one-digit ones and the rest alike.
TEST(IndexedCodeTest, WritesEachNumberInDecimalAfterADash)
{
    EXPECT_EQ(IndexedCode("WP", {1, 5, 1, 2}), "WP-1-5-1-2");
    EXPECT_EQ(IndexedCode("MN", {0, 9, 10, 108112}), "MN-0-9-10-108112");
    // A number met again, and a new one after it, in one code and across codes.
    EXPECT_EQ(IndexedCode("MN", {10, 10, 11, 10}), "MN-10-10-11-10");
    EXPECT_EQ(IndexedCode("LT", {1, 10}), "LT-1-10");
    EXPECT_EQ(IndexedCode("LT", {1, 100}), "LT-1-100");
    EXPECT_EQ(IndexedCode("X", {LONG_MIN, LONG_MIN}), "X-" + std::to_string(LONG_MIN) + "-" + std::to_string(LONG_MIN));
    EXPECT_EQ(IndexedCode("X", {-1, -10, LONG_MAX}), "X--1--10-" + std::to_string(LONG_MAX));
    EXPECT_EQ(IndexedCode("SMF\\N", {}), "SMF\\N");
    EXPECT_EQ(IndexedCode(std::string(120, 'C'), {7, 11}), std::string(120, 'C') + "-7-11");
    // Names and repeated numbers of every length the short copies take, and past them.
    EXPECT_EQ(IndexedCode("", {3}), "-3");
    EXPECT_EQ(IndexedCode("ABC", {}), "ABC");
    EXPECT_EQ(IndexedCode("ABCDEFGH", {1234, 1234}), "ABCDEFGH-1234-1234");
    EXPECT_EQ(IndexedCode("ABCDEFGHIJKLMNOP", {123456789, 123456789}), "ABCDEFGHIJKLMNOP-123456789-123456789");
    EXPECT_EQ(IndexedCode("ABCDEFGHIJKLMNOPQ", {5, 5}), "ABCDEFGHIJKLMNOPQ-5-5");
}

// Numbers are read from views into a command file's text: nothing after the view's end is read.
TEST(SdkDecimalTest, ReadsTheLeadingNumberOfAViewOnly)
{
    const std::string digits = "123456";
    const std::string zeros = std::string(70, '0') + "59";
    const std::string withNul = std::string("1") + '\0' + "2";
    struct Case {
        std::string_view text;
        int value;
    };
    for (const Case& c : {Case{"12", 12}, Case{"  7", 7}, Case{"\t-3;", -3}, Case{"+4", 4}, Case{"12abc", 12},
                          Case{"abc", 0}, Case{"", 0}, Case{"99999999999", INT_MAX}, Case{"-99999999999", INT_MIN},
                          Case{std::string_view(digits).substr(0, 2), 12}, Case{std::string_view(digits).substr(3), 456},
                          Case{withNul, 1}, Case{zeros, 59}, Case{std::string_view(zeros).substr(0, 71), 5},
                          Case{"999999999", 999999999}, Case{"000000007", 7}, Case{"2147483647", INT_MAX},
                          Case{"2147483648", INT_MAX}, Case{"1234567890", 1234567890}, Case{"0", 0}}) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(SdkDecimal(c.text), c.value);
    }
}

// Thousands of codes that differ in one digit each: every one is found, none twice.
TEST_F(ParserKitTest, CommandFileFindsEveryCodeOfALargeFile)
{
    std::string text;
    for (int n = 1; n <= 5000; ++n)
        text += FormatText("D-1\\WP-1-%d-1-1:%d;\nD-1\\wp-1-%d-1-1:duplicate;\n", n, n, n);
    const std::string path = files_.File("large.txt");
    WriteFileBytes(path, text);
    TmatsReader reader;
    const auto file = SdkCommandFile::Read(reader, path);
    ASSERT_NE(file, nullptr);
    // A value found stays where it is while later lookups hand out others.
    const std::string* first = file->Find("D-1\\WP-1-1-1-1");
    ASSERT_NE(first, nullptr);
    int wrong = 0;
    for (int n = 1; n <= 5000; ++n) {
        const std::string* value = file->Find("D-1\\", FormatText("WP-1-%d-1-1", n));
        wrong += value == nullptr || *value != std::to_string(n) ? 1 : 0;
        wrong += file->Find("D-1\\", FormatText("WP-1-%d-1-2", n)) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(file->Find("d-1\\wp-1-1-1-1"), first);
    EXPECT_EQ(*first, "1");
}

// The index answers each code as a walk of the commands in file order does: the first command of the
// code (without regard to case) that has a value. Files of sizes about the index's group counts, with
// codes repeated in the other case, values given empty before they are given, commands without ':' and
// codes no command has; a file read, and a file kept in index memory shared with another file.
TEST_F(ParserKitTest, CommandFileLookupsEqualAWalkOfItsCommands)
{
    // The walk: each code's first value, folded codes as keys.
    const auto walk = [](const SdkCommandFile& file) {
        std::map<std::string, std::string> values;
        for (size_t i = 0; i < file.CommandCount(); ++i) {
            if (!file.ValueAt(i).empty())
                values.try_emplace(UpperAscii(file.CodeAt(i)), file.ValueAt(i));
        }
        return values;
    };
    const auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        return text;
    };
    const auto memory = std::make_shared<SdkIndexMemory>();
    for (const int count : {0, 1, 15, 16, 17, 33, 1000, 5000}) {
        SCOPED_TRACE(count);
        std::string text;
        std::vector<std::string> codes = {"D-1\\MN-9-9", "D-1\\NONE", "", "D-1\\WP-1-1"};
        for (int n = 1; n <= count; ++n) {
            const std::string code = FormatText("D-1\\WP-1-%d", n);
            codes.push_back(code);
            if (n % 5 == 0)
                text += code + ":;\n";
            if (n % 4 == 0)
                text += FormatText("d-1\\wp-1-%d:lower;\n", n);
            text += code + FormatText(":%d;\n", n);
            if (n % 3 == 0)
                text += FormatText("d-1\\wp-1-%d:again;\n", n);
            if (n % 7 == 0)
                text += FormatText("D-1\\SOLE-%d;\n", n);
        }
        const std::string path = files_.File("walk.txt");
        WriteFileBytes(path, text);
        TmatsReader reader;
        const auto read = SdkCommandFile::Read(reader, path);
        const auto kept = SdkCommandFile::FromSharedText(path, std::make_shared<const std::string>(text),
                                                         {{0, text.size()}}, 0, memory);
        ASSERT_NE(read, nullptr);
        ASSERT_NE(kept, nullptr);
        ASSERT_EQ(kept->CommandCount(), read->CommandCount());
        int wrong = 0;
        for (const SdkCommandFile* file : {read.get(), kept.get()}) {
            const std::map<std::string, std::string> values = walk(*file);
            // Asked for out of file order too, so that the index answers and not the walk from the last one found.
            for (const bool backwards : {true, false}) {
                for (size_t k = 0; k < codes.size(); ++k) {
                    const std::string& code = codes[backwards ? codes.size() - 1 - k : k];
                    for (const std::string& asked : {code, lower(code)}) {
                        const std::string* value = file->Find(asked);
                        const auto found = values.find(UpperAscii(asked));
                        const std::string expected = found != values.end() ? found->second : "(none)";
                        if ((value != nullptr ? *value : "(none)") != expected && ++wrong <= 5)
                            ADD_FAILURE() << asked << ": " << (value != nullptr ? *value : "(none)") << ", not "
                                          << expected;
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// A measurement file takes the keys its writer read for each run only when each run holds as many
// commands as its keys: else it reads the keys from the codes, and answers alike.
TEST(SdkCommandFileKeys, KeysOfRunsAreTakenOnlyWhenTheRunsHoldTheirCommands)
{
    const std::string text = "D-1\\MN-1-1:A;\nD-1\\MN1-1-1:EV;\nG\\COM:x;\nD-1\\MN-1-2:B;\nD-1\\MN-1-3:C;\n";
    const size_t other = text.find("G\\COM");
    const std::vector<SdkCommandFile::Run> runs = {{0, other}, {text.find('\n', other) + 1, text.size()}};
    const std::vector<int32_t> right = {MeasurementKey(1, 1), MeasurementKey(1, 1), MeasurementKey(1, 2),
                                        MeasurementKey(1, 3)};
    const std::vector<int32_t> wrong(4, MeasurementKey(1, 7));
    struct Case {
        const char* name;
        std::vector<SdkCommandFile::RunKeys> keys;
    };
    const Case cases[] = {
        {"the keys read", {{right.data(), 2}, {right.data() + 2, 2}}},
        {"a run of more commands than keys", {{wrong.data(), 2}, {wrong.data() + 2, 1}}},
        {"a run of fewer commands than keys", {{wrong.data(), 3}, {wrong.data() + 3, 1}}},
        {"keys for fewer runs", {{wrong.data(), 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = SdkCommandFile::FromSharedText("m.txt", std::make_shared<const std::string>(text), runs, 4,
                                                         std::make_shared<SdkIndexMemory>(), &c.keys);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(file->CommandCount(), 4u);
        file->ListByMeasurement();
        // Last first, so that the earlier ones are not met by the walk from the last one found.
        for (const auto& [code, value] : std::vector<std::pair<std::string, std::string>>{
                 {"D-1\\MN-1-3", "C"}, {"D-1\\MN-1-1", "A"}, {"d-1\\mn1-1-1", "EV"}, {"D-1\\MN-1-2", "B"}}) {
            const std::string* found = file->Find(code);
            EXPECT_EQ(found != nullptr ? *found : "(none)", value) << code;
        }
    }
}

// The parse keeps the measurement files it wrote without reading them: what it keeps must be what a
// read of each file gives, whatever bytes the commands hold; with a substitution in the kit's reader
// the files are read back as before.
TEST_F(ParserKitTest, KeptMeasurementFilesEqualAReadOfTheirFiles)
{
    std::string tmats = "P-1\\DLN:L;\r\nD-1\\DLN:L;\r\nD-1\\MN\\N-1:3;\n  \tD-1\\MN-1-1:OLD NAME   ;\n"
                        "D-1\\MN-1-2:multi\nline\r\rvalue;\x1A D-1\\COM-1-2:tab\there;D-1\\mn1-1-2:;"
                        "D-1\\MN1-1-2:OD;D-1\\NOCOLON-1-3;D-1\\MN-1-25:mid;D-1\\MN-1-45:far;D-1\\X-1-:odd;";
    tmats += std::string("D-1\\NUL-1-3:a") + '\0' + "b;";
    // The same, ending in a command the end of the file cuts off (the reader leaves it out).
    const std::string unended = tmats + "D-1\\MN3-1-2:M\nD-1\\MN-1-4:X";
    for (const auto& [text, substitution] :
         std::vector<std::pair<std::string, bool>>{{tmats, false}, {tmats, true}, {unended, false}}) {
        SCOPED_TRACE(std::string(substitution ? "with a substitution" : "without substitutions") +
                     (text.size() > tmats.size() ? ", unended" : ""));
        TranslatorSdk kit;
        if (substitution)
            kit.Reader().AddSubstitution("OLD", "NEW");
        ASSERT_TRUE(Parse(kit, text));
        TmatsReader reader;
        if (substitution)
            reader.AddSubstitution("OLD", "NEW");
        const auto same = [](const SdkCommandFile& kept, const SdkCommandFile& read) {
            ASSERT_EQ(kept.Commands().size(), read.Commands().size());
            for (size_t i = 0; i < read.Commands().size(); ++i) {
                const SdkCommandFile::Command& expected = read.Commands()[i];
                EXPECT_EQ(kept.Commands()[i].text, expected.text);
                EXPECT_EQ(kept.Commands()[i].code, expected.code);
                EXPECT_EQ(kept.Commands()[i].value, expected.value);
                const std::string* value = read.Find(expected.code);
                const std::string* keptValue = kept.Find(expected.code);
                EXPECT_EQ(keptValue != nullptr ? *keptValue : "(none)", value != nullptr ? *value : "(none)");
            }
        };
        EXPECT_EQ(ForEachMeasurementFile(kit, reader, same), 3);
        // The names are read whatever becomes of the locations (these measurements have none).
        (void)kit.InitMeasurements("L", nullptr, nullptr, nullptr);
        EXPECT_EQ(kit.GetMeasurementNameByNumber(1), substitution ? "NEW NAME" : "OLD NAME");
        EXPECT_EQ(kit.GetMeasurementNameByNumber(2), "multi\r\nline\rvalue");
        kit.Reset();
    }
}

TEST(MeasurementKeyTest, NumbersOfACodeAsTheSplitReadsThem)
{
    const struct {
        const char* code;
        long group;
        long measurement;
    } cases[] = {
        {"D-1\\MN-1-5", 1, 5},
        {"d-12\\mml\\n-3-40", 12, 40},
        {"D-1\\WP-1-123-2-1", 1, 123},
        {"D-1\\MN-1-", 1, -1},       // no digit after the second '-'
        {"D-1\\X-1-odd", 1, -1},
        {"D-1\\MN-1", 1, 0},         // one '-' after the '\'
        {"D-1\\DLN", 1, 0},
        {"D-1-2-3", 1, 0},            // no '\'
        {"D-\\A-1-7", -1, 7},        // no digit after "D-"
        {"P-1\\X-2-9", -1, 9},
        {"", -1, 0},
        {"D-1\\MN-1-99999999999999999999999", 1, LONG_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(DGroupNumberOfCode(c.code), c.group);
        EXPECT_EQ(MeasurementNumberOfCode(c.code), c.measurement);
    }
    // Case does not change a key; larger numbers share the highest key of their part.
    const auto keyOf = [](std::string_view code) {
        return MeasurementKeyOfCodeAt(code.data(), code.size(), code.size());
    };
    EXPECT_EQ(keyOf("d-3\\mn-1-4"), keyOf("D-3\\MN-1-4"));
    EXPECT_NE(keyOf("D-3\\MN-1-4"), keyOf("D-4\\MN-1-4"));
    EXPECT_NE(keyOf("D-3\\MN-1-4"), keyOf("D-3\\MN-1-5"));
    EXPECT_EQ(keyOf("D-1\\MN-1-99999999"), keyOf("D-1\\MN-1-88888888"));
    EXPECT_GE(keyOf("D-99999\\MN-1-99999999"), 0);
    EXPECT_EQ(keyOf("D-99999999999999999999\\MN-1-99999999999999999999"), keyOf("D-4095\\MN-1-524287"));
}

// The numbers read sixteen bytes at a time equal those read a character at a time, for codes and
// commands made of the characters that matter (and a letter), of every length up to and past 32,
// with numbers of up to and past eight digits and past LONG_MAX.
TEST(MeasurementKeyTest, NumbersReadAtOnceEqualTheNumbersReadByCharacter)
{
    const std::string alphabet = "Dd-\\\\:0123456789x";
    std::mt19937 random(7);
    std::string buffer(100, '\0');
    int wrong = 0;
    for (int round = 0; round < 20'000; ++round) {
        const size_t size = random() % 60;
        for (size_t i = 0; i < size + 8; ++i)
            buffer[i] = alphabet[random() % alphabet.size()];
        if (round % 3 == 0)
            buffer.replace(0, 8, "D-1\\MN-1-");  // most codes start so
        if (round % 7 == 0)
            buffer.replace(2 + random() % 8, 21, "123456789012345678901");
        const std::string code = buffer.substr(0, size);
        const long group = DGroupNumberOfCode(code);
        const long measurement = MeasurementNumberOfCode(code);
        for (const size_t readable : {size, buffer.size()}) {
            const CodeNumbers numbers = NumbersOfCodeAt(buffer.data(), size, readable);
            if ((numbers.group != group || numbers.measurement != measurement ||
                 MeasurementKeyOfCodeAt(buffer.data(), size, readable) !=
                     MeasurementKey(group, measurement)) &&
                ++wrong <= 5)
                ADD_FAILURE() << code << " (" << readable << " readable): " << numbers.group << ", "
                              << numbers.measurement << ", not " << group << ", " << measurement;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Measurement files, indexed by measurement, answer every lookup as a read of their files does: the
// first command of a code with a value, without regard to case, whatever the order of the lookups;
// in files whose commands are listed by measurement and in those that cannot be (a measurement of
// many commands, numbers spread far apart); kept from the split, and read back with a substitution.
TEST_F(ParserKitTest, MeasurementFilesListedByMeasurementAnswerAsAReadOfTheirFiles)
{
    std::string tmats = "P-1\\DLN:L;\n";
    std::vector<std::string> codes;
    const auto add = [&](const std::string& code, const std::string& value) {
        tmats += code + ":" + value + ";\n";
        codes.push_back(code);
    };
    for (int group = 1; group <= 3; ++group) {
        for (int n = 1; n <= 45; ++n) {
            const std::string prefix = FormatText("D-%d\\", group);
            add(prefix + FormatText("MN-1-%d", n), FormatText("M%d_%d", group, n));
            if (n % 4 == 0)
                add(FormatText("d-%d\\mn-1-%d", group, n), "lower twice");
            add(prefix + FormatText("WP-1-%d-1-1", n), FormatText("%d", n));
            add(prefix + FormatText("WI-1-%d-1-1", n), n % 3 == 0 ? "" : "1");  // empty: not an answer
            if (n % 5 == 0)
                add(prefix + FormatText("WI-1-%d-1-1", n), "after empty");
            if (n % 7 == 0)
                add(prefix + FormatText("X-1-odd%d", n), "no number");  // keeps the file of the one before
            if (n % 9 == 0)
                tmats += prefix + FormatText("NOCOLON-1-%d;\n", n);
        }
    }
    // A measurement of 70 commands, in a file of its own.
    for (int k = 1; k <= 70; ++k)
        add(FormatText("D-1\\WP-1-61-%d-1", k), FormatText("%d", k));
    // A code longer than those of measurements, in the file of measurements 40-59.
    add("D-2\\" + std::string(60, 'L') + "-1-41", "long code");
    // Numbers spread too far for lists.
    add("D-1\\MN-1-81", "near");
    add("D-1\\MN-1-99", "far");
    add("D-2000\\MN-1-85", "far group");
    // A command too long for the block scanner: the reader takes it and the commands after it.
    add("D-1\\COM-1-3", std::string(600'000, 'x'));
    add("d-3\\MN-1-44", "read by the reader");
    codes.insert(codes.end(), {"D-1\\MN-1-7777", "D-9\\MN-1-5", "D-1\\WP-1-5-1-2", "D-1\\", "D-1\\MN-1-"});
    for (const bool substitution : {false, true}) {
        SCOPED_TRACE(substitution ? "with a substitution" : "without substitutions");
        TranslatorSdk kit;
        if (substitution)
            kit.Reader().AddSubstitution("NONE OF THESE", "X");
        ASSERT_TRUE(Parse(kit, tmats));
        int wrong = 0;
        TmatsReader reader;
        const int files = ForEachMeasurementFile(kit, reader, [&](const SdkCommandFile& keptFile,
                                                                  const SdkCommandFile& readFile) {
            const SdkCommandFile* kept = &keptFile;
            const SdkCommandFile* read = &readFile;
            ASSERT_EQ(kept->CommandCount(), read->CommandCount());
            // In file order (the walk from the last one found answers), backwards, then folded to lower case.
            for (const int pass : {0, 1, 2}) {
                for (size_t k = 0; k < codes.size(); ++k) {
                    std::string code = codes[pass == 1 ? codes.size() - 1 - k : k];
                    if (pass == 2)
                        std::transform(code.begin(), code.end(), code.begin(),
                                       [](unsigned char c) { return std::tolower(c); });
                    const std::string* expected = read->Find(code);
                    std::string_view view;
                    const bool viewed = kept->FindView("", code, view);
                    const std::string* value = kept->Find(code.substr(0, 4), code.substr(4));
                    const std::string shown = value != nullptr ? *value : "(none)";
                    if ((shown != (expected != nullptr ? *expected : "(none)") || viewed != (value != nullptr) ||
                         (viewed && view != *value)) &&
                        ++wrong <= 5)
                        ADD_FAILURE() << code << ": " << shown << ", not "
                                      << (expected != nullptr ? *expected : "(none)");
                }
            }
            // The values lookups handed out are told apart from the commands no lookup asked for.
            for (size_t i = 0; i < kept->CommandCount(); ++i) {
                if (const std::string* found = kept->FoundValueAt(i); found != nullptr) {
                    EXPECT_EQ(kept->Find(kept->CodeAt(i)), found);
                }
            }
        });
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(files, 5);  // measurements 0-19, 20-39, 40-59, 60-79, 80-99
        EXPECT_EQ(*kit.SelectMeasurementBucket(5)->Find("D-2\\MN-1-5"), "M2_5");
        EXPECT_EQ(*kit.SelectMeasurementBucket(8)->Find("D-3\\MN-1-8"), "M3_8");
            EXPECT_EQ(*kit.SelectMeasurementBucket(15)->Find("D-1\\WI-1-15-1-1"), "after empty");
        EXPECT_EQ(*kit.SelectMeasurementBucket(41)->Find("D-2\\MN-1-41"), "M2_41");
        EXPECT_EQ(kit.SelectMeasurementBucket(15)->Find("D-1\\WI-1-25-1-1"), nullptr);  // in another file
        kit.Reset();
    }
}

// Group files are made from what the split wrote, without reading them: each must be what a read of
// its file gives, whatever bytes its commands hold; a substitution set after the parse reads the file.
TEST_F(ParserKitTest, KeptGroupFilesEqualAReadOfTheirFiles)
{
    std::string tmats = "G\\106:07;\r\nP-1\\DLN:L;\r\n  \tP-1\\MF1:OLD  ;\nP-2\\DLN:multi\nline\r\rvalue;\x1A "
                        "P-1\\NOCOLON;p-1\\lower:x;P-1\\F1:;P-1\\F1:8;D-1\\MN-1-1:M;B-1\\DLN:BUS;P-1\\F2:M;"
                        "H\\COM:h;G\\COM:g;R-1\\ID:REC;P-10\\X:1;";
    tmats += std::string("M-1\\BB\\DLN:a") + '\0' + "b;";
    TranslatorSdk kit;
    ASSERT_TRUE(Parse(kit, tmats));
    for (const bool substitution : {false, true}) {
        SCOPED_TRACE(substitution ? "with a substitution" : "without substitutions");
        if (substitution)
            kit.Reader().AddSubstitution("OLD", "NEW");
        int files = 0;
        for (const std::string& name : KitFiles(kit)) {
            const std::string prefix = "1VexaTSDK_";
            if (name.size() < prefix.size() + 3 || name[prefix.size() + 1] != '.' || name.find(".C_T") != std::string::npos ||
                name.find(".M_T") != std::string::npos)
                continue;
            SCOPED_TRACE(name);
            ++files;
            const char letter = name[prefix.size()];
            const auto kept = kit.OpenGroupFile(letter, std::stoi(name.substr(prefix.size() + 2)));
            TmatsReader reader;
            if (substitution)
                reader.AddSubstitution("OLD", "NEW");
            const std::optional<std::string> bytes = kit.TemporaryFileText(name);
            ASSERT_TRUE(bytes.has_value());
            const auto read = SdkCommandFile::ReadText(reader, folder_ + name, *bytes);
            ASSERT_NE(kept, nullptr);
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(kept->Path(), read->Path());
            ASSERT_EQ(kept->Commands().size(), read->Commands().size());
            for (size_t i = 0; i < read->Commands().size(); ++i) {
                const SdkCommandFile::Command& expected = read->Commands()[i];
                EXPECT_EQ(kept->Commands()[i].text, expected.text);
                EXPECT_EQ(kept->Commands()[i].value, expected.value);
                const std::string* value = read->Find(expected.code);
                const std::string* keptValue = kept->Find(expected.code);
                EXPECT_EQ(keptValue != nullptr ? *keptValue : "(none)", value != nullptr ? *value : "(none)");
            }
        }
        EXPECT_EQ(files, 8);  // G, H, P-1, P-2, P-10, B-1, R-1, M-1
        EXPECT_EQ(*kit.OpenGroupFile('P', 1)->Find("P-1\\MF1"), substitution ? "NEW" : "OLD");
        EXPECT_EQ(*kit.OpenGroupFile('G', 7)->Find("G\\COM"), "g");
        for (const auto& [letter, group] : {std::pair{'P', 3}, std::pair{'p', 1}, std::pair{'C', 1}, std::pair{'P', -1}})
            EXPECT_EQ(kit.OpenGroupFile(letter, group), nullptr) << letter << group;
    }
    kit.Reset();
    EXPECT_EQ(kit.OpenGroupFile('P', 1), nullptr);
}

// Lookups of codes that differ from those of a file only in their digits, or whose shape no command
// has, with few shapes in the file and with more than a file's shapes are kept for, in a small file
// and in one of thousands of commands.
TEST_F(ParserKitTest, CommandFileTellsCodesApartByEveryCharacter)
{
    for (const auto& [extraShapes, filler] : {std::pair{0, 0}, std::pair{40, 0}, std::pair{0, 5000}, std::pair{40, 5000}}) {
        SCOPED_TRACE(FormatText("%d shapes, %d filler", extraShapes, filler));
        std::string text = "D-1\\WP-1-2-1-1:a;D-1\\WP-12-1-1:b;d-1\\mn1-1-2:c;D-1\\MN-1-2:d;D-1\\MN\\N-1:e;"
                           "D-1\\MN-1-3:;D-1\\WP-1-2-1-1:duplicate;"
                           // Codes read eight characters at a time: folded across the reads, a run of digits
                           // over two of them, characters above ASCII (never folded), a code of many reads.
                           "D-1\\LongerCodeName-1-2-3-4:f;D-1\\A12345678901234567-1:g;D-1\\\xC3\xA9t\xE9-1:h;";
        const std::string manyReads(130, 'q');
        text += "D-1\\" + manyReads + ":i;";
        for (int k = 0; k < extraShapes; ++k)
            text += FormatText("D-1\\X%c%c-1:%d;", 'A' + k % 26, 'A' + k / 26, k);
        for (int k = 1; k <= filler; ++k)
            text += FormatText("D-1\\FILL-1-%d:%d;", k, k);
        const std::string path = files_.File("shapes.txt");
        WriteFileBytes(path, text);
        TmatsReader reader;
        const auto file = SdkCommandFile::Read(reader, path);
        ASSERT_NE(file, nullptr);
        struct Case {
            const char* prefix;
            const char* code;
            const char* value;  // null: not found
        };
        for (const Case& c :
             {Case{"D-1\\", "WP-1-2-1-1", "a"}, Case{"D-1\\", "WP-12-1-1", "b"}, Case{"D-1\\", "WP-1-21-1", nullptr},
              Case{"D-1\\", "WP-1-2-1-2", nullptr}, Case{"D-1\\", "WP-1-2-11", nullptr}, Case{"D-1\\", "WP-1-2-1-1-1", nullptr},
              Case{"D-1\\", "EWP-1-2-1-1", nullptr}, Case{"D-1\\", "MN1-1-2", "c"}, Case{"D-1\\", "MN-1-2", "d"},
              Case{"D-1\\", "MN-1-3", nullptr}, Case{"D-1\\", "MN\\N-1", "e"}, Case{"D-1\\", "MN\\N-2", nullptr},
              Case{"D-2\\", "MN-1-2", nullptr}, Case{"", "d-1\\wp-12-1-1", "b"}, Case{"D-1\\", "XZZ-1", nullptr},
              Case{"D-1\\", "MN\\N-1", "e"}, Case{"D-1\\", "WP-1-2-1-1", "a"},
              Case{"d-1\\", "LONGERCODENAME-1-2-3-4", "f"}, Case{"D-1\\", "LongerCodeName-1-2-3-5", nullptr},
              Case{"D-1\\", "a12345678901234567-1", "g"}, Case{"D-1\\", "A1234567890123456-1", nullptr},
              Case{"D-1\\", "A123456789012345678-1", nullptr}, Case{"D-1\\", "\xC3\xA9T\xE9-1", "h"},
              Case{"D-1\\", "\xC3\x89T\xE9-1", nullptr}, Case{"D-1\\", "\xC3\xA9T\xC9-1", nullptr}}) {
            SCOPED_TRACE(std::string(c.prefix) + c.code);
            const std::string* value = file->Find(c.prefix, c.code);
            EXPECT_EQ(value != nullptr ? *value : "(none)", c.value != nullptr ? c.value : "(none)");
        }
        const std::string* many = file->Find("D-1\\", std::string(130, 'Q'));
        EXPECT_EQ(many != nullptr ? *many : "(none)", "i");
        EXPECT_EQ(file->Find("D-1\\", std::string(129, 'Q')), nullptr);
        for (int k = 0; k < extraShapes; ++k) {
            const std::string* value = file->Find("D-1\\", FormatText("X%c%c-1", 'A' + k % 26, 'A' + k / 26));
            EXPECT_EQ(value != nullptr ? *value : "(none)", std::to_string(k)) << k;
        }
        for (const int k : {1, 2, filler / 2, filler, filler + 1}) {
            const std::string* value = file->Find("d-1\\", FormatText("fill-1-%d", k));
            const bool held = k >= 1 && k <= filler;
            EXPECT_EQ(value != nullptr ? *value : "(none)", held ? std::to_string(k) : "(none)") << k;
        }
    }
}

// The parse keeps the file's commands where they lie in it, whatever line ends follow them: what the
// kit answers and the temporary files it gives are those of a parse that writes its files (a reader
// with a substitution), for a file of several streams with every kind of location.
TEST_F(ParserKitTest, KeptFilesAnswerAsWrittenFilesWhateverTheLineEnds)
{
    const std::vector<std::string> commands = {
        "G\\106:07", "G\\COM:two streams",
        "P-1\\DLN:L1", "P-1\\TF:ONE", "P-1\\F1:16", "P-1\\MF\\N:16", "P-1\\MF1:41", "P-1\\ISF\\N:1",
        "P-1\\ISF1-1:IDC", "P-1\\ISF2-1:ID", "P-1\\IDC1-1:1", "P-1\\IDC6-1:0", "P-1\\IDC7-1:1", "P-1\\IDC8-1:15",
        "P-1\\IDC9-1:16", "P-1\\SF\\N-1:1", "P-1\\SF1-1-1:SUB", "P-1\\SF2-1-1:NO", "P-1\\SF4-1-1-1:9",
        "P-1\\SF6-1-1:4",
        "P-2\\DLN:L2", "P-2\\TF:ONE", "P-2\\F1:12", "P-2\\MF\\N:2", "P-2\\MF1:20",
        "D-1\\DLN:L1", "D-1\\ML\\N:1", "D-1\\MLN-1:LIST", "D-1\\MN\\N-1:4",
        "D-1\\MN-1-1:MAIN", "D-1\\LT-1-1:MF", "D-1\\MF-1-1:5", "D-1\\MFM-1-1:0xFF0",
        "D-1\\MN-1-2:SUPER", "D-1\\LT-1-2:MFSC", "D-1\\MFS\\N-1-2:4", "D-1\\MFS1-1-2:I", "D-1\\MFS2-1-2:2",
        "D-1\\MFS4-1-2:10",
        "D-1\\MN-1-3:SUBWORD", "D-1\\LT-1-3:SF", "D-1\\SF1-1-3:SUB", "D-1\\SF2-1-3:3",
        "D-1\\MN-1-4:WORDFRAME", "D-1\\LT-1-4:WDFR", "D-1\\MML\\N-1-4:1", "D-1\\WP-1-4-1-1:7", "D-1\\WI-1-4-1-1:0",
        "D-1\\FP-1-4-1-1:2", "D-1\\FI-1-4-1-1:4",
        "D-2\\DLN:L2", "D-2\\ML\\N:1", "D-2\\MLN-1:OTHER", "D-2\\MN\\N-1:2",
        "D-2\\MN-1-1:EVERY", "D-2\\LT-1-1:MFSC", "D-2\\MFS\\N-1-1:3", "D-2\\MFS1-1-1:E", "D-2\\MFSW-1-1-1:3",
        "D-2\\MFSW-1-1-2:10", "D-2\\MFSW-1-1-3:17",
        "D-2\\MN-1-2:MAIN2", "D-2\\LT-1-2:MF", "D-2\\MF-1-2:4",
        "C-1\\DCN:MAIN", "C-1\\DCT:COE", "C-2\\DCN:EVERY", "C-2\\DCT:NON", "C-30\\DCN:AAA", "M-1\\BB\\DLN:L2",
    };
    // What the kit answers about the file, and its temporary files.
    const auto answers = [](TranslatorSdk& kit) {
        std::string text;
        for (int s = 1; s <= kit.GetNumberOfPcmStreams(); ++s) {
            text += "stream " + kit.GetDataLinkName(s) + "\n";
            if (!kit.ParseTmatsPcmFormatInfo(s, nullptr))
                continue;
            int count = 0;
            text += FormatText("%d words %d frames, result %d\n", kit.GetWordsPerMinorFrame(),
                               kit.GetMinorFramesPerMajorFrame(),
                               kit.InitMeasurements(kit.GetDataLinkName(s), nullptr, nullptr, &count));
            for (int m = 1; m <= count; ++m) {
                std::vector<int> words;
                std::vector<int> frames;
                text += kit.GetMeasurementNameByNumber(m) + " cells";
                for (int k = 0; k < kit.ListMeasurementCells(m, &words, &frames); ++k)
                    text += FormatText(" %d,%d", words[static_cast<size_t>(k)], frames[static_cast<size_t>(k)]);
                std::vector<SdkIntervals> rows;
                (void)kit.GetPcmMeasurementLocations(false, m, 0, rows);
                for (const SdkIntervals& r : rows)
                    text += FormatText(" [%d %d %d / %d %d %d]", r.startWord, r.wordInterval, r.endWord, r.startFrame,
                                       r.frameInterval, r.endFrame);
                std::string mask;
                (void)kit.GetMeasurementBitMask(m, 0, mask, true);
                text += " mask " + mask + (kit.HasConversion(kit.GetMeasurementNameByNumber(m)) ? " EU\n" : "\n");
            }
        }
        for (const ConversionIndexEntry& entry : kit.ConversionIndex())
            text += FormatText("conversion %s %u\n", entry.name.c_str(), entry.groupNumber);
        for (const std::string& name : kit.TemporaryFileNames())
            text += name + ":\n" + kit.TemporaryFileText(name).value_or("(none)");
        return text;
    };
    std::string expected;
    for (const char* lineEnd : {"\n", "\r\n", "", " \r\n\t", "\n\r\n"}) {
        std::string tmats;
        for (const std::string& command : commands)
            tmats += command + ";" + lineEnd;
        for (const bool written : {true, false}) {
            SCOPED_TRACE(::testing::PrintToString(std::string(lineEnd)) + (written ? " written" : " kept"));
            TranslatorSdk kit;
            if (written)
                kit.Reader().AddSubstitution("NOWHERE IN THE FILE", "NOWHERE IN THE FILE");
            ASSERT_TRUE(Parse(kit, tmats));
            EXPECT_EQ(FolderFiles().empty(), !written);
            const std::string text = answers(kit);
            if (expected.empty())
                expected = text;
            EXPECT_EQ(text, expected);
            kit.Reset();
        }
    }
    // The answers are those of the file.
    EXPECT_NE(expected.find("MAIN cells 5,1 5,2 5,3"), std::string::npos) << expected;
    EXPECT_NE(expected.find("SUPER cells 2,1 12,1 22,1 32,1 2,2"), std::string::npos) << expected;
    EXPECT_NE(expected.find("SUBWORD cells 9,3 9,7 9,11 9,15 [9 0 9 / 3 4 15]"), std::string::npos) << expected;
    EXPECT_NE(expected.find("WORDFRAME cells 7,2 7,6 7,10 7,14"), std::string::npos) << expected;
    EXPECT_NE(expected.find("EVERY cells 3,1 10,1 17,1 3,2 10,2 17,2"), std::string::npos) << expected;
    EXPECT_NE(expected.find("1VexaTSDK_0.M_T:\nD-1\\DLN:L1;\nD-1\\ML\\N:1;\n"), std::string::npos) << expected;
}

// A measurement's attributes are read from views of the values: a value longer than its field is
// cut to the field and logged, and the record takes the cut value.
TEST_F(ParserKitTest, MeasurementAttributesLongerThanTheirFieldsAreCutAndLogged)
{
    const std::string longName(40, 'N');
    TranslatorSdk kit;
    ASSERT_TRUE(Parse(kit, "P-1\\DLN:L;D-1\\DLN:L;D-1\\MN\\N-1:2;D-1\\MN-1-1:" + longName +
                               ";D-1\\MN1-1-1:odd;D-1\\MN2-1-1:msb;D-1\\MN3-1-1:lsb;"
                               "D-1\\MN-1-2:SHORT;D-1\\MN1-1-2:NO;D-1\\MN3-1-2:X;D-1\\LT-1-2:wdfrx;"));
    (void)kit.InitMeasurements("L", nullptr, nullptr, nullptr);
    ASSERT_EQ(kit.GetNumberOfMeasurements(), 2);
    EXPECT_EQ(kit.GetMeasurementNameByNumber(1), longName.substr(0, kSdkMaxNameLength));
    int number = 0;
    EXPECT_TRUE(kit.FindMeasurementByName(longName.substr(0, kSdkMaxNameLength), number));
    EXPECT_EQ(number, 1);
    const SdkMeasurementInfo* first = kit.GetMeasurementRecord(1);
    const SdkMeasurementInfo* second = kit.GetMeasurementRecord(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->parityCode, 3);  // "od" of "odd"
    EXPECT_EQ(first->parityTransferOrder, "ms");  // MN2 holds two characters
    EXPECT_EQ(first->measurementTransferOrder, 'L');
    EXPECT_EQ(second->parityCode, 1);
    EXPECT_EQ(second->parityTransferOrder, "D");
    EXPECT_EQ(second->locationType, kSdkLocationWDFR);  // "wdfr" of "wdfrx"
    const std::string log = LogText();
    for (const char* cut : {"MN-1-1:NNNN", "MN1-1-1:odd;", "MN2-1-1:msb;", "MN3-1-1:lsb;", "LT-1-2:wdfrx;"}) {
        SCOPED_TRACE(cut);
        EXPECT_NE(log.find(cut), std::string::npos);
    }
    EXPECT_NE(log.find("was too long"), std::string::npos);
    EXPECT_EQ(log.find("MN-1-2:SHORT"), std::string::npos);
}

}  // namespace
}  // namespace vexa::test

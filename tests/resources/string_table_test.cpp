// tests/resources/string_table_test.cpp: the string table rows, their lookup, and that every text renders.
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/messages.h"
#include "resources/string_table.h"

namespace vexa {
namespace {

TEST(StringTable, LooksUpMessagesCaptionsAndStatusHelp)
{
    struct Case {
        int number;
        const char* text;  // null: the table must not hold the number
    };
    const Case kCases[] = {
        {1, "Create a new TMATS file"},
        {9, "Convert TMATS file to L-3Com 550 format"},
        {10, "Convert TMATS file to L-3Com VTS format"},
        {16, "Edit MULTIPLEX/MODULATION Information"},
        {31, "Import External File Into Vexa Database"},
        {33, "Disable Measurement Database"},
        {34, "When adding a new measurement to PCM stream, automatically add Root Word if not defined"},
        {36, "When adding a new measurement (root) to PCM stream, automatically add Children if not defined"},
        {50, "Expand selected branch in tree view"},
        {51, "Expand selected branch and its children in tree view"},
        {56, "Display Vexa-9 Information"},
        {60, "Restore Window to it's normal size"},
        {75, "Error Reading TMATS File"},
        {78, "Vexa-9 Error"},
        {80, "Vexa-9"},
        {159, "INTERNAL ERROR: Unable to display dialog"},
        {237, "Number of measurement lists (%sML\\N) found was %d.\n\nRe-setting to default value of 1."},
        {461, "Warning: Before the conversion started, %d unique measurement locations were found in this PCM "
              "stream. After the conversion, %d were found. Some measurements may not have been completely "
              "converted."},
        {0, nullptr},
        {3, nullptr},     // a menu id with no status help
        {120, nullptr},   // a caption whose text is not known
        {-78, nullptr},   // callers pass the absolute number
        {462, nullptr},
        {INT_MIN, nullptr},
        {INT_MAX, nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.number);
        const char* text = StringTableEntry(c.number);
        if (c.text == nullptr) {
            EXPECT_EQ(text, nullptr);
            EXPECT_EQ(LoadResString(c.number), kResStringNotFound);
        } else {
            ASSERT_NE(text, nullptr);
            EXPECT_STREQ(text, c.text);
            EXPECT_EQ(LoadResString(c.number), c.text);
        }
    }
}

TEST(StringTable, RowsAreOrderedAndEveryRowIsFound)
{
    const auto items = StringTableItems();
    ASSERT_GT(items.size(), 300u);
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i].number);
        if (i > 0) {
            EXPECT_LT(items[i - 1].number, items[i].number);
        }
        ASSERT_NE(items[i].text, nullptr);
        EXPECT_NE(items[i].text[0], '\0');
        EXPECT_EQ(std::string(items[i].text).find('\r'), std::string::npos);
        EXPECT_EQ(StringTableEntry(items[i].number), items[i].text);
        EXPECT_LT(std::string(items[i].text).size(), static_cast<std::size_t>(kMessageBufferSize));
    }
}

// Sample arguments for the conversions of |format|, read independently of the formatter under test:
// integers for d i u o x X c (and '*'), a floating-point number for f e g a, a text for s. A
// conversion outside those, or a '%' that ends the text, is added to |bad|.
std::vector<FormatArg> SampleArguments(const std::string& format, std::vector<std::string>& bad)
{
    std::vector<FormatArg> args;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        std::size_t j = i + 1;
        if (j < format.size() && format[j] == '%') {
            i = j;
            continue;
        }
        while (j < format.size() && std::string("-+ #0123456789.*hlLjzt").find(format[j]) != std::string::npos) {
            if (format[j] == '*')
                args.emplace_back(3);
            ++j;
        }
        if (j >= format.size()) {
            bad.push_back(format.substr(i));
            break;
        }
        const char type = format[j];
        if (std::string("diuoxXc").find(type) != std::string::npos)
            args.emplace_back(type == 'c' ? 'A' : 7);
        else if (std::string("fFeEgGaA").find(type) != std::string::npos)
            args.emplace_back(1.5);
        else if (type == 's')
            args.emplace_back("text");
        else
            bad.push_back(format.substr(i, j - i + 1));
        i = j;
    }
    return args;
}

// Every entry is a printf format the message functions must be able to render: a bad conversion or
// a '%' at the end would show a marker instead of the caller's value.
TEST(StringTable, EveryEntryRendersWithSampleArguments)
{
    std::vector<FormatProblem> problems;
    const FormatProblemHook previous =
        SetFormatProblemHook([&problems](const FormatProblem& p) { problems.push_back(p); });
    for (const StringTableItem& item : StringTableItems()) {
        SCOPED_TRACE(item.number);
        std::vector<std::string> bad;
        const std::vector<FormatArg> args = SampleArguments(item.text, bad);
        EXPECT_TRUE(bad.empty()) << "conversion the formatter cannot render: " << bad.front();
        problems.clear();
        const std::string shown = ComposeMessageText(-item.number, args);
        EXPECT_TRUE(problems.empty()) << problems.front().what << " in: " << item.text;
        EXPECT_EQ(shown.find(kFormatMarkerOpen), std::string::npos) << shown;
    }
    SetFormatProblemHook(previous);
}

}  // namespace
}  // namespace vexa

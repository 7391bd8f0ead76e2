// tests/xmlimport/xml_import_primitives_test.cpp: enumerations, masks, dates, element walks and the
// command writer of the TMATS XML import.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <pugixml.hpp>

#include "xmlimport/xml_import_primitives.h"

namespace vexa {
namespace {

// Checks the building blocks of the XML import one at a time, on literal texts and small XML
// strings held in memory. The text converters run from tables that pair an input with its expected
// result, refused inputs included. Path selection turns a parsed document into node lists, and the
// numbered-row writers turn such lists into a count followed by one command for each element.
// Commands gather in a TmatsCommandWriter whose whole text is compared, so the order of the writes
// and the CR LF after each command are part of what is tested.
TEST(XmlImportPrimitivesTest, EnumerationsMatchWholeTextsWithoutCase)
{
    // The third pair differs from the first only in case, so an exact-case lookup or one where the
    // last match wins would give "X" for "normal" and fail.
    const XmlImportPairs kPairs = {{"Normal", "N"}, {"Inverted", "I"}, {"normal", "X"}};
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"normal", "N"},         // case ignored; the first of two equal XML texts wins
        {"INVERTED", "I"},
        {"NORMAL ", "NORMAL "},  // no trimming: no match, written unchanged
        {"Unknown", "Unknown"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MapXmlEnumeration(c.text, kPairs), c.expected) << c.text;
}

TEST(XmlImportPrimitivesTest, MasksAndDates)
{
    EXPECT_EQ(MapFullWordMask("full WORD"), "FW");
    // An empty mask means the full word, whereas a binary mask passes through unchanged.
    EXPECT_EQ(MapFullWordMask(""), "FW");
    EXPECT_EQ(MapFullWordMask("0011110000"), "0011110000");

    // Each text goes through all three converters, and at most one of the two expected forms is
    // filled. Month and day need two digits, the T must be upper case, and a fraction or Z is
    // dropped: 10:20:30.25Z becomes 10-20-30.
    const struct {
        const char* text;
        const char* date;
        const char* dateTime;
    } cases[] = {
        {"2011-01-05", "01-05-2011", ""},
        {"2011-1-5", "", ""},
        {"2011-01-05T10:20:30", "", "01-05-2011-10-20-30"},
        {"2011-01-05T10:20:30.25Z", "", "01-05-2011-10-20-30"},
        {"2011-01-05t10:20:30", "", ""},
        {"2011/01/05", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XmlDateToTmats(c.text), c.date) << c.text;
        EXPECT_EQ(XmlDateTimeToTmats(c.text), c.dateTime) << c.text;
        // An empty dateTime starts with the terminating zero, so the expectation falls back to the
        // date, which is itself empty for texts neither form accepts.
        EXPECT_EQ(XmlDateOrDateTimeToTmats(c.text), *c.dateTime ? c.dateTime : c.date) << c.text;
    }
}

TEST(XmlImportPrimitivesTest, LeadingIntegerReadsLikeAtoiAndIsBounded)
{
    bool digits = true;
    EXPECT_EQ(LeadingInteger("  -12abc", &digits), -12);
    EXPECT_TRUE(digits);
    // The result 0 alone can't be told from a real zero; only the flag shows that no digits were
    // read.
    EXPECT_EQ(LeadingInteger("No", &digits), 0);
    EXPECT_FALSE(digits);
    EXPECT_EQ(LeadingInteger("+7"), 7);
    // Twenty-three digits would overflow an integer, so the value stops at the bound of
    // 1000000000.
    EXPECT_EQ(LeadingInteger("99999999999999999999999"), 1000000000);
}

TEST(XmlImportPrimitivesTest, PathsFollowElementNamesInDocumentOrder)
{
    // The nodes used below are handles into this document, which must outlive them.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<r><A><C>0</C></A><A><B>1</B><b>x</b></A><A><B>2<i>+</i></B><B>3</B></A></r>"));
    const pugi::xml_node r = doc.document_element();
    std::vector<std::string> texts;
    for (pugi::xml_node node : SelectPath(r, "A/B"))
        texts.push_back(ElementText(node));
    // "2+" shows that an element's text includes that of its child elements.
    EXPECT_EQ(texts, (std::vector<std::string>{"1", "2+", "3"}));  // names are matched with case
    // The first match may lie under a later A than the first.
    EXPECT_EQ(PathText(r, "A/B"), "1");
    EXPECT_EQ(PathText(r, "A/Z"), "");
    // A null start node is allowed and yields a null node.
    EXPECT_FALSE(FirstPath(pugi::xml_node(), "A"));
    // Two start elements: matches of the first come first.
    const XmlNodes starts = SelectPath(r, "A");
    // The last A holds two B elements and the middle one holds one, hence 3.
    EXPECT_EQ(SelectPath(XmlNodes{starts[2], starts[1]}, "B").size(), 3u);
    EXPECT_EQ(PathText(XmlNodes{starts[2], starts[1]}, "B"), "2+");
}

TEST(XmlImportPrimitivesTest, WriterLeavesOutEmptyValuesAndKeepsEveryCommandOnItsOwn)
{
    TmatsCommandWriter out;
    out.Write("P-1", "COM", "");
    out.Write("", "COM", "x");
    out.Write("P-1", "", "x");
    // A count of zero is a value and is written, unlike the empty texts above.
    out.WriteCount("P-1", "ISF\\N", 0);
    out.Write("P-1", "COM", "a;b;c");          // a ';' would end the command early
    out.Write("P-1", "TF", "x;");
    out.Write("G", "COM", "one\ntwo\r\nthree");  // line ends inside a value become CR LF
    EXPECT_EQ(out.Text(), "P-1\\ISF\\N:0;\r\nP-1\\COM:a,b,c;\r\nP-1\\TF:x,;\r\nG\\COM:one\r\ntwo\r\nthree;\r\n");
    // Counts replaced semicolons, two in "a;b;c" and one in "x;", while the codes below name each
    // command once.
    EXPECT_EQ(out.SemicolonCount(), 3);
    EXPECT_EQ(out.SemicolonCodes(), (std::vector<std::string>{"P-1\\COM", "P-1\\TF"}));
}

TEST(XmlImportPrimitivesTest, CodesTakeTheirNumbersInOrder)
{
    EXPECT_EQ(Code("AEF3-%d-%d", {2, 10}), "AEF3-2-10");
    EXPECT_EQ(Code("DLN"), "DLN");
    EXPECT_EQ(Code("SI\\DLN-%d", {1}), "SI\\DLN-1");
}

TEST(XmlImportPrimitivesTest, NumberedRowsCountTheirElementsAndNumberThemInOrder)
{
    pugi::xml_document document;
    // The F between the E elements takes no number: "b" is still row 2.
    ASSERT_TRUE(document.load_string("<L><E>a</E><F/><E>b</E><E>c</E></L>"));
    const XmlNodes rows = SelectPath(document.child("L"), "E");
    const XmlNodes none = SelectPath(document.child("L"), "G");
    // The returned callback holds the writer by reference, so it must be used while that writer
    // lives, as it is within one pass of the loop below.
    const auto row = [](TmatsCommandWriter& out) {
        return [&out](pugi::xml_node element, long long n) { out.Write("S-1", Code("V-%d", {n}), ElementText(element)); };
    };
    const struct {
        bool ifAny;
        bool empty;
        const char* expected;
    } cases[] = {
        {false, false, "S-1\\N:3;\r\nS-1\\V-1:a;\r\nS-1\\V-2:b;\r\nS-1\\V-3:c;\r\n"},
        {true, false, "S-1\\N:3;\r\nS-1\\V-1:a;\r\nS-1\\V-2:b;\r\nS-1\\V-3:c;\r\n"},
        {false, true, "S-1\\N:0;\r\n"},  // a list's count is written also for none
        {true, true, ""},                 // unless the list leaves it out
    };
    for (const auto& c : cases) {
        TmatsCommandWriter out;
        const XmlNodes& list = c.empty ? none : rows;
        if (c.ifAny)
            WriteNumberedRowsIfAny(out, "S-1", "N", list, row(out));
        else
            WriteNumberedRows(out, "S-1", "N", list, row(out));
        EXPECT_EQ(out.Text(), c.expected) << c.ifAny << c.empty;
    }
}

}  // namespace
}  // namespace vexa

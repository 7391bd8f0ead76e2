// tests/toolkit/row_editor_fields_test.cpp: the row editor's fields, its lines at opening and its checks, without a window.
#include "toolkit/row_editor_fields.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace vexa {
namespace {

using Texts = std::vector<std::string>;
using Columns = std::vector<int>;

// A list-row editor's fields as the window makes them: names from the column titles, originals from
// the selected row.
class RowFields : public RowEditorFields {
public:
    RowFields(const Texts& titles, const Texts& row) : RowEditorFields(static_cast<int>(titles.size()), true)
    {
        for (int field = 0; field < GetFieldCount(); ++field)
            SetFieldName(field, titles[static_cast<size_t>(field)]);
        SetOriginalValues(row);
    }
};

// The other rows of a source list column by column: a value is unique when no other row holds it
// without regard to case.
RowEditorUniqueTest OtherRows(const std::vector<Texts>& columns, std::vector<int>* asked = nullptr)
{
    return [columns, asked](int field, std::string_view value) {
        if (asked)
            asked->push_back(field);
        for (const std::string& cell : columns[static_cast<size_t>(field)]) {
            std::string a = cell;
            std::string b(value);
            for (char& c : a)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            for (char& c : b)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (a == b)
                return false;
        }
        return true;
    };
}

Texts Values(const RowEditorForm& form)
{
    Texts values;
    for (const RowEditorLine& line : form.Lines())
        values.push_back(line.value);
    return values;
}

Columns FieldsShown(const RowEditorForm& form)
{
    Columns fields;
    for (const RowEditorLine& line : form.Lines())
        fields.push_back(line.field);
    return fields;
}

TEST(RowEditorFields, FieldsOutOfRangeAreIgnoredAndANegativeFieldSetsAllOnlyWhereAllowed)
{
    RowEditorFields fields(3, false);
    for (int field : {-1, 3}) {
        SCOPED_TRACE(field);
        fields.SetValue(field, "v");
        fields.SetFieldName(field, "n");
        fields.SetValueKind(field, kRowValueChoice);
        fields.SetMaxLength(field, 4);
        fields.SetHidden(field, true);
        fields.SetReadOnly(field);
        fields.SetChoices(field, "A\nB");
        fields.SetChecked(field, true);
    }
    for (int field = 0; field < 3; ++field) {
        SCOPED_TRACE(field);
        EXPECT_EQ(fields.GetValue(field), "");
        EXPECT_EQ(fields.GetFieldName(field), "");
        EXPECT_EQ(fields.GetValueKind(field), kRowValueText);
        EXPECT_EQ(fields.GetMaxLength(field), 0);
        EXPECT_FALSE(fields.IsHidden(field));
        EXPECT_TRUE(fields.IsEditable(field));
        EXPECT_TRUE(fields.GetChoiceArray(field).empty());
        EXPECT_FALSE(fields.IsChecked(field));
    }
    // Upper case, forbidden characters and required take a negative field as every field.
    fields.SetUpperCase(-1, true);
    fields.SetForbiddenChars(-1, ";,");
    fields.SetRequired(-1, true);
    fields.SetForbiddenChars(1, "");  // an empty set is not taken
    for (int field = 0; field < 3; ++field) {
        EXPECT_TRUE(fields.IsUpperCase(field));
        EXPECT_EQ(fields.GetForbiddenChars(field), ";,");
        EXPECT_TRUE(fields.IsRequired(field));
    }
    // Beyond the fields every getter answers nothing.
    EXPECT_EQ(fields.GetValueKind(3), 0);
    EXPECT_FALSE(fields.IsEditable(3));
    EXPECT_FALSE(fields.IsUpperCase(-1));
    EXPECT_EQ(fields.GetForbiddenChars(3), "");
}

TEST(RowEditorFields, CountsOutsideTheLimitsGiveNoFields)
{
    EXPECT_EQ(RowEditorFields(0, false).GetFieldCount(), 0);
    EXPECT_EQ(RowEditorFields(-4, false).GetFieldCount(), 0);
    EXPECT_EQ(RowEditorFields(kMaxRowEditorFields, false).GetFieldCount(), kMaxRowEditorFields);
    EXPECT_EQ(RowEditorFields(kMaxRowEditorFields + 1, false).GetFieldCount(), 0);
}

TEST(RowEditorFields, OnlyAListRowTakesUnique)
{
    RowEditorFields free(2, false);
    free.SetUnique(0);
    EXPECT_FALSE(free.IsUnique(0));
    RowFields row({"Name", "Value"}, {"a", "b"});
    row.SetUnique(0);
    EXPECT_TRUE(row.IsUnique(0));
    EXPECT_FALSE(row.IsUnique(1));
}

TEST(RowEditorFields, ChoicesSkipEmptyEntriesAndAnEmptySetIsNotTaken)
{
    RowEditorFields fields(1, false);
    fields.SetChoiceArray(0, {"", "Even", "", "Odd"});
    EXPECT_EQ(fields.GetChoiceArray(0), (Texts{"Even", "Odd"}));
    fields.SetChoiceArray(0, {"", ""});
    fields.SetChoices(0, "");
    EXPECT_EQ(fields.GetChoiceArray(0), (Texts{"Even", "Odd"}));
    fields.SetChoices(0, "\nLeads Word\n\nTrails Word");
    EXPECT_EQ(fields.GetChoiceArray(0), (Texts{"Leads Word", "Trails Word"}));
}

TEST(RowEditorFields, TitlesKeepTheirDefaultsUntilANonEmptyTextReplacesThem)
{
    RowEditorFields fields(1, false);
    EXPECT_EQ(fields.GetTitle(0), "Edit Entry");
    EXPECT_EQ(fields.GetTitle(1), "Item");
    EXPECT_EQ(fields.GetTitle(2), "Current Value");
    fields.SetTitles("Select Streams To Convert", "", "Stream Name");
    fields.SetTitles("", "Convert?", "");
    EXPECT_EQ(fields.GetTitle(0), "Select Streams To Convert");
    EXPECT_EQ(fields.GetTitle(1), "Convert?");
    EXPECT_EQ(fields.GetTitle(2), "Stream Name");
}

// An empty format is part of the contract under test.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-zero-length"
TEST(RowEditorFields, PrintfNamesMustBeNonEmptyWhileValuesMayBe)
{
    RowEditorFields fields(1, false);
    fields.SetFieldNameF(0, "Stream #%d", 2);
    fields.SetFieldNameF(0, "%s", "");
    EXPECT_EQ(fields.GetFieldName(0), "Stream #2");
    fields.SetValueF(0, "%d", 16);
    EXPECT_EQ(fields.GetValue(0), "16");
    fields.SetValueF(0, "");
    EXPECT_EQ(fields.GetValue(0), "");
}
#pragma GCC diagnostic pop

TEST(RowEditorFields, OriginalValueOfAFreeFieldIsItsFirstValueAndOfARowFieldItsCell)
{
    RowEditorFields free(1, false);
    free.SetValue(0, "first");
    free.SetValue(0, "second");
    EXPECT_EQ(free.GetValue(0), "second");
    EXPECT_EQ(free.GetOriginalValue(0), "first");

    // A default set for an empty cell is not what the row held: restoring the row must give it back empty.
    RowFields row({"Name", "Word Length"}, {"ALT", ""});
    row.SetValue(0, "X");
    row.SetValue(1, "12");
    EXPECT_EQ(row.GetOriginalValue(0), "ALT");
    EXPECT_EQ(row.GetOriginalValue(1), "");
}

TEST(RowEditorFields, FieldOfRowCountsOnlyShownFields)
{
    RowEditorFields fields(4, false);
    fields.SetHidden(1, true);
    EXPECT_EQ(fields.FieldOfRow(0), 0);
    EXPECT_EQ(fields.FieldOfRow(1), 2);
    EXPECT_EQ(fields.FieldOfRow(2), 3);
    EXPECT_EQ(fields.FieldOfRow(3), -1);
    EXPECT_EQ(fields.FieldOfRow(-1), -1);
    const RowEditorForm form(fields, {}, {});
    EXPECT_EQ(FieldsShown(form), (Columns{0, 2, 3}));
}

TEST(RowEditorChoices, AValueBecomesTheChoiceItStandsFor)
{
    struct Case {
        const char* value;
        Texts choices;
        const char* shown;
    };
    const Case kCases[] = {
        {"pcm", {"PCM", "1553"}, "PCM"},
        {"PC", {"PCM", "1553"}, "PCM"},                // agreement over the shorter length
        {"pcmx", {"PCM", "1553"}, "PCM"},
        {"pcm", {"PCM Stream", "pcm"}, "pcm"},         // the whole text is looked for first
        {"15", {"PCM", "1553", "15"}, "15"},
        {"ARINC", {"PCM", "1553"}, "ARINC"},           // no choice: the value stays
        {"", {"PCM"}, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(MatchChoice(c.choices, c.value), c.shown);
    }
}

TEST(RowEditorForm, OpeningFillsDefaultsAndFirstChoicesAndMarksTheChange)
{
    struct Case {
        const char* name;
        int kind;
        const char* choices;
        int maxLength;
        bool hidden;
        bool readOnly;
        const char* cell;
        const char* defaultValue;
        const char* shown;
        bool changed;
    };
    const Case kCases[] = {
        {"cell kept", kRowValueText, "", 0, false, false, "abc", "def", "abc", false},
        {"default into empty cell", kRowValueText, "", 0, false, false, "", "FW", "FW", true},
        {"choice matched, no change", kRowValueChoice, "PCM\n1553", 0, false, false, "pc", "", "PCM", false},
        {"default matched to a choice", kRowValueChoice, "Even\nOdd", 0, false, false, "", "odd", "Odd", true},
        {"empty choice takes the first", kRowValueChoice, "Even\nOdd", 0, false, false, "", "", "Even", true},
        {"read-only choice stays empty", kRowValueChoice, "Even\nOdd", 0, false, true, "", "", "", false},
        {"first choice cut to the length", kRowValueChoice, "Coefficients\nNone", 3, false, false, "", "", "Coe",
         true},
        {"matched choice cut to the length", kRowValueChoice, "Unsigned\nSigned", 3, false, false, "uns", "", "Uns",
         false},
        {"choice without choices", kRowValueChoice, "", 0, false, false, "", "", "", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        RowFields fields({"Field"}, {c.cell});
        fields.SetValueKind(0, c.kind);
        fields.SetChoices(0, c.choices);
        fields.SetMaxLength(0, c.maxLength);
        fields.SetValue(0, c.defaultValue);
        if (c.readOnly)
            fields.SetReadOnly(0);
        const RowEditorForm form(fields, {"Field"}, {c.cell});
        ASSERT_EQ(form.LineCount(), 1);
        EXPECT_EQ(form.Lines()[0].value, c.shown);
        EXPECT_EQ(form.Lines()[0].readOnly, c.readOnly);
        EXPECT_EQ(form.Changed(), c.changed);
        fields.IgnoreDefaultChanges();
        EXPECT_FALSE(RowEditorForm(fields, {"Field"}, {c.cell}).Changed());
    }
}

TEST(RowEditorForm, HiddenFieldsTakeNoDefaultOrFirstChoiceThatWouldCountAsAChange)
{
    RowFields fields({"Name", "Parity", "Word Length"}, {"ALT", "", ""});
    fields.SetValueKind(1, kRowValueChoice);
    fields.SetChoices(1, "Even\nOdd");
    fields.SetHidden(1, true);
    fields.SetValue(2, "12");
    fields.SetHidden(2, true);
    const RowEditorForm form(fields, {"Name", "Parity", "Word Length"}, {"ALT", "", ""});
    EXPECT_EQ(FieldsShown(form), (Columns{0}));
    EXPECT_FALSE(form.Changed());
}

TEST(RowEditorForm, FreeFieldsShowTheirNamesAndValuesWithoutDefaults)
{
    RowEditorFields fields(2, false);
    fields.SetFieldName(0, "Measurement Parity");
    fields.SetValue(0, "");
    fields.SetValue(1, "FW");
    const RowEditorForm form(fields, {fields.GetFieldName(0), ""}, {fields.GetValue(0), fields.GetValue(1)});
    EXPECT_EQ(form.Lines()[0].name, "Measurement Parity");
    EXPECT_EQ(Values(form), (Texts{"", "FW"}));
    EXPECT_FALSE(form.Changed());
}

TEST(RowEditorForm, EntriesAreMadeAndCheckedAsTheFieldAsks)
{
    struct Case {
        const char* name;
        const char* forbidden;
        bool upperCase;
        int kind;
        int maxLength;
        const char* typed;
        const char* stored;
        const char* message;  // empty: accepted
    };
    const Case kCases[] = {
        {"semicolon", ";,", false, kRowValueText, 0, "a;b", "a;b",
         "Error: The value you entered can not contain a semi-colon"},
        {"comma", ";,", false, kRowValueText, 0, "a,b", "a,b",
         "Error: The value you entered can not contain the ',' character"},
        {"first forbidden character of the value", ";,", false, kRowValueText, 0, "x,y;z", "x,y;z",
         "Error: The value you entered can not contain the ',' character"},
        {"clean", ";,", false, kRowValueText, 0, "ab", "ab", ""},
        {"upper case before the check", ";", true, kRowValueText, 0, "ab;", "AB;",
         "Error: The value you entered can not contain a semi-colon"},
        {"upper case", "", true, kRowValueText, 0, "fw", "FW", ""},
        {"choice cut", "", false, kRowValueChoice, 3, "Coefficients", "Coe", ""},
        {"text is not cut here", "", false, kRowValueText, 3, "abcdef", "abcdef", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        RowEditorFields fields(1, false);
        fields.SetForbiddenChars(0, c.forbidden);
        fields.SetUpperCase(0, c.upperCase);
        fields.SetValueKind(0, c.kind);
        fields.SetMaxLength(0, c.maxLength);
        const RowEditorForm form(fields, {"Field"}, {""});
        std::string value = c.typed;
        const RowEditorProblem problem = form.CheckEntry(0, value, {});
        EXPECT_EQ(value, c.stored);
        EXPECT_EQ(problem.text, c.message);
        if (problem.Refused()) {
            EXPECT_EQ(problem.title, "Error");
            EXPECT_EQ(problem.style, kButtonsOk | kIconExclamation);
        }
    }
}

TEST(RowEditorForm, UniquenessIsTestedInTheFieldsOwnColumnForNonEmptyValues)
{
    RowFields fields({"Name", "Skipped", "Tag", "Word"}, {"A", "", "7", ""});
    fields.SetHidden(1, true);
    fields.SetUnique(2);
    const std::vector<Texts> others = {{"B"}, {"x"}, {"12", "abc"}, {""}};
    std::vector<int> asked;
    const RowEditorForm form(fields, {"Name", "Skipped", "Tag", "Word"}, {"A", "", "7", ""});
    ASSERT_EQ(FieldsShown(form), (Columns{0, 2, 3}));

    std::string value = "ABC";
    RowEditorProblem problem = form.CheckEntry(1, value, OtherRows(others, &asked));
    EXPECT_EQ(problem.text, "Another 'Tag' exists with this same value.");
    EXPECT_EQ(asked, (std::vector<int>{2}));
    value = "13";
    EXPECT_FALSE(form.CheckEntry(1, value, OtherRows(others)).Refused());
    // Another row's empty cell is no value that an empty entry would repeat.
    RowFields optional({"Name"}, {"A"});
    optional.SetUnique(0);
    const RowEditorForm optionalForm(optional, {"Name"}, {"A"});
    value = "";
    EXPECT_FALSE(optionalForm.CheckEntry(0, value, OtherRows({{"", "B"}})).Refused());
}

TEST(RowEditorForm, OkRefusesAnEmptyRequiredFieldTheUserCanFill)
{
    RowFields fields({"Track Number", "Name", "Note"}, {"", "", ""});
    fields.SetRequired(-1, true);
    fields.SetReadOnly(1);   // nothing the user can do about it: not held against OK
    fields.SetValueKind(2, 0);  // a kind without a box: the same
    RowEditorForm form(fields, {"Track Number", "Name", "Note"}, {"", "", ""});
    int line = -1;
    RowEditorProblem problem = form.CheckOk({}, &line);
    EXPECT_EQ(problem.text, "\"Track Number\" is a required field. Please enter a value, before continuing");
    EXPECT_EQ(problem.title, "Error");
    EXPECT_EQ(problem.style, kButtonsOk | kIconInformation);
    EXPECT_EQ(line, 0);
    form.SetLineValue(0, "3");
    EXPECT_FALSE(form.CheckOk({}, &line).Refused());
    EXPECT_EQ(line, -1);
}

TEST(RowEditorForm, OkChecksValuesThatNoInputBoxSaw)
{
    // A default with a forbidden character, a row text in lower case, a row text another row holds.
    RowFields fields({"Name", "BitMask", "Tag"}, {"", "fw", "7"});
    fields.SetForbiddenChars(-1, ";");
    fields.SetValue(0, "a;b");
    fields.SetUpperCase(1, true);
    fields.SetUnique(2);
    fields.IgnoreDefaultChanges();
    RowEditorForm form(fields, {"Name", "BitMask", "Tag"}, {"", "fw", "7"});
    ASSERT_FALSE(form.Changed());
    int line = -1;
    RowEditorProblem problem = form.CheckOk(OtherRows({{}, {}, {"7"}}), &line);
    EXPECT_EQ(problem.text, "Error: The value you entered can not contain a semi-colon");
    EXPECT_EQ(line, 0);
    form.SetLineValue(0, "ab");
    problem = form.CheckOk(OtherRows({{}, {}, {"7"}}), &line);
    EXPECT_EQ(problem.text, "Another 'Tag' exists with this same value.");
    EXPECT_EQ(line, 2);
    EXPECT_EQ(Values(form), (Texts{"ab", "FW", "7"}));  // converted on the way
    form.SetLineValue(2, "8");
    EXPECT_FALSE(form.CheckOk(OtherRows({{}, {}, {"7"}}), &line).Refused());
}

TEST(RowEditorForm, OkConvertsToUpperCaseAndThatIsAChange)
{
    RowFields fields({"BitMask"}, {"fw"});
    fields.SetUpperCase(0, true);
    RowEditorForm form(fields, {"BitMask"}, {"fw"});
    ASSERT_FALSE(form.Changed());
    EXPECT_FALSE(form.CheckOk({}, nullptr).Refused());
    EXPECT_TRUE(form.Changed());
    EXPECT_EQ(form.SourceRowTexts(), (std::vector<std::pair<int, std::string>>{{0, "FW"}}));
}

TEST(RowEditorForm, CommitTakesShownFieldsOnlyAndWritesTheRowOnlyWhenChanged)
{
    RowFields fields({"Name", "Hidden", "Tag", "Word"}, {"a", "b", "c", "d"});
    fields.SetHidden(1, true);
    fields.SetValue(1, "default");
    RowEditorForm unchanged(fields, {}, {"a", "b", "c", "d"});
    EXPECT_TRUE(unchanged.SourceRowTexts().empty());
    unchanged.Commit(fields);
    EXPECT_EQ(fields.GetValue(0), "a");
    EXPECT_EQ(fields.GetValue(1), "default");

    RowEditorForm form(fields, {}, {"a", "b", "c", "d"});
    form.SetLineValue(1, "C2");
    form.Commit(fields);
    EXPECT_EQ(fields.GetValue(2), "C2");
    EXPECT_EQ(fields.GetValue(1), "default");
    EXPECT_EQ(form.SourceRowTexts(), (std::vector<std::pair<int, std::string>>{{0, "a"}, {2, "C2"}, {3, "d"}}));
}

TEST(RowEditorForm, CheckMarksAreTakenForShownFieldsAtCommit)
{
    RowEditorFields fields(3, false);
    fields.SetCheckMode(true, 204, 16, 16, 255);
    fields.SetChecked(0, true);
    fields.SetChecked(1, true);
    fields.SetChecked(2, true);
    fields.SetHidden(1, true);
    RowEditorForm form(fields, {}, {});
    ASSERT_EQ(form.LineCount(), 2);
    EXPECT_TRUE(form.Lines()[1].checked);
    form.ToggleCheck(1);
    EXPECT_TRUE(form.Changed());
    form.Commit(fields);
    EXPECT_TRUE(fields.IsChecked(0));
    EXPECT_TRUE(fields.IsChecked(1));  // hidden: the user could not untick it
    EXPECT_FALSE(fields.IsChecked(2));
}

}  // namespace
}  // namespace vexa

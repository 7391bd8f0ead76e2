// The T group's fields and subcarrier rows as the transmission editor reads and writes them.
#include "groups/transmission_info.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

const FormField* FieldOf(const std::vector<FormField>& fields, std::string_view code)
{
    for (const FormField& field : fields)
        if (field.code == code)
            return &field;
    return nullptr;
}

std::vector<std::string> EntryTexts(const FormField& field)
{
    std::vector<std::string> texts;
    for (const CodedChoice& choice : field.choices)
        texts.emplace_back(choice.text);
    return texts;
}

// The modulation type's entries and width, and the reception polarization's last entry, per edition.
TEST(TransmissionFields, ListsFollowTheEdition)
{
    struct Case {
        int edition;
        std::vector<std::string> modulation;
        int width;
        const char* lastPolarization;
    };
    const std::vector<std::string> base{"FM", "PM", "BPSK", "DPSK", "QPSK"};
    const auto with = [&](std::vector<std::string> tail) {
        std::vector<std::string> all = base;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    const Case cases[] = {
        {1996, with({"OTHER"}), 5, "OTH"},
        {1999, with({"OTHR"}), 4, "OTHER"},
        {2000, with({"OTHR", "FQPSK-B"}), 8, "OTHER"},
        {2011, with({"OTHR", "FQPSK-B"}), 8, "OTHER"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edition);
        const std::vector<FormField> fields = TransmissionFields(c.edition);
        const FormField* rf4 = FieldOf(fields, "RF4");
        ASSERT_NE(rf4, nullptr);
        EXPECT_EQ(EntryTexts(*rf4), c.modulation);
        EXPECT_EQ(rf4->width, c.width);
        EXPECT_EQ(EntryTexts(*FieldOf(fields, "GST7")).back(), c.lastPolarization);
    }
}

// Lists select the entry the value begins with and write its code, only when the user chose another;
// a value no entry begins with stays.
TEST(TransmissionFields, CodedListsShowTheirEntryAndWriteTheCode)
{
    const std::vector<FormField> fields = TransmissionFields(2004);
    GroupWorkFile group("T-1\\");
    for (const auto& [code, value] : std::vector<std::pair<const char*, const char*>>{
             {"GST5", "NON"}, {"AN2", "LIN"}, {"PMF3", "CA"}, {"RF4", "XYZ"}, {"TID", "TRANSMITTER-LONG-ID"}})
        group.SetText(code, value);
    const std::vector<std::string> shown = ReadFormFields(group, fields);
    const auto valueOf = [&](const std::vector<std::string>& values, const char* code) {
        return values[static_cast<size_t>(FieldOf(fields, code) - fields.data())];
    };
    EXPECT_EQ(valueOf(shown, "GST5"), "None");
    EXPECT_EQ(valueOf(shown, "AN2"), "LINEAR");
    EXPECT_EQ(valueOf(shown, "PMF3"), "CA - Constant Amplitude");
    EXPECT_EQ(valueOf(shown, "RF4"), "");
    EXPECT_EQ(valueOf(shown, "TID"), "TRANSMITTER-");

    std::vector<std::string> edited = shown;
    edited[static_cast<size_t>(FieldOf(fields, "AN2") - fields.data())] = "RHCP";
    edited[static_cast<size_t>(FieldOf(fields, "PMF3") - fields.data())] = "OTHER";
    edited[static_cast<size_t>(FieldOf(fields, "RF1") - fields.data())] = "2250.5X";
    WriteFormFields(group, fields, shown, edited);
    EXPECT_EQ(group.Text("AN2"), "RHCP");
    EXPECT_EQ(group.Text("PMF3"), "OT");
    EXPECT_EQ(group.Text("RF1"), "2250.5");
    EXPECT_EQ(group.Text("GST5"), "NON");
    EXPECT_EQ(group.Text("RF4"), "XYZ");
    EXPECT_EQ(group.Text("TID"), "TRANSMITTER-LONG-ID");  // shown cut, left alone
}

GroupWorkFile Subcarriers(int count, int stated)
{
    GroupWorkFile group("T-1\\");
    group.SetText("SCO\\N", std::to_string(stated));
    for (int n = 1; n <= count; ++n) {
        group.SetText(NumberedCode("SCO1", n), "S" + std::to_string(n));
        if (n != 1)
            group.SetText(NumberedCode("SCO2", n), "M" + std::to_string(n));
    }
    return group;
}

// Rows beyond 99 are kept after the rows shown; a missing value shows "?" and stays missing; a row
// deleted takes its commands, the rows after it move up.
TEST(TransmissionRows, SubcarriersBeyondTheListAreKeptAndRowsRenumber)
{
    GroupWorkFile group = Subcarriers(150, 150);
    const auto columns = SubcarrierColumns();
    const FormRows before = ReadFormRows(group, "SCO\\N", columns, kMaxSubcarriers);
    ASSERT_EQ(before.shown.size(), 99u);
    ASSERT_EQ(before.unshown.size(), 51u);
    EXPECT_EQ(before.shown[0], (FormRow{"S1", "?"}));

    std::vector<FormRow> rows = before.shown;
    rows.erase(rows.begin() + 1);  // row 2
    WriteFormRows(group, "SCO\\N", columns, before, rows, false);
    EXPECT_EQ(group.Text("SCO\\N"), "149");
    EXPECT_EQ(group.Text("SCO1-1"), "S1");
    EXPECT_FALSE(group.StoredValue("SCO2-1").has_value());
    EXPECT_EQ(group.Text("SCO1-2"), "S3");
    EXPECT_EQ(group.Text("SCO2-2"), "M3");
    EXPECT_EQ(group.Text("SCO1-149"), "S150");
    EXPECT_FALSE(group.StoredValue("SCO1-150").has_value());
    EXPECT_FALSE(group.StoredValue("SCO2-150").has_value());

    // The first row deleted: the row with a value moves into the place of the one without.
    GroupWorkFile small = Subcarriers(2, 2);
    const FormRows two = ReadFormRows(small, "SCO\\N", columns, kMaxSubcarriers);
    WriteFormRows(small, "SCO\\N", columns, two, {two.shown[1]}, false);
    EXPECT_EQ(small.Commands(), (std::vector<std::string>{"T-1\\SCO\\N:1;", "T-1\\SCO1-1:S2;", "T-1\\SCO2-1:M2;"}));

    // A missing count is not added while there are no rows, unless asked for.
    GroupWorkFile none("T-1\\");
    WriteFormRows(none, "SCO\\N", columns, {}, {}, false);
    EXPECT_TRUE(none.Commands().empty());
    WriteFormRows(none, "SCO\\N", columns, {}, {}, true);
    EXPECT_EQ(none.Commands(), std::vector<std::string>{"T-1\\SCO\\N:0;"});
}

}  // namespace
}  // namespace vexa

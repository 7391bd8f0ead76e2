// src/groups/multiplex_info.cpp: the M group of a data source as its editor shows it.
#include "groups/multiplex_info.h"

namespace vexa {

namespace {

// Both texts of an entry are the same here; the tables below pair some longer texts with shorter
// ones, such as "ANALOG" with "ANA".
constexpr CodedChoice kStructures[] = {{"PCM", "PCM"},         {"PAM", "PAM"},         {"ANALOG", "ANALOG"},
                                       {"SCO's", "SCO's"},     {"OTHER", "OTHER"},     {"ANA/SCO", "ANA/SCO"},
                                       {"PAM/SCO", "PAM/SCO"}, {"PCM/SCO", "PCM/SCO"}};
constexpr CodedChoice kSenses[] = {{"POSitive", "POS"}, {"NEGative", "NEG"}};
constexpr CodedChoice kBasebandTypes[] = {
    {"PCM", "PCM"}, {"ANALOG", "ANA"}, {"PAM", "PAM"}, {"OTHER", "OTH"}, {"NONE", "NON"}};
constexpr CodedChoice kFilterTypes[] = {
    {"CA - Constant Amplitude", "CA"}, {"CD - Constant Delay", "CD"}, {"OT - Other", "OT"}};
constexpr CodedChoice kYesNo[] = {{"Yes", "Y"}, {"No", "N"}};

// N is deduced from the array, so a table can grow without a size to keep in step.
template <size_t N>
std::vector<CodedChoice> All(const CodedChoice (&table)[N])
{
    return {table, table + N};
}

}  // namespace

std::vector<FormField> MultiplexFields()
{
    // Fields without a fixed set of choices get an empty list.
    return {
        {"BB1", 319, 7, All(kStructures), 0, "Type"},
        {"BB2", 320, 3, All(kSenses), 0, "Modulation Sense"},
        {"BB3", 321, 6, {}, 0, "Composite LPF Bandwidth (KHz)"},
        {"BSG1", kBasebandTypeId, 3, All(kBasebandTypes), 0, "Signal Type"},
        {"BSF1", 324, 6, {}, 0, "Bandwidth (KHz)"},
        {"BSF2", 325, 2, All(kFilterTypes), 0, "Type"},
        {"SCO\\N", 329, 2, {}, 0, "Total Number Of Sub Carriers"},
        {"SO", 327, 1, All(kYesNo), 0, "Other Non-Standard Subcarriers?"},
        {"RC", 328, 6, {}, 0, "Reference Channel (KHz)"},
    };
}

std::vector<std::string> SubcarrierFilterTypes(int edition)
{
    // The entry for other filters is the one that varies: "OTH" in 1996, "OT" in any other
    // edition.
    return {"CA - Constant Amplitude", "CD - Constant Delay", edition == 1996 ? "OTH - Other" : "OT - Other"};
}

std::vector<RowColumn> MultiplexRowColumns(int edition)
{
    // Follows the codes of SubcarrierFilterTypes: "OTH" needs three characters, "OT" two.
    const int filterWidth = edition == 1996 ? 3 : 2;
    // Static because the c_str() pointer goes into the returned columns and must stay valid after
    // this call.
    static const std::string kOther1996 = "OTH - Other";
    static const std::string kOther = "OT - Other";
    // The order is a contract: ShownSubcarrierRow and SubcarrierRowFromShown use positions 0 to 4
    // for the values, 5 for SI\MN and 6 for SI\DLN.
    return {
        {"SI1", 5, 5, nullptr, {}, false},
        {"SI2", 3, 3, "OTHer", {"PCM", "ANAlog", "PAM", "OTHer"}, false},
        {"SI3", 3, 3, "NEGative", {"POSitive", "NEGative"}, false},
        {"SIF1", 6, 6, nullptr, {}, false},
        {"SIF2", filterWidth, filterWidth, (edition == 1996 ? kOther1996 : kOther).c_str(),
         SubcarrierFilterTypes(edition), false},
        {"SI\\MN", kMaxLinkName, kMaxLinkName, nullptr, {}, false},
        {"SI\\DLN", kMaxLinkName, kMaxLinkName, nullptr, {}, false},
    };
}

std::string LinkNameKind(const std::string& type)
{
    // Compares the first three characters, case included: "ANAlog" and "ANA" match, "Analog" does
    // not. An empty or shorter type matches nothing and gives "".
    if (type.compare(0, 3, "ANA") == 0)
        return "MN";
    if (type.compare(0, 3, "PCM") == 0 || type.compare(0, 3, "PAM") == 0)
        return "DLN";
    return "";
}

std::array<std::string, 6> ShownSubcarrierRow(const FormRow& row)
{
    std::array<std::string, 6> shown;
    // A row may be shorter than seven entries; texts it lacks stay empty.
    for (size_t c = 0; c < 5 && c < row.size(); ++c)
        shown[c] = row[c];
    // With "PCM" in shown[1] the sixth text is row[6], with "ANAlog" it is row[5], and with
    // "OTHer" it stays empty.
    const std::string kind = LinkNameKind(shown[1]);
    if (kind == "MN" && row.size() > 5)
        shown[5] = row[5];
    else if (kind == "DLN" && row.size() > 6)
        shown[5] = row[6];
    return shown;
}

FormRow SubcarrierRowFromShown(const std::array<std::string, 6>& shown)
{
    FormRow row(shown.begin(), shown.begin() + 5);
    const std::string kind = LinkNameKind(shown[1]);
    // Both name entries are added even when empty, so the row has seven entries and changing the
    // type from "PCM" to "ANAlog" empties the name under SI\DLN.
    row.push_back(kind == "MN" ? shown[5] : std::string());
    row.push_back(kind == "DLN" ? shown[5] : std::string());
    return row;
}

}  // namespace vexa

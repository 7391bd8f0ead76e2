// src/pcm/measurement_filter_list.cpp: the list of measurements to filter or overwrite.
#include "pcm/measurement_filter_list.h"

#include <algorithm>
#include <map>
#include <strings.h>

#include "document/tmats_attributes.h"
#include "document/tmats_reader.h"
#include "document/work_folder.h"
#include "pcm/pcm_d_group.h"
#include "pcm/pcm_d_writer.h"
#include "pcm/pcm_stream.h"
#include "platform/text_format.h"
#include "toolkit/row_table.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

// Builds the list of measurements to filter by giving every measurement of the stream a default
// value and then laying the commands of the filter work file over those rows; saving writes the
// rows back to that file. The edition picks one of two forms: up to 2009 just the chosen names are
// written, later every row is written with a one-letter code. Loading and saving must therefore be
// given the same edition, since the values in the rows belong to one form.
bool Is2009Form(int edition) { return edition <= 2009; }

bool EqualNoCase(const std::string& a, const char* b) { return ::strcasecmp(a.c_str(), b) == 0; }

// The filter file's commands in file order: upper-case code (after the prefix) and value.
std::vector<std::pair<std::string, std::string>> ReadFilterCommands()
{
    std::vector<std::pair<std::string, std::string>> commands;
    FileStream file = OpenWorkFile(kWorkFileMeasurementFilter, "r", ThePcmStream().dGroupNumber);
    // Without a file the answer is empty, so the caller's rows keep their default values.
    if (!file)
        return commands;
    TmatsReader reader;
    std::string command;
    while (reader.NextCommand(file, command)) {
        std::string code;
        std::string value;
        TmatsReader::SplitCommand(command, nullptr, &code, &value);
        // Codes are upper-cased here because the loader looks them up by exact text.
        commands.emplace_back(UpperText(code), value);
    }
    return commands;
}

}  // namespace

std::vector<std::string> StreamMeasurementNames()
{
    SortedRowTable table(1, false, false, KeyCompare::Text);
    std::vector<std::string> names;
    (void)CollectMeasurementNames(&table);
    for (bool more = table.FindRow(nullptr); more; more = table.NextRow())
        names.emplace_back(table.CellText(0));
    return names;
}

std::vector<FilterListRow> LoadMeasurementFilterList(int edition)
{
    std::vector<FilterListRow> rows;
    for (const std::string& name : StreamMeasurementNames())
        rows.push_back({name, Is2009Form(edition) ? "No" : "Neither"});
    const auto commands = ReadFilterCommands();
    if (Is2009Form(edition)) {
        for (const auto& [code, value] : commands) {
            // Matching on the start of the code takes SMN statements with one index or two. The
            // stored count is not consulted in this form.
            if (code.rfind("SMF\\SMN", 0) != 0 || value.empty())
                continue;
            const std::string& name = value;  // clang 14 cannot capture a structured binding
            const auto row = std::find_if(rows.begin(), rows.end(), [&](const FilterListRow& r) { return r.name == name; });
            // A name given twice ends up in one row: the second time it finds the row added for
            // the first.
            if (row != rows.end())
                row->value = "Yes";
            else
                rows.push_back({value, "Yes"});
        }
    } else {
        // When a code occurs twice, the map keeps the first one in the file.
        std::map<std::string, std::string> byCode(commands.begin(), commands.end());
        // The count comes from the file, so it is held between 0 and the number of commands: a
        // stated 5000 in a file of 7 commands gives 7 passes.
        const int count = std::clamp(TextToInt(byCode["SMF\\N"]), 0, static_cast<int>(commands.size()));
        for (int i = 1; i <= count; ++i) {
            const std::string name = byCode[FormatText("SMF\\SMN-%d", i)];
            // Name and code are paired by their shared index. A missing statement reads as empty
            // text: without a name no row is found, without a code the row becomes "Neither".
            const std::string code = byCode[FormatText("SMF\\MFOT-%d", i)];
            const auto row = std::find_if(rows.begin(), rows.end(), [&](const FilterListRow& r) { return r.name == name; });
            if (row == rows.end())
                continue;
            row->value = EqualNoCase(code, "O") ? "Overwrite" : EqualNoCase(code, "F") ? "Filter" : "Neither";
        }
    }
    // Sorting comes last because names that had no row were appended at the end. Names that differ
    // in case alone keep their relative order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const FilterListRow& a, const FilterListRow& b) { return ::strcasecmp(a.name.c_str(), b.name.c_str()) < 0; });
    return rows;
}

std::string NextFilterValue(const std::string& value, int edition)
{
    if (Is2009Form(edition))
        return value == "Yes" ? "No" : "Yes";
    // A value outside the three known ones goes to "Overwrite".
    return value == "Overwrite" ? "Filter" : value == "Filter" ? "Neither" : "Overwrite";
}

bool WriteMeasurementFilterList(const std::vector<FilterListRow>& rows, int edition)
{
    const int d = ThePcmStream().dGroupNumber;
    // Opening for writing replaces the old list, so whatever is to be kept must already be in the
    // rows.
    FileStream file = OpenWorkFile(kWorkFileMeasurementFilter, "w", d);
    if (!file)
        return false;
    const std::string prefix = FormatText("D-%d\\", d);
    if (Is2009Form(edition)) {
        const int count = static_cast<int>(
            std::count_if(rows.begin(), rows.end(), [](const FilterListRow& r) { return EqualNoCase(r.value, "Yes"); }));
        (void)WriteTmatsIntAttribute(file, prefix.c_str(), "SMF\\N-1", count);
        // Numbers count the written names, not the rows: values Yes, No, Yes give indexes 1 and 2,
        // in step with the count written above.
        int k = 0;
        for (const FilterListRow& row : rows)
            if (EqualNoCase(row.value, "Yes"))
                (void)WriteTmatsAttribute(file, prefix.c_str(), "SMF\\SMN-1-%d", row.name.c_str(), ++k);
    } else {
        (void)WriteTmatsIntAttribute(file, prefix.c_str(), "SMF\\N", static_cast<int>(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i) {
            const int n = static_cast<int>(i) + 1;
            (void)WriteTmatsAttribute(file, prefix.c_str(), "SMF\\SMN-%d", rows[i].name.c_str(), n);
            // The code is the first letter of the value, O, F or N, which the loader turns back
            // into the full word; an empty value is written as N.
            const std::string code = rows[i].value.empty() ? "N" : rows[i].value.substr(0, 1);
            (void)WriteTmatsAttribute(file, prefix.c_str(), "SMF\\MFOT-%d", code.c_str(), n);
        }
    }
    return file.Close();
}

}  // namespace vexa

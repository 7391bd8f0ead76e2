// src/groups/general_info.h: the G group (program information, points of contact, data sources,
// comments) as its editor shows it, read from and written back into the group's commands.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "groups/coded_choices.h"
#include "groups/group_work_file.h"

namespace vexa {

inline constexpr int kMaxContacts = 9;
inline constexpr int kMaxDataSources = 99;
/// The most characters of a data source name typed into the list; a name read from the group is kept whole.
inline constexpr int kMaxDataSourceName = 32;

/// The entries of the Pre-Test and Post-Test lists, and of the security classification list.
inline constexpr CodedChoice kYesNoChoices[] = {{"Yes", "Y"}, {"No", "N"}};
inline constexpr CodedChoice kClassificationChoices[] = {
    {"Unclassified", "U"}, {"Confidential", "C"}, {"Secret", "S"}, {"Top Secret", "T"}, {"Other", "O"}};
/// Data source types: the text shown, the code of DST-n and the first edition that has it ("Other" last).
inline constexpr CodedChoice kDataSourceTypes[] = {
    {"RF", "RF", 1996},          {"Tape", "TAP", 1996},          {"Storage", "STO", 2004},
    {"Distributed Source", "DSS", 2009}, {"Direct Source", "DRS", 2009}, {"Reproducer", "REP", 2009},
    {"Other", "OTH", 1996}};

/// The text fields of the first page, in page order.
enum class GeneralField { ProgramName, TestItem, OriginationDate, RevisionNumber, RevisionDate, UpdateNumber,
                          UpdateDate, TestNumber, TestDuration, Count };
inline constexpr size_t kGeneralFieldCount = static_cast<size_t>(GeneralField::Count);

/// The code and the maximum length of a text field in |edition| (dates have 8 characters in 1996).
[[nodiscard]] const char* GeneralFieldCode(GeneralField field);
[[nodiscard]] int GeneralFieldLength(GeneralField field, int edition);

struct PointOfContact {
    std::array<std::string, 4> columns;  // name, agency, address, phone
};
/// The maximum lengths of a contact's columns.
inline constexpr std::array<int, 4> kContactLengths = {24, 48, 48, 20};

struct DataSourceEntry {
    std::string type;  // the text shown (kDataSourceTypes)
    std::string name;
    std::string code;  // the code read from the group (written back while the type shown stays)
};

struct GeneralInfo {
    std::array<std::string, kGeneralFieldCount> fields;
    int preTest = -1;         // index in kYesNoChoices, -1 none
    int postTest = -1;
    int classification = -1;  // index in kClassificationChoices
    std::vector<PointOfContact> contacts;
    std::vector<DataSourceEntry> sources;
    std::string comments;
    /// Contacts beyond kMaxContacts and sources beyond kMaxDataSources that the group holds: not
    /// shown, written back after the rows.
    std::vector<PointOfContact> unshownContacts;
    std::vector<DataSourceEntry> unshownSources;
};

/// The type shown for a DST-n code in |edition|: its type when the edition has it, else "Other".
[[nodiscard]] std::string DataSourceTypeText(std::string_view code, int edition);

/// Reads the editor's view of the group. Values are cut to their maximum lengths; data source names are
/// read whole.
[[nodiscard]] GeneralInfo ReadGeneralInfo(const GroupWorkFile& group, int edition);

/// Writes |info| into the group: a value equal to what ReadGeneralInfo showed leaves its command as
/// it was (a value shown cut keeps its whole text; a list entry keeps the code it was read from);
/// changed values replace their commands in place; rows removed take their numbered commands with
/// them. Commands the editor does not show stay; data source entries numbered beyond the count read
/// (G\DSI\N) stay where they stand, one number on for each row added.
void WriteGeneralInfo(GroupWorkFile& group, const GeneralInfo& info, int edition);

}  // namespace vexa

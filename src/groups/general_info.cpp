// src/groups/general_info.cpp: the G group as its editor shows it, read and written back in place.
#include "groups/general_info.h"

#include <algorithm>
#include <optional>

#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

// Turns a group's commands into one value an editor can hold, and writes an edited copy back as
// single changes. When reading, the stated counts decide how many numbered contacts and sources
// are taken, and rows past the limits are set apart uncut. When writing, the group is read once
// more before the first change, and that snapshot supplies the old choices, contact rows and row
// counts that the edited copy is compared with. Both directions need the same edition, because it
// sets the date lengths and the source type texts.
struct FieldInfo {
    const char* code;
    int length;
    bool date;
};

constexpr std::array<FieldInfo, kGeneralFieldCount> kFields = {{
    {"PN", 16, false}, {"TA", 64, false}, {"OD", 10, true}, {"RN", 4, false}, {"RD", 10, true},
    {"UN", 2, false}, {"UD", 10, true}, {"TN", 16, false}, {"TI1", 4, false},
}};

constexpr const char* kContactStems[] = {"POC1", "POC2", "POC3", "POC4"};

// A count the group states, bounded by the commands it holds (each row needs at least one).
int BoundedCount(const GroupWorkFile& group, std::string_view code)
{
    // With 40 commands in the group, a stated count of 5000 gives 40 rows. The fixed maximum keeps
    // the size within int before the cast.
    return group.Count(code, static_cast<int>(std::min<size_t>(group.Commands().size(), 1'000'000)));
}

// Writes a count only when it differs from the one stated (a missing count stays missing for 0).
void WriteCount(GroupWorkFile& group, std::string_view code, int count)
{
    const bool stated = group.StoredValue(code).has_value();
    // The stated count is compared as a number, so "03" keeps its spelling while there are three
    // rows.
    if (stated ? group.Count(code, 1'000'000) != count : count > 0)
        group.SetText(code, std::to_string(count));
}

void WriteChoice(GroupWorkFile& group, std::string_view code, std::span<const CodedChoice> choices, int shown,
                 int chosen)
{
    // A list left alone writes nothing, so a stored value that matches no entry, shown as -1,
    // survives a save. A choice of -1 writes nothing either.
    if (chosen != shown && chosen >= 0 && static_cast<size_t>(chosen) < choices.size())
        group.SetText(code, choices[static_cast<size_t>(chosen)].code);
}

// The data source entries numbered beyond the count read (|counted|) describe no data source: they
// keep their place and text, |added| numbers on when rows were added, so that a new row takes none of
// their numbers (the rule of every writer of the list).
void MoveUncountedSourceEntries(GroupWorkFile& group, int counted, int added)
{
    if (added <= 0)
        return;
    group.RecodeCommands([counted, added](std::string_view code) -> std::optional<std::string> {
        size_t stem = 0;
        const int n = FirstIndexOfCode(code, &stem);
        const std::string_view name = code.substr(0, stem);
        // With two sources counted and one added, DSI-3 becomes DSI-4 and its old number is free
        // for the new row. A code without an index gives 0 and is passed over here, as is one with
        // a second index such as DSI-3-1.
        if (n <= counted || code.find('-', stem + 1) != std::string_view::npos ||
            !(EqualNoCase(name, "DSI") || EqualNoCase(name, "DST")))
            return std::nullopt;
        return WithFirstIndex(code, n + added);
    });
}

}  // namespace

const char* GeneralFieldCode(GeneralField field) { return kFields[static_cast<size_t>(field)].code; }

// The length used to write a field must be the one it was read with: SetText recognises an
// unchanged value by cutting the stored text to that length.
int GeneralFieldLength(GeneralField field, int edition)
{
    const FieldInfo& info = kFields[static_cast<size_t>(field)];
    return info.date && edition == 1996 ? 8 : info.length;
}

std::string DataSourceTypeText(std::string_view code, int edition)
{
    // The edition filters the table before the code is looked up, so DSS gives "Distributed
    // Source" in 2009 but "Other" in 2004.
    const std::vector<CodedChoice> offered = ChoicesFor(kDataSourceTypes, edition);
    const int index = SelectByCode(offered, code);
    return std::string(index < 0 ? std::string_view("Other") : offered[static_cast<size_t>(index)].text);
}

GeneralInfo ReadGeneralInfo(const GroupWorkFile& group, int edition)
{
    GeneralInfo info;
    for (size_t i = 0; i < kGeneralFieldCount; ++i) {
        const auto field = static_cast<GeneralField>(i);
        info.fields[i] = group.Text(GeneralFieldCode(field), GeneralFieldLength(field, edition));
    }
    info.preTest = SelectByPrefix(kYesNoChoices, group.Text("TI2"));
    info.postTest = SelectByPrefix(kYesNoChoices, group.Text("TI3"));
    info.classification = SelectByPrefix(kClassificationChoices, group.Text("SC"));

    const int contacts = BoundedCount(group, "POC\\N");
    for (int n = 1; n <= contacts; ++n) {
        PointOfContact contact;
        const bool shown = n <= kMaxContacts;
        // Rows past the limit are later written back from this copy, so they are read with width
        // 0, which leaves them whole.
        for (size_t c = 0; c < contact.columns.size(); ++c)
            contact.columns[c] = group.Text(NumberedCode(kContactStems[c], n), shown ? kContactLengths[c] : 0);
        // Only a missing name command gets this text; a stored empty name stays empty. The text is
        // not stored while the row is unchanged, but once another column changes the whole row is
        // written, this text included.
        if (shown && !group.StoredValue(NumberedCode("POC1", n)).has_value())
            contact.columns[0] = "Unknown";
        (shown ? info.contacts : info.unshownContacts).push_back(std::move(contact));
    }

    const int sources = BoundedCount(group, "DSI\\N");
    for (int n = 1; n <= sources; ++n) {
        DataSourceEntry source;
        const bool shown = n <= kMaxDataSources;
        // Whole, as the document reads a source's name: cut, it would name none of the source's groups.
        source.name = group.Text(NumberedCode("DSI", n));
        source.code = group.Text(NumberedCode("DST", n), shown ? 3 : 0);
        source.type = DataSourceTypeText(source.code, edition);
        (shown ? info.sources : info.unshownSources).push_back(std::move(source));
    }
    info.comments = group.Text("COM");
    return info;
}

void WriteGeneralInfo(GroupWorkFile& group, const GeneralInfo& info, int edition)
{
    const GeneralInfo shown = ReadGeneralInfo(group, edition);
    for (size_t i = 0; i < kGeneralFieldCount; ++i) {
        const auto field = static_cast<GeneralField>(i);
        group.SetText(GeneralFieldCode(field), info.fields[i], GeneralFieldLength(field, edition));
    }
    WriteChoice(group, "TI2", kYesNoChoices, shown.preTest, info.preTest);
    WriteChoice(group, "TI3", kYesNoChoices, shown.postTest, info.postTest);
    WriteChoice(group, "SC", kClassificationChoices, shown.classification, info.classification);

    // Contacts: the rows, then those the editor did not show, numbered on from the rows.
    std::vector<const PointOfContact*> contacts;
    for (const PointOfContact& contact : info.contacts)
        contacts.push_back(&contact);
    for (const PointOfContact& contact : info.unshownContacts)
        contacts.push_back(&contact);
    const int oldContacts = static_cast<int>(shown.contacts.size() + shown.unshownContacts.size());
    for (size_t i = 0; i < contacts.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        // Rows are matched by number alone. If the first of three contacts was deleted, the other
        // two are compared with the old rows 1 and 2, written there where they differ, and number
        // 3 is removed below.
        const bool unchangedRow = i < shown.contacts.size() && i < info.contacts.size() &&
                                  shown.contacts[i].columns == info.contacts[i].columns;
        if (unchangedRow)
            continue;  // kept as read, a missing name included
        // An unshown contact that moved up into another number still goes out uncut, because the
        // column lengths apply only to rows from the editor.
        const bool isShownRow = i < info.contacts.size();
        for (size_t c = 0; c < 4; ++c)
            group.SetText(NumberedCode(kContactStems[c], n), contacts[i]->columns[c],
                          isShownRow ? kContactLengths[c] : 0);
    }
    for (int n = static_cast<int>(contacts.size()) + 1; n <= oldContacts; ++n)
        for (const char* stem : kContactStems)
            group.Remove(NumberedCode(stem, n));
    WriteCount(group, "POC\\N", static_cast<int>(contacts.size()));

    const std::vector<CodedChoice> types = ChoicesFor(kDataSourceTypes, edition);
    std::vector<const DataSourceEntry*> sources;
    for (const DataSourceEntry& source : info.sources)
        sources.push_back(&source);
    for (const DataSourceEntry& source : info.unshownSources)
        sources.push_back(&source);
    const int oldSources = static_cast<int>(shown.sources.size() + shown.unshownSources.size());
    // This must come before the rows are written. Otherwise a new third source would overwrite an
    // uncounted DSI-3 before it could move to its new number.
    MoveUncountedSourceEntries(group, oldSources, static_cast<int>(sources.size()) - oldSources);
    for (size_t i = 0; i < sources.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        const DataSourceEntry& source = *sources[i];
        const bool isShownRow = i < info.sources.size();
        group.SetText(NumberedCode("DSI", n), source.name);
        std::string code = source.code;
        // The code read is kept while it still gives the type shown, so a code the edition does
        // not have, shown as "Other", is not replaced by OTH. Picking "Tape" instead gives TAP,
        // and a row without a code takes one from its type.
        if (isShownRow && (code.empty() || DataSourceTypeText(code, edition) != source.type)) {
            const int index = SelectByPrefix(types, source.type);
            code = index < 0 ? "OTH" : std::string(types[static_cast<size_t>(index)].code);
        }
        group.SetText(NumberedCode("DST", n), code, isShownRow ? 3 : 0);
    }
    for (int n = static_cast<int>(sources.size()) + 1; n <= oldSources; ++n) {
        group.Remove(NumberedCode("DSI", n));
        group.Remove(NumberedCode("DST", n));
    }
    WriteCount(group, "DSI\\N", static_cast<int>(sources.size()));
    group.SetText("COM", info.comments);
}

}  // namespace vexa

// src/groups/ui/recorder_sheet.cpp: the property sheet of the R group of a recorder data source.
#include "groups/ui/recorder_sheet.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/app_globals.h"
#include "document/data_sources.h"
#include "document/messages.h"
#include "document/ui/tmats_date_field_edit.h"
#include "document/ui/warn_semicolon_on_edit.h"
#include "document/work_folder.h"
#include "groups/recorder_events.h"
#include "groups/recorder_info.h"
#include "groups/ui/group_editor_support.h"
#include "groups/ui/multiplex_dialog.h"
#include "groups/ui/recorder_channel_editors.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "resources/string_table.h"
#include "toolkit/ui/cancel_window.h"
#include "toolkit/ui/enter_value_box.h"
#include "toolkit/ui/list_row_editor.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/property_sheet.h"
#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

constexpr int kPageCharacteristics = 2;
constexpr int kPageInformation = 3;
constexpr int kPageCreation = 4;
constexpr int kPageDubbing = 5;
constexpr int kPageEvents = 6;
constexpr int kPageTracks = 8;
constexpr int kPageReference = 9;
constexpr int kPageComments = 10;
constexpr int kHelpContext = 4;
constexpr int kCreatedId = 188;
constexpr int kDubbedId = 193;
constexpr const char* kGroupName = "Recorder/Reproducer Attributes (R)";

// A list of a page with its buttons, its limit (0: none) and the caption of its delete question.
struct ListIds {
    int list;
    int add;
    int edit;
    int remove;
    int maximum;
    const char* deleteCaption;
};
constexpr ListIds kModuleIds{kRecorderModuleListId, 204, 205, 206, kMaxRecorderModules,
                             "Delete Recorder Module Definition"};
constexpr ListIds kMediaIds{kRecorderMediaListId, 209, 210, 211, kMaxRecorderMedia,
                            "Delete Recorder Removable Media Module Definition"};
constexpr ListIds kEventIds{kRecorderEventListId, kRecorderEventAddId, kRecorderEventEditId, kRecorderEventDeleteId,
                            kMaxRecordingEvents, "Delete Recording Event Definition"};
constexpr ListIds kEventMeasurementIds{kRecorderEventMeasurementListId, kRecorderEventMeasurementAddId, 3025, 3026, 0,
                                       "Delete 'Measurement to Process' Entry?"};
constexpr ListIds kTrackIds{kRecorderTrackListId, kRecorderTrackAddId, kRecorderTrackEditId, kRecorderTrackDeleteId,
                            kMaxRecorderTracks, "Delete Data Track Definition"};
constexpr ListIds kReferenceIds{kRecorderReferenceListId, kRecorderReferenceAddId, kRecorderReferenceEditId,
                                kRecorderReferenceDeleteId, kMaxReferenceTracks, "Delete Reference Track Definition"};

struct RecorderSheet {
    UserInteraction* ui = nullptr;
    std::string name;
    int number = 0;
    std::string path;
    int edition = 0;
    std::vector<FormField> fields;
    std::vector<std::string> shown;  // the fields' values when the sheet opened
    FormRows modules;
    FormRows media;
    FormRows references;
    std::vector<RecordingEvent> loadedEvents;
    std::vector<RecordingEvent> events;  // one per row of the events list
    std::vector<RecorderTrack> loadedTracks;
    std::vector<RecorderTrack> tracks;   // one per row of the track list
    std::string countShown;              // the number of tracks when the sheet opened
    int trackCount = 0;                  // that number as read
    bool existed = false;
};
RecorderSheet* g_sheet = nullptr;

QWidget* Page(int n) { return PropertySheetPage(n); }

std::vector<std::string> Texts(std::span<const CodedChoice> choices)
{
    std::vector<std::string> texts;
    for (const CodedChoice& choice : choices)
        texts.emplace_back(choice.text);
    return texts;
}

bool IsDateButton(int id) { return id == kCreatedId || id == kDubbedId; }

// The value a field's control shows: the text, or the selected entry.
std::string FieldValue(const FormField& field)
{
    QWidget* control = ControlById(Page(field.page), field.controlId);
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentIndex() < 0 ? std::string() : FromQt(combo->currentText());
    return ControlText(Page(field.page), field.controlId);
}

// ---- Layout ------------------------------------------------------------------------------------------

void UpdateTrackDetails();
void UpdateEntryButtons();
void ShowEventMeasurements();

// A list with its Add, Edit and Delete buttons below it; its clicks set the buttons, then |after| runs.
QWidget* BuildList(QWidget* page, const ListIds& ids, const char* title, void (*after)())
{
    auto* box = new QGroupBox(title, page);
    auto* grid = new QGridLayout(box);
    auto* list = new ListViewControl(box, ids.list, kListSingleSelection);
    grid->addWidget(list, 0, 0, 1, 3);
    const std::pair<int, const char*> buttons[] = {{ids.add, "Add"}, {ids.edit, "Edit"}, {ids.remove, "Delete"}};
    for (int i = 0; i < 3; ++i)
        grid->addWidget(WithId(new QPushButton(buttons[i].second, box), buttons[i].first), 1, i);
    list->SetNotifyHandler([page, ids, after](ListNotification& note) {
        (void)ListViewNotify(page, note, ids.list, ids.add, ids.edit, ids.remove, ids.maximum);
        if (after != nullptr)
            after();
    });
    return box;
}

void BuildFieldPage(QWidget* page, int number)
{
    auto* column = new QVBoxLayout(page);
    auto* form = new QFormLayout();
    column->addLayout(form);
    for (const FormField& field : g_sheet->fields) {
        if (field.page != number)
            continue;
        QWidget* control = nullptr;
        if (IsDateButton(field.controlId))
            control = new QPushButton(page);
        else if (field.choices.empty())
            control = new QLineEdit(page);
        else
            control = new QComboBox(page);
        form->addRow(field.label, WithId(control, field.controlId));
        if (field.controlId == 178)  // the number of tracks follows the reel diameter
            form->addRow("Number Of Tracks", WithId(new QPushButton(page), kRecorderTrackCountId));
    }
    if (number == kPageInformation && g_sheet->edition >= 2009) {
        column->addWidget(BuildList(page, kModuleIds, "Modules", nullptr));
        column->addWidget(BuildList(page, kMediaIds, "Removable Media", nullptr));
    }
    if (number == kPageEvents) {
        column->addWidget(BuildList(page, kEventIds, "Recording Events", ShowEventMeasurements));
        if (g_sheet->edition >= 2011)
            column->addWidget(BuildList(page, kEventMeasurementIds, "Measurements To Process", nullptr));
    }
    column->addStretch();
}

void BuildTracksPage(QWidget* page)
{
    auto* column = new QVBoxLayout(page);
    column->addWidget(BuildList(page, kTrackIds, "Data Tracks", UpdateTrackDetails));
    auto* details = WithId(new QGroupBox("Details", page), kRecorderDetailsFrameId);
    auto* grid = new QGridLayout(details);
    auto* list = new ListViewControl(details, kRecorderDetailsListId, kListSingleSelection);
    grid->addWidget(list, 0, 0, 1, 3);
    grid->addWidget(WithId(new QPushButton("Add Measurement", details), kRecorderDetailsAddId), 1, 0);
    grid->addWidget(WithId(new QPushButton("Edit", details), kRecorderDetailsEditId), 1, 1);
    grid->addWidget(WithId(new QPushButton("Delete", details), kRecorderDetailsDeleteId), 1, 2);
    list->SetNotifyHandler([page](ListNotification& note) {
        (void)ListViewNotify(page, note, kRecorderDetailsListId, 0, kRecorderDetailsEditId, 0, 0);
        UpdateEntryButtons();
    });
    column->addWidget(details);
}

void BuildReferencePage(QWidget* page)
{
    auto* column = new QVBoxLayout(page);
    column->addWidget(BuildList(page, kReferenceIds, "Reference Tracks", nullptr));
}

void BuildCommentsPage(QWidget* page)
{
    auto* column = new QVBoxLayout(page);
    column->addWidget(WithId(new QPlainTextEdit(page), kRecorderCommentsId));
}

QPlainTextEdit* Comments()
{
    return qobject_cast<QPlainTextEdit*>(ControlById(Page(kPageComments), kRecorderCommentsId));
}

// ---- Lists -------------------------------------------------------------------------------------------

void AddColumns(QWidget* page, int listId, const std::vector<std::string>& titles)
{
    for (const std::string& title : titles)
        (void)ListViewAddColumn(page, listId, 99, title);
}

void AddRow(QWidget* page, int listId, const std::vector<std::string>& texts)
{
    std::vector<const char*> further;
    for (size_t i = 1; i < texts.size(); ++i)
        further.push_back(texts[i].c_str());
    (void)ListViewAddRow(page, listId, -1, 0, 0, 0, texts.empty() ? "" : texts[0].c_str(), further);
}

std::vector<std::string> RowTexts(const QWidget* page, int listId, int row)
{
    std::vector<std::string> texts(static_cast<size_t>(ListViewColumnCount(page, listId)));
    for (size_t c = 0; c < texts.size(); ++c)
        (void)ListViewGetText(page, listId, row, static_cast<int>(c), &texts[c]);
    return texts;
}

void UpdateButtons(QWidget* page, const ListIds& ids)
{
    ListViewUpdateButtons(page, ids.list, ids.add, ids.edit, ids.remove, ids.maximum);
}

// What a list page's Add, Edit and Delete do; |added| and |removed| keep what the sheet holds per row in
// step with the list. True when the list changed.
struct ListActions {
    std::function<bool(QWidget*)> edit;
    std::function<void(int row)> added;
    std::function<void(int row)> removed;
};

bool ListCommand(QWidget* page, const PageCommand& command, const ListIds& ids, const ListActions& actions)
{
    const int id = command.controlId;
    const int list = ids.list;
    bool changed = false;
    if (id == ids.add) {
        if (ids.maximum > 0 && ListViewCount(page, list) >= ids.maximum)
            return false;
        const std::vector<std::string> empty(static_cast<size_t>(ListViewColumnCount(page, list)));
        AddRow(page, list, empty);
        const int row = ListViewCount(page, list) - 1;
        (void)ListViewSelect(page, list, row);
        if (actions.added)
            actions.added(row);
        changed = actions.edit(page);
        if (!changed) {
            ListViewDeleteRow(page, list, row);
            if (actions.removed)
                actions.removed(row);
            (void)ListViewSelect(page, list, row - 1);
        }
    } else if (id == ids.edit) {
        changed = ListViewSelection(page, list) >= 0 && actions.edit(page);
    } else if (id == ids.remove) {
        const int row = ListViewSelection(page, list);
        if (row >= 0 && DisplayErrorMessageCaption(g_sheet->ui, -83, ids.deleteCaption,
                                                   kButtonsYesNo | kIconQuestion) == Answer::Yes) {
            ListViewDeleteRow(page, list, row);
            if (actions.removed)
                actions.removed(row);
            (void)ListViewSelect(page, list, std::min(row, ListViewCount(page, list) - 1));
            changed = true;
        }
    } else {
        return false;
    }
    UpdateButtons(page, ids);
    return changed;
}

// An "Edit Entry" form over the selected row of |listId| with the widths given, ';' refused.
bool EditPlainRow(QWidget* page, int listId, const std::vector<int>& widths)
{
    ListRowEditor editor(page, listId);
    for (size_t i = 0; i < widths.size(); ++i)
        editor.SetMaxLength(static_cast<int>(i), widths[i]);
    editor.SetForbiddenChars(-1, ";");
    const bool confirmed = editor.Run() == 1;
    ListViewAutoSize(page, listId);
    return confirmed;
}

void FillRows(QWidget* page, const ListIds& ids, const std::vector<FormRow>& rows)
{
    for (const FormRow& row : rows)
        AddRow(page, ids.list, row);
    ListViewAutoSize(page, ids.list);
    (void)ListViewSelect(page, ids.list, 0);
    UpdateButtons(page, ids);
}

std::vector<FormRow> ListRows(const QWidget* page, int listId)
{
    std::vector<FormRow> rows;
    for (int row = 0; row < ListViewCount(page, listId); ++row)
        rows.push_back(RowTexts(page, listId, row));
    return rows;
}

// ---- Events ------------------------------------------------------------------------------------------

void ShowEventMeasurements()
{
    QWidget* page = Page(kPageEvents);
    if (page == nullptr || g_sheet->edition < 2011)
        return;
    const int row = ListViewSelection(page, kRecorderEventListId);
    if (row < 0 || row >= static_cast<int>(g_sheet->events.size()))
        return;
    ListViewById(page, kRecorderEventMeasurementListId)->clear();
    for (const EventMeasurement& m : g_sheet->events[static_cast<size_t>(row)].measurements)
        AddRow(page, kRecorderEventMeasurementListId, {m.name, m.preEvent, m.postEvent});
    ListViewAutoSize(page, kRecorderEventMeasurementListId);
    UpdateButtons(page, kEventMeasurementIds);
}

bool EditEventRow(QWidget* page)
{
    const std::vector<RecordingEventColumn> columns = RecordingEventColumns(g_sheet->edition);
    ListRowEditor editor(page, kRecorderEventListId);
    for (size_t i = 0; i < columns.size(); ++i) {
        const int field = static_cast<int>(i);
        if (!columns[i].values.empty()) {
            editor.SetValueKind(field, kRowValueChoice);
            editor.SetChoiceArray(field, Texts(columns[i].values));
        } else if (columns[i].width > 0) {
            editor.SetMaxLength(field, columns[i].width);
        }
    }
    editor.SetRequired(0, true);
    editor.SetForbiddenChars(-1, ";");
    const bool confirmed = editor.Run() == 1;
    ListViewAutoSize(page, kRecorderEventListId);
    return confirmed;
}

// The measurements to process of the selected event, after a change of their list.
void KeepEventMeasurements(QWidget* page)
{
    const int row = ListViewSelection(page, kRecorderEventListId);
    if (row < 0 || row >= static_cast<int>(g_sheet->events.size()))
        return;
    std::vector<EventMeasurement>& measurements = g_sheet->events[static_cast<size_t>(row)].measurements;
    measurements.clear();
    for (const FormRow& texts : ListRows(page, kRecorderEventMeasurementListId))
        measurements.push_back({texts[0], texts[1], texts[2]});
}

bool EventsPageCommand(QWidget* page, const PageCommand& command)
{
    if (command.code == PageNotification::SelectionChange)
        return true;
    if (command.code != PageNotification::Clicked)
        return WarnSemicolonOnEdit(command);
    auto& events = g_sheet->events;
    if (command.controlId == kEventIds.add || command.controlId == kEventIds.edit ||
        command.controlId == kEventIds.remove) {
        const bool changed = ListCommand(
            page, command, kEventIds,
            {EditEventRow,
             [&events](int row) { events.insert(events.begin() + row, RecordingEvent()); },
             [&events](int row) { events.erase(events.begin() + row); }});
        ShowEventMeasurements();
        return changed;
    }
    if (g_sheet->edition >= 2011 && ListViewSelection(page, kRecorderEventListId) >= 0) {
        const bool changed = ListCommand(page, command, kEventMeasurementIds,
                                         {[](QWidget* p) {
                                              return EditPlainRow(p, kRecorderEventMeasurementListId, {0, 0, 0});
                                          },
                                          {}, {}});
        if (changed)
            KeepEventMeasurements(page);
        return changed;
    }
    return false;
}

// ---- Tracks ------------------------------------------------------------------------------------------

void UpdateTrackCount()
{
    (void)SetControlText(Page(kPageCharacteristics), kRecorderTrackCountId,
                         std::to_string(ListViewCount(Page(kPageTracks), kRecorderTrackListId)));
}

// The selected track; null when none is.
RecorderTrack* SelectedTrack()
{
    const int row = ListViewSelection(Page(kPageTracks), kRecorderTrackListId);
    return row < 0 || row >= static_cast<int>(g_sheet->tracks.size()) ? nullptr : &g_sheet->tracks[static_cast<size_t>(row)];
}

void UpdateEntryButtons()
{
    UpdateChannelEntryButtons(Page(kPageTracks), SelectedTrack(), g_sheet->edition);
}

void UpdateTrackDetails()
{
    QWidget* page = Page(kPageTracks);
    if (page == nullptr)
        return;
    UpdateButtons(page, kTrackIds);
    const RecorderTrack* track = SelectedTrack();
    const bool shown = track != nullptr && ShowChannelDetails(page, *track, g_sheet->edition);
    ControlById(page, kRecorderDetailsFrameId)->setVisible(shown);
    UpdateEntryButtons();
}

bool EditTrackRow(QWidget* page)
{
    const int row = ListViewSelection(page, kRecorderTrackListId);
    if (row < 0 || row >= static_cast<int>(g_sheet->tracks.size()))
        return false;
    const int edition = g_sheet->edition;
    const std::vector<TrackColumn> columns = TrackColumns(edition);
    const std::vector<std::string> before = RowTexts(page, kRecorderTrackListId, row);
    std::vector<std::vector<std::string>> choices(columns.size());
    ListRowEditor editor(page, kRecorderTrackListId);
    for (size_t i = 0; i < columns.size(); ++i) {
        const int field = static_cast<int>(i);
        const TrackColumn& column = columns[i];
        if (column.code == "TK1" || column.code == "TK4") {
            editor.SetValueKind(field, kRowValueInteger);
            editor.SetMaxLength(field, 2);
        } else if (column.code == "DSI") {
            (void)CollectDataSourceNames(g_sheet->ui, &choices[i]);
            // A source ID that names no source of the list is offered too, so that it can stay.
            if (i < before.size() && !before[i].empty() &&
                std::find(choices[i].begin(), choices[i].end(), before[i]) == choices[i].end())
                choices[i].insert(choices[i].begin(), before[i]);
        } else if (!column.values.empty()) {
            choices[i] = Texts(column.values);
        } else {
            editor.SetMaxLength(field, column.width);
        }
        if (!choices[i].empty()) {
            editor.SetValueKind(field, kRowValueChoice);
            editor.SetChoiceArray(field, choices[i]);
        }
    }
    editor.SetRequired(0, true);
    editor.SetUnique(0);
    editor.SetForbiddenChars(-1, ";");
    if (editor.Run() != 1)
        return false;
    RecorderTrack& track = g_sheet->tracks[static_cast<size_t>(row)];
    if (track.loadedNumber > 0) {
        // A choice of a loaded track that the user left as the form opened it keeps its text (an empty
        // one opens on the first entry).
        for (size_t i = 0; i < choices.size() && i < before.size(); ++i) {
            if (choices[i].empty())
                continue;
            std::string opened = MatchChoice(choices[i], before[i]);
            if (opened.empty())
                opened = choices[i].front();
            std::string now;
            (void)ListViewGetText(page, kRecorderTrackListId, row, static_cast<int>(i), &now);
            if (now == opened)
                ListViewSetText(page, kRecorderTrackListId, row, static_cast<int>(i), before[i]);
        }
    }
    ListViewAutoSize(page, kRecorderTrackListId);
    track.values = RowTexts(page, kRecorderTrackListId, row);
    const int typeColumn = TrackTypeColumn(edition);
    if (typeColumn >= 0) {
        const int type = TrackChannelType(track.values[static_cast<size_t>(typeColumn)], edition);
        if (type != track.channel.type) {
            // A channel given back its loaded type gets its loaded attributes back; a new type starts empty.
            const auto loaded = std::find_if(
                g_sheet->loadedTracks.begin(), g_sheet->loadedTracks.end(),
                [&track](const RecorderTrack& t) { return t.loadedNumber == track.loadedNumber; });
            track.channel = RecorderChannelAttributes();
            track.channel.type = type;
            if (track.loadedNumber > 0 && loaded != g_sheet->loadedTracks.end() && loaded->channel.type == type)
                track.channel = loaded->channel;
        }
    }
    return true;
}

bool TracksPageCommand(QWidget* page, const PageCommand& command)
{
    if (command.code != PageNotification::Clicked)
        return false;
    const int id = command.controlId;
    if (id == kRecorderDetailsAddId || id == kRecorderDetailsEditId || id == kRecorderDetailsDeleteId) {
        RecorderTrack* track = SelectedTrack();
        const bool changed = track != nullptr && RunChannelEntryCommand(page, id, *track, g_sheet->edition, g_sheet->ui);
        UpdateEntryButtons();
        return changed;
    }
    auto& tracks = g_sheet->tracks;
    const int edition = g_sheet->edition;
    const bool changed = ListCommand(page, command, kTrackIds,
                                     {EditTrackRow,
                                      [&tracks, edition](int row) {
                                          RecorderTrack track;
                                          track.values.resize(TrackColumns(edition).size());
                                          track.channel.type = -1;
                                          tracks.insert(tracks.begin() + row, track);
                                      },
                                      [&tracks](int row) { tracks.erase(tracks.begin() + row); }});
    if (changed && id != kRecorderTrackEditId)
        UpdateTrackCount();
    UpdateTrackDetails();
    return changed;
}

// ---- Other pages -------------------------------------------------------------------------------------

bool FieldPageCommand(QWidget* page, const PageCommand& command)
{
    if (command.code == PageNotification::SelectionChange)
        return true;
    if (command.code == PageNotification::Clicked) {
        if (command.controlId == kRecorderTrackCountId) {
            std::string text = ControlText(page, kRecorderTrackCountId);
            if (EnterIntegerTextMax(page, kRecorderTrackCountId, text, kTrackCountWidth, "Enter Number Of Tracks") != 1)
                return false;
            const int rows = ListViewCount(Page(kPageTracks), kRecorderTrackListId);
            if (std::atoi(text.c_str()) < rows) {
                (void)DisplayErrorMessage(g_sheet->ui, 312, kCaptionVexaError, kIconExclamation, rows, rows);
                return false;
            }
            (void)SetControlText(page, kRecorderTrackCountId, text);
            return true;
        }
        if (command.controlId == kCreatedId)
            return EditDateTimeField(page, kCreatedId, true);
        if (command.controlId == kDubbedId)
            return EditDateField(page, kDubbedId, true);
        return false;
    }
    const bool changed = WarnSemicolonOnEdit(command);
    // A typed change fills an empty creation (dub) date with the time (date) now.
    if (changed && page == Page(kPageCreation))
        (void)EditDateTimeField(page, kCreatedId, false);
    if (changed && page == Page(kPageDubbing))
        (void)EditDateField(page, kDubbedId, false);
    return changed;
}

bool InformationPageCommand(QWidget* page, const PageCommand& command)
{
    if (command.code == PageNotification::Clicked) {
        for (const ListIds* ids : {&kModuleIds, &kMediaIds}) {
            const std::vector<int> widths = ids == &kModuleIds ? std::vector<int>{64, 64, 256}
                                                               : std::vector<int>{2, 64, 256};
            const int list = ids->list;
            if (command.controlId == ids->add || command.controlId == ids->edit || command.controlId == ids->remove)
                return ListCommand(page, command, *ids,
                                   {[list, widths](QWidget* p) { return EditPlainRow(p, list, widths); }, {}, {}});
        }
    }
    return FieldPageCommand(page, command);
}

bool ReferencePageCommand(QWidget* page, const PageCommand& command)
{
    if (command.code != PageNotification::Clicked)
        return false;
    return ListCommand(page, command, kReferenceIds,
                       {[](QWidget* p) { return EditPlainRow(p, kRecorderReferenceListId, {1, 6}); }, {}, {}});
}

// ---- Init --------------------------------------------------------------------------------------------

void PreparePages()
{
    for (const FormField& field : g_sheet->fields) {
        QWidget* page = Page(field.page);
        if (field.choices.empty()) {
            if (!IsDateButton(field.controlId))
                LimitEditText(page, field.controlId, field.width);
            continue;
        }
        (void)ComboAddStrings(page, field.controlId, Texts(field.choices));
    }
    if (g_sheet->edition >= 2009) {
        AddColumns(Page(kPageInformation), kRecorderModuleListId, {"ID", "Serial Number", "Firmware Revision"});
        AddColumns(Page(kPageInformation), kRecorderMediaListId, {"ID", "Serial Number", "Firmware Revision"});
    }
    QWidget* events = Page(kPageEvents);
    std::vector<std::string> titles;
    for (const RecordingEventColumn& column : RecordingEventColumns(g_sheet->edition))
        titles.emplace_back(column.caption);
    AddColumns(events, kRecorderEventListId, titles);
    if (g_sheet->edition < 2005) {
        for (int id : {kRecorderEventListId, kRecorderEventAddId, kRecorderEventEditId, kRecorderEventDeleteId})
            ControlById(events, id)->setEnabled(false);
    }
    if (g_sheet->edition >= 2011)
        AddColumns(events, kRecorderEventMeasurementListId,
                   {"Measurement Name", "Pre-Event Duration", "Post-Event Duration"});
    titles.clear();
    for (const TrackColumn& column : TrackColumns(g_sheet->edition))
        titles.emplace_back(column.caption);
    AddColumns(Page(kPageTracks), kRecorderTrackListId, titles);
    AddColumns(Page(kPageReference), kRecorderReferenceListId, {"Track Number", "Reference Frequency"});
}

void ShowFields()
{
    for (size_t i = 0; i < g_sheet->fields.size(); ++i) {
        const FormField& field = g_sheet->fields[i];
        QWidget* page = Page(field.page);
        if (auto* combo = qobject_cast<QComboBox*>(ControlById(page, field.controlId))) {
            // The enabled lists show "False" until a value is read.
            if (g_sheet->shown[i].empty() && (field.controlId == 302 || field.controlId == 303))
                g_sheet->shown[i] = "False";
            combo->setCurrentIndex(combo->findText(ToQt(g_sheet->shown[i])));
        } else {
            (void)SetControlText(page, field.controlId, g_sheet->shown[i]);
        }
    }
}

void WarnUnshownRows(int trackCount)
{
    std::string text;
    if (trackCount > kMaxRecorderTracks)
        text += FormatText("This group holds %d tracks; only the first %d are shown. ", trackCount, kMaxRecorderTracks);
    const auto count = [&text](const FormRows& rows, const char* what, int limit) {
        if (!rows.unshown.empty())
            text += FormatText("This group holds %d %s; only the first %d are shown. ",
                               static_cast<int>(rows.shown.size() + rows.unshown.size()), what, limit);
    };
    count(g_sheet->modules, "recorder modules", kMaxRecorderModules);
    count(g_sheet->media, "removable media", kMaxRecorderMedia);
    count(g_sheet->references, "reference tracks", kMaxReferenceTracks);
    if (!text.empty())
        (void)DisplayMessage(g_sheet->ui, text + "The others are kept unchanged.",
                             kCaptionVexaWarning, kIconInformation);
}

bool InitRecorderSheet(QWidget* /*sheet*/)
{
    RecorderSheet& sheet = *g_sheet;
    UserInteraction* ui = sheet.ui;
    const int edition = sheet.edition;
    (void)AddPropertySheetButton(kRecorderMultiplexButtonId, "Edit Multiplex Info", [](QWidget* window, int) {
        return EditMultiplexModulation(window, *g_sheet->ui, g_sheet->name);
    });
    if (edition >= 2009)
        (void)AddPropertySheetButton(kRecorderMessageDataButtonId, "Edit Message Data", [](QWidget* window, int) {
            return EditChannelMessageData(window, *g_sheet->ui, SelectedTrack(), g_sheet->edition);
        });
    EnableSheetLinkButtons(0, edition);
    SetStatusText(ui, 2, "Initializing Tape Data Source Information...");
    PreparePages();

    GroupWorkFile group(FormatText("R-%d\\", sheet.number));
    {
        BusyScope busy(PropertySheetPage(0), 1, false);
        const GroupWorkFile::Load load = group.LoadFile(sheet.path);
        if (load == GroupWorkFile::Load::Failed) {
            (void)DisplayErrorMessage(ui, 85, kCaptionVexaError, kIconExclamation, kGroupName);
            return false;
        }
        sheet.existed = load == GroupWorkFile::Load::Loaded;
        if (sheet.existed && ui != nullptr && ui->CancelRequested())
            return false;
    }
    sheet.shown = ReadFormFields(group, sheet.fields);
    ShowFields();
    // The whole number, also when it is longer than the field's width (a group of more than 99 tracks).
    sheet.countShown = group.Text("N");
    sheet.trackCount = group.Count("N", static_cast<int>(std::min<size_t>(group.CommandCount(), 1u << 20)));
    (void)SetControlText(Page(kPageCharacteristics), kRecorderTrackCountId, sheet.countShown);

    if (edition >= 2009) {
        const auto modules = RecorderModuleColumns();
        sheet.modules = ReadFormRows(group, "RIM\\N", modules, kMaxRecorderModules);
        FillRows(Page(kPageInformation), kModuleIds, sheet.modules.shown);
        const auto media = RecorderMediaColumns();
        sheet.media = ReadFormRows(group, "RMM\\N", media, kMaxRecorderMedia);
        FillRows(Page(kPageInformation), kMediaIds, sheet.media.shown);
    }
    QWidget* events = Page(kPageEvents);
    sheet.loadedEvents = LoadRecordingEvents(group, edition);
    sheet.events = sheet.loadedEvents;
    for (const RecordingEvent& event : sheet.events)
        AddRow(events, kRecorderEventListId, event.values);
    ListViewAutoSize(events, kRecorderEventListId);
    (void)ListViewSelect(events, kRecorderEventListId, 0);
    UpdateButtons(events, kEventIds);
    ShowEventMeasurements();

    QWidget* tracks = Page(kPageTracks);
    sheet.loadedTracks = LoadRecorderTracks(group, edition);
    sheet.tracks = sheet.loadedTracks;
    for (const RecorderTrack& track : sheet.tracks)
        AddRow(tracks, kRecorderTrackListId, track.values);
    ListViewAutoSize(tracks, kRecorderTrackListId);
    (void)ListViewSelect(tracks, kRecorderTrackListId, 0);
    UpdateTrackDetails();

    const auto references = ReferenceTrackColumns();
    sheet.references = ReadFormRows(group, "RT\\N", references, kMaxReferenceTracks);
    FillRows(Page(kPageReference), kReferenceIds, sheet.references.shown);
    Comments()->setPlainText(ToQt(group.Text("COM")));

    if (!sheet.existed) {
        (void)DisplayErrorMessage(ui, -310, kCaptionVexa, kIconInformation);
        (void)EditDateTimeField(Page(kPageCreation), kCreatedId, false);
    }
    WarnUnshownRows(sheet.trackCount);
    SetStatusText(ui, 2, "Edit Recorder/Reproducer Information.");
    return true;
}

// ---- Apply -------------------------------------------------------------------------------------------

bool ApplyRecorderAttributes(QWidget* window)
{
    RecorderSheet& sheet = *g_sheet;
    UserInteraction* ui = sheet.ui;
    if (RefuseSemicolonInFields(ui, window))
        return false;
    const int edition = sheet.edition;
    GroupWorkFile group(FormatText("R-%d\\", sheet.number));
    const GroupWorkFile::Load load = group.LoadFile(sheet.path);
    if (load == GroupWorkFile::Load::Failed) {
        (void)DisplayErrorMessage(ui, 85, kCaptionVexaError, kIconExclamation, kGroupName);
        return false;
    }
    if (load == GroupWorkFile::Load::Missing)
        group.SetText("ID", sheet.name);  // a new group begins with the source's name
    std::vector<std::string> values;
    for (const FormField& field : sheet.fields)
        values.push_back(FieldValue(field));
    WriteFormFields(group, sheet.fields, sheet.shown, values);
    const bool always = load == GroupWorkFile::Load::Missing;
    if (edition >= 2009) {
        const auto modules = RecorderModuleColumns();
        WriteFormRows(group, "RIM\\N", modules, sheet.modules, ListRows(Page(kPageInformation), kRecorderModuleListId),
                      always);
        const auto media = RecorderMediaColumns();
        WriteFormRows(group, "RMM\\N", media, sheet.media, ListRows(Page(kPageInformation), kRecorderMediaListId),
                      always);
    }
    if (edition >= 2005) {
        std::vector<RecordingEvent> events = sheet.events;
        const std::vector<FormRow> rows = ListRows(Page(kPageEvents), kRecorderEventListId);
        for (size_t i = 0; i < events.size() && i < rows.size(); ++i)
            events[i].values = rows[i];
        WriteRecordingEvents(group, edition, sheet.loadedEvents, events);
    }
    std::vector<RecorderTrack> tracks = sheet.tracks;
    const std::vector<FormRow> rows = ListRows(Page(kPageTracks), kRecorderTrackListId);
    for (size_t i = 0; i < tracks.size() && i < rows.size(); ++i)
        tracks[i].values = rows[i];
    const int highest = WriteRecorderTracks(group, edition, sheet.loadedTracks, tracks);
    const std::string count = ControlText(Page(kPageCharacteristics), kRecorderTrackCountId);
    if (count != sheet.countShown) {
        // Never below the tracks written, nor below those beyond the list that the sheet did not show.
        int wanted = std::max(std::atoi(count.c_str()), highest);
        if (sheet.trackCount > kMaxRecorderTracks)
            wanted = std::max(wanted, group.Count("N", sheet.trackCount));
        group.SetText("N", std::to_string(wanted));
    }
    const auto references = ReferenceTrackColumns();
    WriteFormRows(group, "RT\\N", references, sheet.references, ListRows(Page(kPageReference), kRecorderReferenceListId),
                  always);
    group.SetText("COM", EditedLines(FromQt(MultiLineText(Comments())), group.Text("COM")));
    return SaveEditedGroup(group, sheet.path, ui, kGroupName);
}

}  // namespace

bool EditRecorderAttributes(QWidget* owner, UserInteraction& ui, const std::string& sourceName)
{
    const int number = std::abs(FindDataSource(&ui, sourceName, 'R'));
    if (number < 1) {
        (void)DisplayErrorMessage(&ui, 303, kCaptionVexaError, kIconExclamation, "recorder data source");
        return false;
    }
    RecorderSheet sheet;
    sheet.ui = &ui;
    sheet.name = sourceName;
    sheet.number = number;
    sheet.edition = Globals().documentEdition;
    sheet.path = WorkFilePath("[vexa]DSRCE.R%2.2d", number);
    sheet.fields = RecorderFields(sheet.edition);
    RecorderSheet* outer = g_sheet;
    g_sheet = &sheet;
    const auto fieldPage = [](int n) { return [n](QWidget* page) { BuildFieldPage(page, n); }; };
    std::vector<SheetPage> pages{
        {{"Tape1", "Recorder/Reproducer", fieldPage(1)}, InitRecorderSheet, PlainPageCommandProc,
         ApplyRecorderAttributes},
        {{"Tape2", "Characteristics", fieldPage(2)}, {}, FieldPageCommand, {}},
        {{"Tape3", "Information", fieldPage(3)}, {}, InformationPageCommand, {}},
        {{"Tape4", "Creation Information", fieldPage(4)}, {}, FieldPageCommand, {}},
        {{"Tape5", "Dubbing Information", fieldPage(5)}, {}, FieldPageCommand, {}},
        {{"Tape6", "Recording Events", fieldPage(6)}, {}, EventsPageCommand, {}},
        {{"Tape7", "Recording Index", fieldPage(7)}, {}, FieldPageCommand, {}},
        {{"Tape8", "Data Tracks", BuildTracksPage}, {}, TracksPageCommand, {}},
        {{"Tape9", "Reference Track", BuildReferencePage}, {}, ReferencePageCommand, {}},
        {{"Tape10", "Comments", BuildCommentsPage}, {}, PlainPageCommandProc, {}},
    };
    if (sheet.edition >= 2011)
        pages.push_back({{"Tape11", "Computer Generated Data Packet", fieldPage(11)}, {}, PlainPageCommandProc, {}});
    const std::string iniPath = Globals().iniPath;
    int startPage = GetProfileInt("PropSheet", "LastTapePage", 1, iniPath);
    const int flags = kSheetNoApplyButton | kSheetSingleInit | kSheetSingleApply | kSheetMinimizeBox;
    const SheetResult result =
        ShowPropertySheet(owner, ui, FormatText("Edit Recorder/Reproducer Attributes - Data Source: %s", sourceName.c_str()),
                          flags, &startPage, nullptr, [&ui](QWidget*) { ShowHelpTopic(&ui, kHelpContext); }, pages);
    g_sheet = outer;
    if (result == SheetResult::Failed)
        (void)DisplayErrorMessage(&ui, 159, kCaptionVexaError, kIconExclamation);
    else
        (void)WriteProfileText("PropSheet", "LastTapePage", FormatText("%d", startPage).c_str(), iniPath);
    SetStatusText(&ui, 2, "");
    return result == SheetResult::Changed;
}

}  // namespace vexa

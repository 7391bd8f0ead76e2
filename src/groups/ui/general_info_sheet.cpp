// src/groups/ui/general_info_sheet.cpp: the property sheet of the G group.
#include "groups/ui/general_info_sheet.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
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
#include "groups/general_info.h"
#include "groups/ui/group_editor_support.h"
#include "groups/ui/group_list_page.h"
#include "groups/ui/source_definition.h"
#include "platform/text_format.h"
#include "resources/string_table.h"
#include "toolkit/text_conversions.h"
#include "toolkit/ui/cancel_window.h"
#include "toolkit/ui/list_row_editor.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/property_sheet.h"
#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

constexpr int kPageProgram = 1;
constexpr int kPageContacts = 2;
constexpr int kPageSources = 3;
constexpr int kPageComments = 4;
constexpr int kHelpContext = 2;
constexpr const char* kWorkFile = "[vexa]GTMP.G";
constexpr const char* kGroupName = "General Information (G)";

// The control of each text field of page 1, in GeneralField order.
constexpr int kFieldIds[kGeneralFieldCount] = {110, 111, 113, 114, 115, 117, 118, 119, 120};

struct GeneralSheet {
    UserInteraction* ui = nullptr;
    int edition = 0;
    std::string path;
    GeneralInfo loaded;  // the group as the pages showed it when the sheet opened
};
GeneralSheet* g_sheet = nullptr;

QWidget* Page(int n) { return PropertySheetPage(n); }

bool IsDateId(int id)
{
    return id == kGeneralOriginationDateId || id == kGeneralRevisionDateId || id == kGeneralUpdateDateId;
}

std::vector<std::string> Texts(std::span<const CodedChoice> choices)
{
    std::vector<std::string> texts;
    for (const CodedChoice& choice : choices)
        texts.emplace_back(choice.text);
    return texts;
}

QComboBox* Combo(int id) { return qobject_cast<QComboBox*>(ControlById(Page(kPageProgram), id)); }

// ---- Layouts -------------------------------------------------------------------------------------------

void AddEdit(QGridLayout* grid, QWidget* parent, int row, const char* label, int id)
{
    grid->addWidget(new QLabel(label, parent), row, 0);
    grid->addWidget(IsDateId(id) ? static_cast<QWidget*>(WithId(new QPushButton(parent), id))
                                 : WithId(new QLineEdit(parent), id),
                    row, 1);
}

QGridLayout* AddBox(QVBoxLayout* column, QWidget* page, const char* title)
{
    auto* box = new QGroupBox(title, page);
    auto* grid = new QGridLayout(box);
    column->addWidget(box);
    return grid;
}

void BuildProgramPage(QWidget* page)
{
    auto* column = new QVBoxLayout(page);
    auto* top = new QGridLayout();
    AddEdit(top, page, 0, "Program Name", 110);
    AddEdit(top, page, 1, "Test Item", 111);
    AddEdit(top, page, 2, "Origination Date", kGeneralOriginationDateId);
    column->addLayout(top);
    QGridLayout* revision = AddBox(column, page, "Revision");
    AddEdit(revision, revision->parentWidget(), 0, "Revision Number", kGeneralRevisionNumberId);
    AddEdit(revision, revision->parentWidget(), 1, "Revision Date", kGeneralRevisionDateId);
    QGridLayout* update = AddBox(column, page, "Update");
    AddEdit(update, update->parentWidget(), 0, "Update Number", kGeneralUpdateNumberId);
    AddEdit(update, update->parentWidget(), 1, "Update Date", kGeneralUpdateDateId);
    QGridLayout* test = AddBox(column, page, "Test");
    AddEdit(test, test->parentWidget(), 0, "Test Number", 119);
    AddEdit(test, test->parentWidget(), 1, "Test Duration", 120);
    QGridLayout* requirements = AddBox(column, page, "Test Requirements");
    QWidget* box = requirements->parentWidget();
    requirements->addWidget(new QLabel("Pre-Test", box), 0, 0);
    requirements->addWidget(WithId(new QComboBox(box), kGeneralPreTestId), 0, 1);
    requirements->addWidget(new QLabel("Post-Test", box), 1, 0);
    requirements->addWidget(WithId(new QComboBox(box), kGeneralPostTestId), 1, 1);
    auto* bottom = new QGridLayout();
    bottom->addWidget(new QLabel("Security Classification", page), 0, 0);
    bottom->addWidget(WithId(new QComboBox(page), kGeneralClassificationId), 0, 1);
    column->addLayout(bottom);
}

void UpdateSourceDefinitionButton();

void BuildContactsPage(QWidget* page)
{
    BuildListPage(page, {kGeneralContactListId, kGeneralContactAddId, kMaxContacts}, {}, nullptr);
}

void BuildSourcesPage(QWidget* page)
{
    BuildListPage(page, {kGeneralSourceListId, kGeneralSourceAddId, kMaxDataSources},
                  {{kGeneralSourceDefinitionId, "Edit Source Definition"}}, UpdateSourceDefinitionButton);
}

void BuildCommentsPage(QWidget* page)
{
    auto* column = new QVBoxLayout(page);
    column->addWidget(WithId(new QPlainTextEdit(page), kGeneralCommentsId));
}

// ---- Init --------------------------------------------------------------------------------------------

void UpdateSourceDefinitionButton()
{
    QWidget* page = Page(kPageSources);
    if (page == nullptr)
        return;
    const int row = ListViewSelection(page, kGeneralSourceListId);
    std::string type;
    if (row >= 0)
        (void)ListViewGetText(page, kGeneralSourceListId, row, 0, &type);
    ControlById(page, kGeneralSourceDefinitionId)->setEnabled(row >= 0 && HasSourceDefinitionEditor(type));
}

// Tells the user that rows beyond the lists' limits are kept as they are.
void WarnUnshownRows(const GeneralInfo& info)
{
    std::string text;
    if (!info.unshownContacts.empty())
        text += FormatText("This group holds %d points of contact; only the first %d are shown. ",
                           static_cast<int>(info.contacts.size() + info.unshownContacts.size()), kMaxContacts);
    if (!info.unshownSources.empty())
        text += FormatText("This group holds %d data sources; only the first %d are shown. ",
                           static_cast<int>(info.sources.size() + info.unshownSources.size()), kMaxDataSources);
    if (text.empty())
        return;
    text += "The others are kept unchanged and written after the rows shown.";
    (void)DisplayMessage(g_sheet->ui, "%s", kCaptionVexaWarning, kIconInformation, text);
}

void ShowLoaded(const GeneralInfo& info)
{
    QWidget* program = Page(kPageProgram);
    for (size_t i = 0; i < kGeneralFieldCount; ++i)
        (void)SetControlText(program, kFieldIds[i], info.fields[i]);
    Combo(kGeneralPreTestId)->setCurrentIndex(info.preTest);
    Combo(kGeneralPostTestId)->setCurrentIndex(info.postTest);
    Combo(kGeneralClassificationId)->setCurrentIndex(info.classification);

    QWidget* contacts = Page(kPageContacts);
    for (const PointOfContact& contact : info.contacts)
        (void)ListViewAddRow(contacts, kGeneralContactListId, -1, 0, 0, 0, contact.columns[0].c_str(),
                             {contact.columns[1].c_str(), contact.columns[2].c_str(), contact.columns[3].c_str()});
    QWidget* sources = Page(kPageSources);
    for (size_t i = 0; i < info.sources.size(); ++i)
        (void)ListViewAddRow(sources, kGeneralSourceListId, -1, static_cast<std::uint32_t>(i + 1), 0, 0,
                             info.sources[i].type.c_str(), {info.sources[i].name.c_str()});
    qobject_cast<QPlainTextEdit*>(ControlById(Page(kPageComments), kGeneralCommentsId))
        ->setPlainText(ToQt(info.comments));
}

void PrepareList(QWidget* page, int listId, int add, int maximum)
{
    ListViewAutoSize(page, listId);
    (void)ListViewSelect(page, listId, 0);
    ListViewUpdateButtons(page, listId, add, add + 1, add + 2, maximum);
}

bool InitGeneralInfoSheet(QWidget* /*sheet*/)
{
    UserInteraction* ui = g_sheet->ui;
    SetStatusText(ui, 2, "Initalizing General Information...");
    QWidget* program = Page(kPageProgram);
    (void)ComboAddStrings(program, kGeneralPreTestId, Texts(kYesNoChoices));
    (void)ComboAddStrings(program, kGeneralPostTestId, Texts(kYesNoChoices));
    (void)ComboAddStrings(program, kGeneralClassificationId, Texts(kClassificationChoices));
    for (size_t i = 0; i < kGeneralFieldCount; ++i)
        if (!IsDateId(kFieldIds[i]))
            LimitEditText(program, kFieldIds[i], GeneralFieldLength(static_cast<GeneralField>(i), g_sheet->edition));
    for (const char* title : {"Name", "Agency", "Address", "Phone"})
        (void)ListViewAddColumn(Page(kPageContacts), kGeneralContactListId, 99, title);
    for (const char* title : {"Type", "Name"})
        (void)ListViewAddColumn(Page(kPageSources), kGeneralSourceListId, 99, title);

    GroupWorkFile group("G\\");
    bool cancelled = false;
    {
        BusyScope busy(PropertySheetPage(0), 1, false);
        const GroupWorkFile::Load load = group.LoadFile(g_sheet->path);
        if (load == GroupWorkFile::Load::Failed) {
            (void)DisplayErrorMessage(ui, 85, kCaptionVexaError, kIconExclamation, kGroupName);
            return false;
        }
        if (load == GroupWorkFile::Load::Missing)
            (void)DisplayErrorMessage(ui, -145, kCaptionVexaWarning, kIconInformation, kGroupName);
        cancelled = ui != nullptr && ui->CancelRequested();
    }
    if (cancelled)
        return false;
    g_sheet->loaded = ReadGeneralInfo(group, g_sheet->edition);
    ShowLoaded(g_sheet->loaded);
    PrepareList(Page(kPageContacts), kGeneralContactListId, kGeneralContactAddId, kMaxContacts);
    PrepareList(Page(kPageSources), kGeneralSourceListId, kGeneralSourceAddId, kMaxDataSources);
    UpdateSourceDefinitionButton();
    SetStatusText(ui, 2, "Edit General Information");
    WarnUnshownRows(g_sheet->loaded);
    return true;
}

// ---- Page 1 --------------------------------------------------------------------------------------------

// Today's date into an empty Origination Date, and into the Revision or Update Date of a changed number.
bool FillDatesAfter(QWidget* page, int controlId)
{
    bool filled = EditDateField(page, kGeneralOriginationDateId, false);
    if (controlId == kGeneralRevisionNumberId)
        filled = EditDateField(page, kGeneralRevisionDateId, false) || filled;
    if (controlId == kGeneralUpdateNumberId)
        filled = EditDateField(page, kGeneralUpdateDateId, false) || filled;
    return filled;
}

bool GeneralInfoPage1Command(QWidget* page, const PageCommand& command)
{
    switch (command.code) {
    case PageNotification::EditChange:
        if (!WarnSemicolonOnEdit(command))
            return false;
        (void)FillDatesAfter(page, command.controlId);
        return true;
    case PageNotification::Clicked:
        return IsDateId(command.controlId) && EditDateField(page, command.controlId, true);
    case PageNotification::SelectionChange:
        (void)FillDatesAfter(page, command.controlId);
        return true;
    default: return false;
    }
}

// ---- List pages -------------------------------------------------------------------------------------

bool EditPointOfContact(QWidget* page)
{
    ListRowEditor editor(page, kGeneralContactListId);
    for (int field = 0; field < 4; ++field)
        editor.SetMaxLength(field, kContactLengths[static_cast<size_t>(field)]);
    editor.SetForbiddenChars(-1, ";");
    const bool confirmed = editor.Run() == 1;
    ListViewAutoSize(page, kGeneralContactListId);
    return confirmed;
}

bool PointsOfContactCommand(QWidget* page, const PageCommand& command)
{
    return ListPageCommand(page, command, g_sheet->ui, {kGeneralContactListId, kGeneralContactAddId, kMaxContacts},
                           {"", "", "", ""}, EditPointOfContact);
}

// The group letter of the work file that defines a source of |type| ('T' for RF, 'R' for the recorder
// kinds, 0 for "Other").
char DefinitionGroup(const std::string& type)
{
    if (type == "RF")
        return 'T';
    return type == "Other" ? 0 : 'R';
}

bool EditDataSourceEntry(QWidget* page)
{
    const int row = ListViewSelection(page, kGeneralSourceListId);
    if (row < 0)
        return false;
    UserInteraction* ui = g_sheet->ui;
    std::string type;
    std::string oldName;
    (void)ListViewGetText(page, kGeneralSourceListId, row, 0, &type);
    (void)ListViewGetText(page, kGeneralSourceListId, row, 1, &oldName);
    const char group = DefinitionGroup(type);
    bool defined = group != 0 && FindDataSource(ui, oldName, group) > 0;
    if (!defined)
        defined = FindDataSource(ui, oldName, 'M') > 0;

    ListRowEditor editor(page, kGeneralSourceListId);
    editor.SetTitles("Edit Data Source", "", "");
    editor.SetValueKind(0, kRowValueChoice);
    editor.SetChoiceArray(0, Texts(ChoicesFor(kDataSourceTypes, g_sheet->edition)));
    editor.SetRequired(-1, true);
    editor.SetUnique(1);
    editor.SetMaxLength(1, kMaxDataSourceName);
    editor.SetForbiddenChars(1, ";");
    if (editor.Run() != 1)
        return false;
    std::string newName;
    (void)ListViewGetText(page, kGeneralSourceListId, row, 1, &newName);
    if (defined && !oldName.empty() && !newName.empty() && !EqualNoCase(oldName, newName)) {
        if (DisplayErrorMessage(ui, -299, 82, kButtonsYesNo | kIconQuestion, oldName, newName) != Answer::Yes ||
            !RenameDataSource(ui, oldName, newName)) {
            editor.RestoreListRow();
            return false;
        }
        // The other groups have the new name already; that cannot be taken back by Cancel.
        Globals().changed = true;
        if (QWidget* cancel = ControlById(PropertySheetPage(0), kIdSheetCancel))
            qobject_cast<QPushButton*>(cancel)->setText("Close");
    }
    ListViewAutoSize(page, kGeneralSourceListId);
    return true;
}

bool DataSourcesPageCommand(QWidget* page, const PageCommand& command)
{
    bool changed = false;
    if (command.code == PageNotification::Clicked && command.controlId == kGeneralSourceDefinitionId) {
        const int row = ListViewSelection(page, kGeneralSourceListId);
        std::string type;
        std::string name;
        (void)ListViewGetText(page, kGeneralSourceListId, row, 0, &type);
        (void)ListViewGetText(page, kGeneralSourceListId, row, 1, &name);
        changed = row >= 0 && EditSourceDefinition(page, *g_sheet->ui, type, name);
    } else {
        changed = ListPageCommand(page, command, g_sheet->ui,
                                  {kGeneralSourceListId, kGeneralSourceAddId, kMaxDataSources}, {"RF", ""},
                                  EditDataSourceEntry);
    }
    UpdateSourceDefinitionButton();
    return changed;
}

// ---- Apply -------------------------------------------------------------------------------------------

std::string CellText(QWidget* page, int listId, int row, int column)
{
    std::string text;
    (void)ListViewGetText(page, listId, row, column, &text);
    return text;
}

bool ApplyGeneralInfo(QWidget* sheet)
{
    UserInteraction* ui = g_sheet->ui;
    if (RefuseSemicolonInFields(ui, sheet))
        return false;
    // The file as it is now: a source renamed meanwhile has its new name there already.
    GroupWorkFile group("G\\");
    if (group.LoadFile(g_sheet->path) == GroupWorkFile::Load::Failed) {
        (void)DisplayErrorMessage(ui, 85, kCaptionVexaError, kIconExclamation, kGroupName);
        return false;
    }
    GeneralInfo info = ReadGeneralInfo(group, g_sheet->edition);
    QWidget* program = Page(kPageProgram);
    for (size_t i = 0; i < kGeneralFieldCount; ++i)
        info.fields[i] = ControlText(program, kFieldIds[i]);
    info.preTest = Combo(kGeneralPreTestId)->currentIndex();
    info.postTest = Combo(kGeneralPostTestId)->currentIndex();
    info.classification = Combo(kGeneralClassificationId)->currentIndex();

    QWidget* contacts = Page(kPageContacts);
    info.contacts.clear();
    for (int row = 0; row < ListViewCount(contacts, kGeneralContactListId); ++row) {
        PointOfContact contact;
        for (int c = 0; c < 4; ++c)
            contact.columns[static_cast<size_t>(c)] = CellText(contacts, kGeneralContactListId, row, c);
        info.contacts.push_back(std::move(contact));
    }
    QWidget* sources = Page(kPageSources);
    const auto* list = ListViewById(sources, kGeneralSourceListId);
    info.sources.clear();
    for (int row = 0; row < ListViewCount(sources, kGeneralSourceListId); ++row) {
        DataSourceEntry source;
        source.type = CellText(sources, kGeneralSourceListId, row, 0);
        source.name = CellText(sources, kGeneralSourceListId, row, 1);
        // A row read from the group keeps the code it was read with while its type stays.
        const std::uint32_t loaded = ListViewItemData(list, row);
        if (loaded >= 1 && loaded <= g_sheet->loaded.sources.size())
            source.code = g_sheet->loaded.sources[loaded - 1].code;
        info.sources.push_back(std::move(source));
    }
    info.comments = EditedLines(
        FromQt(MultiLineText(qobject_cast<QPlainTextEdit*>(ControlById(Page(kPageComments), kGeneralCommentsId)))),
        info.comments);
    WriteGeneralInfo(group, info, g_sheet->edition);
    return SaveEditedGroup(group, g_sheet->path, ui, kGroupName);
}

}  // namespace

bool EditGeneralInformation(QWidget* owner, UserInteraction& ui)
{
    GeneralSheet sheet;
    sheet.ui = &ui;
    sheet.edition = Globals().documentEdition;
    sheet.path = WorkFilePath("%s", kWorkFile);
    GeneralSheet* outer = g_sheet;
    g_sheet = &sheet;
    const std::vector<SheetPage> pages{
        {{"GeneralInfo1", "Program Information", BuildProgramPage}, InitGeneralInfoSheet, GeneralInfoPage1Command,
         ApplyGeneralInfo},
        {{"GeneralInfo2", "Points Of Contact", BuildContactsPage}, {}, PointsOfContactCommand, {}},
        {{"GeneralInfo3", "Data Sources", BuildSourcesPage}, {}, DataSourcesPageCommand, {}},
        {{"GeneralInfo4", "Comments", BuildCommentsPage}, {}, PlainPageCommandProc, {}},
    };
    const int flags = kSheetNoApplyButton | kSheetSingleInit | kSheetSingleApply | kSheetMinimizeBox;
    const SheetResult result = ShowPropertySheet(owner, ui, "Edit General Information", flags, nullptr, nullptr,
                                                 [&ui](QWidget*) { ShowHelpTopic(&ui, kHelpContext); }, pages);
    g_sheet = outer;
    SetStatusText(&ui, 2, "");
    return result == SheetResult::Changed;
}

}  // namespace vexa

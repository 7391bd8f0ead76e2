// src/groups/ui/transmission_sheet.cpp: the property sheet of the T group of an RF data source.
#include "groups/ui/transmission_sheet.h"

#include <cstdlib>

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "document/app_globals.h"
#include "document/data_sources.h"
#include "document/messages.h"
#include "document/ui/warn_semicolon_on_edit.h"
#include "document/work_folder.h"
#include "groups/transmission_info.h"
#include "groups/ui/group_editor_support.h"
#include "groups/ui/group_list_page.h"
#include "groups/ui/multiplex_dialog.h"
#include "platform/text_format.h"
#include "resources/string_table.h"
#include "toolkit/ui/cancel_window.h"
#include "toolkit/ui/list_row_editor.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/property_sheet.h"
#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

constexpr int kPageSubcarriers = 9;
constexpr int kPageComments = 10;
constexpr int kHelpContext = 3;
constexpr const char* kGroupName = "RF Attributes (T)";
constexpr ListPageIds kSubcarrierIds{kSubcarrierListId, kSubcarrierAddId, kMaxSubcarriers};

struct TransmissionSheet {
    UserInteraction* ui = nullptr;
    std::string name;
    int number = 0;
    std::string path;
    std::vector<FormField> fields;
    std::vector<std::string> shown;  // the fields' values when the sheet opened
    FormRows rows;                   // the subcarriers when the sheet opened
    bool existed = false;
};
TransmissionSheet* g_sheet = nullptr;

QWidget* Page(int n) { return PropertySheetPage(n); }

// The value a field's control shows: the text, or the selected entry.
std::string FieldValue(const FormField& field)
{
    QWidget* control = ControlById(Page(field.page), field.controlId);
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentIndex() < 0 ? std::string() : FromQt(combo->currentText());
    return ControlText(Page(field.page), field.controlId);
}

void BuildFieldPage(QWidget* page, int number)
{
    auto* form = new QFormLayout(page);
    for (const FormField& field : g_sheet->fields) {
        if (field.page != number)
            continue;
        QWidget* control = field.choices.empty() ? static_cast<QWidget*>(new QLineEdit(page)) : new QComboBox(page);
        form->addRow(field.label, WithId(control, field.controlId));
    }
}

void BuildCommentsPage(QWidget* page)
{
    auto* column = new QVBoxLayout(page);
    column->addWidget(WithId(new QPlainTextEdit(page), kTransmissionCommentsId));
}

QPlainTextEdit* Comments()
{
    return qobject_cast<QPlainTextEdit*>(ControlById(Page(kPageComments), kTransmissionCommentsId));
}

bool InitTransmissionSheet(QWidget* /*sheet*/)
{
    UserInteraction* ui = g_sheet->ui;
    SetStatusText(ui, 2, "Initializing RF Data Source Information...");
    // The source's M group is written at the dialog's own OK, whatever becomes of this sheet.
    (void)AddPropertySheetButton(kEditMultiplexButtonId, "Edit Multiplex Info", [](QWidget* sheet, int) {
        return EditMultiplexModulation(sheet, *g_sheet->ui, g_sheet->name);
    });
    for (const FormField& field : g_sheet->fields) {
        QWidget* page = Page(field.page);
        if (field.choices.empty()) {
            LimitEditText(page, field.controlId, field.width);
            continue;
        }
        std::vector<std::string> texts;
        for (const CodedChoice& choice : field.choices)
            texts.emplace_back(choice.text);
        (void)ComboAddStrings(page, field.controlId, texts);
    }
    QWidget* subcarriers = Page(kPageSubcarriers);
    for (const char* title : {"Number", "Modulation Index"})
        (void)ListViewAddColumn(subcarriers, kSubcarrierListId, 99, title);

    GroupWorkFile group(FormatText("T-%d\\", g_sheet->number));
    {
        BusyScope busy(PropertySheetPage(0), 1, false);
        const GroupWorkFile::Load load = group.LoadFile(g_sheet->path);
        if (load == GroupWorkFile::Load::Failed) {
            (void)DisplayErrorMessage(ui, 85, kCaptionVexaError, kIconExclamation, kGroupName);
            return false;
        }
        g_sheet->existed = load == GroupWorkFile::Load::Loaded;
        if (!g_sheet->existed)
            (void)DisplayErrorMessage(ui, -145, kCaptionVexa, kIconInformation, kGroupName);
        else if (ui != nullptr && ui->CancelRequested())
            return false;
    }
    g_sheet->shown = ReadFormFields(group, g_sheet->fields);
    for (size_t i = 0; i < g_sheet->fields.size(); ++i) {
        const FormField& field = g_sheet->fields[i];
        if (auto* combo = qobject_cast<QComboBox*>(ControlById(Page(field.page), field.controlId)))
            combo->setCurrentIndex(combo->findText(ToQt(g_sheet->shown[i])));
        else
            (void)SetControlText(Page(field.page), field.controlId, g_sheet->shown[i]);
    }
    const auto columns = SubcarrierColumns();
    g_sheet->rows = ReadFormRows(group, "SCO\\N", columns, kMaxSubcarriers);
    for (const FormRow& row : g_sheet->rows.shown)
        (void)ListViewAddRow(subcarriers, kSubcarrierListId, -1, 0, 0, 0, row[0].c_str(), {row[1].c_str()});
    ListViewAutoSize(subcarriers, kSubcarrierListId);
    (void)ListViewSelect(subcarriers, kSubcarrierListId, 0);
    ListViewUpdateButtons(subcarriers, kSubcarrierListId, kSubcarrierAddId, kSubcarrierEditId, kSubcarrierDeleteId,
                          kMaxSubcarriers);
    Comments()->setPlainText(ToQt(group.Text("COM")));
    if (!g_sheet->rows.unshown.empty())
        (void)DisplayMessage(ui,
                             "This group holds %d subcarriers; only the first %d are shown. The others are kept "
                             "unchanged and written after the rows shown.",
                             kCaptionVexaWarning, kIconInformation,
                             static_cast<int>(g_sheet->rows.shown.size() + g_sheet->rows.unshown.size()),
                             kMaxSubcarriers);
    SetStatusText(ui, 2, "Edit Transmission Information.");
    return true;
}

// A text typed (after the semicolon warning) or a list entry chosen changes the page.
bool FieldPageCommand(QWidget* /*page*/, const PageCommand& command)
{
    if (command.code == PageNotification::SelectionChange)
        return true;
    return WarnSemicolonOnEdit(command);
}

bool EditSubcarrierEntry(QWidget* page)
{
    ListRowEditor editor(page, kSubcarrierListId);
    editor.SetMaxLength(0, 5);
    editor.SetMaxLength(1, 4);
    editor.SetForbiddenChars(-1, ";");
    const bool confirmed = editor.Run() == 1;
    ListViewAutoSize(page, kSubcarrierListId);
    return confirmed;
}

bool SubcarriersPageCommand(QWidget* page, const PageCommand& command)
{
    return ListPageCommand(page, command, g_sheet->ui, kSubcarrierIds, {"", ""}, EditSubcarrierEntry);
}

bool ApplyTransmission(QWidget* sheet)
{
    UserInteraction* ui = g_sheet->ui;
    if (RefuseSemicolonInFields(ui, sheet))
        return false;
    GroupWorkFile group(FormatText("T-%d\\", g_sheet->number));
    const GroupWorkFile::Load load = group.LoadFile(g_sheet->path);
    if (load == GroupWorkFile::Load::Failed) {
        (void)DisplayErrorMessage(ui, 85, kCaptionVexaError, kIconExclamation, kGroupName);
        return false;
    }
    if (load == GroupWorkFile::Load::Missing)
        group.SetText("ID", g_sheet->name);  // a new group begins with the source's name
    std::vector<std::string> values;
    for (const FormField& field : g_sheet->fields)
        values.push_back(FieldValue(field));
    WriteFormFields(group, g_sheet->fields, g_sheet->shown, values);

    QWidget* page = Page(kPageSubcarriers);
    std::vector<FormRow> rows;
    for (int row = 0; row < ListViewCount(page, kSubcarrierListId); ++row) {
        FormRow texts(2);
        for (int c = 0; c < 2; ++c)
            (void)ListViewGetText(page, kSubcarrierListId, row, c, &texts[static_cast<size_t>(c)]);
        rows.push_back(std::move(texts));
    }
    const auto columns = SubcarrierColumns();
    WriteFormRows(group, "SCO\\N", columns, g_sheet->rows, rows, load == GroupWorkFile::Load::Missing);
    group.SetText("COM", EditedLines(FromQt(MultiLineText(Comments())), group.Text("COM")));
    return SaveEditedGroup(group, g_sheet->path, ui, kGroupName);
}

}  // namespace

bool EditTransmissionAttributes(QWidget* owner, UserInteraction& ui, const std::string& sourceName)
{
    const int number = std::abs(FindDataSource(&ui, sourceName, 'T'));
    if (number < 1) {
        (void)DisplayErrorMessage(&ui, 303, kCaptionVexaError, kIconExclamation, "RF data source");
        return false;
    }
    TransmissionSheet sheet;
    sheet.ui = &ui;
    sheet.name = sourceName;
    sheet.number = number;
    sheet.path = WorkFilePath("[vexa]DSRCE.T%2.2d", number);
    sheet.fields = TransmissionFields(Globals().documentEdition);
    TransmissionSheet* outer = g_sheet;
    g_sheet = &sheet;
    const char* titles[] = {"Transmission Attributes", "Gain Control", "Antenna Patterns", "Transmit Antenna",
                            "Ground Station Attributes", "Premodulation Filter", "FM Systems", "PM Systems"};
    std::vector<SheetPage> pages;
    for (int n = 1; n <= 8; ++n)
        pages.push_back({{FormatText("RF%d", n), titles[n - 1], [n](QWidget* page) { BuildFieldPage(page, n); }},
                         n == 1 ? PageInitProc(InitTransmissionSheet) : PageInitProc(),
                         n == 3 || n == 5 || n == 7 || n == 8 ? PageCommandProc(PlainPageCommandProc)
                                                              : PageCommandProc(FieldPageCommand),
                         n == 1 ? PageApplyProc(ApplyTransmission) : PageApplyProc()});
    pages.push_back({{"RF9", "Subcarriers",
                      [](QWidget* page) { BuildListPage(page, kSubcarrierIds, {}, nullptr); }},
                     {}, SubcarriersPageCommand, {}});
    pages.push_back({{"RF10", "Comments", BuildCommentsPage}, {}, PlainPageCommandProc, {}});
    const int flags = kSheetNoApplyButton | kSheetSingleInit | kSheetSingleApply | kSheetMinimizeBox;
    const SheetResult result =
        ShowPropertySheet(owner, ui, FormatText("Edit Transmission Attributes - Data Source: %s", sourceName.c_str()),
                          flags, nullptr, nullptr, [&ui](QWidget*) { ShowHelpTopic(&ui, kHelpContext); }, pages);
    g_sheet = outer;
    SetStatusText(&ui, 2, "");
    return result == SheetResult::Changed;
}

}  // namespace vexa

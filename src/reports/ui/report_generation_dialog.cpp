// src/reports/ui/report_generation_dialog.cpp: the "Report Generation" dialog over the loaded stream.
#include "reports/ui/report_generation_dialog.h"

#include <filesystem>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "conversion/ui/calibration_reports_dialog.h"
#include "document/app_globals.h"
#include "document/app_settings.h"
#include "document/ui/ini_control_binding.h"
#include "document/work_folder.h"
#include "pcm/pcm_stream.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "reports/report_header.h"
#include "reports/ui/report_options_sheet.h"
#include "toolkit/file_helpers.h"
#include "toolkit/ui/cancel_window.h"
#include "toolkit/ui/file_dialogs.h"
#include "toolkit/ui/print_job.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

// Lets the user choose reports, destination, paths and measurement fields, and hands them to
// GenerateReports as one ReportRequest. The constructor wires the hooks, builds controls and menu
// and then loads the stored choices; after that, signals keep the enabled states in step and
// report changes to ReportLayoutFiles, which runs the layout commands and calls back for the field
// selection and the caption. The active settings file, the open layout and the starting page live
// in the shared ReportLayoutSettings. Every way of closing passes through done, which stores the
// choices before it closes the layout.
constexpr const char* kLayoutFilter = "Vexa-9 Report Layout Files (*.rpt)\n*.rpt\nAll Files (*.*)\n*.*\n";
constexpr int kHelpTopic = 23;

// Names a widget after its control id. Names are how controls are found again by id, as MenuAction
// does for the menu entries, so a control without one could not be reached that way.
template <typename T>
T* Named(T* widget, int id)
{
    widget->setObjectName(ControlName(id));
    return widget;
}

// The two destinations that write to a file the user names, and so need the Path field.
bool IsFileDestination(ReportTarget target)
{
    return target == ReportTarget::FileText || target == ReportTarget::FileXml;
}

}  // namespace

// Changes |path| only when a file was chosen, so after a cancel the caller still has its old
// value. An empty |title| selects the standard one.
bool SelectReportLayoutFile(QWidget* owner, std::string& path, const std::string& title)
{
    // An open layout file is offered as the first choice, but the user INI file is not, since it
    // is no layout file.
    std::string chosen = path.empty() || IsUserIniFile(path) ? std::string() : path;
    if (ChooseOpenFile(owner, chosen, title.empty() ? "Open Report Layout File" : title, kLayoutFilter, 1,
                       kFileHideReadOnly | kFilePathMustExist | kFileMustExist) == 0 ||
        chosen.empty())
        return false;
    path = chosen;
    return true;
}

// Runs the dialog modally. The answer is 1 however it is closed, because done passes on that value
// whatever it was given.
int ShowReportGeneration(QWidget* owner)
{
    ReportGenerationDialog dialog(owner);
    return dialog.exec();
}

ReportGenerationDialog::ReportGenerationDialog(QWidget* owner) : QDialog(owner), ui_(this)
{
    setObjectName(QStringLiteral("PCMReports"));
    setWindowTitle(QStringLiteral("Report Generation"));
    // Has to be known before the controls are built: the field list, the sort entries and the
    // major frame boxes all depend on the kind of stream.
    is1553_ = ThePcmStream().is1553;
    fieldList_ = BuildMeasurementFieldList(is1553_);
    chooseOpen_ = [this](std::string& path) { return SelectReportLayoutFile(this, path, ""); };
    chooseSaveAs_ = [this](std::string& path) {
        // Works on a copy so that a cancelled chooser leaves the caller's path as it was.
        std::string chosen = path;
        if (ChooseSaveFile(this, chosen, "Save Vexa-9 Report Layout File As", kLayoutFilter, 1,
                           kFileOverwritePrompt | kFileHideReadOnly) == 0 ||
            chosen.empty())
            return false;
        path = chosen;
        return true;
    };
    ReportLayoutFiles::Hooks hooks;
    // Calls through the member instead of copying the chooser, so that one set later by
    // SetLayoutFileChoosers takes effect although files_ already holds its hooks.
    hooks.chooseOpen = [this](std::string& path) { return chooseOpen_(path); };
    hooks.chooseSaveAs = [this](std::string& path) { return chooseSaveAs_(path); };
    hooks.loadFieldSelection = [this](const std::string& file) { LoadFieldSelection(file); };
    hooks.saveFieldSelection = [this](const std::string& file) { SaveFieldSelection(file); };
    hooks.stateChanged = [this] { UpdateLayoutState(); };
    // Must exist before LoadChoices runs, because UpdateLayoutState and the change handlers of the
    // controls use it.
    files_ = std::make_unique<ReportLayoutFiles>(&ui_, std::move(hooks));
    runHooks_.beginPrint = [this] { return BeginPrint(this) > 0; };
    runHooks_.busyPopup = [this](bool show) { (void)ShowCancelWindow(this, show ? 1 : 0, 0); };
    // Shows the next page number on the button when a report run has moved it on.
    runHooks_.startPageAdvanced = [this](int next) {
        if (startPage_ != nullptr)
            startPage_->setText(ToQt(FormatText("%d", next)));
    };
    runHooks_.showText = [this](const std::string&) { OpenReportFile(&ui_, kScreenReportText); };
    runHooks_.showWorkbook = [this](const std::string& path) { (void)OpenDocument(&ui_, path); };
    runHooks_.supportFolder = SupportFilePath("");
    // The order matters: BuildMenu attaches its bar to the layout made by BuildControls, and
    // LoadChoices sets the controls and menu states that both have created.
    BuildControls();
    BuildMenu();
    LoadChoices();
    if (owner != nullptr)
        CenterWindow(this, owner);
}

ReportGenerationDialog::~ReportGenerationDialog() = default;

// Replaces the two file choosers, for example to answer without showing a window. Both are
// replaced together, and an empty function must not be passed, since the hooks call them without a
// test.
void ReportGenerationDialog::SetLayoutFileChoosers(std::function<bool(std::string&)> open,
                                                   std::function<bool(std::string&)> saveAs)
{
    chooseOpen_ = std::move(open);
    chooseSaveAs_ = std::move(saveAs);
}

void ReportGenerationDialog::BuildControls()
{
    auto* main = new QGridLayout(this);
    auto* types = new QGroupBox(QStringLiteral("Report Types"), this);
    auto* typesLayout = new QVBoxLayout(types);
    pcmFormat_ = Named(new QCheckBox(QStringLiteral("PCM Format Attributes"), types), kRptPcmFormatId);
    majorFrame_ = Named(new QCheckBox(QStringLiteral("Major Frame"), types), kRptMajorFrameId);
    measurements_ = Named(new QCheckBox(QStringLiteral("Measurement List"), types), kRptMeasurementsId);
    for (QCheckBox* box : {pcmFormat_, majorFrame_, measurements_}) {
        typesLayout->addWidget(box);
        // A report type only refreshes the enabled states; unlike the delimited boxes below, it
        // does not mark the layout as changed.
        connect(box, &QCheckBox::toggled, this, [this] { UpdateReportControls(); });
    }
    main->addWidget(types, 0, 0);

    auto* destinationBox = new QGroupBox(QStringLiteral("Destination"), this);
    auto* destinationLayout = new QVBoxLayout(destinationBox);
    destination_ = Named(new QComboBox(destinationBox), kRptDestinationId);
    // The item index equals the ReportTarget value and is also what "Dest" stores, while
    // UpdateReportControls and Request work from the item text. A new target therefore needs this
    // bound raised, and reordering would change the meaning of stored settings.
    for (int i = 0; i < 5; ++i)
        destination_->addItem(QString::fromLatin1(ReportDestinationText(static_cast<ReportTarget>(i))));
    destinationLayout->addWidget(destination_);
    main->addWidget(destinationBox, 0, 1);
    auto* fontBox = new QGroupBox(QStringLiteral("Font Size"), this);
    auto* fontLayout = new QVBoxLayout(fontBox);
    fontSize_ = Named(new QComboBox(fontBox), kRptFontSizeId);
    // Item 0 is 6 points and item 10 is 16. The INI file stores the index and not the size, so a
    // stored 4 means 10 points; a new first size would shift all stored values.
    for (int points = 6; points <= 16; ++points)
        fontSize_->addItem(QString::number(points));
    fontLayout->addWidget(fontSize_);
    main->addWidget(fontBox, 0, 2);

    auto* pathBox = new QGroupBox(QStringLiteral("Path"), this);
    auto* pathLayout = new QHBoxLayout(pathBox);
    reportPath_ = Named(new QLineEdit(pathBox), kRptReportPathId);
    reportBrowse_ = Named(new QPushButton(QStringLiteral("Browse"), pathBox), kRptReportBrowseId);
    pathLayout->addWidget(reportPath_);
    pathLayout->addWidget(reportBrowse_);
    connect(reportBrowse_, &QPushButton::clicked, this, [this] { OnBrowse(kRptReportPathId); });
    main->addWidget(pathBox, 1, 0, 1, 3);

    auto* delimited = new QGroupBox(QStringLiteral("Create Semi-Colon Delimited ASCII Files"), this);
    auto* delimitedLayout = new QGridLayout(delimited);
    delimitedMajorFrame_ = Named(new QCheckBox(QStringLiteral("Major Frame"), delimited), kRptDelimitedMajorFrameId);
    delimitedMeasurements_ =
        Named(new QCheckBox(QStringLiteral("Measurement List"), delimited), kRptDelimitedMeasurementsId);
    delimitedPath_ = Named(new QLineEdit(delimited), kRptDelimitedPathId);
    delimitedBrowse_ = Named(new QPushButton(QStringLiteral("Browse"), delimited), kRptDelimitedBrowseId);
    delimitedLayout->addWidget(delimitedMajorFrame_, 0, 0);
    delimitedLayout->addWidget(delimitedMeasurements_, 0, 1);
    delimitedLayout->addWidget(new QLabel(QStringLiteral("Path:"), delimited), 1, 0);
    delimitedLayout->addWidget(delimitedPath_, 1, 1);
    delimitedLayout->addWidget(delimitedBrowse_, 1, 2);
    // These boxes affect both groups: the measurement box also enables the field list, and either
    // box is enough to enable Generate.
    for (QCheckBox* box : {delimitedMajorFrame_, delimitedMeasurements_})
        connect(box, &QCheckBox::toggled, this, [this] {
            files_->MarkChanged();
            UpdateReportControls();
            UpdateDelimitedControls();
        });
    connect(destination_, &QComboBox::currentIndexChanged, this, [this] {
        files_->MarkChanged();
        UpdateReportControls();
        UpdateDelimitedControls();
    });
    connect(delimitedBrowse_, &QPushButton::clicked, this, [this] { OnBrowse(kRptDelimitedPathId); });
    main->addWidget(delimited, 2, 0, 1, 3);

    auto* options = new QGroupBox(QStringLiteral("Measurement List Options"), this);
    auto* optionsLayout = new QGridLayout(options);
    fields_ = Named(new QListWidget(options), kRptFieldListId);
    fields_->setSelectionMode(QAbstractItemView::MultiSelection);
    // Rows follow the order of fieldList_, and the row number is the position in the selection
    // that is loaded and saved.
    for (const std::string& title : fieldList_.titles)
        fields_->addItem(ToQt(title));
    auto* sortBox = new QGroupBox(QStringLiteral("Sort By"), options);
    auto* sortLayout = new QVBoxLayout(sortBox);
    sort_ = Named(new QComboBox(sortBox), kRptSortId);
    for (const std::string& entry : MeasurementSortEntries(is1553_))
        sort_->addItem(ToQt(entry));
    sortLayout->addWidget(sort_);
    selectAll_ = Named(new QPushButton(QStringLiteral("Select All"), options), kRptSelectAllId);
    clearAll_ = Named(new QPushButton(QStringLiteral("Clear All"), options), kRptClearAllId);
    connect(selectAll_, &QPushButton::clicked, this, [this] { SetAllFields(true); });
    connect(clearAll_, &QPushButton::clicked, this, [this] { SetAllFields(false); });
    optionsLayout->addWidget(fields_, 0, 0, 3, 1);
    optionsLayout->addWidget(sortBox, 0, 1);
    optionsLayout->addWidget(selectAll_, 1, 1);
    optionsLayout->addWidget(clearAll_, 2, 1);
    main->addWidget(options, 3, 0, 1, 3);

    auto* buttons = new QHBoxLayout;
    auto* modify = Named(new QPushButton(QStringLiteral("Modify Report Options"), this), kRptEditOptionsId);
    generate_ = Named(new QPushButton(QStringLiteral("Generate"), this), kRptGenerateId);
    auto* close = Named(new QPushButton(QStringLiteral("Close"), this), kRptCloseId);
    auto* help = Named(new QPushButton(QStringLiteral("Help"), this), kRptHelpId);
    buttons->addWidget(new QLabel(QStringLiteral("Starting Page Number:"), this));
    // The starting page is shown on a button, not in an edit field: a click asks for the number,
    // and the text is refreshed from the shared settings.
    startPage_ = Named(new QPushButton(this), kRptStartPageId);
    buttons->addWidget(startPage_);
    for (QPushButton* b : {modify, generate_, close, help})
        buttons->addWidget(b);
    connect(modify, &QPushButton::clicked, this, [this] { OnReportOptions(); });
    connect(generate_, &QPushButton::clicked, this, [this] { OnGenerate(); });
    connect(close, &QPushButton::clicked, this, [this] { done(1); });
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(&ui_, kHelpTopic); });
    connect(startPage_, &QPushButton::clicked, this, [this] { OnStartPage(); });
    main->addLayout(buttons, 4, 0, 1, 3);
}

void ReportGenerationDialog::BuildMenu()
{
    auto* bar = new QMenuBar(this);
    layout()->setMenuBar(bar);
    // Adds an entry named after its control id. Some ids, such as Generate, are shared with a
    // button; MenuAction tells them apart by asking for a QAction.
    const auto add = [this](QMenu* menu, int id, const char* text, std::function<void()> act) {
        QAction* action = menu->addAction(QString::fromLatin1(text));
        action->setObjectName(ControlName(id));
        connect(action, &QAction::triggered, this, std::move(act));
        return action;
    };
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    add(file, kRptOpenLayoutId, "&Open Report Layout", [this] { files_->Open(); });
    // The first argument is false in both save commands: the user has asked for the save, so no
    // question comes first.
    add(file, kRptSaveLayoutId, "&Save Report Layout", [this] { (void)files_->Save(false, false); });
    add(file, kRptSaveLayoutAsId, "Save Report Layout &As...", [this] { (void)files_->Save(false, true); });
    add(file, kRptCloseLayoutId, "&Close Report Layout", [this] { files_->Close(); });
    add(file, kRptGenerateId, "&Generate All Reports", [this] { OnGenerate(); });
    add(file, kRptCloseId, "&Close Window", [this] { done(1); });
    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    add(edit, kRptEditOptionsId, "&Report Layout Options", [this] { OnReportOptions(); });
    add(edit, kRptStartPageId, "&Set Page Number", [this] { OnStartPage(); });
    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    add(help, kRptHelpId, "Report &Help", [this] { ShowHelpTopic(&ui_, kHelpTopic); });
}

// Gives null when no entry has that id, so callers test the result before using it.
QAction* ReportGenerationDialog::MenuAction(int id) const
{
    return findChild<QAction*>(ControlName(id));
}

// Fills the controls from the user INI file and starts without an open layout, whatever the shared
// settings held from an earlier dialog.
void ReportGenerationDialog::LoadChoices()
{
    // Keeps the destination's change handler from running on half-loaded controls. The update
    // calls at the end do its work once everything is set.
    QSignalBlocker blockDestination(destination_);
    (void)IniToCheck(this, kRptPcmFormatId, "Fmt");
    (void)IniToCheck(this, kRptMeasurementsId, "MesRpt");
    (void)IniToCheck(this, kRptDelimitedMeasurementsId, "MesDel");
    // A 1553 stream has no major frame reports here: their boxes are not loaded and are disabled
    // below, and Request then counts them as off.
    if (!is1553_) {
        (void)IniToCheck(this, kRptMajorFrameId, "FrameRpt");
        (void)IniToCheck(this, kRptDelimitedMajorFrameId, "FrameDel");
    }
    majorFrame_->setEnabled(!is1553_);
    delimitedMajorFrame_->setEnabled(!is1553_);
    const std::string& user = Globals().iniPath;
    const int destination = GetProfileInt(kSectionReports, "Dest", 0, user);
    // A stored index outside the list, for example 7 with five destinations, selects nothing; a
    // missing key gives 0, the first entry.
    destination_->setCurrentIndex(destination >= 0 && destination < destination_->count() ? destination : -1);
    const int font = GetProfileInt(kSectionReports, "Font", 0, user);
    fontSize_->setCurrentIndex(font >= 0 && font < fontSize_->count() ? font : -1);
    SetPathField(reportPath_, GetProfileText(kSectionReports, "ReportPath", "", user));
    SetPathField(delimitedPath_, GetProfileText(kSectionReports, "ASCIIPath", "", user));
    // Set before UpdateLayoutState, which builds the caption from these two paths.
    TheReportLayoutSettings().activeSettingsPath = user;
    TheReportLayoutSettings().openLayoutPath.clear();
    LoadFieldSelection(user);
    startPage_->setText(ToQt(FormatText("%d", TheReportLayoutSettings().startingPageNumber)));
    UpdateLayoutState();
    UpdateReportControls();
    UpdateDelimitedControls();
}

// Derives the enabled states from the check boxes and the destination. It changes no choice, so it
// can be called after any change, in any order with the other update methods.
void ReportGenerationDialog::UpdateReportControls()
{
    const bool anyReport = pcmFormat_->isChecked() || majorFrame_->isChecked() || measurements_->isChecked();
    const ReportTarget target = ReportTargetFromText(FromQt(destination_->currentText()));
    destination_->setEnabled(anyReport);
    // The path matters only when a report is chosen and its destination is a file; for the screen
    // or the printer it stays disabled but keeps its text.
    const bool file = anyReport && IsFileDestination(target);
    reportPath_->setEnabled(file);
    reportBrowse_->setEnabled(file);
    // Font size and starting page apply to printed and XML reports; plain text destinations leave
    // them disabled.
    const bool sized = anyReport && (target == ReportTarget::Printer || target == ReportTarget::ScreenXml ||
                                     target == ReportTarget::FileXml);
    fontSize_->setEnabled(sized);
    startPage_->setEnabled(sized);
    // The field selection and sort order serve both the normal and the delimited measurement list,
    // so either box enables them.
    const bool list = measurements_->isChecked() || delimitedMeasurements_->isChecked();
    fields_->setEnabled(list);
    sort_->setEnabled(list);
    selectAll_->setEnabled(list);
    clearAll_->setEnabled(list);
    // A delimited file alone is enough to generate, even with no report type checked.
    const bool any = anyReport || delimitedMajorFrame_->isChecked() || delimitedMeasurements_->isChecked();
    generate_->setEnabled(any);
    // The menu entry follows the button, so both ways to generate are open or closed together.
    if (QAction* action = MenuAction(kRptGenerateId))
        action->setEnabled(any);
}

void ReportGenerationDialog::UpdateDelimitedControls()
{
    const bool on = delimitedMajorFrame_->isChecked() || delimitedMeasurements_->isChecked();
    delimitedPath_->setEnabled(on);
    delimitedBrowse_->setEnabled(on);
}

// Called by ReportLayoutFiles through the stateChanged hook and once at loading, so that the
// caption and the Save and Close entries match the layout in use.
void ReportGenerationDialog::UpdateLayoutState()
{
    const ReportLayoutSettings& settings = TheReportLayoutSettings();
    setWindowTitle(ShownToQt(ReportGenerationCaption(settings.activeSettingsPath, settings.openLayoutPath)));
    if (QAction* save = MenuAction(kRptSaveLayoutId))
        save->setEnabled(files_->SaveEnabled());
    if (QAction* close = MenuAction(kRptCloseLayoutId))
        close->setEnabled(files_->CloseEnabled());
}

// Starts from a copy of the stream's field list and replaces its selection and sorting with what
// the controls show; fieldList_ itself is not touched.
MeasurementFieldList ReportGenerationDialog::Fields() const
{
    MeasurementFieldList list = fieldList_;
    for (int i = 0; i < fields_->count() && i < static_cast<int>(list.selected.size()); ++i)
        list.selected[static_cast<std::size_t>(i)] = fields_->item(i)->isSelected();
    // The combo box answers -1 when nothing is selected; that becomes 0, the first sort entry.
    list.sort = std::max(0, sort_->currentIndex());
    list.sortText = FromQt(sort_->currentText());
    return list;
}

// Each list row needs a flag of its own, since |selected| takes its size from fieldList_ and is
// indexed by row.
void ReportGenerationDialog::LoadFieldSelection(const std::string& file)
{
    std::vector<bool> selected(fieldList_.selected.size(), false);
    // The number of sort entries is passed as the limit, so an index stored for a longer list
    // falls back to 0.
    const int sort = LoadReportFieldSelection(file, is1553_, selected, sort_->count());
    for (int i = 0; i < fields_->count(); ++i)
        fields_->item(i)->setSelected(selected[static_cast<std::size_t>(i)]);
    sort_->setCurrentIndex(sort);
}

void ReportGenerationDialog::SaveFieldSelection(const std::string& file) const
{
    const MeasurementFieldList list = Fields();
    SaveReportFieldSelection(file, is1553_, list.selected, list.sort);
}

// Takes a snapshot of the controls. A box counts only when it is both checked and enabled, so a
// check left on a disabled box produces no report.
ReportRequest ReportGenerationDialog::Request() const
{
    ReportRequest request;
    request.destination = FromQt(destination_->currentText());
    request.pcmFormat = pcmFormat_->isChecked() && pcmFormat_->isEnabled();
    request.majorFrame = majorFrame_->isChecked() && majorFrame_->isEnabled();
    request.measurementList = measurements_->isChecked() && measurements_->isEnabled();
    request.delimitedMajorFrame = delimitedMajorFrame_->isChecked() && delimitedMajorFrame_->isEnabled();
    request.delimitedMeasurementList = delimitedMeasurements_->isChecked() && delimitedMeasurements_->isEnabled();
    request.reportPath = PathOfField(reportPath_);
    request.delimitedPath = PathOfField(delimitedPath_);
    // No selected font size becomes 0; otherwise the item text is the size in points.
    request.fontSize = fontSize_->currentIndex() < 0 ? 0 : fontSize_->currentText().toInt();
    request.fields = Fields();
    return request;
}

// Serves the button and the menu entry, and tests the button's state because that is where
// UpdateReportControls records whether there is anything to generate.
void ReportGenerationDialog::OnGenerate()
{
    if (!generate_->isEnabled())
        return;
    // The folder is created before the run, which receives its path in the hooks.
    if (!runHooks_.supportFolder.empty())
        (void)CreateFolderTree(runHooks_.supportFolder);
    (void)GenerateReports(&ui_, Request(), runHooks_);
}

// Puts the chosen file into the field named by |editId|; any id other than the report path means
// the delimited path.
void ReportGenerationDialog::OnBrowse(int editId)
{
    std::string path;
    // Unlike the layout chooser, this one does not ask for an existing file, because a report may
    // be written to a new name.
    if (ChooseOpenFile(this, path, "Select Report File", "All Files (*.*)\n*.*\n", 1,
                       kFileHideReadOnly | kFilePathMustExist) == 0 ||
        path.empty())
        return;
    SetPathField(editId == kRptReportPathId ? reportPath_ : delimitedPath_, path);
    files_->MarkChanged();
}

void ReportGenerationDialog::OnStartPage()
{
    // A reference into the shared settings, so the number the user enters is stored there directly
    // and the button text is taken from it.
    int& page = TheReportLayoutSettings().startingPageNumber;
    if (!AskStartingPageNumber(this, ui_, page))
        return;
    startPage_->setText(ToQt(FormatText("%d", page)));
    files_->MarkChanged();
}

// Edits the file the reports read at present: the working copy while a layout is open, otherwise
// the user INI file. Only accepted changes mark the layout.
void ReportGenerationDialog::OnReportOptions()
{
    if (EditReportOptions(this, ActiveReportSettingsPath()))
        files_->MarkChanged();
}

// Marks the layout once after the loop, even when the rows already had the wanted state.
void ReportGenerationDialog::SetAllFields(bool selected)
{
    for (int i = 0; i < fields_->count(); ++i)
        fields_->item(i)->setSelected(selected);
    files_->MarkChanged();
}

// The Close button, the menu entry, Escape and the window's close box all arrive here, since
// QDialog sends a reject through done. The choices are therefore stored on every way out, and
// there is no closing without saving them.
void ReportGenerationDialog::done(int result)
{
    if (closing_)
        return;
    // Closing the layout below may ask the user a question; the flag keeps a second close during
    // that time from storing and closing again.
    closing_ = true;
    CheckToIni(this, kRptPcmFormatId, "Fmt");
    CheckToIni(this, kRptMajorFrameId, "FrameRpt");
    CheckToIni(this, kRptMeasurementsId, "MesRpt");
    // These choices go to the user INI file even while a layout is open. An index of -1 is stored
    // as it is and selects nothing at the next loading.
    const std::string& user = Globals().iniPath;
    (void)WriteProfileText(kSectionReports, "Dest", FormatText("%d", destination_->currentIndex()).c_str(), user);
    (void)WriteProfileText(kSectionReports, "Font", FormatText("%d", fontSize_->currentIndex()).c_str(), user);
    CheckToIni(this, kRptDelimitedMajorFrameId, "FrameDel");
    CheckToIni(this, kRptDelimitedMeasurementsId, "MesDel");
    // The report files are named as the file system names them, not as Windows-1252 text.
    for (const auto& [key, edit] : {std::pair{"ReportPath", reportPath_}, std::pair{"ASCIIPath", delimitedPath_}}) {
        const std::string path = PathOfField(edit);
        (void)WriteProfileText(kSectionReports, key, path.empty() ? nullptr : path.c_str(), user);
    }
    std::error_code error;
    // Removes the text of the last screen report. There may be none, so the error code is taken
    // and ignored instead of letting the call throw.
    std::filesystem::remove(WorkFilePath("%s", kScreenReportText), error);
    // Has to be tested before files_->Close, which makes the user INI file active again. Tested
    // afterwards, it would always hold, and the selection of an open layout could overwrite the
    // user's own.
    if (IsUserIniFile(ActiveReportSettingsPath()))
        SaveFieldSelection(user);
    files_->Close();
    (void)result;
    QDialog::done(1);
}

}  // namespace vexa

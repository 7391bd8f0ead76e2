// src/app/ui/main_window.cpp: the main menu, its dispatch, enabling and status help.
#include "app/document_road.h"
#include "app/edition_conversion.h"
#include "app/ui/main_window.h"

#include <memory>

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QTreeWidget>

#include "app/translator_kit.h"
#include "app/ui/about_box.h"
#include "app/ui/app_images.h"
#include "app/ui/group_editing.h"
#include "document/data_links.h"
#include "document/data_sources.h"
#include "groups/ui/general_info_sheet.h"
#include "app/ui/application.h"
#include "app/ui/edit_irig_version_dialog.h"
#include "app/ui/splash_window.h"
#include "app/ui/status_bar.h"
#include "app/ui/stream_editing.h"
#include "app/ui/tmats_tree.h"
#include "app/ui/tree_view_helpers.h"
#include "app/ui/translator_configuration_dialog.h"
#include "reports/ui/report_options_sheet.h"
#include "tsdk/translator_registry.h"
#include "document/work_folder.h"
#include "parserkit/translator_sdk.h"
#include "platform/folders.h"
#include "platform/text_format.h"
#include "xmlexport/tmats_xml_writer.h"
#include "pcm/id_counters.h"
#include "pcm/ui/id_counter_dialog.h"
#include "document/app_globals.h"
#include "document/app_settings.h"
#include "conversion/conversion_store.h"
#include "conversion/ui/calibration_reports_dialog.h"
#include "conversion/ui/data_conversion_sheet.h"
#include "conversion/ui/view_plots_window.h"
#include "conversion/ui/sample_rate_options_dialog.h"
#include "conversion/ui/update_options_dialog.h"
#include "conversion/ui/eu_comment_options_dialog.h"
#include "document/error_log.h"
#include "document/irig_edition.h"
#include "document/messages.h"
#include "document/tmats_save.h"
#include "mdb/database_settings.h"
#include "mdb/ui/database_editor_dialog.h"
#include "mdb/ui/database_import_dialog.h"
#include "mdb/ui/select_database_dialog.h"
#include "pcm/measurement_name_registry.h"
#include "platform/ini_file.h"
#include "resources/string_table.h"
#include "toolkit/guarded_file.h"
#include "toolkit/ui/cancel_window.h"
#include "app/ui/xml_import_command.h"
#include "toolkit/ui/enter_value_box.h"
#include "toolkit/ui/file_dialogs.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

// The status help of item n is string-table entry n.
struct MenuCommand {
    int id;
    const char* text;
    bool available;  // false: the feature is not part of this program yet; the item stays disabled
};

constexpr MenuCommand kMenuCommands[] = {
    {1, "Create &New TMATS File", true},
    {2, "&Open TMATS File", true},
    {4, "&Save TMATS File", true},
    {5, "S&ave TMATS File As...", true},
    {8, "Convert TMATS file To &Wyle Export Format", true},
    {9, "Convert TMATS file To &L-3Com 550 Format", true},
    {10, "Convert TMATS file To L-3Com &VTS Format", true},
    {58, "E&xport TMATS File As XML...", true},
    {11, "&Close TMATS File", true},
    {12, "&Exit", true},
    {13, "&General Information", true},
    {14, "&Transmission Attributes", true},
    {15, "&Recorder/Reproducer Attributes", true},
    {16, "&Multiplexing/Modulation", true},
    {17, "&Stream Format Information", true},
    {18, "&Data Conversion Information", true},
    {19, "Airborne &Hardware Information", true},
    {20, "&Vendor Specific Information", true},
    {22, "Display &Plots For Multiple Measurements", true},
    {23, "Print &All Calibration Reports", true},
    {25, "Edit &Wyle Translator Defaults", true},
    {26, "Edit &L-3Com Translator Defaults", true},
    {27, "Edit L-3Com &VTS Translator Defaults", true},
    {28, "&Report Options", true},
    {29, "&Edit Measurement Database", true},
    {30, "&Change Measurement Database Version/Location", true},
    {31, "&Import External File Into Vexa Database", true},
    {32, "E&nable Measurement Database", true},
    {33, "&Disable Measurement Database", true},
    {34, "&Automatically Add 'Root Word' When Adding New Measurements", true},
    {35, "Do &Not Add 'Root Word' When Adding New Measurements", true},
    {36, "A&utomatically Add 'Children' When Adding New Measurement Root Words", true},
    {37, "D&o Not Add 'Children' When Adding New Measurement Root Words", true},
    {38, "&Sample Rate Options", true},
    {39, "&Comment Field Options", true},
    {40, "&Floating Point Precision", true},
    {41, "&Vexa-Update Options", true},
    {42, "&IRIG TMATS File Version Numbers", true},
    {43, "&Do not allow the same measurement name in different streams", true},
    {44, "&Allow the same measurement name in different streams", true},
    {45, "&Yes - Backup TMATS files, when overwriting existing files", true},
    {46, "&No - Do not create backup files", true},
    {49, "&Expand All", true},
    {50, "E&xpand Branch", true},
    {51, "Ex&pand Branch And Its Children", true},
    {52, "&Collapse All", true},
    {53, "C&ollapse Branch", true},
    {54, "Co&llapse Branch And Its Children", true},
    {55, "&Index", true},
    {56, "&About Vexa-9", true},
    {kCmdImportXml, kImportXmlMenuText, true},
};

const MenuCommand* FindMenuCommand(int id)
{
    for (const MenuCommand& command : kMenuCommands)
        if (command.id == id)
            return &command;
    return nullptr;
}

QString HelpText(int id)
{
    return ToQt(LoadResString(id));
}

// Items enabled exactly while a document is open (the Edit items follow its groups too).
constexpr int kDocumentCommands[] = {kCmdSaveFile, kCmdSaveFileAs, kCmdCloseFile, kCmdExportXml, kCmdViewPlots,
                                     kCmdPrintCalibrationReports};

// Marks a command as running for its whole duration (commands nest: a tree command opens an editor);
// the end of the desktop session is refused meanwhile.
class BusyCommand {
public:
    BusyCommand() : previous_(BusyFlag()) { BusyFlag() = true; }
    ~BusyCommand() { BusyFlag() = previous_; }
    BusyCommand(const BusyCommand&) = delete;
    BusyCommand& operator=(const BusyCommand&) = delete;

private:
    bool previous_;
};

IniFile UserIni()
{
    return IniFile(Globals().iniPath);
}

QPointer<MainWindow>& TheMainWindow()
{
    static QPointer<MainWindow> window;
    return window;
}

}  // namespace

void MinimizeMainWindow()
{
    if (MainWindow* window = TheMainWindow())
        window->showMinimized();
}

int PopupHelpId(int firstCommandId)
{
    switch (firstCommandId) {
    case 1: return 66;
    case 13: return 67;
    case 22: return 68;
    case 29: return 69;
    case 49: return 70;
    case 55: return 71;
    default: return firstCommandId;
    }
}

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), ui_(this)
{
    setWindowTitle(QString::fromLatin1(kMainWindowTitle));
    setObjectName(QStringLiteral("Vexa-9"));
    setWindowIcon(ApplicationIcon());
    SetAboutBoxHandler([](QWidget* owner) {
        ShowBanner(owner, ApplicationIcon(), "", "Vexa-9", AboutText(), AboutFooter(), 0);
    });
    resize(800, 600);
    TheMainWindow() = this;
    setAcceptDrops(true);
    BuildMenus();
    CreateTmatsTree(this);
    QTreeWidget* tree = TheTmatsTree().tree;
    connect(tree, &QTreeWidget::currentItemChanged, this, [this] { UpdateViewMenu(); });
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this, &MainWindow::ShowTreeMenu);
    connect(tree, &QTreeWidget::itemDoubleClicked, this, &MainWindow::OnTreeDoubleClick);
    InstallIdCounterPositionChooser();
    StatusBar& bar = TheStatusBar();
    bar.CreateStatusBar(this, kStatusBarId, kStatusParts);
    bar.SetStatusPartLimits(kStatusPartFile, 0, 60);
    bar.SetStatusPartLimits(kStatusPartProgress, 0, 10);
    SetStatusSink(&bar);
    UpdateFileMenu();
    UpdateEditMenu();
    UpdateCheckMarks();
    UpdateStatusFileInfo();
}

MainWindow::~MainWindow()
{
    SetIdCounterPositionChooser({});
    if (CurrentStatusSink() == &TheStatusBar())
        SetStatusSink(nullptr);
    TheStatusBar().DestroyStatusBar();
    if (ApplicationUserInteraction() == &ui_)
        SetApplicationUserInteraction(nullptr);
}

QMenu* MainWindow::AddPopup(QMenu* parent, const char* title, std::initializer_list<int> ids)
{
    QMenu* menu = parent ? parent->addMenu(QString::fromLatin1(title)) : menuBar()->addMenu(QString::fromLatin1(title));
    if (ids.size() > 0)
        menu->menuAction()->setStatusTip(HelpText(PopupHelpId(*ids.begin())));
    for (int id : ids)
        AddCommand(menu, id);
    return menu;
}

void MainWindow::AddCommand(QMenu* menu, int id)
{
    const MenuCommand* command = FindMenuCommand(id);
    QAction* action = menu->addAction(QString::fromLatin1(command->text));
    action->setObjectName(QStringLiteral("id%1").arg(id));
    action->setStatusTip(HelpText(id));
    action->setEnabled(command->available);
    connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    commands_[id] = action;
}

void MainWindow::BuildMenus()
{
    AddPopup(nullptr, "&File", {1, 2, 4, 5, 8, 9, 10, 58, 11, 12});
    AddPopup(nullptr, "&Edit", {13, 14, 15, 16, 17, 18, 19, 20});
    AddPopup(nullptr, "&Reports", {22, 23});
    QMenu* options = AddPopup(nullptr, "&Vexa Options", {});
    options->menuAction()->setStatusTip(HelpText(PopupHelpId(29)));
    // Other windows (the PCM format display) change some of these choices too.
    connect(options, &QMenu::aboutToShow, this, &MainWindow::UpdateCheckMarks);
    AddPopup(options, "Measurement &Database Options", {29, 30, 31, 32, 33, 34, 35, 36, 37});
    AddPopup(options, "&Measurement EU Options", {38, 39, 40});
    AddPopup(options, "Du&plicate Measurement Name Options", {44, 43});
    AddPopup(options, "&Backup TMATS files when saving?", {45, 46});
    // The remaining option items follow the sub-menus in the options menu itself.
    for (int id : {41, 42, 28, 25, 26, 27})
        AddCommand(options, id);
    AddPopup(nullptr, "&View", {49, 50, 51, 52, 53, 54});
    AddPopup(nullptr, "&Help", {55, 56});
    for (int id : {32, 33, 34, 35, 36, 37, 43, 44, 45, 46})
        commands_[id]->setCheckable(true);
    // The TMATS XML import sits in the File menu before Close; its help text is its own.
    if (auto* fileMenu = qobject_cast<QMenu*>(commands_[kCmdCloseFile]->parent())) {
        AddCommand(fileMenu, kCmdImportXml);
        fileMenu->removeAction(commands_[kCmdImportXml]);
        fileMenu->insertAction(commands_[kCmdCloseFile], commands_[kCmdImportXml]);
        commands_[kCmdImportXml]->setStatusTip(QString::fromLatin1(kImportXmlHelp));
    }
}

QAction* MainWindow::Command(int id) const
{
    const auto found = commands_.find(id);
    return found == commands_.end() ? nullptr : found->second;
}

void MainWindow::UpdateFileMenu()
{
    for (int id : kDocumentCommands)
        commands_[id]->setEnabled(Globals().fileOpen);
}

void MainWindow::UpdateEditMenu()
{
    // Every editing item waits for its editor; until then it stays disabled, which is also its state
    // without a document.
    for (const MenuCommand& command : kMenuCommands)
        if (!command.available)
            commands_[command.id]->setEnabled(false);
    const bool open = Globals().fileOpen;
    commands_[kCmdEditGeneral]->setEnabled(open);
    commands_[kCmdEditTransmission]->setEnabled(open && ListDataSources(nullptr, 'R', nullptr) > 0);
    commands_[kCmdEditRecorder]->setEnabled(open && ListDataSources(nullptr, 'T', nullptr) > 0);
    commands_[kCmdEditMultiplex]->setEnabled(open && ListDataSources(nullptr, 0, nullptr) > 0);
    commands_[kCmdEditHardware]->setEnabled(open);
    commands_[kCmdEditVendor]->setEnabled(open && HasVendorGroups(Globals().documentEdition));
    // Stream formats: a P group with a link name, or (from 2009) any S group (numbered from 1 without gaps).
    commands_[kCmdStreamFormat]->setEnabled(
        open && (CountPcmLinks() > 0 ||
                 (HasMessageDataGroups(Globals().documentEdition) && FindDataLink(nullptr, 'S', "") != -1)));
    UpdateDataConversionMenu();
    RebuildTmatsTree();
    UpdateViewMenu();
    for (int id : {kCmdExpandAll, kCmdCollapseAll})
        commands_[id]->setEnabled(Globals().fileOpen);
}

void MainWindow::UpdateDataConversionMenu()
{
    commands_[kCmdDataConversion]->setEnabled(Globals().fileOpen && HasConversions());
}

void MainWindow::UpdateViewMenu()
{
    const QTreeWidget* tree = TheTmatsTree().tree;
    const bool selected = tree && tree->currentItem() != nullptr;
    for (int id : {kCmdExpandBranch, kCmdExpandBranchAll, kCmdCollapseBranch, kCmdCollapseBranchAll})
        commands_[id]->setEnabled(selected);
}

void MainWindow::UpdateCheckMarks()
{
    const AppGlobals& globals = Globals();
    commands_[kCmdEnableDatabase]->setChecked(globals.databaseEnabled);
    commands_[kCmdDisableDatabase]->setChecked(!globals.databaseEnabled);
    // The editor item follows the database's state (and waits for the editor itself).
    commands_[kCmdEditDatabase]->setEnabled(FindMenuCommand(kCmdEditDatabase)->available && globals.databaseEnabled);
    commands_[kCmdAddRoot]->setChecked(globals.databaseAddRoot);
    commands_[kCmdNoRoot]->setChecked(!globals.databaseAddRoot);
    commands_[kCmdAddChildren]->setChecked(globals.databaseAddChildren);
    commands_[kCmdNoChildren]->setChecked(!globals.databaseAddChildren);
    const bool haveIni = !globals.iniPath.empty();
    // The marks show the user's choice. Shared names found at open switch the check off for that
    // document only; the choice, and so the mark, stays.
    const bool noDuplicates = haveIni ? GetProfileInt(kSectionVexa, kKeyCheckForDupMeasurements, 1, globals.iniPath) != 0
                                      : CheckForDupMeasurements();
    commands_[kCmdNoDuplicateNames]->setChecked(noDuplicates);
    commands_[kCmdAllowDuplicateNames]->setChecked(!noDuplicates);
    const bool backup = !haveIni || GetProfileInt(kSectionVexa, kKeyCreateBackup, 1, globals.iniPath) != 0;
    commands_[kCmdBackupOn]->setChecked(backup);
    commands_[kCmdBackupOff]->setChecked(!backup);
}

DocumentHooks MainWindow::Hooks()
{
    DocumentHooks hooks;
    hooks.chooseSavePath = [this](UserInteraction*) { return ChooseTmatsSavePath(); };
    hooks.closed = [this] {
        ClearTmatsTree();
        AfterDocumentChange();
    };
    return hooks;
}

std::string MainWindow::ChooseTmatsSavePath()
{
    std::string path = DialogStartPath();
    if (ChooseSaveFile(this, path, "Save TMATS File As", kSaveTmatsFilter, 1, kFileHideReadOnly | kFileOverwritePrompt) == 0)
        return {};
    RememberFolderOf(path);
    return path;
}

std::string MainWindow::DialogStartPath() const
{
    const std::string& file = Globals().currentFile;
    if (!file.empty())
        return file;
    const std::string folder = lastFolder_.empty() ? HomeFolder() : lastFolder_;
    return folder.empty() ? std::string() : JoinPath(folder, "");
}

void MainWindow::RememberFolderOf(const std::string& path)
{
    std::string folder;
    if (SplitPath(path, nullptr, &folder, nullptr, nullptr) & kSplitPathFolder)
        lastFolder_ = folder;
}

void MainWindow::RunCommand(int id)
{
    if (id < 1 || id > kCmdExportXml)
        return;
    ShowSplash(this, kSplashBitmapId, 0);
    const MenuCommand* command = FindMenuCommand(id);
    if (command == nullptr || !command->available)
        return;
    const BusyCommand busy;
    switch (id) {
    case kCmdNewFile: CreateNewFile(); break;
    case kCmdOpenFile: OpenTmatsFile(); break;
    case kCmdSaveFile: SaveFile(false); break;
    case kCmdSaveFileAs: SaveFile(true); break;
    case kCmdCloseFile: CloseFile(); break;
    case kCmdExit: close(); break;
    case kCmdFloatPrecision: ChooseFloatPrecision(); break;
    case kCmdStreamFormat: EditStreamFormatCommand(); break;
    case kCmdDataConversion: EditDataConversionCommand(); break;
    case kCmdViewPlots: ViewMultiplePlots(this); break;
    case kCmdPrintCalibrationReports: PrintAllCalibrationReports(this); break;
    case kCmdReportOptions: (void)EditReportOptions(this, ""); break;
    case kCmdIrigVersions: EditIrigVersions(); break;
    case kCmdSampleRateOptions: (void)ShowSampleRateOptions(this, ui_); break;
    case kCmdCommentFieldOptions: (void)EditEuCommentOptions(this, ui_); break;
    case kCmdUpdateOptions: (void)EditUpdateOptions(this, ui_); break;
    case kCmdEditDatabase: RunDatabaseEditor(this, ui_); UpdateCheckMarks(); break;
    case kCmdSelectDatabase: SelectDatabase(); break;
    case kCmdImportIntoDatabase: ImportExternalDatabase(this, ui_); break;
    case kCmdEnableDatabase: case kCmdDisableDatabase: EnableDatabase(id); break;
    case kCmdExpandAll: case kCmdCollapseAll: TreeExpandAll(id == kCmdExpandAll); break;
    case kCmdExpandBranch: case kCmdExpandBranchAll: TreeExpandSelected(true, id == kCmdExpandBranchAll); break;
    case kCmdCollapseBranch: case kCmdCollapseBranchAll: TreeExpandSelected(false, id == kCmdCollapseBranchAll); break;
    case kCmdHelpIndex: ShowHelpTopic(&ui_, 0); break;
    case kCmdEditGeneral: EditGeneral(); break;
    case kCmdEditTransmission: EditTransmission(nullptr); break;
    case kCmdEditRecorder: EditRecorder(nullptr); break;
    case kCmdEditMultiplex: EditMultiplex(nullptr); break;
    case kCmdEditHardware: EditHardware(); break;
    case kCmdEditVendor: EditVendorAttributes(nullptr); break;
    case kCmdConvertWyle: ConvertTmatsFile(TranslatorTarget::WyleExport); break;
    case kCmdConvertL3Com550: ConvertTmatsFile(TranslatorTarget::L3Com550); break;
    case kCmdConvertL3ComVts: ConvertTmatsFile(TranslatorTarget::L3ComVts); break;
    case kCmdExportXml: ExportTmatsXml(); break;
    case kCmdWyleDefaults: EditTranslatorDefaults(TranslatorTarget::WyleExport); break;
    case kCmdL3ComDefaults: EditTranslatorDefaults(TranslatorTarget::L3Com550); break;
    case kCmdVtsDefaults: EditTranslatorDefaults(TranslatorTarget::L3ComVts); break;
    case kCmdImportXml: ImportTmatsXml(); break;
    case kCmdAbout:
        ShowBanner(this, windowIcon(), "", "Vexa-9", AboutText(), AboutFooter(), 0);
        break;
    default: SetOption(id); break;
    }
}

void MainWindow::AfterDocumentChange()
{
    UpdateFileMenu();
    UpdateEditMenu();
    UpdateStatusFileInfo();
}

void MainWindow::CreateNewFile()
{
    // The template's questions come first; the new document is made from their answers at once.
    (void)ProcessTmatsFile(&ui_, "", true, true, Hooks());
    ClearTmatsTree();
    AfterDocumentChange();
}

void MainWindow::OpenTmatsFile()
{
    IniFile ini = UserIni();
    std::string path = DialogStartPath();
    const int entry = ChooseOpenFile(this, path, "Open TMATS File", kOpenTmatsFilter,
                                     ini.GetInt(kSectionVexa, kKeyOpenFilterIndex, 1),
                                     kFileHideReadOnly | kFilePathMustExist | kFileMustExist);
    if (entry == 0 || path.empty())
        return;
    RememberFolderOf(path);
    ini.WriteInt(kSectionVexa, kKeyOpenFilterIndex, entry);
    {
        BusyScope busy(this, 1, false);
        (void)ProcessTmatsFile(&ui_, path, false, false, Hooks());
    }
    ShowSplash(this, kSplashBitmapId, 0);
    ClearTmatsTree();
    AfterDocumentChange();
}

void MainWindow::SaveFile(bool askName)
{
    if (!Globals().fileOpen)
        return;
    const std::string path = askName ? ChooseTmatsSavePath() : std::string();
    if (askName && path.empty())
        return;
    {
        BusyScope busy(this, 1, false);
        if (askName)
            (void)SaveTmatsFileAs(&ui_, path);
        else
            (void)SaveTmatsFile(&ui_, Hooks().chooseSavePath);
    }
    AfterDocumentChange();
}

void MainWindow::CloseFile()
{
    CloseResult result = CloseResult::Kept;
    {
        BusyScope busy(this, -1, false);
        result = CloseTmatsFile(&ui_, true, Hooks());
    }
    // A closed document was taken off the tree, status bar and menus by the close itself.
    if (result == CloseResult::Kept) {
        ClearTmatsTree();
        AfterDocumentChange();
    }
}

void MainWindow::ChooseFloatPrecision()
{
    const std::vector<std::string> choices{"0.1",     "0.12",     "0.123",     "0.1234",
                                           "0.12345", "0.123456", "0.1234567", "0.12345678"};
    AppGlobals& globals = Globals();
    const int index = EnterChoice(this, 0, nullptr, std::clamp(globals.floatPrecision - 1, 0, 7), "Enter Precision", choices);
    if (index < 0)
        return;
    globals.floatPrecision = index + 1;
    if (!globals.iniPath.empty())
        UserIni().WriteInt(kSectionVexa, kKeyFloatPrecision, globals.floatPrecision);
}

namespace {

// The run's busy popup: the program's popup with its Cancel button.
class TranslatorPopup : public TranslatorBusyPopup {
public:
    explicit TranslatorPopup(QWidget* owner) : owner_(owner) {}
    void Open() override { ShowCancelWindow(owner_, 1, 0); }
    void Close() override { ShowCancelWindow(owner_, 0, 0); }

private:
    QWidget* owner_;
};

}  // namespace

void MainWindow::ConvertTmatsFile(TranslatorTarget target)
{
    const TranslatorEntry* entry = FindTranslator(target);
    if (entry == nullptr) {
        ui_.ShowMessage("Vexa Translator", kNoConverterInstalled, kButtonsOk | kIconInformation);
        return;
    }
    // The file is chosen, starting at the open document: a converter reads a file as saved.
    std::string path = Globals().currentFile;
    if (ChooseOpenFile(this, path, "Open TMATS File", kOpenTmatsFilter, 1,
                       kFileHideReadOnly | kFilePathMustExist | kFileMustExist) == 0 ||
        path.empty())
        return;
    TranslatorPopup popup(this);
    (void)TranslateTmatsFile(&ui_, entry->convert, entry->value1, TranslatorIniPath(), entry->value2, path, 0,
                             entry->value3, TranslatorKitMaker(entry->makeKit), &popup);
}

void MainWindow::ExportTmatsXml()
{
    const AppGlobals& globals = Globals();
    if (!globals.fileOpen)
        return;
    // The export reads the file as saved, as the translators do.
    if (globals.newFile || globals.currentFile.empty()) {
        ui_.ShowMessage("Export TMATS File As XML", "Save the TMATS file before exporting it as XML.",
                        kButtonsOk | kIconInformation);
        return;
    }
    // A file whose XML the import could not read again is refused before the long work.
    if (const std::string refusal = XmlExportSizeRefusal(globals.currentFile); !refusal.empty()) {
        ui_.ShowMessage("Export TMATS File As XML", refusal, kButtonsOk | kIconExclamation);
        return;
    }
    if (globals.changed &&
        ui_.ShowMessage("Export TMATS File As XML",
                        "The TMATS file has changes that are not saved.\nThe XML file is made from the file as last "
                        "saved. Export it anyway?",
                        kButtonsYesNo | kIconQuestion) != Answer::Yes)
        return;
    const std::string tmatsPath = globals.currentFile;
    std::string xmlPath = tmatsPath;
    const size_t dot = xmlPath.find_last_of("./");
    if (dot != std::string::npos && xmlPath[dot] == '.')
        xmlPath.erase(dot);
    xmlPath += ".xml";
    if (ChooseSaveFile(this, xmlPath, "Export TMATS File As XML", kXmlExportFilter, 1,
                       kFileHideReadOnly | kFileOverwritePrompt) == 0 ||
        xmlPath.empty())
        return;

    // One log for the parse and the export, shown (and deleted) at the end when anything was written.
    const std::string logPath = WorkFilePath("%s", kXmlExportLogName);
    {
        FileStream log = FileStream::Open(logPath, "w");
        BusyScope busy(this, 1, false);
        SetCancelWindowTitle(this, "Export TMATS File As XML");
        const auto progress = [this](UserInteraction*, const std::string& text) { SetCancelText(this, text); };
        TranslatorSdk kit;
        bool exported = false;
        if (kit.ParseTmatsFile(&ui_, log ? &log : nullptr, tmatsPath, progress))
            exported = ConvertTmatsToXml(&ui_, kit, log ? &log : nullptr, progress, xmlPath, nullptr);
        kit.Reset();
        if (!exported && log)
            (void)log.Write(FormatText("The XML file '%s' was not written.\n", xmlPath.c_str()));
        (void)log.Close();
    }
    ShowErrorLog(&ui_, kXmlExportLogName, nullptr, tmatsPath);
}

void MainWindow::EditTranslatorDefaults(TranslatorTarget target)
{
    const TranslatorEntry* entry = FindTranslator(target);
    if (entry != nullptr) {
        (void)EditTranslatorConfiguration(this, ui_, entry->vendorSection, entry->description, entry->helpContext,
                                          entry->helpFile, entry->writeDefaults);
        return;
    }
    // Without a converter there are no vendor items, but the log viewer and the stream option that
    // every run shares can still be set.
    static constexpr const char* kTargetNames[kTranslatorTargetCount] = {"Wyle Export Format", "L-3Com 550 Format",
                                                                         "L-3Com VTS Format"};
    const std::string description =
        std::string(kTargetNames[static_cast<int>(target)]) + "\n" + kNoConverterInstalled;
    (void)EditTranslatorConfiguration(this, ui_, "", description, 0, "", nullptr);
}

void MainWindow::ImportTmatsXml()
{
    (void)RunXmlImportCommand(this, ui_, DialogStartPath(), [this](const std::string& path) {
        RememberFolderOf(path);
        {
            BusyScope busy(this, 1, false);
            (void)ProcessTmatsFile(&ui_, path, false, false, Hooks());
        }
        ShowSplash(this, kSplashBitmapId, 0);
        ClearTmatsTree();
        AfterDocumentChange();
    });
}

void MainWindow::EditIrigVersions()
{
    if (Globals().fileOpen && Globals().changed) {
        DisplayErrorMessage(&ui_, -441, kCaptionVexa, kIconInformation, YearToIrigRev(Globals().documentEdition));
        return;
    }
    if (EditIrigVersion(this, ui_) != 1 || !Globals().fileOpen)
        return;
    IniFile ini = UserIni();
    int fileEdition = 0;
    const int edition = GetTmatsFileVersion(&ui_, ini, fileEdition);
    {
        BusyScope busy(this, -1, false);  // the conversion runs to its end: no Cancel button
        if (ConvertTmatsVersion(&ui_, Globals().documentEdition, edition))
            Globals().changed = true;
    }
    ShowErrorLog(&ui_, kErrorLogName, nullptr, Globals().currentFile);
    AfterDocumentChange();
}

namespace {

// The cancellable busy popup over |owner| while the database file is checked.
class CheckPopup {
public:
    explicit CheckPopup(QWidget* owner) : owner_(owner) {}
    BusyPopupHook Hook()
    {
        return [this](bool open) {
            busy_.reset();
            if (!open)
                return;
            busy_ = std::make_unique<BusyScope>(owner_, 1, false);
            SetCancelWindowTitle(owner_, Globals().sectionName);
        };
    }

private:
    QWidget* owner_;
    std::unique_ptr<BusyScope> busy_;
};

}  // namespace

void MainWindow::EnableDatabase(int command)
{
    AppGlobals& globals = Globals();
    std::unique_ptr<IniFile> ini;
    if (!globals.iniPath.empty())
        ini = std::make_unique<IniFile>(globals.iniPath);
    CheckPopup popup(this);
    (void)EnableMeasurementDatabase(&ui_, globals, ini.get(), command, popup.Hook());
    UpdateCheckMarks();
}

void MainWindow::StartDatabase(bool defaultPathSet)
{
    AppGlobals& globals = Globals();
    if (defaultPathSet) {
        (void)CreateDatabaseFile(globals.databasePath);
    } else if (globals.databaseEnabled) {
        CheckPopup popup(this);
        if (ValidateMeasurementDatabase(&ui_, globals, popup.Hook()) == -1)
            EnableDatabase(kCmdDisableDatabase);
    }
    UpdateCheckMarks();
}

void MainWindow::SelectDatabase()
{
    // A new file or version in use is checked at once, so that a missing file is found (and can be
    // created) now rather than by the next database command.
    if (SelectMeasurementDatabase(this, ui_) == 1 && Globals().databaseEnabled)
        EnableDatabase(kCmdEnableDatabase);
}

void MainWindow::SetOption(int id)
{
    AppGlobals& globals = Globals();
    if (globals.iniPath.empty())
        return;  // before start-up there is no settings file to keep the choice in
    IniFile ini = UserIni();
    switch (id) {
    case kCmdAddRoot: case kCmdNoRoot: globals.databaseAddRoot = id == kCmdAddRoot; break;
    case kCmdAddChildren: case kCmdNoChildren: globals.databaseAddChildren = id == kCmdAddChildren; break;
    case kCmdNoDuplicateNames: case kCmdAllowDuplicateNames:
        SetCheckForDupMeasurements(id == kCmdNoDuplicateNames, true);
        break;
    case kCmdBackupOn: case kCmdBackupOff:
        ini.WriteText(kSectionVexa, kKeyCreateBackup, id == kCmdBackupOn ? "1" : "0");
        break;
    default: return;
    }
    UpdateCheckMarks();
}

void MainWindow::ShowTreeMenu(const QPoint& position)
{
    QTreeWidget* tree = TheTmatsTree().tree;
    QTreeWidgetItem* item = tree ? tree->itemAt(position) : nullptr;
    if (item == nullptr)
        return;
    tree->setCurrentItem(item);
    const BusyCommand busy;
    std::unique_ptr<QMenu> menu(BuildTmatsTreeMenu(item, this));
    const QAction* chosen = menu->exec(tree->viewport()->mapToGlobal(position));
    const int code = ItemCode(item);
    if (chosen && chosen->data().toInt() == kTreeCmdEdit &&
        (code == kTreeItemLink || code == kItemGeneral || code == kItemHardware || code == kTreeItemVendor ||
         code == kTreeItemRfSource || code == kTreeItemTapeSource || code == kTreeItemMultiplex)) {
        OnTreeDoubleClick(item);
        return;
    }
    if (chosen && RunTmatsTreeCommand(&ui_, item, chosen->data().toInt()))
        AfterDocumentChange();
}

// The link is chosen in the data link picker first.
void MainWindow::EditStreamFormatCommand()
{
    if (Globals().fileOpen && EditStreamFormat(this, ui_, ""))
        AfterDocumentChange();
}

// The conversion is chosen in the list of conversions first.
void MainWindow::EditDataConversionCommand()
{
    if (!Globals().fileOpen || SelectDataConversionToEdit(this, ui_) != 1)
        return;
    Globals().changed = true;
    RebuildTmatsTree();
    AfterDocumentChange();
}

// A double click opens the item's editor and leaves the branch as it was; on a branch head (the source
// lists, Stream Definitions, Data Conversion) it opens or closes the branch.
void MainWindow::OnTreeDoubleClick(QTreeWidgetItem* item)
{
    if (item == nullptr)
        return;
    const BusyCommand busy;
    switch (ItemCode(item)) {
    case kTreeItemLink:
        if (EditStreamFormat(this, ui_, FromQt(item->text(0))))
            AfterDocumentChange();
        break;
    case kItemGeneral: RunCommand(kCmdEditGeneral); break;
    case kTreeItemMultiplex:
        if (item->parent() != nullptr) {
            const std::string source = FromQt(item->parent()->text(0));
            EditMultiplex(&source);
        }
        break;
    case kTreeItemRfSource: {
        const std::string source = FromQt(item->text(0));
        EditTransmission(&source);
        break;
    }
    case kTreeItemTapeSource: {
        const std::string source = FromQt(item->text(0));
        EditRecorder(&source);
        break;
    }
    case kItemHardware: RunCommand(kCmdEditHardware); break;
    case kItemMeasurement:
        if (RunTmatsTreeCommand(&ui_, item, kCmdDataConversion))
            AfterDocumentChange();
        break;
    case kTreeItemVendor:
        if (item->parent() != nullptr) {
            const std::string source = FromQt(item->parent()->text(0));
            EditVendorAttributes(&source);
        }
        break;
    default:
        if (IsTreeBranch(item))
            item->setExpanded(!item->isExpanded());
        break;
    }
}

// The G sheet may rename a data source even when it is cancelled: the tree follows in any case.
void MainWindow::EditGeneral()
{
    if (Globals().fileOpen) {
        (void)EditGeneralInformation(this, ui_);
        AfterDocumentChange();
    }
}

void MainWindow::EditTransmission(const std::string* sourceName)
{
    if (EditRfSourceAttributes(this, ui_, sourceName))
        AfterDocumentChange();
}

void MainWindow::EditRecorder(const std::string* sourceName)
{
    if (EditRecorderSourceAttributes(this, ui_, sourceName))
        AfterDocumentChange();
}

void MainWindow::EditMultiplex(const std::string* sourceName)
{
    if (EditMultiplexAttributes(this, ui_, sourceName))
        AfterDocumentChange();
}

void MainWindow::EditHardware()
{
    if (EditHardwareAttributes(this, ui_))
        AfterDocumentChange();
}

void MainWindow::EditVendorAttributes(const std::string* sourceName)
{
    if (vexa::EditVendorAttributes(this, ui_, sourceName))
        AfterDocumentChange();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    if (OpenDroppedFiles(event->mimeData()->urls()))
        event->acceptProposedAction();
}

bool MainWindow::OpenDroppedFiles(const QList<QUrl>& urls)
{
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        std::string path;
        if (!PathFromQtChecked(url.toLocalFile(), path)) {
            ReportUnreachableName(this, url.toLocalFile());
            return false;
        }
        {
            BusyScope busy(this, 1, false);
            (void)OpenNamedTmatsFile(&ui_, path, Hooks());
        }
        ClearTmatsTree();
        AfterDocumentChange();
        return true;
    }
    return false;
}

bool MainWindow::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        TheStatusBar().SetStatusText(kStatusPartMessage, FromQt(static_cast<QStatusTipEvent*>(event)->tip()));
        return true;
    }
    return QMainWindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (CloseApplication(*this, true))
        event->accept();
    else
        event->ignore();
}

}  // namespace vexa

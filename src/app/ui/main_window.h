// src/app/ui/main_window.h: the editor's main window: the main menu, its commands and their enabling.
#pragma once

#include <map>
#include <string>

#include <QList>
#include <QMainWindow>
#include <QUrl>

#include "app/document_road.h"
#include "toolkit/ui/qt_user_interaction.h"
#include "tsdk/translator_registry.h"

class QAction;
class QTreeWidgetItem;
class QMenu;

namespace vexa {

/// The window title of the main window.
inline constexpr const char* kMainWindowTitle = "Vexa-9 - TMATS Editor";

// Main menu command ids.
inline constexpr int kCmdNewFile = 1;
inline constexpr int kCmdOpenFile = 2;
inline constexpr int kCmdSaveFile = 4;
inline constexpr int kCmdSaveFileAs = 5;
inline constexpr int kCmdCloseFile = 11;
inline constexpr int kCmdStreamFormat = 17;
inline constexpr int kCmdDataConversion = 18;
inline constexpr int kCmdViewPlots = 22;
inline constexpr int kCmdPrintCalibrationReports = 23;
inline constexpr int kCmdReportOptions = 28;
inline constexpr int kCmdExit = 12;
inline constexpr int kCmdAddRoot = 34;
inline constexpr int kCmdNoRoot = 35;
inline constexpr int kCmdAddChildren = 36;
inline constexpr int kCmdNoChildren = 37;
inline constexpr int kCmdFloatPrecision = 40;
inline constexpr int kCmdIrigVersions = 42;
inline constexpr int kCmdSampleRateOptions = 38;
inline constexpr int kCmdCommentFieldOptions = 39;
inline constexpr int kCmdUpdateOptions = 41;
inline constexpr int kCmdNoDuplicateNames = 43;
inline constexpr int kCmdAllowDuplicateNames = 44;
inline constexpr int kCmdBackupOn = 45;
inline constexpr int kCmdBackupOff = 46;
inline constexpr int kCmdExpandAll = 49;
inline constexpr int kCmdExpandBranch = 50;
inline constexpr int kCmdExpandBranchAll = 51;
inline constexpr int kCmdCollapseAll = 52;
inline constexpr int kCmdCollapseBranch = 53;
inline constexpr int kCmdCollapseBranchAll = 54;
inline constexpr int kCmdHelpIndex = 55;
inline constexpr int kCmdAbout = 56;
inline constexpr int kCmdEditGeneral = 13;
inline constexpr int kCmdEditTransmission = 14;
inline constexpr int kCmdEditRecorder = 15;
inline constexpr int kCmdEditMultiplex = 16;
inline constexpr int kCmdEditHardware = 19;
inline constexpr int kCmdEditVendor = 20;
inline constexpr int kCmdConvertWyle = 8;
inline constexpr int kCmdConvertL3Com550 = 9;
inline constexpr int kCmdConvertL3ComVts = 10;
inline constexpr int kCmdWyleDefaults = 25;
inline constexpr int kCmdL3ComDefaults = 26;
inline constexpr int kCmdVtsDefaults = 27;
inline constexpr int kCmdImportXml = 3;
inline constexpr int kCmdExportXml = 58;

/// The open-file dialog's filter list and the save dialog's.
inline constexpr const char* kOpenTmatsFilter =
    "TMATS Files (*.tma;*.tmt)\n*.tma;*.tmt\nTMATS Files (*.tma)\n*.tma\nTMATS Files (*.tmt)\n*.tmt\n"
    "Text Files (*.txt)\n*.txt\nAll Files (*.*)\n*.*\n";
inline constexpr const char* kXmlExportFilter = "TMATS XML Files (*.xml)\n*.xml\nAll Files (*.*)\n*.*\n";
/// The work file that collects what a TMATS XML export has to say; shown and deleted at its end.
inline constexpr const char* kXmlExportLogName = "VEXAXML.TMP";
inline constexpr const char* kSaveTmatsFilter =
    "TMATS Files (*.tma)\n*.tma\nTMATS Files (*.tmt)\n*.tmt\nAll Files (*.*)\n*.*\n";

/// The string-table id of the status help of a pop-up menu whose first command is |firstCommandId|.
[[nodiscard]] int PopupHelpId(int firstCommandId);

/// Minimises the main window when it exists (editor windows do so when they are minimised).
void MinimizeMainWindow();

/// The one main window of the program: menu, status bar and the tree of the open document.
/// Every menu command carries its id (objectName "id13"); commands not available in this program
/// stay in the menu, disabled.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    /// The menu command |id|, or null.
    [[nodiscard]] QAction* Command(int id) const;
    /// Runs menu command |id| as a click on it would (ids outside 1..56 are ignored).
    void RunCommand(int id);

    /// Opens the first local file of |urls| as File > Open would (a drop on the window); false when
    /// there is none.
    bool OpenDroppedFiles(const QList<QUrl>& urls);

    /// Save, Save As, Close and the other items of the open document enabled while one is open.
    void UpdateFileMenu();
    /// The editing items and the tree items by the open document.
    void UpdateEditMenu();
    /// Edit > Data Conversion Information: enabled while the open document has a data conversion.
    void UpdateDataConversionMenu();
    /// The branch items of the View menu: enabled while the tree has a selected item.
    void UpdateViewMenu();
    /// The check marks from the settings (database options, duplicate names, backups).
    void UpdateCheckMarks();

    /// The database at start-up: a default file just named is created; otherwise an enabled database
    /// is checked and switched off when there is no usable file.
    void StartDatabase(bool defaultPathSet);

    [[nodiscard]] QtUserInteraction& Interaction() { return ui_; }
    /// The dialogs the document code borrows (the Save As dialog).
    [[nodiscard]] DocumentHooks Hooks();
    /// The Save As dialog for the open document; empty when cancelled.
    [[nodiscard]] std::string ChooseTmatsSavePath();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildMenus();
    void ShowTreeMenu(const QPoint& position);
    void OnTreeDoubleClick(QTreeWidgetItem* item);
    void EditStreamFormatCommand();
    void EditDataConversionCommand();
    QMenu* AddPopup(QMenu* parent, const char* title, std::initializer_list<int> ids);
    void AddCommand(QMenu* menu, int id);
    void CreateNewFile();
    void OpenTmatsFile();
    void SaveFile(bool askName);
    void CloseFile();
    void ChooseFloatPrecision();
    void EditIrigVersions();
    /// Runs the installed converter of |target| over a chosen TMATS file; says when none is installed.
    void ConvertTmatsFile(TranslatorTarget target);
    /// File > Export TMATS File As XML: the open TMATS file as saved, to a TMATS XML file the user names.
    void ExportTmatsXml();
    /// The configuration dialog of the installed converter of |target|; without one, the dialog edits the
    /// settings every run shares and lists no vendor items.
    void EditTranslatorDefaults(TranslatorTarget target);
    void ImportTmatsXml();
    void EnableDatabase(int command);
    void SelectDatabase();
    void SetOption(int id);
    void AfterDocumentChange();
    void EditHardware();
    void EditVendorAttributes(const std::string* sourceName);
    void EditGeneral();
    void EditTransmission(const std::string* sourceName);
    void EditRecorder(const std::string* sourceName);
    void EditMultiplex(const std::string* sourceName);

    /// Where the Open and Save As dialogs start: the open document's file, else the folder the user
    /// last opened or saved a document in (the home folder at first).
    [[nodiscard]] std::string DialogStartPath() const;
    /// Keeps the folder of |path|, a file the user chose, for DialogStartPath.
    void RememberFolderOf(const std::string& path);

    QtUserInteraction ui_;
    std::map<int, QAction*> commands_;
    std::string lastFolder_;
};

}  // namespace vexa

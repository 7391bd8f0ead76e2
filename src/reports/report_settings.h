// src/reports/report_settings.h: report layout settings (ReportLayoutSettings), their keys and the layout files.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/user_interaction.h"

namespace vexa {

/// The report settings of the run: which INI file the reports read now, the layout file open in the
/// Report Generation dialog, the file the Report Options sheet edits and the next printed page number.
struct ReportLayoutSettings {
    std::string activeSettingsPath;   // the user INI file, or the working copy of the open layout file
    std::string openLayoutPath;       // empty when none is open
    std::string optionsTargetPath;
    int startingPageNumber = 1;
};

[[nodiscard]] ReportLayoutSettings& TheReportLayoutSettings();
/// Back to the start (tests).
void ResetReportLayoutSettings();

/// The settings file the reports read: the active one, or the user INI file when none is set.
[[nodiscard]] std::string ActiveReportSettingsPath();

/// A layout key with the value a new layout file starts from when the user has none.
struct ReportLayoutKey {
    const char* key;
    const char* defaultValue;
};
/// The 18 keys that a new layout file receives, in order.
[[nodiscard]] const std::array<ReportLayoutKey, 18>& ReportLayoutKeys();

/// The working copy of an open layout file: one fixed name in the work folder, so that a layout file's
/// own name can never choose (and later delete) another work file.
[[nodiscard]] std::string ReportLayoutWorkingCopyPath();
/// True when |path| is the user INI file (compared without regard to case).
[[nodiscard]] bool IsUserIniFile(const std::string& path);
/// "Report Generation", with " (<file name>)" of |activePath| when it is not the user INI file.
[[nodiscard]] std::string ReportGenerationCaption(const std::string& activePath, const std::string& openLayoutPath);

/// Field selection of the measurement list: key M%d (M1553%d for a 1553 stream) per entry, MesRptSort.
/// Loading selects the entries whose key is not 0 (|selected| keeps its size) and answers the sort
/// index, 0 when the stored one is not below |sortCount|.
[[nodiscard]] int LoadReportFieldSelection(const std::string& file, bool is1553, std::vector<bool>& selected,
                                           int sortCount);
void SaveReportFieldSelection(const std::string& file, bool is1553, const std::vector<bool>& selected, int sort);
/// Copies the 18 layout keys from the user INI file (their defaults when missing) into |file|.
void WriteReportLayoutDefaults(const std::string& file);

/// The layout-file commands of the Report Generation dialog over ReportLayoutSettings. The dialog
/// supplies the file choosers and its field selection through the hooks.
class ReportLayoutFiles {
public:
    struct Hooks {
        std::function<bool(std::string& path)> chooseOpen;    // a path to open; false: cancelled
        std::function<bool(std::string& path)> chooseSaveAs;  // a path to save to; false: cancelled
        std::function<void(const std::string& file)> loadFieldSelection;
        std::function<void(const std::string& file)> saveFieldSelection;
        std::function<void()> stateChanged;                   // caption or menu states changed
    };
    ReportLayoutFiles(UserInteraction* ui, Hooks hooks) : ui_(ui), hooks_(std::move(hooks)) {}

    /// Save (menu item) enabled: the open layout has changes. Close enabled: a layout file is open.
    [[nodiscard]] bool SaveEnabled() const { return saveEnabled_; }
    [[nodiscard]] bool CloseEnabled() const { return closeEnabled_; }

    /// Offers to save the open layout, then opens a chosen one (its working copy becomes active).
    void Open();
    /// Saves the open layout (|saveAs|: into a chosen file, which becomes the open one); with
    /// |askFirst| only after the user agrees. False only when Save As was cancelled.
    bool Save(bool askFirst, bool saveAs);
    /// Offers to save, then closes the layout: its working copy goes and the user INI file is active.
    void Close();
    /// A change of the layout: enables Save while a layout file is open.
    void MarkChanged();

private:
    void Changed() const;

    UserInteraction* ui_;
    Hooks hooks_;
    bool saveEnabled_ = false;
    bool closeEnabled_ = false;
};

}  // namespace vexa

// src/app/ui/status_bar.h: the main window's four-part status bar, its progress bar and the file panes.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <QPointer>

#include "toolkit/ui/qt_user_interaction.h"

class QLabel;
class QMainWindow;
class QProgressBar;
class QStatusBar;

namespace vexa {

/// Control id of the main window's status bar and its parts.
inline constexpr int kStatusBarId = 72;
inline constexpr int kStatusParts = 4;
inline constexpr int kStatusPartFile = 0;
inline constexpr int kStatusPartEdition = 1;
inline constexpr int kStatusPartMessage = 2;
inline constexpr int kStatusPartProgress = 3;
/// The width of the progress part while it holds the bar (unless its maximum is wider).
inline constexpr int kStatusProgressWidth = 100;

/// The status bar: parts whose widths follow their texts within per-part limits (the part before
/// the last stretches to fill the rest), and at most one progress bar over one part.
class StatusBar : public StatusSink {
public:
    /// Creates the bar on |parent| (objectName "id<controlId>") with |partCount| parts; nothing when
    /// one exists.
    void CreateStatusBar(QMainWindow* parent, int controlId, int partCount);
    /// Forgets the bar (the main window owns its widgets).
    void DestroyStatusBar();
    [[nodiscard]] bool Exists() const { return !bar_.isNull(); }

    /// Part limits in average character widths; a maximum not above the minimum means no limit.
    void SetStatusPartLimits(int part, int minChars, int maxChars);

    /// Sets the text of |part| and refits the parts. Answers 1 when the text fits the part's width,
    /// 0 when it does not or the part does not exist.
    int SetStatusText(int part, std::string_view text);
    /// The text of |part|; empty for a part that does not exist.
    [[nodiscard]] std::string PartText(int part) const;

    /// Shows the progress bar over |part| at |percent| (above 100 is 100); a negative value removes it.
    void StatusProgress(int part, int percent);
    /// The bar's value, -1 when no bar is shown.
    [[nodiscard]] int ProgressValue() const;

    /// Width of |part| in pixels; 0 for a missing bar or part.
    [[nodiscard]] int GetStatusPartWidth(int part) const;
    /// Height of the bar in pixels; 0 without a bar.
    [[nodiscard]] int GetStatusBarHeight() const;
    /// True when |text| on one line is not wider than |part|.
    [[nodiscard]] bool StatusTextFits(int part, std::string_view text) const;

    /// Refits the part widths to their texts.
    void FitStatusParts();

    void ShowStatusText(int part, std::string_view text) override { SetStatusText(part, text); }
    void ShowStatusProgress(int percent) override { StatusProgress(kStatusPartProgress, percent); }

private:
    [[nodiscard]] int TextWidth(int part) const;
    [[nodiscard]] int ClampStatusPartWidth(int part, int width) const;

    QPointer<QStatusBar> bar_;
    std::vector<QLabel*> parts_;
    QPointer<QProgressBar> progress_;
    int progressPart_ = kStatusPartProgress;
    std::array<int, 255> minWidths_{};
    std::array<int, 255> maxWidths_{};
};

/// The main window's status bar.
[[nodiscard]] StatusBar& TheStatusBar();

/// Parts 0 and 1 from the document state: "File: <path>" (shortened to "File: /.../<name>" when it
/// does not fit), "New File Being Created", or "File: None"; "IRIG 106-nn (Read Only)" or empty.
void UpdateStatusFileInfo();

}  // namespace vexa

// src/conversion/ui/eu_comment_options_dialog.h: the "EU Comment Field Options" dialog: the texts added to
// the comment of every conversion.
#pragma once

#include <string>

#include "platform/user_interaction.h"
#include "toolkit/ui/settings_dialog.h"

namespace vexa {

struct ListNotification;

// Control ids of the dialog.
inline constexpr int kIdEuCommentAdd = 800;
inline constexpr int kIdEuCommentEdit = 801;
inline constexpr int kIdEuCommentDelete = 802;
inline constexpr int kIdEuCommentList = 806;
inline constexpr int kIdEuCommentDisableAll = 810;
inline constexpr int kIdEuCommentEnableAll = 811;
inline constexpr int kIdEuCommentHelp = 55;

/// The EU comment entries of the user INI file |ini| as a list of rows (enabled, in reports, text,
/// default value). Ok stores a changed list whole (result 1); an unchanged list is not written.
class EuCommentOptionsDialog : public SettingsDialog {
    Q_OBJECT
public:
    EuCommentOptionsDialog(std::string ini, UserInteraction& ui, QWidget* parent);

    /// Add, Edit and Delete as their buttons run them; true when the list changed.
    bool AddRow();
    bool EditRow();
    bool DeleteRow();

private:
    void BuildLayout();
    void InitDialog();
    void OnListNotify(ListNotification& note);
    void SetAllEnabled(const char* value);
    [[nodiscard]] bool EditSelectedRow();
    [[nodiscard]] bool ApplyDialog() override;

    std::string ini_;
};

/// Runs the dialog modal over |owner| on the user INI file; 1 when the list was changed and stored.
[[nodiscard]] int EditEuCommentOptions(QWidget* owner, UserInteraction& ui);

}  // namespace vexa

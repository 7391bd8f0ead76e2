// src/toolkit/ui/settings_dialog.h: the Ok/Cancel behaviour of the dialogs that store user settings.
#pragma once

#include <string>

#include <QDialog>

#include "platform/user_interaction.h"

class QHBoxLayout;

namespace vexa {

/// Ok stores a change through ApplyDialog and ends with result 1 (without a change: result 0); when the
/// store fails the dialog stays open. Cancel or closing after a change asks whether to store it first.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    void accept() override;
    void reject() override;

protected:
    /// |caption| titles the message of a failed store.
    SettingsDialog(UserInteraction& ui, std::string caption, QWidget* parent);

    /// Stores the dialog's values; false keeps the dialog open (the user is told why).
    [[nodiscard]] virtual bool ApplyDialog() = 0;

    /// |written| (the settings file flushed and every value written) as ApplyDialog's answer: when
    /// false, the user is told that the settings could not be stored in |path|.
    [[nodiscard]] bool Stored(bool written, const std::string& path);

    /// A right-aligned row of the default "Ok" (id 1) and "Cancel" (id 2) buttons, wired to accept and reject.
    [[nodiscard]] QHBoxLayout* OkCancelRow();

    UserInteraction& ui_;
    bool changed_ = false;

private:
    std::string caption_;
};

}  // namespace vexa

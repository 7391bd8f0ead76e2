// src/pcm/ui/measurement_filter_dialog.h: the "Edit Measurement Filter List" dialog.
#pragma once

#include <QDialog>

#include "platform/user_interaction.h"

namespace vexa {

/// From IRIG 106-09: the list of the stream's measurements to filter or overwrite; 1 when the list
/// was changed and written. Earlier editions: nothing, 0.
int ShowMeasurementFilterList(QWidget* owner, UserInteraction& ui);

class MeasurementFilterDialog : public QDialog {
    Q_OBJECT
public:
    MeasurementFilterDialog(QWidget* owner, UserInteraction& ui);

    /// False when the stream has no measurement (message 340 shown): the dialog is not to be run.
    [[nodiscard]] bool InitDialog();

    void accept() override;
    void reject() override;

private:
    void BuildLayout();

    UserInteraction& ui_;
    int edition_ = 0;
    bool changed_ = false;
};

}  // namespace vexa

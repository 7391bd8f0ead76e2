// src/pcm/ui/id_counter_dialog.h: the "ID Counter Definition" dialog over one ID counter of the loaded stream.
#pragma once

#include <string>

#include <QDialog>

#include "platform/user_interaction.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vexa {

/// Edits the ID counter of ID counter word |fwp| (a negative |fwp|: its definition was just made, at
/// -fwp). The subframe list is shown only when |allowSubframes| and before IRIG 106-11. Answers 1
/// when the dialog ended with OK (the counter saved) or Delete (the counter removed), else 0.
int ShowIdCounterDialog(QWidget* owner, UserInteraction& ui, int fwp, bool allowSubframes);

/// Makes |fwp| an ID counter word with a new counter and edits it; a cancelled edit removes the
/// counter again. Answers 1 when the counter stays.
int CreateIdCounter(QWidget* owner, UserInteraction& ui, int fwp);

/// Installs the "Enter ID Counter FWP" choice as the question of a subframe column made while the stream
/// has no ID counter (see SetIdCounterPositionChooser).
void InstallIdCounterPositionChooser();

class IdCounterDialog : public QDialog {
    Q_OBJECT
public:
    IdCounterDialog(QWidget* owner, UserInteraction& ui, int fwp, bool allowSubframes);

    void accept() override;
    void reject() override;
    void done(int result) override;

private:
    void BuildLayout();
    void InitDialog();
    void AskValue(int id);
    void ShowEndValue();
    void FillSubframes();
    void OpenSubframe(const std::string& name);
    void OnDelete();

    UserInteraction& ui_;
    int fwp_ = 0;
    bool created_ = false;
    bool allowSubframes_ = false;
    bool changed_ = false;
    bool subframeSaved_ = false;
    QLineEdit* name_ = nullptr;
    QPushButton* delete_ = nullptr;
};

}  // namespace vexa

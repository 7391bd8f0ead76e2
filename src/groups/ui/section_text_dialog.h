// src/groups/ui/section_text_dialog.h: the raw command text editor of the H and V groups.
#pragma once

#include <string>

#include <QDialog>

#include "platform/user_interaction.h"

class QPlainTextEdit;

namespace vexa {

/// Control ids of the dialog (objectName "id<N>").
inline constexpr int kSectionTextEditId = 801;
inline constexpr int kSectionTextBoxId = 805;
inline constexpr int kSectionTextHelpId = 55;

/// Edits the H group ('H', number 1) or the V group |number| ('V') of the open document as raw
/// commands. A V group in a document before the 2004 edition is refused with a message. True when
/// OK wrote the work file.
bool EditTmatsSectionText(QWidget* owner, UserInteraction& ui, char letter, int number);

class SectionTextDialog : public QDialog {
    Q_OBJECT
public:
    SectionTextDialog(QWidget* owner, UserInteraction& ui, char letter, int number);

    void accept() override;
    void reject() override;

private:
    void BuildLayout();
    void InitDialog();
    [[nodiscard]] std::string SectionName() const;

    UserInteraction& ui_;
    char letter_;
    std::string path_;
    QPlainTextEdit* text_ = nullptr;
    bool changed_ = false;
};

}  // namespace vexa

// src/groups/ui/section_text_dialog.cpp: the raw command text editor of the H and V groups, and the editor of
// the PCM measurement comment.
#include "groups/ui/section_text_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/app_globals.h"
#include "document/irig_edition.h"
#include "document/messages.h"
#include "document/ui/warn_semicolon_on_edit.h"
#include "document/work_folder.h"
#include "groups/section_text.h"
#include "pcm/pcm_d_group.h"
#include "platform/text_format.h"
#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

constexpr int kHelpTopic = 33;
constexpr int kHelpTopicComment = 26;
constexpr int kMsgCommentUnreadable = 325;
constexpr int kCaptionMeasurementError = 116;

[[nodiscard]] std::string EditedFilePath(char letter, int number)
{
    if (letter == SectionTextDialog::kMeasurementCommentLetter)
        return WorkFilePath("%s", kWorkFileMeasurementComment);
    return WorkFilePath("%s", SectionFileName(letter, number).c_str());
}

}  // namespace

SectionTextDialog::SectionTextDialog(QWidget* owner, UserInteraction& ui, char letter, int number)
    : QDialog(owner), ui_(ui), letter_(letter), number_(number), path_(EditedFilePath(letter, number))
{
    setObjectName(QStringLiteral("section_text"));
    BuildLayout();
    InitDialog();
}

std::string SectionTextDialog::SectionName() const
{
    if (IsComment())
        return "Measurement Section Comment Field";
    return std::string("TMATS ") + letter_ + "-Section";
}

void SectionTextDialog::BuildLayout()
{
    auto* column = new QVBoxLayout(this);
    auto* box = WithId(new QGroupBox(this), kSectionTextBoxId);
    auto* boxColumn = new QVBoxLayout(box);
    text_ = WithId(new QPlainTextEdit(box), kSectionTextEditId);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setMinimumSize(520, 300);
    boxColumn->addWidget(text_);
    column->addWidget(box);
    auto* buttons = new QHBoxLayout();
    auto* ok = WithId(new QPushButton("OK", this), 1);
    auto* cancel = WithId(new QPushButton("Cancel", this), 2);
    auto* help = WithId(new QPushButton("Help", this), kSectionTextHelpId);
    buttons->addStretch();
    for (QPushButton* button : {ok, cancel, help})
        buttons->addWidget(button);
    column->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &SectionTextDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &SectionTextDialog::reject);
    connect(help, &QPushButton::clicked, this,
            [this] { ShowHelpTopic(&ui_, IsComment() ? kHelpTopicComment : kHelpTopic); });
}

void SectionTextDialog::InitDialog()
{
    std::string text;
    if (IsComment()) {
        if (LoadMeasurementComment(path_, text) == SectionLoad::Unreadable)
            DisplayErrorMessage(&ui_, kMsgCommentUnreadable, kCaptionMeasurementError, kIconExclamation);
        setWindowTitle(QStringLiteral("Edit Measurement Section Comment Field"));
    } else {
        const SectionLoad load = LoadSectionText(path_, text);
        if (load == SectionLoad::Unreadable)
            DisplayErrorMessage(&ui_, 85, 81, kIconExclamation, SectionName() + " (File not found).");
        const char* word = load == SectionLoad::New ? "Create New" : "Edit Existing";
        setWindowTitle(QString::asprintf("%s TMATS '%c-Section' Information", word, letter_));
        qobject_cast<QGroupBox*>(ControlById(this, kSectionTextBoxId))
            ->setTitle(QStringLiteral("(Enter all commands in proper TMATS format)"));
    }
    text_->setPlainText(ToQt(text));
    // Only changes after the load count as the user's; the comment warns about ';' as it is typed.
    connect(text_, &QPlainTextEdit::textChanged, this, [this] {
        if (IsComment())
            (void)WarnSemicolonOnEdit(&ui_, text_);
        changed_ = true;
    });
    changed_ = false;
}

void SectionTextDialog::accept()
{
    if (!changed_) {
        done(0);
        return;
    }
    const std::string text = FromQt(MultiLineText(text_));
    // A ';' would end the comment's command early and leave the rest as a stray command in the file.
    if (IsComment() && CheckControlForSemicolon(&ui_, this, kSectionTextEditId))
        return;
    // A line that is no command of the group would join the next command when the file is read again.
    if (!IsComment() && RefuseFaultyLine(text))
        return;
    if (!(IsComment() ? SaveMeasurementComment(path_, text) : SaveSectionText(path_, text))) {
        // Nothing was written: the text stays in the dialog so that it is not lost.
        DisplayErrorMessage(&ui_, 85, 81, kIconExclamation, SectionName());
        return;
    }
    done(1);
}

bool SectionTextDialog::RefuseFaultyLine(const std::string& text)
{
    const std::optional<SectionTextFault> fault = FindSectionTextFault(text, letter_, number_);
    if (!fault)
        return false;
    const std::string prefix = letter_ == 'H' ? std::string("H\\") : FormatText("V-%d\\", number_);
    (void)DisplayMessage(&ui_,
                         "Line %d is not a command of this group:\n\n%s\n\nEvery command begins with \"%s\" and ends "
                         "with ';'; a line without its ';' would join the next command when the file is read again. "
                         "Mend or remove the line: nothing was saved.",
                         kCaptionVexaError, kIconExclamation, fault->line, fault->text.c_str(), prefix.c_str());
    text_->setFocus();
    text_->setTextCursor(QTextCursor(text_->document()->findBlockByNumber(fault->line - 1)));
    return true;
}

void SectionTextDialog::reject() { (void)ConfirmDiscardChanges(this, &ui_, 1, changed_); }

bool EditTmatsSectionText(QWidget* owner, UserInteraction& ui, char letter, int number)
{
    const int edition = Globals().documentEdition;
    if (letter == 'V' && !HasVendorGroups(edition)) {
        DisplayErrorMessage(&ui, 73, 78, kIconExclamation, YearToIrigRev(edition), 4);
        return false;
    }
    if (SectionFileName(letter, number).empty())
        return false;
    SectionTextDialog dialog(owner, ui, letter, number);
    CenterWindow(&dialog, owner);
    return dialog.exec() == 1;
}

bool EditMeasurementComment(QWidget* owner, UserInteraction& ui)
{
    SectionTextDialog dialog(owner, ui, SectionTextDialog::kMeasurementCommentLetter, 0);
    CenterWindow(&dialog, owner);
    return dialog.exec() == 1;
}

}  // namespace vexa

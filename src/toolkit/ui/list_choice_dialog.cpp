// src/toolkit/ui/list_choice_dialog.cpp: a small dialog that offers a list of names, one to choose.
#include "toolkit/ui/list_choice_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

ListChoiceDialog::ListChoiceDialog(QWidget* owner, std::string_view caption, std::string_view text,
                                   const std::vector<std::string>& names, int startIndex)
    : QDialog(owner)
{
    setWindowTitle(ToQt(caption));
    resize(325, 250);
    auto* frame = new QGroupBox(this);
    auto* label = WithId(new QLabel(ToQt(text), frame), kListChoiceTextId);
    label->setWordWrap(true);
    list_ = WithId(new QListWidget(frame), kListChoiceListId);
    for (const std::string& name : names)
        list_->addItem(ToQt(name));
    if (!names.empty())
        list_->setCurrentRow(startIndex >= 0 && startIndex < static_cast<int>(names.size()) ? startIndex : 0);
    auto* inner = new QVBoxLayout(frame);
    inner->addWidget(label);
    inner->addWidget(list_);
    auto* ok = WithId(new QPushButton(QStringLiteral("Ok"), this), kListChoiceOkId);
    auto* cancel = WithId(new QPushButton(QStringLiteral("Cancel"), this), kListChoiceCancelId);
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &ListChoiceDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &ListChoiceDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &ListChoiceDialog::accept);
    CenterWindow(this, owner);
}

void ListChoiceDialog::accept()
{
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    chosen_ = selected.isEmpty() ? -1 : list_->row(selected.front());
    QDialog::accept();
}

}  // namespace vexa

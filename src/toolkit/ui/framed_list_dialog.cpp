// src/toolkit/ui/framed_list_dialog.cpp: the layout of the dialogs that show one framed list.
#include "toolkit/ui/framed_list_dialog.h"

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

constexpr int kDialogWidth = 350;
constexpr int kDialogHeight = 250;
constexpr int kButtonWidth = 60;
constexpr int kButtonHeight = 24;
constexpr int kButtonGap = 25;

}  // namespace

FramedListParts BuildFramedListDialog(QDialog* dialog, const QString& frameTitle, int frameId, int listId,
                                      unsigned listStyles, int okId, int cancelId)
{
    FramedListParts parts;
    parts.frame = WithId(new QGroupBox(frameTitle, dialog), frameId);
    parts.frame->setAlignment(Qt::AlignHCenter);
    parts.list = new ListViewControl(parts.frame, listId, listStyles);
    auto* frameLayout = new QVBoxLayout(parts.frame);
    frameLayout->addWidget(parts.list);

    parts.ok = WithId(new QPushButton(QStringLiteral("OK"), dialog), okId);
    parts.cancel = WithId(new QPushButton(QStringLiteral("Cancel"), dialog), cancelId);
    for (QPushButton* button : {parts.ok, parts.cancel})
        button->setMinimumSize(kButtonWidth, kButtonHeight);
    parts.ok->setDefault(true);
    // Through the virtual slots, so that a dialog's own accept and reject run.
    QObject::connect(parts.ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(parts.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(parts.ok);
    buttons->addSpacing(kButtonGap);
    buttons->addWidget(parts.cancel);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(parts.frame, 1);
    layout->addLayout(buttons);
    dialog->resize(kDialogWidth, kDialogHeight);
    return parts;
}

}  // namespace vexa

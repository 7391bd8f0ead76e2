// src/toolkit/ui/framed_list_dialog.h: the layout of the dialogs that show one framed list above OK and
// Cancel.
#pragma once

#include <QString>

class QDialog;
class QGroupBox;
class QPushButton;

namespace vexa {

class ListViewControl;

/// The controls BuildFramedListDialog made.
struct FramedListParts {
    QGroupBox* frame = nullptr;
    ListViewControl* list = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};

/// Lays |dialog| out (350 x 250) as the frame |frameTitle| (id |frameId|, its title centred) holding the
/// list |listId| of |listStyles|, above the OK (|okId|, the default button) and Cancel (|cancelId|)
/// buttons, centred and apart. OK accepts the dialog and Cancel rejects it.
FramedListParts BuildFramedListDialog(QDialog* dialog, const QString& frameTitle, int frameId, int listId,
                                      unsigned listStyles, int okId, int cancelId);

}  // namespace vexa

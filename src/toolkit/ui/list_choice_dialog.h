// src/toolkit/ui/list_choice_dialog.h: a small dialog that offers a list of names, one to choose.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <QDialog>

class QListWidget;

namespace vexa {

/// Control ids of the dialog (objectName "id<N>").
inline constexpr int kListChoiceOkId = 1;
inline constexpr int kListChoiceCancelId = 2;
inline constexpr int kListChoiceTextId = 100;
inline constexpr int kListChoiceListId = 101;

/// A caption, a line of text over a list of names in the order given (not sorted), "Ok" and
/// "Cancel". The entry |startIndex| (the first one when out of range) is selected at the start; a
/// double click on an entry acts as "Ok"; closing the window acts as "Cancel".
class ListChoiceDialog : public QDialog {
    Q_OBJECT
public:
    ListChoiceDialog(QWidget* owner, std::string_view caption, std::string_view text,
                     const std::vector<std::string>& names, int startIndex);

    /// The entry selected when "Ok" was pressed; -1 when none was.
    [[nodiscard]] int ChosenIndex() const { return chosen_; }

public slots:
    void accept() override;

private:
    QListWidget* list_ = nullptr;
    int chosen_ = -1;
};

}  // namespace vexa

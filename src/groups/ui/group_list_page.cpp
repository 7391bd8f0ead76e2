// src/groups/ui/group_list_page.cpp: a sheet page's list of rows with Add, Edit and Delete beside it.
#include "groups/ui/group_list_page.h"

#include <algorithm>

#include <QGridLayout>
#include <QPushButton>

#include "document/messages.h"
#include "resources/string_table.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

void BuildListPage(QWidget* page, const ListPageIds& ids, const std::vector<std::pair<int, const char*>>& more,
                   void (*afterNotify)())
{
    std::vector<std::pair<int, const char*>> buttons{{ids.add, "Add"}, {ids.add + 1, "Edit"}, {ids.add + 2, "Delete"}};
    buttons.insert(buttons.end(), more.begin(), more.end());
    auto* grid = new QGridLayout(page);
    auto* list = new ListViewControl(page, ids.list, kListSingleSelection);
    grid->addWidget(list, 0, 0, static_cast<int>(buttons.size()) + 1, 1);
    for (size_t i = 0; i < buttons.size(); ++i)
        grid->addWidget(WithId(new QPushButton(buttons[i].second, page), buttons[i].first), static_cast<int>(i), 1);
    list->SetNotifyHandler([page, ids, afterNotify](ListNotification& note) {
        (void)ListViewNotify(page, note, ids.list, ids.add, ids.add + 1, ids.add + 2, ids.maximum);
        if (afterNotify != nullptr)
            afterNotify();
    });
}

bool ListPageCommand(QWidget* page, const PageCommand& command, UserInteraction* ui, const ListPageIds& ids,
                     const std::vector<const char*>& newRow, bool (*edit)(QWidget*))
{
    if (command.code != PageNotification::Clicked)
        return false;
    bool changed = false;
    const int id = command.controlId;
    const int list = ids.list;
    if (id == ids.add) {
        if (ListViewCount(page, list) >= ids.maximum)
            return false;
        const int row = ListViewAddRow(page, list, -1, 0, 0, 0, newRow[0],
                                       std::vector<const char*>(newRow.begin() + 1, newRow.end()));
        (void)ListViewSelect(page, list, row);
        changed = edit(page);
        if (!changed) {
            ListViewDeleteRow(page, list, row);
            (void)ListViewSelect(page, list, row - 1);
        }
    } else if (id == ids.add + 1) {
        changed = ListViewSelection(page, list) >= 0 && edit(page);
    } else if (id == ids.add + 2) {
        const int row = ListViewSelection(page, list);
        if (row >= 0 && DisplayErrorMessage(ui, -83, kCaptionVexa, kButtonsYesNo | kIconQuestion) == Answer::Yes) {
            ListViewDeleteRow(page, list, row);
            (void)ListViewSelect(page, list, std::min(row, ListViewCount(page, list) - 1));
            changed = true;
        }
    } else {
        return false;
    }
    ListViewUpdateButtons(page, list, ids.add, ids.add + 1, ids.add + 2, ids.maximum);
    return changed;
}

}  // namespace vexa

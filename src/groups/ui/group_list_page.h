// src/groups/ui/group_list_page.h: a sheet page's list of rows with Add, Edit and Delete beside it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <QWidget>

#include "platform/user_interaction.h"
#include "toolkit/ui/property_sheet.h"

namespace vexa {

/// A list page's list and buttons: Add has id |add|, Edit add + 1 and Delete add + 2.
struct ListPageIds {
    int list = 0;
    int add = 0;
    int maximum = 0;  // the most rows the list takes
};

/// Builds the list |ids| into |page| with Add, Edit and Delete beside it, then the |more| buttons; the
/// list's clicks set the buttons (ListViewNotify, a double click acts as Edit), then |afterNotify| runs.
void BuildListPage(QWidget* page, const ListPageIds& ids, const std::vector<std::pair<int, const char*>>& more,
                   void (*afterNotify)());

/// The buttons of a list page: Add appends |newRow|, selects it and runs |edit| on it (the row goes again
/// when that is cancelled); Edit runs |edit| on the selected row; Delete asks "Delete This Entry?". True
/// when the rows changed. Any other command: false.
bool ListPageCommand(QWidget* page, const PageCommand& command, UserInteraction* ui, const ListPageIds& ids,
                     const std::vector<const char*>& newRow, bool (*edit)(QWidget*));

}  // namespace vexa

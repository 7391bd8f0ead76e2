// src/app/ui/tree_view_helpers.cpp: tree item insertion, depth, "name: value" fields and expanding.
#include "app/ui/tree_view_helpers.h"

#include <QTreeWidget>

#include "toolkit/ui/qt_user_interaction.h"

namespace vexa {

namespace {

std::string Trimmed(std::string_view text)
{
    const size_t begin = text.find_first_not_of(' ');
    if (begin == std::string_view::npos)
        return {};
    const size_t end = text.find_last_not_of(' ');
    return std::string(text.substr(begin, end - begin + 1));
}

// The next token of |text| from |at| ended by any of |delimiters|, leading delimiters skipped, as the
// standard tokenizer reads; false when none is left.
bool NextToken(std::string_view text, size_t& at, std::string_view delimiters, std::string& token)
{
    at = text.find_first_not_of(delimiters, at);
    if (at == std::string_view::npos)
        return false;
    size_t end = text.find_first_of(delimiters, at);
    if (end == std::string_view::npos)
        end = text.size();
    token = std::string(text.substr(at, end - at));
    at = end < text.size() ? end + 1 : end;
    return true;
}

}  // namespace

QTreeWidgetItem* TreeAddItem(QTreeWidget* tree, QTreeWidgetItem* parent, QTreeWidgetItem* after,
                             std::string_view text, bool bold, bool expanded, int code)
{
    if (tree == nullptr)
        return nullptr;
    QTreeWidgetItem* item = nullptr;
    if (parent)
        item = after ? new QTreeWidgetItem(parent, after) : new QTreeWidgetItem;
    else
        item = after ? new QTreeWidgetItem(tree, after) : new QTreeWidgetItem;
    if (!after) {
        if (parent)
            parent->insertChild(0, item);
        else
            tree->insertTopLevelItem(0, item);
    }
    if (!text.empty())
        item->setText(0, ToQt(text));
    if (bold) {
        QFont font = item->font(0);
        font.setBold(true);
        item->setFont(0, font);
    }
    if (code != 0)
        item->setData(0, Qt::UserRole, code);
    item->setExpanded(expanded);
    return item;
}

int ItemCode(const QTreeWidgetItem* item)
{
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

int GetTreeItemDepth(const QTreeWidgetItem* item)
{
    int depth = 0;
    for (; item != nullptr; item = item->parent())
        ++depth;
    return depth;
}

bool TreeItemFields(const QTreeWidget* tree, const QTreeWidgetItem* item, std::vector<std::string>* names,
                    std::vector<std::string>* values, int maximum)
{
    if (values == nullptr || maximum < 1)
        return false;
    if (item == nullptr && tree != nullptr)
        item = tree->currentItem();
    if (item == nullptr)
        return false;
    values->assign(static_cast<size_t>(maximum), std::string());
    if (names)
        names->assign(static_cast<size_t>(maximum), std::string());
    const std::string text = FromQt(item->text(0));
    size_t at = 0;
    std::string name, value;
    for (size_t i = 0; i < static_cast<size_t>(maximum) && NextToken(text, at, ":", name); ++i) {
        if (names)
            (*names)[i] = Trimmed(name);
        if (NextToken(text, at, ",", value))
            (*values)[i] = Trimmed(value);
    }
    return true;
}

void TreeExpand(QTreeWidgetItem* item, bool expand, bool withDescendants)
{
    if (item == nullptr || item->childCount() == 0)
        return;
    item->setExpanded(expand);
    if (!withDescendants)
        return;
    for (int i = 0; i < item->childCount(); ++i)
        TreeExpand(item->child(i), expand, true);
}

}  // namespace vexa

// src/toolkit/ui/table_row_dialog.cpp: a dialog that offers the rows of a table, one to choose, or a new entry.
#include "toolkit/ui/table_row_dialog.h"

#include <QByteArray>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

// The place and size of the last showing in this run.
QByteArray& KeptGeometry()
{
    static QByteArray geometry;
    return geometry;
}

}  // namespace

TableRowDialog::TableRowDialog(QWidget* owner, std::string_view caption, std::string_view text,
                               const std::vector<std::string>& headings,
                               const std::vector<std::vector<std::string>>& rows)
    : QDialog(owner), answer_(kTableRowCancelled)
{
    setWindowTitle(ToQt(caption));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(ToQt(text), this);
    list_ = new QTreeWidget(group);
    list_->setObjectName(ControlName(kTableRowListId));
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    QStringList titles;
    for (const std::string& heading : headings)
        titles << ToQt(heading);
    list_->setHeaderLabels(titles);
    for (const std::vector<std::string>& row : rows) {
        QStringList cells;
        for (const std::string& cell : row)
            cells << ToQt(cell);
        list_->addTopLevelItem(new QTreeWidgetItem(cells));
    }
    for (int column = 0; column < list_->columnCount(); ++column)
        list_->resizeColumnToContents(column);
    (new QVBoxLayout(group))->addWidget(list_);
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    const auto button = [this, buttons](const char* title, int id) {
        auto* b = new QPushButton(QString::fromLatin1(title), this);
        b->setObjectName(ControlName(id));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* added = button("New", kTableRowNewId);
    ok_ = button("OK", kTableRowOkId);
    QPushButton* cancel = button("Cancel", kTableRowCancelId);
    layout->addLayout(buttons);
    ok_->setEnabled(false);
    connect(list_, &QTreeWidget::itemSelectionChanged, this,
            [this] { ok_->setEnabled(!list_->selectedItems().isEmpty()); });
    const auto choose = [this] {
        const QList<QTreeWidgetItem*> selected = list_->selectedItems();
        if (selected.isEmpty())
            return;
        answer_ = list_->indexOfTopLevelItem(selected.front());
        accept();
    };
    connect(ok_, &QPushButton::clicked, this, choose);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, choose);
    connect(added, &QPushButton::clicked, this, [this] {
        answer_ = kTableRowNew;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    if (!KeptGeometry().isEmpty())
        restoreGeometry(KeptGeometry());
}

TableRowDialog::~TableRowDialog()
{
    KeptGeometry() = saveGeometry();
}

int ChooseTableRow(QWidget* owner, std::string_view caption, std::string_view text,
                   const std::vector<std::string>& headings, const std::vector<std::vector<std::string>>& rows)
{
    TableRowDialog dialog(owner, caption, text, headings, rows);
    (void)dialog.exec();
    return dialog.Answer();
}

}  // namespace vexa

// src/mdb/ui/database_viewer_window.h: the measurement database viewer: a tool window listing every
// database measurement by name, from which a name is dragged onto a cell of the PCM format grid.
#pragma once

#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QWidget>

#include "platform/user_interaction.h"

class QTreeView;

namespace vexa {

/// Control and command ids of the viewer.
inline constexpr int kIdViewerTree = 562;
inline constexpr int kCmdViewerExpandBranch = 50;
inline constexpr int kCmdViewerCollapseBranch = 53;
inline constexpr int kCmdViewerDetails = 620;

/// The MIME type of a dragged measurement name (the payload is the name's 8-bit text).
inline constexpr const char* kMeasurementNameMime = "application/x-vexa-measurement-name";

/// The names of the database, one row each. Only the names are held; everything else of a record is
/// read from the database when it is asked for.
class MeasurementNameModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void Reset(std::vector<std::string> names);
    [[nodiscard]] const std::string& Name(int row) const { return names_[static_cast<size_t>(row)]; }

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    [[nodiscard]] QStringList mimeTypes() const override;
    [[nodiscard]] QMimeData* mimeData(const QModelIndexList& indexes) const override;

private:
    std::vector<std::string> names_;
};

/// The viewer window, owned by the window that opens it (a tool window over it). Filled once when it
/// opens; a later change of the database shows when it is opened again.
class DatabaseViewerWindow : public QWidget {
    Q_OBJECT
public:
    DatabaseViewerWindow(UserInteraction& ui, QWidget* owner);
    /// Stores the placement also when the window goes with its owner (the owner closed while the
    /// viewer was shown; the viewer then comes back with the owner's next start).
    ~DatabaseViewerWindow() override;

    /// (Re)reads the names of the database in use.
    void Fill();
    /// The details box of the measurement of |row|; nothing when its record cannot be read.
    void ShowDetails(int row);

    [[nodiscard]] const MeasurementNameModel& Model() const { return model_; }
    [[nodiscard]] QTreeView* Tree() const { return tree_; }

signals:
    /// The window is closing (the owner's menu shows the viewer as hidden again).
    void Hidden();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowContextMenu(const QPoint& position);
    void SavePlacement();

    UserInteraction& ui_;
    MeasurementNameModel model_;
    QTreeView* tree_ = nullptr;
};

}  // namespace vexa

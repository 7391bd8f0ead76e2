// src/groups/ui/message_editor.h: the message data editor of a message data link's S group: a tree of
// streams, messages, fields, measurements and locations, and the link's test item and comments.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <QDialog>

#include "groups/message_group.h"
#include "platform/user_interaction.h"

class QComboBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace vexa {

// Control ids (objectName "id<N>").
inline constexpr int kMessageTreeId = 562;
inline constexpr int kMessageTestItemId = 111;
inline constexpr int kMessageCommentsId = 807;
inline constexpr int kStreamNameId = 5008;
inline constexpr int kStreamTypeId = 5009;
inline constexpr int kStreamLayoutId = 5010;
inline constexpr int kStreamElementSizeId = 5011;
inline constexpr int kStreamIdLocationId = 5012;
inline constexpr int kStreamLengthId = 5013;
inline constexpr int kStreamDelimiterId = 5014;
inline constexpr int kStreamDelimiterLengthId = 5015;
inline constexpr int kStreamFieldDelimiterId = 5016;
inline constexpr int kStreamOrientationId = 5017;

/// The kinds of the tree's nodes (item data, Qt::UserRole of column 0).
enum MessageNodeKind : int {
    kMessageNodeRoot = 5000,
    kMessageNodeStream = 5001,
    kMessageNodeMessage = 5002,
    kMessageNodeFields = 5003,
    kMessageNodeField = 5004,
    kMessageNodeMeasurements = 5005,
    kMessageNodeMeasurement = 5006,
    kMessageNodeLocation = 5007,
};

/// The tree's menu commands (with the expand/collapse ones of groups/ui/editor_tree.h).
inline constexpr int kMessageCmdAdd = 800;
inline constexpr int kMessageCmdEdit = 801;
inline constexpr int kMessageCmdDelete = 802;
inline constexpr int kMessageCmdDataConversion = 18;

/// The node texts: "label:value" pairs joined by ", ", every label of the kind in its order; values
/// that do not apply to the stream's type or layout are left empty.
[[nodiscard]] std::string FormatStreamNode(const MessageStream& stream);
[[nodiscard]] std::string FormatMessageNode(const MessageRecord& message);
[[nodiscard]] std::string FormatFieldNode(const MessageField& field);
[[nodiscard]] std::string FormatMeasurementNode(const MessageMeasurement& measurement);
[[nodiscard]] std::string FormatLocationNode(const MessageLocation& location);

/// Measurement renames made in the editor since it last opened: (name before, new name), the new name
/// empty for a deleted measurement.
[[nodiscard]] std::vector<std::pair<std::string, std::string>>& MessageNameChanges();

/// The "Edit Message Attributes - Data Link: <name>" sheet over the S group of |linkName| (a new group
/// under the first free number when it has none); an empty |linkName| lets the user choose a message
/// data link first (ChooseMessageDataLink; false when none was chosen). True when OK wrote the group (the
/// document is then marked changed); Cancel leaves every file as it was.
bool EditMessageAttributes(QWidget* owner, UserInteraction& ui, const std::string& linkName);

/// The tree's popup menu for a node of |kind|: (command, text) in order, command 0 for a separator.
[[nodiscard]] std::vector<std::pair<int, std::string>> MessageTreeMenuItems(int kind);

/// Carries out menu |command| on |item| of the open editor's tree; true when the tree changed (the
/// sheet is then marked changed).
bool RunMessageTreeCommand(QTreeWidgetItem* item, int command);

/// The stream dialog ("Edit Message Stream") over one stream's values.
class MessageStreamDialog : public QDialog {
    Q_OBJECT
public:
    MessageStreamDialog(QWidget* owner, UserInteraction& ui, const MessageStream& stream);

    /// The values after OK: those that do not apply to the chosen type and layout emptied.
    [[nodiscard]] MessageStream Result() const;
    [[nodiscard]] bool Changed() const { return changed_; }

    void accept() override;
    void reject() override;

private:
    void UpdateEnabled();

    UserInteraction& ui_;
    MessageStream stream_;
    bool changed_ = false;
    std::vector<QLineEdit*> edits_;
    QComboBox* type_ = nullptr;
    QComboBox* layout_ = nullptr;
    QComboBox* orientation_ = nullptr;
};

}  // namespace vexa

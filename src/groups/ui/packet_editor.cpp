// src/groups/ui/packet_editor.cpp: the packet editor of a packet telemetry data link's S group.
#include "groups/ui/packet_editor.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "conversion/conversion_renames.h"
#include "document/app_globals.h"
#include "document/data_links.h"
#include "document/error_log.h"
#include "document/irig_edition.h"
#include "document/messages.h"
#include "document/ui/warn_semicolon_on_edit.h"
#include "document/work_folder.h"
#include "groups/packet_group.h"
#include "groups/ui/editor_tree.h"
#include "groups/ui/group_editor_support.h"
#include "pcm/bit_mask_text.h"
#include "pcm/measurement_name_registry.h"
#include "pcm/pcm_stream.h"
#include "pcm/pcm_stream_load.h"
#include "platform/text_format.h"
#include "toolkit/text_conversions.h"
#include "toolkit/ui/enter_value_box.h"
#include "toolkit/ui/list_row_editor.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/property_sheet.h"
#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

constexpr const char* kReadLog = "SGROUP.LOG";
constexpr int kColumns = 8;  // name, parity, parity transfer order, WP, WL, BM, TO, FP

struct PacketEditor {
    UserInteraction* ui = nullptr;
    std::string link;
    int linkNumber = 0;
    int wordLength = 0;
    bool newGroup = false;
    GroupWorkFile file{""};
    PacketGroup group;
    PendingConversionNames conversions{PacketNameChanges()};
};
PacketEditor* g_editor = nullptr;

// The measurement names of the frame list and of every source packet, in order.
std::vector<std::string> MeasurementNames(const std::vector<PacketMeasurement>& frame,
                                          const std::vector<SourcePacket>& packets)
{
    std::vector<std::string> names;
    for (const PacketMeasurement& m : frame)
        names.push_back(m.name);
    for (const SourcePacket& p : packets) {
        for (const PacketMeasurement& m : p.header)
            names.push_back(m.name);
        for (const PacketMeasurement& m : p.data)
            names.push_back(m.name);
    }
    return names;
}

// The conversion sheet of the measurement called |name|; a renamed measurement's conversion is still
// stored under its earlier name until OK carries the rename over.
bool EditMeasurementConversion(const std::string& name)
{
    return !name.empty() && EditConversionOf(PropertySheetPage(1), *g_editor->ui, g_editor->conversions, name);
}

const std::vector<std::string> kErrorControlEntries{"0 - Frame Error Control Field is not present",
                                                    "1 - Frame Error Control Field is present"};
const std::vector<std::string> kConvolutionalEntries{"0 - Convolutional Error Correction/Detection is not used",
                                                     "1 - Convolutional Error Correction/Detection used"};
const std::vector<std::string> kChannelEntries{"000 (0)", "001 (1)", "010 (2)", "011 (3)",
                                               "100 (4)", "101 (5)", "110 (6)", "111 (7)"};
const std::vector<std::string> kPresentEntries{"0 - Field is not Present", "1 - Field Present"};
const std::vector<std::string> kSyncFlagEntries{
    "0 - Octet-synced, forward-ordered source packets, or idle data are inserted",
    "1 - Privately defined data are inserted"};
const std::vector<std::string> kParities{"Even", "Odd", "None"};
const std::vector<std::string> kParityOrders{"Leads Word", "Trails Word"};
const std::vector<std::string> kOrders{"MSB", "LSB"};
const std::vector<std::string> kFragments{"1", "2", "3", "4", "5", "6", "7", "8", "9"};

std::string PacketText(const SourcePacket& p)
{
    return LabelledPairs({{"Secondary Header Flag", p.secondaryHeaderFlag},
                  {"Process ID", p.processId},
                  {"Data Length", p.dataLength},
                  {"Secondary Header Length", p.secondaryHeaderLength}});
}
std::string MeasurementText(const PacketMeasurement& m)
{
    return LabelledPairs({{"Measurement", m.name}, {"Parity", m.parity}, {"Parity Transfer Order", m.parityTransferOrder}});
}
std::string LocationText(const PacketLocation& l)
{
    return LabelledPairs({{"Position", l.wordPosition},
                  {"Word Length", l.wordLength},
                  {"BitMask", l.bitMask},
                  {"Transfer Order", l.transferOrder},
                  {"Fragment", l.fragment}});
}
// Line breaks are kept in the node text as the bytes 0x14 and 0x15.
std::string CommentText(const std::string& comment)
{
    if (comment.empty())
        return "Comment";
    std::string text = "Comment:";
    for (char c : comment)
        text += c == '\r' ? '\x14' : c == '\n' ? '\x15' : c;
    return text;
}

QWidget* Page(int n) { return PropertySheetPage(n); }
QTreeWidget* Tree() { return qobject_cast<QTreeWidget*>(ControlById(Page(4), kPacketTreeId)); }

// The indexes of a node and its ancestors: packet, folder (0 header, 1 data), measurement, location.
struct NodePath {
    int p = -1, f = -1, n = -1, l = -1;
};
NodePath PathOf(const QTreeWidgetItem* item)
{
    NodePath path;
    for (const QTreeWidgetItem* at = item; at != nullptr && KindOf(at) != kPacketNodeRoot; at = at->parent()) {
        switch (KindOf(at)) {
        case kPacketNodePacket: path.p = IndexOf(at); break;
        case kPacketNodeFolder: path.f = IndexOf(at); break;
        case kPacketNodeMeasurement: path.n = IndexOf(at); break;
        case kPacketNodeLocation: path.l = IndexOf(at); break;
        default: break;
        }
    }
    return path;
}
SourcePacket* PacketAt(const NodePath& p) { return At(g_editor->group.packets, p.p); }
std::vector<PacketMeasurement>* FolderAt(const NodePath& p)
{
    SourcePacket* packet = PacketAt(p);
    if (packet == nullptr || p.f < 0 || p.f > 1)
        return nullptr;
    return p.f == 0 ? &packet->header : &packet->data;
}
PacketMeasurement* MeasurementAt(const NodePath& p)
{
    std::vector<PacketMeasurement>* folder = FolderAt(p);
    return folder ? At(*folder, p.n) : nullptr;
}
PacketLocation* LocationAt(const NodePath& p)
{
    PacketMeasurement* measurement = MeasurementAt(p);
    return measurement ? At(measurement->locations, p.l) : nullptr;
}

QTreeWidgetItem* NewNode(QTreeWidgetItem* parent, int kind, const std::string& text)
{
    return NewTreeNode(parent, kind, text, kind == kPacketNodeFolder || kind == kPacketNodeLocations);
}

void AddMeasurementNode(QTreeWidgetItem* folder, const PacketMeasurement& m)
{
    QTreeWidgetItem* node = NewNode(folder, kPacketNodeMeasurement, MeasurementText(m));
    QTreeWidgetItem* locations = NewNode(node, kPacketNodeLocations, "Measurement Locations");
    for (const PacketLocation& l : m.locations)
        NewNode(locations, kPacketNodeLocation, LocationText(l));
}

void AddPacketChildren(QTreeWidgetItem* node, const SourcePacket& p)
{
    QTreeWidgetItem* header = NewNode(node, kPacketNodeFolder, "Secondary Header");
    for (const PacketMeasurement& m : p.header)
        AddMeasurementNode(header, m);
    QTreeWidgetItem* data = NewNode(node, kPacketNodeFolder, "Source Data");
    for (const PacketMeasurement& m : p.data)
        AddMeasurementNode(data, m);
    NewNode(node, kPacketNodeComment, CommentText(p.comment));
}

void FillTree(QTreeWidget* tree)
{
    QTreeWidgetItem* root = NewTreeRoot(tree, kPacketNodeRoot, "Source Packets");
    for (const SourcePacket& p : g_editor->group.packets)
        AddPacketChildren(NewNode(root, kPacketNodePacket, PacketText(p)), p);
    tree->expandAll();
}

// ---- Row editors ----------------------------------------------------------------------------------------

// The "Edit Entry" dialog over |fields|, every one required; true for OK (the values are then set).
bool RunRowEditor(std::vector<FreeRowField> fields)
{
    for (FreeRowField& field : fields)
        field.required = true;
    return RunFreeRowEditor(Page(1), fields);
}

// Registers |name| for the link; false (message 455 shown there) when another link uses it.
bool NameAccepted(const std::string& name) { return RegisterMeasurementName(g_editor->ui, name, g_editor->linkNumber); }

std::vector<PacketMeasurement> ListMeasurements();

// Records a rename made (the list or tree already shows |after|). The earlier name is given back to
// the registry when no other measurement of the link's editor still bears it.
void RecordRename(const std::string& before, const std::string& after)
{
    if (before == after || before.empty())
        return;
    PacketNameChanges().emplace_back(before, after);
    if (EqualNoCase(before, after) || MeasurementNameLinkNumber(before) != g_editor->linkNumber)
        return;
    for (const std::string& name : MeasurementNames(ListMeasurements(), g_editor->group.packets))
        if (EqualNoCase(name, before))
            return;
    (void)UnregisterMeasurementName(before.c_str());
}

// Edits a measurement's name and parities until the name is accepted; false for Cancel.
bool EditMeasurementValues(std::string& name, std::string& parity, std::string& order, const char* nameLabel)
{
    std::string n = name, par = parity, pto = order;
    for (;;) {
        if (!RunRowEditor({{nameLabel, &n, kRowValueText, {}, 32},
                           {"Parity", &par, kRowValueChoice, kParities},
                           {"Parity Transfer Order", &pto, kRowValueChoice, kParityOrders}}))
            return false;
        if (NameAccepted(n))
            break;
    }
    const std::string before = name;
    name = n, parity = par, order = pto;
    RecordRename(before, n);
    return true;
}

// Edits a location's values until its mask is valid; false for Cancel.
bool EditLocationValues(PacketLocation& location, const char* positionLabel)
{
    PacketLocation edited = location;
    for (;;) {
        if (!RunRowEditor({{positionLabel, &edited.wordPosition, kRowValueInteger, {}, 2},
                           {"Word Length", &edited.wordLength, kRowValueInteger, {}, 2},
                           {"BitMask", &edited.bitMask, kRowValueText, {}, 64, true},
                           {"Transfer Order", &edited.transferOrder, kRowValueChoice, kOrders},
                           {"Fragment Position", &edited.fragment, kRowValueChoice, kFragments}}))
            return false;
        if (ValidateMaskText(g_editor->ui, edited.bitMask, false))
            break;
    }
    location = std::move(edited);
    return true;
}

// ---- The measurement list ----------------------------------------------------------------------------

std::string Cell(int row, int column)
{
    std::string text;
    (void)ListViewGetText(Page(3), kPacketMeasurementListId, row, column, &text);
    return text;
}

// |fresh|: a row just added, whose word length and mask take their presets.
bool EditListRow(int row, bool fresh)
{
    QWidget* page = Page(3);
    if (row < 0 || row >= ListViewCount(page, kPacketMeasurementListId))
        return false;
    std::string name = Cell(row, 0), parity = Cell(row, 1), order = Cell(row, 2);
    PacketLocation location{Cell(row, 3), Cell(row, 4), Cell(row, 5), Cell(row, 6), Cell(row, 7)};
    if (fresh) {
        location.wordLength = g_editor->wordLength > 0 ? FormatText("%d", g_editor->wordLength) : "";
        location.bitMask = "FW";
        // Required choices of a new row start on the values a new tree node has.
        if (location.transferOrder.empty())
            location.transferOrder = "MSB";
        if (location.fragment.empty())
            location.fragment = "1";
        if (parity.empty())
            parity = "None";
        if (order.empty())
            order = "Leads Word";
    }
    const bool measurement = !name.empty();
    std::string newName = name;
    for (;;) {
        std::vector<FreeRowField> fields;
        if (measurement) {
            fields.push_back({"Measurement Name", &newName, kRowValueText, {}, 32});
            fields.push_back({"Parity", &parity, kRowValueChoice, kParities});
            fields.push_back({"Parity Transfer Order", &order, kRowValueChoice, kParityOrders});
        }
        fields.push_back({"Word Position", &location.wordPosition, kRowValueInteger, {}, 2});
        fields.push_back({"Word Length", &location.wordLength, kRowValueInteger, {}, 2});
        fields.push_back({"BitMask", &location.bitMask, kRowValueText, {}, 64, true});
        fields.push_back({"Transfer Order", &location.transferOrder, kRowValueChoice, kOrders});
        fields.push_back({"Fragment Position", &location.fragment, kRowValueChoice, kFragments});
        if (!RunRowEditor(fields))
            return false;
        if (measurement && !NameAccepted(newName))
            continue;
        if (ValidateMaskText(g_editor->ui, location.bitMask, false))
            break;
    }
    if (measurement)
        ListViewAddRow(page, kPacketMeasurementListId, row, 0, 0, 0, newName.c_str(),
                       {parity.c_str(), order.c_str(), location.wordPosition.c_str(), location.wordLength.c_str(),
                        location.bitMask.c_str(), location.transferOrder.c_str(), location.fragment.c_str()});
    else
        ListViewAddRow(page, kPacketMeasurementListId, row, 0, 0, 0, "",
                       {"", "", location.wordPosition.c_str(), location.wordLength.c_str(),
                        location.bitMask.c_str(), location.transferOrder.c_str(), location.fragment.c_str()});
    if (measurement && fresh && name == "Measurement Name")
        name.clear();  // a new row's placeholder is no earlier name
    RecordRename(name, newName);
    return true;
}

bool DeleteListRow(int row)
{
    QWidget* page = Page(3);
    if (row < 0 || row >= ListViewCount(page, kPacketMeasurementListId))
        return false;
    const std::string name = Cell(row, 0);
    const char* caption = name.empty() ? "Delete Measurement Location Definition" : "Delete Measurement Definition";
    if (DisplayErrorMessageCaption(g_editor->ui, -83, caption, kButtonsYesNo | kIconQuestion) != Answer::Yes)
        return false;
    ListViewDeleteRow(page, kPacketMeasurementListId, row);
    if (!name.empty()) {
        while (row < ListViewCount(page, kPacketMeasurementListId) && Cell(row, 0).empty())
            ListViewDeleteRow(page, kPacketMeasurementListId, row);
        NoteMeasurementDeleted(PacketNameChanges(), name);
    }
    return true;
}

// Adds a row at |position| (-1: at the end), edits it and removes it again when the editor is cancelled.
bool AddListRow(int position, bool measurement)
{
    QWidget* page = Page(3);
    const int count = ListViewCount(page, kPacketMeasurementListId);
    const int row = position < 0 ? count : position;
    std::vector<const char*> empty(kColumns - 1, "");
    if (!ListViewInsertRow(page, kPacketMeasurementListId, position < 0 ? -1 : position, 0, 0, 0,
                           measurement ? "Measurement Name" : "", empty))
        return false;
    if (EditListRow(row, true))
        return true;
    ListViewTakeBackRow(page, kPacketMeasurementListId, row);
    return false;
}

void FillList()
{
    std::vector<std::vector<std::string>> rows;
    for (const PacketMeasurement& m : g_editor->group.frameMeasurements) {
        std::vector<std::string> first{m.name, m.parity, m.parityTransferOrder};
        if (m.locations.empty()) {
            first.resize(kColumns);
            rows.push_back(first);
            continue;
        }
        for (size_t i = 0; i < m.locations.size(); ++i) {
            const PacketLocation& l = m.locations[i];
            std::vector<std::string> row = i == 0 ? first : std::vector<std::string>{"", "", ""};
            row.insert(row.end(), {l.wordPosition, l.wordLength, l.bitMask, l.transferOrder, l.fragment});
            rows.push_back(std::move(row));
        }
    }
    (void)ListViewAppendRows(Page(3), kPacketMeasurementListId, rows);
}

// The list's rows as measurements: a named row starts one, each row after it adds a location. Location
// rows before the first named row belong to no measurement and are dropped.
std::vector<PacketMeasurement> ListMeasurements()
{
    std::vector<PacketMeasurement> list;
    const int count = ListViewCount(Page(3), kPacketMeasurementListId);
    for (int row = 0; row < count; ++row) {
        const std::string name = Cell(row, 0);
        if (!name.empty())
            list.push_back({name, Cell(row, 1), Cell(row, 2), {}});
        if (list.empty())
            continue;
        PacketLocation l{Cell(row, 3), Cell(row, 4), Cell(row, 5), Cell(row, 6), Cell(row, 7)};
        if (!l.wordPosition.empty() || !l.wordLength.empty() || !l.bitMask.empty())
            list.back().locations.push_back(std::move(l));
    }
    return list;
}

// ---- The source packet tree ----------------------------------------------------------------------------

bool EditPacketNode(QTreeWidgetItem* item)
{
    SourcePacket* packet = PacketAt(PathOf(item));
    if (packet == nullptr)
        return false;
    SourcePacket edited = *packet;
    if (!RunRowEditor({{"Secondary Header Flag", &edited.secondaryHeaderFlag, kRowValueChoice, {"0", "1"}},
                       {"Process ID", &edited.processId, kRowValueBinary},
                       {"Data Length", &edited.dataLength, kRowValueBinary},
                       {"Secondary Header Length", &edited.secondaryHeaderLength, kRowValueBinary}}))
        return false;
    *packet = std::move(edited);
    item->setText(0, ToQt(PacketText(*packet)));
    return true;
}

bool EditMeasurementNode(QTreeWidgetItem* item)
{
    PacketMeasurement* m = MeasurementAt(PathOf(item));
    if (m == nullptr || !EditMeasurementValues(m->name, m->parity, m->parityTransferOrder, "Measurement"))
        return false;
    item->setText(0, ToQt(MeasurementText(*m)));
    return true;
}

bool EditLocationNode(QTreeWidgetItem* item)
{
    PacketLocation* l = LocationAt(PathOf(item));
    if (l == nullptr || !EditLocationValues(*l, "Position"))
        return false;
    item->setText(0, ToQt(LocationText(*l)));
    return true;
}

// The comment dialog: true when OK kept a changed text.
bool EditCommentNode(QTreeWidgetItem* item)
{
    SourcePacket* packet = PacketAt(PathOf(item));
    if (packet == nullptr)
        return false;
    QDialog dialog(Page(4));
    dialog.setObjectName("GenericEditDialog");
    dialog.setWindowTitle("Edit Comment Field");
    auto* edit = new QPlainTextEdit(ToQt(packet->comment), &dialog);
    edit->setObjectName("id801");
    bool changed = false;
    QObject::connect(edit, &QPlainTextEdit::textChanged, &dialog, [&changed] { changed = true; });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("id1");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("id2");
    // A ';' would end the packet's comment command early: OK keeps the dialog open until it is gone.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog] {
        if (!RefuseSemicolonInFields(g_editor->ui, &dialog))
            dialog.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted || !changed)
        return false;
    packet->comment = EditedLines(FromQt(MultiLineText(edit)), packet->comment);
    item->setText(0, ToQt(CommentText(packet->comment)));
    return true;
}

bool EditNode(QTreeWidgetItem* item)
{
    switch (KindOf(item)) {
    case kPacketNodePacket: return EditPacketNode(item);
    case kPacketNodeMeasurement: return EditMeasurementNode(item);
    case kPacketNodeLocation: return EditLocationNode(item);
    case kPacketNodeComment: return EditCommentNode(item);
    default: return false;
    }
}

void RemoveRecord(QTreeWidgetItem* item)
{
    const NodePath p = PathOf(item);
    switch (KindOf(item)) {
    case kPacketNodePacket: EraseAt(g_editor->group.packets, p.p); break;
    case kPacketNodeMeasurement:
        if (auto* folder = FolderAt(p))
            EraseAt(*folder, p.n);
        break;
    case kPacketNodeLocation:
        if (PacketMeasurement* m = MeasurementAt(p))
            EraseAt(m->locations, p.l);
        break;
    default: break;
    }
}

bool AddNode(QTreeWidgetItem* parent)
{
    static constexpr NodeAddition kAdditions[] = {
        {kPacketNodeRoot, kPacketNodePacket, "Source Packet"},
        {kPacketNodeFolder, kPacketNodeMeasurement, "Measurement"},
        {kPacketNodeLocations, kPacketNodeLocation, "Measurement Location"},
    };
    const NodeAddition* addition = ConfirmNodeAddition(g_editor->ui, parent, kAdditions);
    if (addition == nullptr)
        return false;
    const int kind = addition->kind;
    const NodePath p = PathOf(parent);
    std::string text;
    if (kind == kPacketNodePacket) {
        const SourcePacket packet{"0", "0", "0", "0", {}, {}, ""};
        g_editor->group.packets.push_back(packet);
        text = PacketText(packet);
    } else if (kind == kPacketNodeMeasurement) {
        const PacketMeasurement m{"NewName", "None", "Leads Word", {}};
        FolderAt(p)->push_back(m);
        text = MeasurementText(m);
    } else {
        const PacketLocation l{"1", "1", "FW", "MSB", "1"};
        MeasurementAt(p)->locations.push_back(l);
        text = LocationText(l);
    }
    QTreeWidgetItem* node = NewNode(parent, kind, text);
    if (kind != kPacketNodePacket)
        parent->setExpanded(true);
    if (!KeepNodeIfEdited(node, EditNode, RemoveRecord))
        return false;
    if (kind == kPacketNodePacket)
        AddPacketChildren(node, g_editor->group.packets.back());
    else if (kind == kPacketNodeMeasurement)
        NewNode(node, kPacketNodeLocations, "Measurement Locations");
    return true;
}

bool DeleteNode(QTreeWidgetItem* item)
{
    const char* what = "";
    switch (KindOf(item)) {
    case kPacketNodePacket: what = "Source Packet"; break;
    case kPacketNodeMeasurement: what = "Measurement"; break;
    case kPacketNodeLocation: what = "Measurement Location"; break;
    case kPacketNodeComment: what = "Comment"; break;
    default: return false;
    }
    if (!ConfirmNodeDelete(g_editor->ui, what))
        return false;
    if (KindOf(item) == kPacketNodeComment) {
        if (SourcePacket* packet = PacketAt(PathOf(item)))
            packet->comment.clear();
        item->setText(0, "Comment");
        return true;
    }
    if (KindOf(item) == kPacketNodeMeasurement)
        if (const PacketMeasurement* m = MeasurementAt(PathOf(item)))
            NoteMeasurementDeleted(PacketNameChanges(), m->name);
    RemoveNode(item, RemoveRecord);
    return true;
}

void OnTreeDoubleClick(QTreeWidgetItem* item)
{
    const bool changed = KindOf(item) == kPacketNodeRoot || KindOf(item) == kPacketNodeFolder ||
                                 KindOf(item) == kPacketNodeLocations
                             ? AddNode(item)
                             : EditNode(item);
    if (changed)
        MarkPageChanged(1);
}

// ---- Pages ---------------------------------------------------------------------------------------------

QComboBox* AddCombo(QWidget* page, QFormLayout* form, int id, const char* label, const std::vector<std::string>& entries)
{
    auto* combo = new QComboBox(page);
    combo->setObjectName(QString("id%1").arg(id));
    for (const std::string& entry : entries)
        combo->addItem(ToQt(entry));
    form->addRow(label, combo);
    return combo;
}
void AddEdit(QWidget* page, QFormLayout* form, int id, const char* label, int maxLength)
{
    auto* edit = new QLineEdit(page);
    edit->setObjectName(QString("id%1").arg(id));
    edit->setMaxLength(maxLength);
    form->addRow(label, edit);
}

void BuildInputPage(QWidget* page)
{
    auto* form = new QFormLayout(page);
    AddEdit(page, form, kPacketSyncMarkerId, "Attached Synchronization Marker", 32);
    AddCombo(page, form, kPacketErrorControlFlagId, "Frame Error Control Field Flag", kErrorControlEntries);
    AddCombo(page, form, kPacketConvolutionalFlagId, "Convolutional Error Detection And Correction Flag",
             kConvolutionalEntries);
}

void BuildPrimaryHeaderPage(QWidget* page)
{
    auto* form = new QFormLayout(page);
    auto* button = new QPushButton(page);
    button->setObjectName(QString("id%1").arg(kPacketTestArticleId));
    form->addRow("Test Article:", button);
    AddCombo(page, form, kPacketChannelId, "Virtual Channel ID:", kChannelEntries);
    AddCombo(page, form, kPacketOperationalFlagId, "Operational Control Flag:", kPresentEntries);
    AddCombo(page, form, kPacketSecondaryFlagId, "Transfer Frame Secondary Header:", kPresentEntries);
    AddCombo(page, form, kPacketSyncFlagId, "Sync Flag:", kSyncFlagEntries);
    AddEdit(page, form, kPacketFrameLengthId, "Transfer Frame Length:", 4);
}

void OnListMenu(ListViewControl* list, const QPoint& at)
{
    QTreeWidgetItem* item = list->itemAt(at);
    const int row = item ? list->indexOfTopLevelItem(item) : -1;
    ShowCommandMenu(list, list->viewport()->mapToGlobal(at), PacketListMenuItems(row), [row](int command) {
        (void)RunPacketListCommand(row, command);
    });
}

void BuildSecondaryHeaderPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    AddEdit(page, form, kPacketHeaderLengthId, "Secondary Header Length:", 6);
    AddEdit(page, form, kPacketDataFieldLengthId, "Data Field Length:", 5);
    layout->addLayout(form);
    layout->addWidget(new QLabel("Measurements (Double-click to edit, right-click for menu)", page));
    // No sort on a header click: the row order carries which locations belong to which measurement.
    auto* list = new ListViewControl(page, kPacketMeasurementListId, kListSingleSelection | kListNoSortHeader);
    layout->addWidget(list, 1);
    const char* titles[kColumns] = {"Measurement Name", "Parity",         "Parity Transfer Order", "Word Position",
                                    "Word Length",      "BitMask",        "Transfer Order",        "Fragment Position"};
    for (int c = 0; c < kColumns; ++c)
        (void)ListViewAddColumn(page, kPacketMeasurementListId, c, titles[c]);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(list, &QTreeWidget::customContextMenuRequested, list,
                     [list](const QPoint& at) { OnListMenu(list, at); });
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, list, [list](QTreeWidgetItem* item, int) {
        if (EditListRow(list->indexOfTopLevelItem(item), false))
            MarkPageChanged(1);
    });
}

void BuildTreePage(QWidget* page)
{
    BuildEditorTreePage(
        page, kPacketTreeId, PacketTreeMenuItems,
        [](QTreeWidgetItem* item, int command) { (void)RunPacketTreeCommand(item, command); }, OnTreeDoubleClick);
}

void BuildCommentsPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* comments = new QPlainTextEdit(page);
    comments->setObjectName(QString("id%1").arg(kPacketCommentsId));
    layout->addWidget(comments);
}

// The first entry that begins with |value|; -1 for none.
int EntryFor(const std::vector<std::string>& entries, const std::string& value)
{
    if (value.empty())
        return -1;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].rfind(value, 0) == 0)
            return static_cast<int>(i);
    return -1;
}
void SetCombo(int page, int id, const std::vector<std::string>& entries, const std::string& value)
{
    if (auto* combo = qobject_cast<QComboBox*>(ControlById(Page(page), id)))
        combo->setCurrentIndex(EntryFor(entries, value));
}
// The leading value of the selected entry ("" for none).
std::string ComboValue(int page, int id)
{
    auto* combo = qobject_cast<QComboBox*>(ControlById(Page(page), id));
    if (combo == nullptr || combo->currentIndex() < 0)
        return {};
    const std::string entry = FromQt(combo->currentText());
    return entry.substr(0, entry.find(' '));
}
QPlainTextEdit* Comments() { return qobject_cast<QPlainTextEdit*>(ControlById(Page(5), kPacketCommentsId)); }

bool InitPacketSheet(QWidget*)
{
    const PacketGroup& g = g_editor->group;
    (void)SetControlText(Page(1), kPacketSyncMarkerId, g.syncMarker);
    SetCombo(1, kPacketErrorControlFlagId, kErrorControlEntries, g.firstHeaderFlag);
    SetCombo(1, kPacketConvolutionalFlagId, kConvolutionalEntries, g.controlFlag);
    (void)SetControlText(Page(2), kPacketTestArticleId, g.testArticle);
    SetCombo(2, kPacketChannelId, kChannelEntries, g.versionId);
    SetCombo(2, kPacketOperationalFlagId, kPresentEntries, g.operationalFlag);
    SetCombo(2, kPacketSecondaryFlagId, kPresentEntries, g.secondaryFlag);
    SetCombo(2, kPacketSyncFlagId, kSyncFlagEntries, g.syncFlag);
    (void)SetControlText(Page(2), kPacketFrameLengthId, g.frameLength);
    (void)SetControlText(Page(3), kPacketHeaderLengthId, g.headerLength);
    (void)SetControlText(Page(3), kPacketDataFieldLengthId, g.dataFieldLength);
    FillList();
    FillTree(Tree());
    Comments()->setPlainText(ToQt(g.comment));
    // Values the reader repaired reach the file at OK even when nothing else is changed; what it
    // repaired, and why, is shown now.
    if (g.replaced)
        MarkPageChanged(1);
    ShowErrorLog(g_editor->ui, kReadLog, g_editor->link.c_str(), Globals().currentFile);
    std::error_code error;
    if (const std::string log = WorkFilePath("%s", kReadLog); std::filesystem::file_size(log, error) == 0 && !error)
        std::filesystem::remove(log, error);  // opened by the reading, nothing written to it
    return true;
}

bool ApplyPacketSheet(QWidget* sheet)
{
    if (RefuseSemicolonInFields(g_editor->ui, sheet))
        return false;
    PacketGroup& g = g_editor->group;
    g.syncMarker = ControlText(Page(1), kPacketSyncMarkerId);
    g.firstHeaderFlag = ComboValue(1, kPacketErrorControlFlagId);
    g.controlFlag = ComboValue(1, kPacketConvolutionalFlagId);
    g.testArticle = ControlText(Page(2), kPacketTestArticleId);
    g.versionId = ComboValue(2, kPacketChannelId);
    g.operationalFlag = ComboValue(2, kPacketOperationalFlagId);
    g.secondaryFlag = ComboValue(2, kPacketSecondaryFlagId);
    g.syncFlag = ComboValue(2, kPacketSyncFlagId);
    g.frameLength = ControlText(Page(2), kPacketFrameLengthId);
    g.headerLength = ControlText(Page(3), kPacketHeaderLengthId);
    g.dataFieldLength = ControlText(Page(3), kPacketDataFieldLengthId);
    g.frameMeasurements = ListMeasurements();
    g.comment = EditedLines(FromQt(MultiLineText(Comments())), g.comment);
    if (g_editor->newGroup)
        g_editor->file.SetText("DLN", g_editor->link);
    WritePacketGroup(g, g_editor->file);
    if (!g_editor->file.SaveFile(WorkFilePath("%s", kWorkFileSGroupCopy)) ||
        !CopyWorkFileToStream(g_editor->ui, kWorkFileSGroupCopy, 'S', g_editor->link)) {
        (void)DisplayErrorMessage(g_editor->ui, 85, kCaptionVexaError, kIconExclamation, "Packet Attributes (S)");
        return false;
    }
    CarryConversionChanges(g_editor->conversions, g_editor->ui, MeasurementNames(g.frameMeasurements, g.packets),
                           g_editor->linkNumber);
    Globals().changed = true;
    return true;
}

bool InputPageCommand(QWidget*, const PageCommand& command)
{
    if (command.code == PageNotification::EditChange)
        return WarnSemicolonOnEdit(command);
    return command.code == PageNotification::SelectionChange;
}

bool PrimaryHeaderPageCommand(QWidget* page, const PageCommand& command)
{
    if (command.controlId == kPacketTestArticleId && command.code == PageNotification::Clicked) {
        std::string value = ControlText(page, kPacketTestArticleId);
        if (EnterBinaryString(page, kPacketTestArticleId, value, 10, "Enter Test Article ID") != 1)
            return false;
        (void)SetControlText(page, kPacketTestArticleId, value);
        return true;
    }
    return InputPageCommand(page, command);
}

bool SecondaryHeaderPageCommand(QWidget* page, const PageCommand& command)
{
    if (command.code == PageNotification::EditChange)
        return WarnSemicolonOnEdit(command);
    (void)page;
    return false;
}

bool NoPageCommand(QWidget*, const PageCommand&) { return false; }

}  // namespace

std::vector<std::pair<std::string, std::string>>& PacketNameChanges()
{
    static std::vector<std::pair<std::string, std::string>> changes;
    return changes;
}

std::vector<std::pair<int, std::string>> PacketTreeMenuItems(const QTreeWidgetItem* item)
{
    std::vector<std::pair<int, std::string>> items;
    auto add = [&](int command, const char* text) { items.emplace_back(command, text); };
    switch (KindOf(item)) {
    case kPacketNodeRoot: add(kPacketCmdAdd, "Add New Source Packet Definition"); break;
    case kPacketNodePacket:
        add(kPacketCmdEdit, "Edit This Source Packet");
        add(kPacketCmdDelete, "Delete This Source Packet");
        break;
    case kPacketNodeFolder: add(kPacketCmdAdd, "Add New Measurement"); break;
    case kPacketNodeMeasurement:
        add(kPacketCmdEdit, "Edit This Measurement Definition");
        add(kPacketCmdDataConversion, "Edit Data Conversion Attributes");
        add(kPacketCmdDelete, "Delete This Measurement");
        break;
    case kPacketNodeLocations: add(kPacketCmdAdd, "Add New Measurement Location"); break;
    case kPacketNodeLocation:
        add(kPacketCmdEdit, "Edit This Measurement Location");
        add(kPacketCmdDelete, "Delete This Measurement Location");
        break;
    case kPacketNodeComment:
        add(kPacketCmdEdit, "Edit This Comment");
        if (!EqualNoCase(FromQt(item->text(0)), "Comment"))
            add(kPacketCmdDelete, "Delete This Comment");
        break;
    default: break;
    }
    AddBranchMenuEntries(items);
    return items;
}

bool RunPacketTreeCommand(QTreeWidgetItem* item, int command)
{
    if (g_editor == nullptr || item == nullptr)
        return false;
    bool changed = false;
    switch (command) {
    case kPacketCmdAdd: changed = AddNode(item); break;
    case kPacketCmdEdit: changed = EditNode(item); break;
    case kPacketCmdDelete: changed = DeleteNode(item); break;
    case kPacketCmdDataConversion:
        if (KindOf(item) == kPacketNodeMeasurement)
            if (const PacketMeasurement* m = MeasurementAt(PathOf(item)))
                changed = EditMeasurementConversion(m->name);
        break;
    default: (void)RunBranchCommand(item, command); break;
    }
    if (changed)
        MarkPageChanged(1);
    return changed;
}

std::vector<std::pair<int, std::string>> PacketListMenuItems(int row)
{
    std::vector<std::pair<int, std::string>> items{{kPacketCmdAdd, "Add New Measurement"},
                                                   {kPacketCmdAddLocation, "Add New Location To This Measurement"},
                                                   {kPacketCmdEdit, "Edit Definition"},
                                                   {kPacketCmdDelete, "Delete Definition"}};
    if (g_editor != nullptr && row >= 0 && !Cell(row, 0).empty()) {
        items.emplace_back(0, "");
        items.emplace_back(kPacketCmdDataConversion, "Edit Data Conversion Attributes");
    }
    return items;
}

bool RunPacketListCommand(int row, int command)
{
    if (g_editor == nullptr)
        return false;
    bool changed = false;
    switch (command) {
    case kPacketCmdAdd: changed = AddListRow(-1, true); break;
    case kPacketCmdAddLocation: changed = AddListRow(row < 0 ? 0 : row + 1, false); break;
    case kPacketCmdEdit: changed = EditListRow(row, false); break;
    case kPacketCmdDelete: changed = DeleteListRow(row); break;
    case kPacketCmdDataConversion:
        if (row >= 0 && row < ListViewCount(Page(3), kPacketMeasurementListId))
            changed = EditMeasurementConversion(Cell(row, 0));
        break;
    default: break;
    }
    if (changed)
        MarkPageChanged(1);
    return changed;
}

int EditPacketAttributes(QWidget* owner, UserInteraction& ui)
{
    const int edition = Globals().documentEdition;
    if (!HasPacketTelemetry(edition)) {
        const std::array<FormatArg, 2> args{FormatArg(YearToIrigRev(edition)), FormatArg(YearToIrigRev(2005))};
        (void)DisplayMessage(&ui, "%s", kCaptionVexaError, kIconExclamation | kSystemModal,
                             ComposeMessageText(73, args) + ", and was removed in 106-09");
        return 0;
    }
    const PcmStream& stream = ThePcmStream();
    const int found = FindDataLink(&ui, 'S', stream.dataLinkName);
    if (stream.dataLinkName.empty() || found == 0)
        return 0;
    PacketNameChanges().clear();
    PacketEditor editor;
    editor.ui = &ui;
    editor.link = stream.dataLinkName;
    editor.linkNumber = stream.pGroupNumber;
    editor.wordLength = stream.commonWordLength;
    editor.newGroup = found < 0;
    editor.file = GroupWorkFile(FormatText("S-%d\\", std::abs(found)));
    if (!editor.newGroup) {
        // The loader copied the link's S group into the work file; a copy that cannot be read is not edited.
        if (editor.file.LoadFile(WorkFilePath("%s", kWorkFileSGroupCopy)) == GroupWorkFile::Load::Failed) {
            (void)DisplayErrorMessage(&ui, 85, kCaptionVexaError, kIconExclamation, "Packet Attributes (S)");
            return 0;
        }
        // The log holds what this reading repaired, nothing from an earlier one.
        std::error_code error;
        std::filesystem::remove(WorkFilePath("%s", kReadLog), error);
        const ErrorLogSession log(kReadLog);  // a repair repeated in every packet is logged a bounded number of times
        editor.group = LoadPacketGroup(editor.file, kReadLog);
    }
    for (const std::string& name : MeasurementNames(editor.group.frameMeasurements, editor.group.packets))
        editor.conversions.Track(name);
    PacketEditor* outer = g_editor;
    g_editor = &editor;
    int page = 1;
    std::vector<SheetPage> pages;
    pages.push_back({{"Packet1", "Input Data", BuildInputPage}, InitPacketSheet, InputPageCommand, ApplyPacketSheet});
    pages.push_back({{"Packet2", "Transfer Frame Primary Header", BuildPrimaryHeaderPage}, {}, PrimaryHeaderPageCommand, {}});
    pages.push_back(
        {{"Packet3", "Transfer Frame Secondary Header", BuildSecondaryHeaderPage}, {}, SecondaryHeaderPageCommand, {}});
    pages.push_back({{"Packet4", "Source Packet", BuildTreePage}, {}, NoPageCommand, {}});
    pages.push_back({{"Packet5", "Comments", BuildCommentsPage}, {}, PlainPageCommandProc, {}});
    const int flags = kSheetNoApplyButton | kSheetCreateAllPages | kSheetSingleInit | kSheetSingleApply;
    const SheetResult result =
        ShowPropertySheet(owner, ui, FormatText("Edit Packet Attributes - Data Link: %s", editor.link.c_str()), flags,
                          &page, nullptr, [](QWidget*) {}, pages);
    g_editor = outer;
    EndConversionEdit(editor.conversions, result == SheetResult::Changed);
    return result == SheetResult::Changed ? 1 : 0;
}

}  // namespace vexa

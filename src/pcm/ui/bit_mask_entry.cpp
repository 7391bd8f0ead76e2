// src/pcm/ui/bit_mask_entry.cpp: the Binary/Hex radio pair, mask controls, the mask prompt and mask list columns.
#include "pcm/ui/bit_mask_entry.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QRadioButton>

#include "document/app_globals.h"
#include "document/ini_reading.h"
#include "pcm/bit_mask_text.h"
#include "pcm/pcm_limits.h"
#include "pcm/pcm_stream.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "toolkit/text_conversions.h"
#include "toolkit/ui/enter_value_box.h"
#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

[[nodiscard]] bool IsFullWordText(const std::string& text)
{
    return EqualNoCase(text, "FW");
}

void CheckRadixButtons(QWidget* dialog, bool hex)
{
    auto* binary = qobject_cast<QAbstractButton*>(ControlById(dialog, kMaskBinaryRadioId));
    auto* hexadecimal = qobject_cast<QAbstractButton*>(ControlById(dialog, kMaskHexRadioId));
    QAbstractButton* on = hex ? hexadecimal : binary;
    QAbstractButton* off = hex ? binary : hexadecimal;
    if (on)
        on->setChecked(true);
    if (off)
        off->setChecked(false);  // no effect on an exclusive pair, where checking |on| did it
}

[[nodiscard]] bool DialogShowsHex(const QWidget* dialog)
{
    auto* hexadecimal = qobject_cast<const QAbstractButton*>(ControlById(dialog, kMaskHexRadioId));
    return hexadecimal && hexadecimal->isChecked();
}

[[nodiscard]] std::string ToBinaryWhileHex(const std::string& text)
{
    if (!IsHexRadixKey(kMaskRadixKey))
        return text;
    const std::string binary = HexToBinary(text);
    return binary.empty() ? text : binary;
}

[[nodiscard]] QAbstractItemView* ItemView(const QWidget* dialog, int listId)
{
    return qobject_cast<QAbstractItemView*>(ControlById(dialog, listId));
}

// The lowest selected row of |view|, -1 when none.
[[nodiscard]] int FirstSelectedRow(const QAbstractItemView* view)
{
    const QItemSelectionModel* selection = view->selectionModel();
    if (selection == nullptr)
        return -1;
    int row = -1;
    for (const QModelIndex& index : selection->selectedIndexes())
        if (row < 0 || index.row() < row)
            row = index.row();
    return row;
}

}  // namespace

QWidget* CreateMaskRadixButtons(QWidget* dialog)
{
    auto* pair = new QWidget(dialog);
    auto* layout = new QHBoxLayout(pair);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WithId(new QRadioButton(QStringLiteral("Binary"), pair), kMaskBinaryRadioId));
    layout->addWidget(WithId(new QRadioButton(QStringLiteral("Hex"), pair), kMaskHexRadioId));
    return pair;
}

bool IsHexMaskMode(QWidget* dialog, const char* key)
{
    const bool hex = key != nullptr && IsHexRadixKey(key);
    if (dialog)
        CheckRadixButtons(dialog, hex);
    return hex;
}

bool SetHexMaskMode(QWidget* dialog, int radioId, const char* key, int* oldValue)
{
    if (key == nullptr)
        return false;
    const int old = GetProfileInt(kSectionVexa, key, 0, Globals().iniPath);
    if (oldValue)
        *oldValue = old;
    if (radioId == kMaskBinaryRadioId || radioId == kMaskHexRadioId)
        CheckRadixButtons(dialog, radioId == kMaskHexRadioId);
    (void)WriteProfileText(kSectionVexa, key, FormatText("%d", radioId).c_str(), Globals().iniPath);
    // A change of the radix, not of the stored number: with the key absent (0, binary) a click on
    // Binary changes nothing, and callers that convert their masks on a change must not convert then.
    return (radioId == kRadixHexadecimal) != (old == kRadixHexadecimal);
}

std::string ShowMaskInRadix(QWidget* dialog, int controlId, const std::string& text, int radix)
{
    std::string shown = MaskToCurrentRadix(text, radix);
    if (!shown.empty() && controlId >= 1)
        (void)SetControlText(dialog, controlId, shown);
    return shown;
}

std::string MaskDisplayText(QWidget* dialog, int controlId, const char* key, const std::string& maskText,
                            bool textInCurrentRadix, int wordLength)
{
    const bool hex = IsHexMaskMode(dialog, kMaskRadixKey);
    std::string text = maskText;
    if (text.empty()) {
        text = "FW";
        if (key)
            (void)ReadProfileString(kSectionVexa, key, "FW", &text, Globals().iniPath);
    } else if (textInCurrentRadix && hex && !IsFullWordText(text)) {
        const std::string binary = HexToBinary(text);
        if (!binary.empty())
            text = binary;
    }
    return ShowMaskInRadix(dialog, controlId, FitMaskToWordLength(text, wordLength), kRadixBinary);
}

bool OnMaskRadixChange(QWidget* dialog, int radioId, int maskControlId)
{
    if (radioId != 0) {
        int old = 0;
        if (!SetHexMaskMode(dialog, radioId, kMaskRadixKey, &old))
            return false;
        const int oldRadix = old == kRadixHexadecimal ? kRadixHexadecimal : kRadixBinary;
        (void)ShowMaskInRadix(dialog, maskControlId, ControlText(dialog, maskControlId), oldRadix);
        return true;
    }
    const bool dialogHex = DialogShowsHex(dialog);
    if (dialogHex == IsHexRadixKey(kMaskRadixKey))
        return false;
    (void)IsHexMaskMode(dialog, kMaskRadixKey);
    (void)ShowMaskInRadix(dialog, maskControlId, ControlText(dialog, maskControlId),
                          dialogHex ? kRadixHexadecimal : kRadixBinary);
    return true;
}

bool EnterMaskValue(QWidget* dialog, int maskControlId, const char* key, int bitWidth)
{
    const std::string saved = ControlText(dialog, maskControlId);
    const bool hex = IsHexRadixKey(kMaskRadixKey);
    QtUserInteraction ui(dialog);
    std::string answer = saved;
    do {
        // Anchored negatively: the box opens at the mask control and shows the last answer.
        if (!EnterString(dialog, -maskControlId, answer, 0, MaskPrompt(hex))) {
            (void)SetControlText(dialog, maskControlId, saved);
            return false;
        }
    } while (!ValidateMaskText(&ui, answer, hex));

    answer = FitEnteredMask(answer, hex, bitWidth);
    const std::string binary = EnteredMaskBinary(answer, hex, bitWidth);
    // Shown as the mask is shown from now on (the same as typed, but for the pad bits of a first hex
    // digit that is partly beyond the word).
    const std::string shown = binary.empty() ? answer : MaskToCurrentRadix(binary, kRadixBinary);
    (void)SetControlText(dialog, maskControlId, shown);
    if (!binary.empty() && key)
        (void)WriteProfileText(kSectionVexa, key, binary.c_str(), Globals().iniPath);
    return true;
}

std::string GetMaskFromControl(const QWidget* dialog, int controlId, bool raw)
{
    const std::string text = ControlText(dialog, controlId);
    return raw ? text : ToBinaryWhileHex(text);
}

std::string GetMaskFromListCell(const QWidget* dialog, int listId, int row, int column)
{
    const QAbstractItemView* view = ItemView(dialog, listId);
    if (view == nullptr || view->model() == nullptr)
        return {};
    if (row < 0)
        row = FirstSelectedRow(view);
    const QModelIndex cell = view->model()->index(row, column);
    if (!cell.isValid())
        return {};
    return ToBinaryWhileHex(FromQt(cell.data(Qt::DisplayRole).toString()));
}

void ConvertMaskColumn(QWidget* dialog, int listId, int column)
{
    QAbstractItemView* view = ItemView(dialog, listId);
    QAbstractItemModel* model = view ? view->model() : nullptr;
    if (model == nullptr)
        return;
    // Every row is converted, whether one is selected or not: a column left in the old radix would be
    // read in the new one afterwards (GetMaskFromListCell) and give other masks.
    const int selected = FirstSelectedRow(view);
    const bool hex = IsHexRadixKey(kMaskRadixKey);
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex cell = model->index(row, column);
        if (!cell.isValid())
            continue;
        const std::string text = FromQt(cell.data(Qt::DisplayRole).toString());
        if (text == "FW")
            continue;
        const std::string converted = hex ? BinaryToHex(text) : HexToBinary(text);
        if (!converted.empty())
            model->setData(cell, ToQt(converted), Qt::EditRole);
    }
    if (selected >= 0 && view->selectionModel())
        view->selectionModel()->select(model->index(selected, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

}  // namespace vexa

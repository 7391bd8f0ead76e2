// src/bus/ui/bus_ui_support.h: what the bus editor's windows share: the store's keys read and written,
// and a copy of the store to go back to when a window is cancelled.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/user_interaction.h"

class QWidget;

namespace vexa {

/// The store file's path.
[[nodiscard]] std::string BusStorePath();
/// The value of |key| in the store, cut to |maxLength| characters when above 0.
[[nodiscard]] std::string BusStoreText(const std::string& key, size_t maxLength = 0);
/// Sets |key|; an empty value deletes it.
void WriteBusStoreText(const std::string& key, const std::string& value);
/// Writes the store's pending changes; false when that failed.
bool FlushBusStore();

/// The store as it was when made; Restore puts it back (a store that did not exist is deleted).
class BusStoreSnapshot {
public:
    BusStoreSnapshot();
    void Restore() const;

private:
    std::optional<std::string> bytes_;
};

/// One field of the "Edit Entry" row editor.
struct BusRowField {
    const char* name;
    std::string* value;
    int kind = 0;  // kRowValueText
    std::vector<std::string> choices = {};
    int maxLength = 0;
    bool required = false;
};
/// The "Edit Entry" dialog over |fields| (';' refused in texts); true for OK, the values then set.
[[nodiscard]] bool RunBusRowEditor(QWidget* owner, const std::vector<BusRowField>& fields);

}  // namespace vexa

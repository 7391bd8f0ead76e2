// src/conversion/conversion_renames.h: measurement renames and deletes made in an editor that saves on
// OK, carried to the conversions (stored per measurement name) when the editor saves.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vexa {

/// (name before, new name); the new name is empty when the measurement was deleted.
using MeasurementNameChange = std::pair<std::string, std::string>;

/// A name whose conversion follows the edit's changes: a measurement's name when the edit began
/// (|fromChange| 0), or a name whose conversion the edit created once |fromChange| changes were made.
struct TrackedConversionName {
    std::string name;
    size_t fromChange = 0;
};

/// The name of each tracked name after |changes| (in the order made; "" when deleted). A change of a
/// name that no tracked measurement bears at that point concerns a measurement added in the edit and
/// is passed over. Names compare without regard to case.
[[nodiscard]] std::vector<std::string> FollowNameChanges(const std::vector<TrackedConversionName>& tracked,
                                                         const std::vector<MeasurementNameChange>& changes);

/// The name the conversion of the measurement now called |current| is stored under until the changes
/// are carried over: the tracked name it came from, else |current| itself.
[[nodiscard]] std::string StoredConversionName(const std::vector<TrackedConversionName>& tracked,
                                               const std::vector<MeasurementNameChange>& changes,
                                               const std::string& current);

/// Carries |changes| to the conversion store. A renamed measurement's conversion moves to its new name
/// (several renames at once, swaps included, never take each other's entry); when the new name already
/// has an entry of its own, that entry stays and the moved one keeps its earlier name. A deleted
/// measurement's conversion is removed when |mayDelete| agrees (null: always). An entry stays where it
/// is while a measurement of |namesNow| (the names after the edit) that did not get its name by a rename
/// followed here still bears its name.
void CarryNameChangesToConversions(const std::vector<TrackedConversionName>& tracked,
                                   const std::vector<MeasurementNameChange>& changes,
                                   const std::vector<std::string>& namesNow,
                                   const std::function<bool(const std::string&)>& mayDelete);

/// The conversions an editor that saves on OK reaches while it is open. Until the edit's changes are
/// carried over, a renamed measurement's conversion is stored under its earlier name, so the sheet is
/// opened on that entry; an entry the sheet makes for a measurement new in the edit is followed from then
/// on, and removed again when the edit is cancelled.
class PendingConversionNames {
public:
    /// |changes| is the editor's own list of changes; it must outlive this object.
    explicit PendingConversionNames(const std::vector<MeasurementNameChange>& changes) : changes_(changes) {}

    /// A measurement's name when the edit begins (a name given twice is followed once).
    void Track(const std::string& name) { tracked_.push_back({name, 0}); }

    /// The entry the conversion of the measurement now called |current| is stored under.
    [[nodiscard]] std::string StoredName(const std::string& current) const
    {
        return StoredConversionName(tracked_, changes_, current);
    }

    /// Runs |edit| (the conversion sheet) on the entry of the measurement now called |current| and
    /// answers its result.
    int Edit(const std::string& current, const std::function<int(const std::string&)>& edit);

    /// At OK: CarryNameChangesToConversions over the tracked names.
    void Carry(const std::vector<std::string>& namesNow, const std::function<bool(const std::string&)>& mayDelete) const
    {
        CarryNameChangesToConversions(tracked_, changes_, namesNow, mayDelete);
    }

    /// At Cancel: removes the entries the sheet made for measurements new in the edit.
    void DropCreated();

private:
    const std::vector<MeasurementNameChange>& changes_;
    std::vector<TrackedConversionName> tracked_;
    std::vector<std::string> created_;
};

}  // namespace vexa

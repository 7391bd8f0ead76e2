// src/groups/transmission_info.h: the T group of an RF data source as its editor shows it.
#pragma once

#include <array>
#include <vector>

#include "groups/group_form.h"

namespace vexa {

inline constexpr int kMaxSubcarriers = 99;

/// The fields of the transmission editor's pages 1 to 8 in |edition| (the modulation type's entries and
/// width, and the reception polarization's last entry, depend on it), in page order.
[[nodiscard]] std::vector<FormField> TransmissionFields(int edition);

/// The subcarrier rows: SCO1-n (number) and SCO2-n (modulation index), "?" for a missing value.
[[nodiscard]] std::array<RowColumn, 2> SubcarrierColumns();

}  // namespace vexa

// src/groups/multiplex_info.h: the M group of a data source as its editor shows it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "groups/group_form.h"

namespace vexa {

inline constexpr int kMaxMultiplexSubcarriers = 99;
inline constexpr int kMaxLinkName = 32;
/// The baseband signal type's control.
inline constexpr int kBasebandTypeId = 322;

/// The fields of the multiplex/modulation editor (the baseband name and the comments aside).
[[nodiscard]] std::vector<FormField> MultiplexFields();

/// The columns of a subcarrier row as the group holds it: SI1, SI2, SI3, SIF1, SIF2, then SI\MN and
/// SI\DLN (the name, one of the two by the data type). Widths and the filter type's other entry follow
/// |edition| (three characters in 1996).
[[nodiscard]] std::vector<RowColumn> MultiplexRowColumns(int edition);

/// The six texts a row shows: the five values, then the name by the data type ("ANA...": SI\MN,
/// "PCM"/"PAM": SI\DLN, else empty).
[[nodiscard]] std::array<std::string, 6> ShownSubcarrierRow(const FormRow& row);

/// The row the group is to hold for the six texts shown: the name under the code its data type takes,
/// the other name code empty.
[[nodiscard]] FormRow SubcarrierRowFromShown(const std::array<std::string, 6>& shown);

/// The code of the name of a signal of |type| ("ANA...": "MN", "PCM"/"PAM": "DLN", else "").
[[nodiscard]] std::string LinkNameKind(const std::string& type);

/// The filter type's entries in |edition| (the last one "OTH - Other" in 1996, else "OT - Other").
[[nodiscard]] std::vector<std::string> SubcarrierFilterTypes(int edition);

}  // namespace vexa

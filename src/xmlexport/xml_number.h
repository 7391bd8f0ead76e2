// src/xmlexport/xml_number.h: numbers as the XML export writes them.
#pragma once

#include <string>

namespace vexa {

/// |value| in the C locale with as few digits as read back to the same double (at most 17);
/// "0" for a value that is not a finite number.
[[nodiscard]] std::string XmlNumber(double value);

}  // namespace vexa

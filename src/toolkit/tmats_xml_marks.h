// src/toolkit/tmats_xml_marks.h: the marks the TMATS XML export writes where the layout has no place for
// what it carries, in one place, so that the import knows them and nothing else for them.
#pragma once

namespace vexa {

/// A data source that only carries the M group a recorder channel names as its data source (the layout
/// holds an M group only inside a data source) holds a VendorSpecificAttributes element of this vendor
/// with an empty element of the name below: an element no V group of a TMATS file is written as.
inline constexpr const char* kXmlChannelSourceVendor = "Vexa";
inline constexpr const char* kXmlChannelSourceMark = "RecorderChannelMultiplexGroup";

}  // namespace vexa

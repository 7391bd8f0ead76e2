// src/toolkit/tmats_xml_limits.h: the sizes the TMATS XML export and import hold to, in one place, so
// that every XML file the export writes is one the import reads again.
#pragma once

#include <string>

namespace vexa {

/// The sizes of the TMATS XML road, in bytes.
struct TmatsXmlLimits {
    /// The largest TMATS file the export takes. Its XML file is mostly about three times its size (a
    /// file of minimal measurements makes some twelve times: the export stops at xmlBytes, and before a
    /// group whose measurements pass it at the least), the text imported from that about 1.25 times.
    long long exportTmatsBytes;
    /// The largest XML file the import reads; the export stops, and writes nothing, once its file
    /// passes it.
    long long xmlBytes;
    /// The largest TMATS text the import writes (it bounds the text a hostile file can make).
    long long importTmatsBytes;
};

inline constexpr long long kTmatsXmlMegabyte = 1024LL * 1024;

/// The limits in force.
inline constexpr TmatsXmlLimits kTmatsXmlLimits = {64 * kTmatsXmlMegabyte, 256 * kTmatsXmlMegabyte,
                                                   256 * kTmatsXmlMegabyte};

/// |bytes| as the messages give a size: "64 MB" for whole megabytes, else "1000 bytes".
[[nodiscard]] inline std::string TmatsXmlSizeText(long long bytes)
{
    if (bytes > 0 && bytes % kTmatsXmlMegabyte == 0)
        return std::to_string(bytes / kTmatsXmlMegabyte) + " MB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace vexa

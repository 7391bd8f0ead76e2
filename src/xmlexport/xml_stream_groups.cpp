// src/xmlexport/xml_stream_groups.cpp: the PCM format, bus and data conversion groups of a data link in TMATS XML.
// Until these groups are written, a data link carries its message data and PAM groups only; each
// data link whose groups are skipped here says so in the log.
#include "platform/text_format.h"
#include "xmlexport/tmats_xml_writer.h"

namespace vexa {

bool TmatsXmlWriter::WritePGroup(const SdkCommandFile& pGroup, int stream, const std::string& prefix,
                                 const PcmFormatInfo& info, int measurementCount, const std::string& dComment,
                                 std::vector<std::string>& conversions)
{
    (void)pGroup;
    (void)stream;
    (void)measurementCount;
    (void)dComment;
    (void)conversions;
    Log("WARNING: PCM format not exported",
        FormatText("WARNING: PCM format '%s' (%s) is not exported to XML yet.", info.dataLinkName.c_str(),
                   prefix.c_str()));
    return true;
}

bool TmatsXmlWriter::WriteBGroup(const std::string& dataLink, std::vector<std::string>& conversions)
{
    (void)conversions;
    Log("WARNING: Bus data not exported",
        FormatText("WARNING: Bus data link '%s' is not exported to XML yet.", dataLink.c_str()));
    return true;
}

bool TmatsXmlWriter::WriteCGroup(const std::vector<std::string>& conversions)
{
    if (!conversions.empty())
        Log("WARNING: Data conversions not exported",
            FormatText("WARNING: %d data conversion(s) are not exported to XML yet.",
                       static_cast<int>(conversions.size())));
    return true;
}

}  // namespace vexa

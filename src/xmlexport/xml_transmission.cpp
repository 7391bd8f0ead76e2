// src/xmlexport/xml_transmission.cpp: the transmission (T) and multiplex/modulation (M) groups in TMATS XML.
#include "xmlexport/tmats_xml_writer.h"

namespace vexa {

bool TmatsXmlWriter::WriteTGroup(const std::string& dataSource)
{
    (void)dataSource;
    return true;
}

bool TmatsXmlWriter::WriteMGroup(const std::string& dataSource, std::vector<std::string>& dataLinks)
{
    (void)dataSource;
    (void)dataLinks;
    return true;
}

}  // namespace vexa

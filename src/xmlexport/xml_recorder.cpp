// src/xmlexport/xml_recorder.cpp: the recorder/reproducer (R) group in TMATS XML.
#include "xmlexport/tmats_xml_writer.h"

namespace vexa {

bool TmatsXmlWriter::WriteRGroup(const std::string& dataSource, std::vector<std::string>& dataLinks)
{
    (void)dataSource;
    (void)dataLinks;
    return true;
}

}  // namespace vexa

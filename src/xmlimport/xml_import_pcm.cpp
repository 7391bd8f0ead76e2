// src/xmlimport/xml_import_pcm.cpp: the P and D groups of the TMATS XML import.
#include "platform/text_format.h"
#include "xmlimport/tmats_xml_importer.h"

namespace vexa {

void TmatsXmlImporter::WritePGroup(const XmlNodes& source, int& counter)
{
    (void)source;
    (void)counter;
}

void TmatsXmlImporter::WriteDGroup(const XmlNodes& source, int& counter)
{
    (void)source;
    (void)counter;
}

void TmatsXmlImporter::WriteCGroup(pugi::xml_node conversions, int& counter)
{
    (void)conversions;
    (void)counter;
}

}  // namespace vexa

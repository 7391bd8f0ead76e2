// tests/fuzz/xml_import_fuzz.cpp: the TMATS XML import over any bytes: refused or converted, never a
// crash; a converted file holds whole commands only (every ';' ends a line), the file written is the
// text converted, and nothing is left beside it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "document/work_folder.h"
#include "fuzz/fuzz_env.h"
#include "xmlimport/tmats_xml_importer.h"

// Converts the same bytes twice, first in memory and then from file to file, and uses the first
// result to judge the second. The in-memory text is checked for its form, then compared byte for
// byte with the written file. Input refused by the parser must also be refused by the file
// conversion.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vexa;
    fuzz::StartInput();
    const std::string xml = WorkFilePath("%s", "fuzz.xml");
    const std::string tmats = WorkFilePath("%s", "fuzz.tma");
    fuzz::WriteInput(xml, data, size);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    pugi::xml_document document;
    std::string reason;
    const bool parsed = TmatsXmlImporter::ParseXml(bytes, document, reason);
    fuzz::Check(parsed == reason.empty(), "a refusal without a reason, or a reason without a refusal");
    std::string text;
    if (parsed) {
        TmatsXmlImporter importer;
        fuzz::Check(importer.ConvertDocument(document.document_element(), text), "the conversion stopped by itself");
        fuzz::Check(text.rfind("G\\", 0) == 0, "the text does not start with the G group");
        // Each ';' must be followed by CR LF: "A:1;" with its line end passes, while "A:1;2;"
        // fails at the first ';'. One at the very end fails too, as compare then sees fewer than
        // three characters.
        for (size_t at = text.find(';'); at != std::string::npos; at = text.find(';', at + 1))
            fuzz::Check(text.compare(at, 3, ";\r\n") == 0, "a ';' inside a value");
        // The size test comes first because size() - 2 would wrap around on a shorter text.
        fuzz::Check(text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0, "the last line is not ended");
        fuzz::Check(text.find('\0') == std::string::npos, "a NUL byte in the text");
    }

    fuzz::EnterKeyUser user;
    // A fresh importer, so nothing carries over from the in-memory conversion.
    TmatsXmlImporter importer;
    const XmlImportOutcome outcome = importer.Convert(&user, xml, tmats, {}, true);
    // TooLarge is asked after Convert has run; input that parsed but is too large belongs to the
    // else branch, where nothing may be written.
    if (parsed && !importer.TooLarge()) {
        fuzz::Check(outcome == XmlImportOutcome::Written, "a parsed file was not written");
        // Binary mode keeps CR LF unchanged for the comparison. If the file cannot be opened, the
        // string stays empty and the comparison fails, since the text holds at least its G group.
        FILE* file = std::fopen(tmats.c_str(), "rb");
        std::string written;
        if (file != nullptr) {
            char buffer[65536];
            size_t got = 0;
            while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
                written.append(buffer, got);
            std::fclose(file);
        }
        fuzz::Check(written == text, "the file written is not the text converted");
    } else {
        fuzz::Check(outcome != XmlImportOutcome::Written, "a refused file was written");
    }
    std::remove(xml.c_str());
    std::remove(tmats.c_str());
    fuzz::ExpectEmptyFolder(WorkFolderPath(), "the XML import");
    return 0;
}

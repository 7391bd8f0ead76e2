// tests/fuzz/xml_export_fuzz.cpp: the TMATS XML export over any bytes: what it writes must be XML that
// parses, with a Tmats root, and no temporary file may stay beside it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include <pugixml.hpp>

#include "document/work_folder.h"
#include "fuzz/fuzz_env.h"
#include "parserkit/translator_sdk.h"
#include "xmlexport/tmats_xml_writer.h"

// Parses the bytes as a TMATS file and, if the kit accepts them, exports them and compares the
// returned result with what is on disk. Input the kit refuses skips those checks but still goes
// through the reset and the folder check.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vexa;
    fuzz::StartInput();
    const std::string path = fuzz::FuzzEnvironment::Get().InputFile("EXPORT.TMA");
    const std::string xml = fuzz::FuzzEnvironment::Get().InputFile("export.xml");
    fuzz::WriteInput(path, data, size);
    // An XML file left by an earlier input would make a refused export look as if it had written
    // one.
    std::remove(xml.c_str());
    {
        TranslatorSdk kit;
        FileStream log = FileStream::Open(fuzz::FuzzEnvironment::Get().InputFile("export.log"), "w");
        if (kit.ParseTmatsFile(nullptr, &log, path)) {
            const bool written = ConvertTmatsToXml(nullptr, kit, &log, nullptr, xml, nullptr);
            // Holds both ways: success needs a file, and failure must leave none, not even a
            // partial one.
            fuzz::Check(written == std::filesystem::exists(xml), "the result does not say whether a file was made");
            fuzz::Check(!std::filesystem::exists(xml + ".part"), "a temporary file stayed");
            if (written) {
                pugi::xml_document doc;
                fuzz::Check(static_cast<bool>(doc.load_file(xml.c_str())), "the XML file does not parse");
                fuzz::Check(static_cast<bool>(doc.child("Tmats")), "the XML file has no Tmats root");
            }
        }
        // The reset comes before the folder check, since it is the kit's cleanup that is being
        // tested.
        kit.Reset();
        fuzz::ExpectEmptyFolder(WorkFolderPath(), "the export's kit reset");
    }
    std::remove(path.c_str());
    std::remove(xml.c_str());
    return 0;
}

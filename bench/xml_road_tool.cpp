// bench/xml_road_tool.cpp: one step of the TMATS XML road as the menu commands run it, for time and
// memory measurements (run it under /usr/bin/time -v).
//
// Usage: xml_road_tool export FILE.tma FILE.xml   the size check, the parse and the export
//        xml_road_tool import FILE.xml FILE.tma   the import
// Large inputs: ../shared/tools/gen_tmats.py --size 60M --out /tmp/gen60m.tma, and the export of one.
// Prints the outcome and the seconds the step took; the exit status is 0 when a file was written.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "document/work_folder.h"
#include "parserkit/translator_sdk.h"
#include "platform/user_interaction.h"
#include "xmlexport/tmats_xml_writer.h"
#include "xmlimport/tmats_xml_importer.h"

namespace {

// Prints every message and answers yes.
class PrintingUi : public vexa::UserInteraction {
public:
    vexa::Answer ShowMessage(std::string_view caption, std::string_view text, vexa::MessageStyle) override
    {
        std::cout << "message [" << caption << "]: " << text << "\n";
        return vexa::Answer::Yes;
    }
    int ShowMessageWithCaptions(std::string_view caption, std::string_view text, vexa::MessageStyle,
                                const std::vector<std::string>&) override
    {
        std::cout << "message [" << caption << "]: " << text << "\n";
        return 1;
    }
};

bool Export(const std::string& tmats, const std::string& xml)
{
    PrintingUi ui;
    const std::string refusal = vexa::XmlExportSizeRefusal(tmats);
    if (!refusal.empty()) {
        std::cout << "refused at once: " << refusal << "\n";
        return false;
    }
    if (!vexa::MakeWorkFolder(nullptr, ("vexa-xml-road-" + std::to_string(::getpid())).c_str(), false)) {
        std::cerr << "cannot make the working folder\n";
        return false;
    }
    vexa::TranslatorSdk kit;
    const bool written =
        kit.ParseTmatsFile(nullptr, nullptr, tmats) && vexa::ConvertTmatsToXml(&ui, kit, nullptr, nullptr, xml, nullptr);
    kit.Reset();
    vexa::RemoveWorkFolder();
    std::cout << (written ? "exported" : "not exported") << "\n";
    return written;
}

bool Import(const std::string& xml, const std::string& tmats)
{
    PrintingUi ui;
    vexa::TmatsXmlImporter importer;
    const vexa::XmlImportOutcome outcome = importer.Convert(&ui, xml, tmats, {}, false);
    std::cout << "import outcome " << static_cast<int>(outcome) << ", " << importer.Warnings().size()
              << " warnings\n";
    return outcome == vexa::XmlImportOutcome::Written;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || (std::string(argv[1]) != "export" && std::string(argv[1]) != "import")) {
        std::fprintf(stderr, "usage: %s export FILE.tma FILE.xml | import FILE.xml FILE.tma\n", argv[0]);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const bool written = std::string(argv[1]) == "export" ? Export(argv[2], argv[3]) : Import(argv[2], argv[3]);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::printf("%.2f s\n", seconds.count());
    return written ? 0 : 1;
}

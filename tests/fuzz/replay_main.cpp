// tests/fuzz/replay_main.cpp: runs one fuzz target once over every file of its corpus folders, without
// libFuzzer (the normal test run: each target's seeds must pass). Usage: vexa_fuzz_replay TARGET FOLDER...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Each target's entry point, renamed when built into this program.
extern "C" int VexaFuzzTmatsReader(const uint8_t* data, size_t size);
extern "C" int VexaFuzzIniFile(const uint8_t* data, size_t size);
extern "C" int VexaFuzzOpenSave(const uint8_t* data, size_t size);
extern "C" int VexaFuzzPcmLink(const uint8_t* data, size_t size);
extern "C" int VexaFuzzPcmSequence(const uint8_t* data, size_t size);
extern "C" int VexaFuzzPcmReading(const uint8_t* data, size_t size);
extern "C" int VexaFuzzDbaseFile(const uint8_t* data, size_t size);
extern "C" int VexaFuzzDelimitedImport(const uint8_t* data, size_t size);
extern "C" int VexaFuzzFixedColumnImport(const uint8_t* data, size_t size);
extern "C" int VexaFuzzTextDatabase(const uint8_t* data, size_t size);
extern "C" int VexaFuzzXmlDatabase(const uint8_t* data, size_t size);
extern "C" int VexaFuzzSourceImport(const uint8_t* data, size_t size);
extern "C" int VexaFuzzTranslatorSettings(const uint8_t* data, size_t size);
extern "C" int VexaFuzzMessageGroup(const uint8_t* data, size_t size);
extern "C" int VexaFuzzPacketGroup(const uint8_t* data, size_t size);
extern "C" int VexaFuzzBusWorkStore(const uint8_t* data, size_t size);
extern "C" int VexaFuzzParserKit(const uint8_t* data, size_t size);
extern "C" int VexaFuzzRecorderGroup(const uint8_t* data, size_t size);
extern "C" int VexaFuzzXmlImport(const uint8_t* data, size_t size);
extern "C" int VexaFuzzXmlExport(const uint8_t* data, size_t size);
extern "C" int VexaFuzzXmlRoundtrip(const uint8_t* data, size_t size);

namespace {

struct Target {
    const char* name;
    int (*run)(const uint8_t*, size_t);
};

constexpr Target kTargets[] = {
    {"tmats_reader", VexaFuzzTmatsReader},
    {"ini_file", VexaFuzzIniFile},
    {"open_save", VexaFuzzOpenSave},
    {"pcm_link", VexaFuzzPcmLink},
    {"pcm_sequence", VexaFuzzPcmSequence},
    {"pcm_reading", VexaFuzzPcmReading},
    {"dbase_file", VexaFuzzDbaseFile},
    {"delimited_import", VexaFuzzDelimitedImport},
    {"fixed_column_import", VexaFuzzFixedColumnImport},
    {"text_database", VexaFuzzTextDatabase},
    {"xml_database", VexaFuzzXmlDatabase},
    {"source_import", VexaFuzzSourceImport},
    {"translator_settings", VexaFuzzTranslatorSettings},
    {"message_group", VexaFuzzMessageGroup},
    {"packet_group", VexaFuzzPacketGroup},
    {"bus_work_store", VexaFuzzBusWorkStore},
    {"parser_kit", VexaFuzzParserKit},
    {"recorder_group", VexaFuzzRecorderGroup},
    {"xml_import", VexaFuzzXmlImport},
    {"xml_export", VexaFuzzXmlExport},
    {"xml_roundtrip", VexaFuzzXmlRoundtrip},
};

}  // namespace

int main(int argc, char** argv)
{
    const Target* target = nullptr;
    if (argc >= 2)
        for (const Target& t : kTargets)
            if (std::strcmp(argv[1], t.name) == 0)
                target = &t;
    if (target == nullptr || argc < 3) {
        std::fprintf(stderr, "usage: %s TARGET FOLDER... (targets: tmats_reader ini_file open_save pcm_link)\n",
                     argc > 0 ? argv[0] : "vexa_fuzz_replay");
        return 2;
    }
    std::vector<std::filesystem::path> files;
    for (int i = 2; i < argc; ++i) {
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[i], error))
            if (entry.is_regular_file())
                files.push_back(entry.path());
        if (error) {
            std::fprintf(stderr, "cannot read the corpus folder %s: %s\n", argv[i], error.message().c_str());
            return 2;
        }
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "no input in the corpus folders\n");
        return 2;
    }
    for (const std::filesystem::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "%s %s (%zu bytes)\n", target->name, file.filename().c_str(), bytes.size());
        // As libFuzzer does: a copy of exactly the input's size, so reads past its end are caught.
        std::vector<uint8_t> data(bytes.begin(), bytes.end());
        target->run(data.data(), data.size());
    }
    std::printf("%s: %zu inputs run\n", target->name, files.size());
    return 0;
}

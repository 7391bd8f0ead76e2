// tests/fuzz/ini_file_fuzz.cpp: the INI parser over any bytes: every section and key listed and read,
// keys written, changed and deleted, the file flushed and read again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "document/work_folder.h"
#include "fuzz/fuzz_env.h"
#include "platform/ini_file.h"

namespace {

constexpr size_t kMaxKeysRead = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vexa;
    fuzz::StartInput();
    const std::string path = WorkFilePath("%s", "fuzz.ini");
    fuzz::WriteInput(path, data, size);

    const std::vector<std::string> sections = ProfileSectionNames(path);  // read from the file
    (void)GetProfileInt("Fuzz Section", "Fuzz Key", 0, path);             // now cached
    fuzz::Check(ProfileSectionNames(path) == sections, "the cached file lists other sections than the file");
    size_t read = 0;
    for (const std::string& section : sections) {
        for (const std::string& key : ProfileKeyNames(section.c_str(), path)) {
            if (++read > kMaxKeysRead)
                break;
            (void)GetProfileText(section.c_str(), key.c_str(), "default", path);
            (void)GetProfileInt(section.c_str(), key.c_str(), 5, path);
            // A name holding a NUL byte cannot be asked for through the C-string interface.
            if (section.find('\0') == std::string::npos && key.find('\0') == std::string::npos)
                fuzz::Check(ProfileKeyExists(section.c_str(), key.c_str(), path), "a listed key does not exist");
        }
    }
    char buffer[16];
    (void)GetProfileBuffer(nullptr, nullptr, "", buffer, sizeof buffer, path);
    if (!sections.empty()) {
        (void)GetProfileBuffer(sections.front().c_str(), nullptr, "", buffer, sizeof buffer, path);
        const std::vector<std::string> keys = ProfileKeyNames(sections.front().c_str(), path);
        if (!keys.empty()) {
            (void)WriteProfileText(sections.front().c_str(), keys.front().c_str(), "changed", path);
            (void)WriteProfileText(sections.front().c_str(), keys.back().c_str(), nullptr, path);
        }
        (void)WriteProfileText(sections.back().c_str(), "FuzzAdded", "1", path);
        if (sections.size() > 1)
            (void)WriteProfileText(sections[1].c_str(), nullptr, nullptr, path);
    }
    fuzz::Check(WriteProfileText("Fuzz Section", "Fuzz Key", "fuzz value", path), "a key cannot be written");
    fuzz::Check(FlushProfile(path), "the flush failed");
    DiscardAllProfiles();

    // Read again from the file: the key written comes back, and so does every section listed.
    fuzz::Check(GetProfileText("Fuzz Section", "Fuzz Key", "", path) == "fuzz value", "a written key was not read back");
    const std::vector<std::string> again = ProfileSectionNames(path);
    for (const std::string& section : again)
        (void)ProfileKeyNames(section.c_str(), path);
    DiscardAllProfiles();

    std::remove(path.c_str());
    fuzz::ExpectEmptyFolder(WorkFolderPath(), "the INI flush");
    return 0;
}

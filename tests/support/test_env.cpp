// tests/support/test_env.cpp: hermetic folders, file bytes and golden-file comparison for tests.
#include "support/test_env.h"

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace vexa::test {

namespace fs = std::filesystem;

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vexa-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        ADD_FAILURE() << "cannot create a temporary folder from " << pattern;
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string AsTmatsText(const std::string& workFile)
{
    std::string text;
    for (const char c : workFile) {
        if (c == '\n' || c == '\x15')
            text += "\r\n";
        else if (c != '\x14')
            text += c;
    }
    return text;
}

std::string ReadFileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFileBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        ADD_FAILURE() << "cannot write " << path;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name)
{
    if (const char* old = std::getenv(name))
        old_ = old;
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    if (old_)
        ::setenv(name_, old_->c_str(), 1);
    else
        ::unsetenv(name_);
}

fs::path FixturePath(const std::string& relative)
{
    return fs::path(VEXA_FIXTURES_DIR) / relative;
}

fs::path AnchorPath(const std::string& relative)
{
    return fs::path(VEXA_ANCHORS_DIR) / relative;
}

std::string MissingAnchorFolder(const std::string& relative)
{
    const fs::path folder = AnchorPath(relative);
    std::error_code error;
    if (fs::is_directory(folder, error))
        return {};
    return "real sample files not found at " + folder.lexically_normal().string();
}

bool AnchorsRequired()
{
    const char* value = std::getenv("VEXA_REQUIRE_ANCHORS");
    return value != nullptr && std::string(value) == "1";
}

std::string ReadableTestName(const std::string& text)
{
    std::string name;
    bool gap = false;
    for (const unsigned char c : text) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!kept) {
            gap = true;
            continue;
        }
        if (gap && !name.empty())
            name += '_';
        gap = false;
        name += static_cast<char>(c);
    }
    return name.empty() ? "x" : name;
}

namespace {

// A comma locale of the system, or one made once with localedef under the build folder (renamed
// into place, so parallel test processes never see half a locale).
bool SetCommaLocale()
{
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR"})
        if (std::setlocale(LC_NUMERIC, name) != nullptr)
            return true;
    const fs::path folder = fs::path(VEXA_TEST_LOCALE_DIR);
    const fs::path target = folder / "de_DE.UTF-8";
    std::error_code error;
    if (!fs::exists(target, error)) {
        fs::create_directories(folder, error);
        const fs::path scratch = folder / ("de_DE.UTF-8." + std::to_string(::getpid()));
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + scratch.string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return false;
        fs::rename(scratch, target, error);
        if (error)
            fs::remove_all(scratch, error);
    }
    ::setenv("LOCPATH", folder.c_str(), 1);
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

}  // namespace

ScopedCommaLocale::ScopedCommaLocale()
{
    if (const char* current = std::setlocale(LC_NUMERIC, nullptr))
        previous_ = current;
    available_ = SetCommaLocale() && std::localeconv()->decimal_point[0] == ',';
    if (!available_)
        std::fprintf(stderr, "no locale with a decimal comma could be had (localedef and de_DE missing)\n");
}

ScopedCommaLocale::~ScopedCommaLocale()
{
    std::setlocale(LC_NUMERIC, previous_.empty() ? "C" : previous_.c_str());
}

static std::string Printable(const std::string& line)
{
    std::string shown;
    for (unsigned char c : line) {
        if (c == '\r')
            shown += "\\r";
        else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            shown += hex;
        } else
            shown += static_cast<char>(c);
    }
    return shown;
}

void ExpectSameBytes(const std::string& actual, const std::string& expected, const std::string& what)
{
    if (actual == expected)
        return;
    std::istringstream a(actual), e(expected);
    std::string lineA, lineE;
    int lineNo = 0;
    for (;;) {
        ++lineNo;
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreE = static_cast<bool>(std::getline(e, lineE));
        if (!moreA && !moreE)
            break;
        if (!moreA || !moreE || lineA != lineE) {
            ADD_FAILURE() << what << ": " << actual.size() << " bytes, expected " << expected.size()
                          << "; first difference at line " << lineNo << ":\n  actual:   "
                          << (moreA ? Printable(lineA) : "<end>") << "\n  expected: "
                          << (moreE ? Printable(lineE) : "<end>");
            return;
        }
    }
    ADD_FAILURE() << what << ": " << actual.size() << " bytes, expected " << expected.size()
                  << " (the lines agree; the last line end differs)";
}

void ExpectMatchesGolden(const std::string& actual, const std::string& golden)
{
    const fs::path path = FixturePath(golden);
    const char* update = std::getenv("VEXA_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        fs::create_directories(path.parent_path());
        WriteFileBytes(path, actual);
        return;
    }
    if (!fs::exists(path)) {
        ADD_FAILURE() << "golden file missing: " << path << " (run with VEXA_UPDATE_GOLDEN=1 to create it)";
        return;
    }
    ExpectSameBytes(actual, ReadFileBytes(path), golden);
}

}  // namespace vexa::test

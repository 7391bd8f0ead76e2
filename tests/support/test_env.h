// tests/support/test_env.h: hermetic folders, file bytes and golden-file comparison for tests.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vexa::test {

/// A fresh folder under $TMPDIR, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::filesystem::path& Path() const { return path_; }
    /// Path of |name| inside the folder, as a string.
    [[nodiscard]] std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

/// The whole file as bytes; empty when it cannot be read.
[[nodiscard]] std::string ReadFileBytes(const std::filesystem::path& path);
/// Work-file lines (LF, line breaks inside values stored as 0x14 0x15) as TMATS text (CR LF).
[[nodiscard]] std::string AsTmatsText(const std::string& workFile);
/// Writes |bytes| to |path| (creating or truncating it); fails the test when it cannot.
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

/// Sets (or, with a null value, clears) one environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

/// Path of a file under tests/fixtures.
[[nodiscard]] std::filesystem::path FixturePath(const std::string& relative);
/// Path of a file under ../shared/anchors (real files written by other tools).
[[nodiscard]] std::filesystem::path AnchorPath(const std::string& relative);

/// Empty when the folder ../shared/anchors/|relative| is there; else the one line that says it is
/// missing. Use through VEXA_REQUIRE_ANCHOR_FOLDER.
[[nodiscard]] std::string MissingAnchorFolder(const std::string& relative);

/// True when VEXA_REQUIRE_ANCHORS=1: missing real files then fail the test instead of skipping it.
[[nodiscard]] bool AnchorsRequired();

/// Tests over the real files of ../shared/anchors/|relative| skip with one line when the folder is
/// not beside the project (users clone the project alone), and fail when VEXA_REQUIRE_ANCHORS=1.
#define VEXA_REQUIRE_ANCHOR_FOLDER(relative)                                              \
    do {                                                                                  \
        const std::string vexaMissing = ::vexa::test::MissingAnchorFolder(relative);      \
        if (!vexaMissing.empty()) {                                                       \
            if (::vexa::test::AnchorsRequired())                                          \
                FAIL() << vexaMissing << " (VEXA_REQUIRE_ANCHORS=1)";                     \
            GTEST_SKIP() << vexaMissing;                                                  \
        }                                                                                 \
    } while (false)

/// A test-name suffix for INSTANTIATE_TEST_SUITE_P's name generator made of |text|: letters and digits
/// kept, every run of other characters one '_', none at either end ("x" when nothing is left).
[[nodiscard]] std::string ReadableTestName(const std::string& text);

/// Switches LC_NUMERIC to a locale whose decimal separator is a comma while it lives (the locale is
/// made with localedef into the build folder once when the system has none). Available() is false,
/// after saying why, when no such locale can be had.
class ScopedCommaLocale {
public:
    ScopedCommaLocale();
    ~ScopedCommaLocale();
    ScopedCommaLocale(const ScopedCommaLocale&) = delete;
    ScopedCommaLocale& operator=(const ScopedCommaLocale&) = delete;
    [[nodiscard]] bool Available() const { return available_; }

private:
    std::string previous_;
    bool available_ = false;
};

/// Compares |actual| with the golden file tests/fixtures/|golden| byte for byte, reporting sizes and
/// the first differing line. With VEXA_UPDATE_GOLDEN=1 in the environment the golden file is
/// rewritten instead (then check the diff in git).
void ExpectMatchesGolden(const std::string& actual, const std::string& golden);

/// Compares two texts byte for byte with the same report as ExpectMatchesGolden.
void ExpectSameBytes(const std::string& actual, const std::string& expected, const std::string& what);

}  // namespace vexa::test

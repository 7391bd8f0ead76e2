// tests/support/hermetic_env.h: points HOME, TMPDIR and the XDG folders of a test process at a fresh folder.
#pragma once

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace vexa::test {

/// Made once in each test program's main: every test process gets folders of its own, removed at exit.
/// $VEXA_TEST_ENV_NAME, when set, names the folder instead of "vexa-env" (a run whose home folder has
/// letters outside ASCII, as a user's may).
class HermeticEnvironment {
public:
    HermeticEnvironment()
    {
        const char* base = std::getenv("TMPDIR");
        const char* name = std::getenv("VEXA_TEST_ENV_NAME");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/" +
                              (name && *name && std::strchr(name, '/') == nullptr ? name : "vexa-env") + "-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        root_ = pattern;
        for (const char* sub : {"home", "tmp", "data", "config"})
            std::filesystem::create_directories(root_ / sub);
        ::setenv("HOME", (root_ / "home").c_str(), 1);
        ::setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    }
    ~HermeticEnvironment()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    [[nodiscard]] const std::filesystem::path& Root() const { return root_; }

private:
    std::filesystem::path root_;
};

}  // namespace vexa::test

#!/usr/bin/env bash
# Builds Vexa-9 and runs every test (core tests, and the Qt tests offscreen), then runs them again in a
# build with AddressSanitizer and UndefinedBehaviorSanitizer (skip that with VEXA_SANITIZE=0).
# The first build uses the system's compiler (GCC, as scripts/run.sh does); the sanitizer build uses
# clang, which compiles the project in about a third of GCC's time and warns about other things.
# Exits non-zero on any failure.
set -euo pipefail
VEXA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=setup.sh
source "$VEXA_ROOT/scripts/setup.sh"

sanitize=${VEXA_SANITIZE:-1}
# poppler-utils renders printed PDF pages, so that print tests see where the ink lands; xvfb and
# openbox give the window placement tests a display with a window manager.
if [ "$sanitize" != "0" ]; then
    # llvm gives llvm-symbolizer: the sanitizers' reports name files and lines.
    vexa_install_packages poppler-utils xvfb openbox clang libclang-rt-dev llvm
else
    vexa_install_packages poppler-utils xvfb openbox
fi
export QT_QPA_PLATFORM=offscreen

# Runs CTest in the build folder $1, then lists the reasons tests were skipped for, each with its count:
# a passing test program's output is not shown, and that is where a skipped test says why.
vexa_ctest() {
    local build_dir=$1; shift
    (cd "$build_dir" && ctest --output-on-failure --parallel "$(nproc)" --timeout 900 "$@")
    local log="$build_dir/Testing/Temporary/LastTest.log" reasons
    reasons=$(grep -h -A1 ': Skipped$' "$log" | grep -v -e ': Skipped$' -e '^--$' | sort | uniq -c || true)
    if [ -n "$reasons" ]; then
        echo "Tests skipped, by reason:"
        echo "$reasons"
    fi
}

BUILD_DIR=${VEXA_BUILD_DIR:-$VEXA_ROOT/build}
vexa_build "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Debug -DVEXA_WERROR=ON -DVEXA_TESTS=ON
vexa_ctest "$BUILD_DIR"

if [ "$sanitize" != "0" ]; then
    sanitizers="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
    # A folder set up with another compiler starts afresh: CMake would drop the options given with the change.
    if [ -f "$BUILD_DIR-sanitize/CMakeCache.txt" ] &&
        ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$' "$BUILD_DIR-sanitize/CMakeCache.txt"; then
        rm -rf "$BUILD_DIR-sanitize"
    fi
    # -g1: line tables for the reports, without the cost of full debug information.
    vexa_build "$BUILD_DIR-sanitize" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DVEXA_WERROR=ON -DVEXA_TESTS=ON \
        "-DCMAKE_CXX_FLAGS=$sanitizers" "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined"
    ASAN_OPTIONS=detect_leaks=1 vexa_ctest "$BUILD_DIR-sanitize"
fi

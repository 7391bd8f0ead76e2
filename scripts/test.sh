#!/usr/bin/env bash
# Builds Vexa-9 and runs every test (core tests, and the Qt tests offscreen). Exits non-zero on any failure.
set -euo pipefail
VEXA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=setup.sh
source "$VEXA_ROOT/scripts/setup.sh"

vexa_install_packages
BUILD_DIR=${VEXA_BUILD_DIR:-$VEXA_ROOT/build}
vexa_build "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Debug -DVEXA_WERROR=ON -DVEXA_TESTS=ON
cd "$BUILD_DIR"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 300

#!/usr/bin/env bash
# Builds Vexa-9 and starts the editor. Files open through File > Open.
set -euo pipefail
VEXA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=setup.sh
source "$VEXA_ROOT/scripts/setup.sh"

vexa_install_packages qt6-gtk-platformtheme
BUILD_DIR=${VEXA_BUILD_DIR:-$VEXA_ROOT/build-release}
vexa_build "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_TESTS=OFF
exec "$BUILD_DIR/src/vexa9"

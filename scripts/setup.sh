#!/usr/bin/env bash
# Installs what building Vexa-9 needs on a Debian 12 machine, when something is missing.
# Sourced by run.sh and test.sh; works without network when everything is already there.
set -euo pipefail

VEXA_PACKAGES=(cmake ninja-build g++ qt6-base-dev qt6-qpa-plugins libpugixml-dev libgtest-dev libgmock-dev locales
    libxml2-utils)

vexa_missing_packages() {
    local missing=()
    for pkg in "${VEXA_PACKAGES[@]}" "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    echo "${missing[@]:-}"
}

vexa_install_packages() {
    local missing
    missing=$(vexa_missing_packages "$@")
    if [ -n "$missing" ]; then
        echo "Installing: $missing"
        local sudo=""
        if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
        $sudo apt-get update
        # shellcheck disable=SC2086
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing
    fi
}

# Configures and builds into $1 with the remaining arguments given to cmake.
vexa_build() {
    local build_dir=$1; shift
    local generator=()
    if [ ! -f "$build_dir/CMakeCache.txt" ]; then generator=(-G Ninja); fi
    cmake -S "$VEXA_ROOT" -B "$build_dir" "${generator[@]}" "$@"
    cmake --build "$build_dir" --parallel "$(nproc)"
}

#!/usr/bin/env bash
# Runs a test program under a virtual X display (Xvfb, 1600x1000, or the size in VEXA_SCREEN_SIZE, e.g.
# 1280x800) with the openbox window manager, so that windows get frames and title bars and are placed as
# on a desktop. Usage: the program and its arguments. Exits with the program's status; 77 (skipped) when
# Xvfb or openbox is not installed.
set -u

if ! command -v Xvfb >/dev/null || ! command -v openbox >/dev/null; then
    echo "run_under_window_manager.sh: Skipped"
    echo "Xvfb or openbox is not installed: windows under a window manager are not tested"
    exit 77
fi

# What the X11 platform's own libraries leave behind is not the program's (for the sanitizer builds).
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/window_system.lsan${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

work=$(mktemp -d)
xvfb=
cleanup() {
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null
        wait "$xvfb" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number once it takes connections.
size=${VEXA_SCREEN_SIZE:-1600x1000}
if ! [[ $size =~ ^[0-9]+x[0-9]+$ ]]; then
    echo "run_under_window_manager.sh: VEXA_SCREEN_SIZE is not WIDTHxHEIGHT: $size" >&2
    exit 1
fi
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$(head -n 1 "$work/display")"

# openbox runs the program once it manages the screen, then is told to end; the program's output and
# status are kept in files.
{
    echo '#!/usr/bin/env bash'
    printf 'QT_QPA_PLATFORM=xcb'
    printf ' %q' "$@"
    echo " >$work/output 2>&1"
    echo "echo \$? > $work/status"
    echo 'openbox --exit'
} >"$work/run"
chmod +x "$work/run"
HOME="$work" timeout 600 openbox --sm-disable --startup "$work/run" 2>"$work/openbox.log"
[ -f "$work/output" ] && cat "$work/output"
if [ ! -s "$work/status" ]; then
    echo "the program did not end under openbox:" >&2
    cat "$work/openbox.log" >&2
    exit 1
fi
exit "$(cat "$work/status")"

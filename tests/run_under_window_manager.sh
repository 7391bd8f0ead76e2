#!/usr/bin/env bash
# Runs a test program under a virtual X display (Xvfb, 1600x1000) with the openbox window manager, so
# that windows get frames and title bars and are placed as on a desktop. Usage: the program and its
# arguments. Exits with the program's status; 77 (skipped) when Xvfb or openbox is not installed.
set -u

if ! command -v Xvfb >/dev/null || ! command -v openbox >/dev/null; then
    echo "run_under_window_manager.sh: Skipped"
    echo "Xvfb or openbox is not installed: windows under a window manager are not tested"
    exit 77
fi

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
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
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

# openbox runs the program once it manages the screen, then is told to end; the program's status is
# kept in a file.
{
    echo '#!/usr/bin/env bash'
    printf 'QT_QPA_PLATFORM=xcb'
    printf ' %q' "$@"
    echo
    echo "echo \$? > $work/status"
    echo 'openbox --exit'
} >"$work/run"
chmod +x "$work/run"
HOME="$work" timeout 600 openbox --sm-disable --startup "$work/run" 2>"$work/openbox.log"
if [ ! -s "$work/status" ]; then
    echo "the program did not end under openbox:" >&2
    cat "$work/openbox.log" >&2
    exit 1
fi
exit "$(cat "$work/status")"

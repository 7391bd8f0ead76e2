#!/usr/bin/env bash
# Opens and saves the same files with two builds of bench/open_save_tool and compares the outputs byte
# for byte. Usage: compare_open_save.sh BEFORE_TOOL AFTER_TOOL FILE...
# The "This file saved on" comment line carries the time of the save and is left out of the comparison.
# Prints one line per file that differs or fails, and exits 1 when any did.
set -u
before_tool=$1
after_tool=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/before" "$work/after"
"$before_tool" "$work/before" "$@" 2>"$work/before.err"
"$after_tool" "$work/after" "$@" 2>"$work/after.err"
status=0
for file in "$@"; do
    name=$(basename "$file")
    if [ ! -f "$work/before/$name" ] && [ ! -f "$work/after/$name" ]; then
        continue  # fails to open or save with both builds alike
    fi
    if ! cmp -s <(grep -av '^COMMENT: This file saved on ' "$work/before/$name") \
                <(grep -av '^COMMENT: This file saved on ' "$work/after/$name"); then
        echo "differs: $file"
        status=1
    fi
done
if ! cmp -s "$work/before.err" "$work/after.err"; then
    echo "the failures differ:"
    diff "$work/before.err" "$work/after.err"
    status=1
fi
echo "$# files compared"
exit $status

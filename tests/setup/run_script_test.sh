#!/usr/bin/env bash
# The README's first command on a fresh clone and again on the second start: ./run must reach the
# program in its data folder both times, and refuse a data folder that is a file, with the reason.
# The build and the program are stand-ins, so this checks the script itself.
set -euo pipefail
repo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/clone/scripts" "$work/clone/build/bin"
cp "$repo/run" "$work/clone/run"
printf '#!/bin/sh\nexit 0\n' > "$work/clone/scripts/build.sh"
printf '#!/bin/sh\npwd > "%s/started-in"\n' "$work" > "$work/clone/build/bin/sermora"
chmod +x "$work/clone/scripts/build.sh" "$work/clone/build/bin/sermora"

for start in first second; do
  rm -f "$work/started-in"
  (cd "$work/clone" && ./run) || { echo "FAIL: ./run failed on the $start start"; exit 1; }
  [ "$(cat "$work/started-in")" = "$work/clone/data" ] ||
    { echo "FAIL: $start start ran in $(cat "$work/started-in")"; exit 1; }
done

(cd "$work/clone" && ./run "$work/elsewhere") && [ "$(cat "$work/started-in")" = "$work/elsewhere" ] ||
  { echo "FAIL: ./run DATA_DIR did not start in DATA_DIR"; exit 1; }

touch "$work/a-file"
if (cd "$work/clone" && ./run "$work/a-file") 2> "$work/err"; then
  echo "FAIL: ./run started with a file as its data folder"; exit 1
fi
grep -q 'is not a folder' "$work/err" || { echo "FAIL: no reason given: $(cat "$work/err")"; exit 1; }
echo "run script: all starts behaved"

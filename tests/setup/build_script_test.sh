#!/usr/bin/env bash
# scripts/build.sh after a configure that failed or was cut short (a cache without build files,
# say a -dev package found missing only then): the next run must configure again instead of
# failing at the build step every time; and a configured tree is not configured again. cmake
# and the package installer are stand-ins, so this checks the script itself.
set -euo pipefail
repo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/clone/scripts" "$work/tools"
cp "$repo/scripts/build.sh" "$work/clone/scripts/build.sh"
printf '#!/bin/sh\nexit 0\n' > "$work/clone/scripts/install-packages.sh"
# The stand-in cmake: a configure writes the cache first and the Makefile only when it gets
# through (FAIL_CONFIGURE=1 stops it between the two, as a missing package does); a build needs
# the Makefile.
cat > "$work/tools/cmake" <<'STANDIN'
#!/bin/sh
echo "$*" >> "$CMAKE_LOG"
case "$1" in
  -S) mkdir -p "$4"; touch "$4/CMakeCache.txt"
      [ "${FAIL_CONFIGURE:-0}" = 1 ] && { echo "stand-in: package missing" >&2; exit 1; }
      touch "$4/Makefile" ;;
  --build) [ -f "$2/Makefile" ] || { echo "stand-in: no Makefile in $2" >&2; exit 1; } ;;
esac
STANDIN
chmod +x "$work/tools/cmake" "$work/clone/scripts/install-packages.sh"
export PATH="$work/tools:$PATH" CMAKE_LOG="$work/cmake.log"
configures() { grep -c '^-S' "$CMAKE_LOG" || true; }

if FAIL_CONFIGURE=1 "$work/clone/scripts/build.sh" 2> "$work/err"; then
  echo "FAIL: build.sh succeeded although its configure failed"; exit 1
fi
[ -f "$work/clone/build/CMakeCache.txt" ] && [ ! -f "$work/clone/build/Makefile" ] ||
  { echo "FAIL: the stand-in did not leave a cache without build files"; exit 1; }

for run in second third; do
  "$work/clone/scripts/build.sh" 2> "$work/err" ||
    { echo "FAIL: build.sh failed on the $run run: $(cat "$work/err")"; exit 1; }
done
[ "$(configures)" = 2 ] ||
  { echo "FAIL: expected 2 configures (the failed one, then one), got:"; cat "$CMAKE_LOG"; exit 1; }

# A configure cut short after the build files went (only the cache copied over, say).
rm "$work/clone/build/Makefile"
"$work/clone/scripts/build.sh" 2> "$work/err" ||
  { echo "FAIL: build.sh did not configure a tree without build files: $(cat "$work/err")"; exit 1; }
[ "$(configures)" = 3 ] || { echo "FAIL: no configure for the missing build files"; exit 1; }
echo "build script: configures when the build files are missing, and only then"

#!/usr/bin/env bash
# Configures (when needed) and builds the project into build/. Extra arguments go to cmake at
# configure time.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"
"$top/scripts/install-packages.sh"
# A configure that failed or was cut short leaves a cache without build files (the Makefile, or
# build.ninja with Ninja); configuring again then picks up what was missing (a -dev package
# installed since) instead of every later build failing.
if [ ! -f "$build/CMakeCache.txt" ] || { [ ! -f "$build/Makefile" ] && [ ! -f "$build/build.ninja" ]; }; then
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
cmake --build "$build" -j "$(nproc)"

#!/usr/bin/env bash
# Configures (once) and builds the project into build/. Extra arguments go to cmake at configure time.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-packages.sh"
if [ ! -f "$top/build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
cmake --build "$top/build" -j "$(nproc)"

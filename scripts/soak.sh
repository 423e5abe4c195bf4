#!/usr/bin/env bash
# The long soak: eight stations on one catalog for SOAK_SECONDS (default 600), one of them killed
# and restarted at random moments, then every file verified and the stations' logs checked
# against the files. The 60-second version runs with the tests.
#
#   scripts/soak.sh [SECONDS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-${SOAK_SECONDS:-600}}
"$top/scripts/build.sh" >/dev/null
cmake --build "$top/build" --target soak_tests soak_station >/dev/null
SOAK_SECONDS=$seconds "$top/build/tests/soak_tests" --gtest_filter='Soak.*'

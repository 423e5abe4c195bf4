#!/usr/bin/env bash
# Runs every benchmark program of the build (build/bin/*_bench) one after another, so that they do
# not disturb each other's timings. Extra arguments go to each benchmark (e.g. --benchmark_filter=).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
shopt -s nullglob
benches=("$top"/build/bin/*_bench)
if [ ${#benches[@]} -eq 0 ]; then
  echo "bench: no benchmark programs in build/bin (is Google Benchmark installed?)" >&2
  exit 1
fi
for bench in "${benches[@]}"; do
  echo "== $(basename "$bench")"
  "$bench" "$@"
done

#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer in build-fuzz and runs each one for a bounded
# time, starting from its seed corpus in fuzz/<target>/seeds (new inputs collect in
# build-fuzz/corpus, findings in build-fuzz/findings). Prints executions and coverage per target.
#
#   scripts/fuzz.sh [--seconds N] [--jobs J] [--build-dir DIR] [TARGET...]
#     (default: 600 s each, all targets, in build-fuzz; a second run on the same folder waits)
#
# Exit status: 0 no findings, 1 a target found a crash, hang or sanitizer report (the reproducer
# is named), 77 clang with libFuzzer is not on this machine (the CTest test counts that as skipped).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-fuzz"
seconds=600
jobs=$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --build-dir) build=$2; shift 2 ;;
    -h|--help) sed -n 2,10p "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=(data_file key_file help_file csv_import input_decoder escp_stream)

# libFuzzer comes with clang's runtime package; without both there is nothing to run.
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
  > "$probe/probe.cpp"
if ! command -v clang++ >/dev/null 2>&1 ||
   ! clang++ -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1; then
  echo "fuzz: skipped, clang++ with libFuzzer (libclang-rt-14-dev) is not installed"
  exit 77
fi

# One run at a time per build folder: a second one would rebuild the targets and overwrite the
# logs under the first.
mkdir -p "$build"
exec 9>"$build/.fuzz.lock"
flock 9

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFUZZ=ON -DSANITIZE=ON \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link -fno-sanitize-recover=undefined" \
    >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
else
  # Again on a folder made before: a target added since is unknown to its makefiles until then.
  cmake -S "$top" -B "$build" >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/%/_fuzzer}" >"$build/build.log" 2>&1 ||
  { tail -50 "$build/build.log"; exit 1; }

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
run_one() {
  local target=$1
  local corpus="$build/corpus/$target" findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  # The target runs from its own scratch folder; TMPDIR keeps it off the source tree.
  "$build/bin/${target}_fuzzer" "$corpus" "$top/fuzz/$target/seeds" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$findings/" -print_final_stats=1 >"$build/$target.log" 2>&1
}

status=0
pids=()
names=()
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
  run_one "$target" &
  pids+=($!)
  names+=("$target")
done
printf '%-15s %12s %8s %8s %8s  %s\n' target executions exec/s coverage features result
for i in "${!pids[@]}"; do
  target=${names[$i]}
  log="$build/$target.log"
  result=ok
  wait "${pids[$i]}" || result=FINDING
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -ao 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  ft=$(grep -ao 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  printf '%-15s %12s %8s %8s %8s  %s\n' "$target" "${runs:-?}" "${speed:-?}" "${cov:-?}" \
    "${ft:-?}" "$result"
  if [ "$result" != ok ]; then
    status=1
    echo "---- $target: the last lines of $log"
    grep -av '^#[0-9]' "$log" | tail -40
    ls -1 "$build/findings/$target"/* 2>/dev/null | sed 's/^/reproducer: /'
  fi
done
exit $status

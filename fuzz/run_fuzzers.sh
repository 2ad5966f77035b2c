#!/usr/bin/env bash
# Runs every fuzz target for a while and prints, per target, its executions, coverage and
# findings; exits non-zero when any target found a crash, leak or timeout.
#   fuzz/run_fuzzers.sh [SECONDS] [NAME-PATTERN]   (default 20 seconds each, all targets)
# Builds the "fuzz" preset first. Seeds come from fuzz/corpus/NAME/ (copied, so the committed
# corpus only changes by hand), dictionaries from fuzz/dictionaries/NAME.dict when present, and
# findings are kept in build/fuzz/findings/NAME/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-20}
pattern=${2:-}
jobs=$(nproc 2>/dev/null || echo 4)
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=true
if command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" >/dev/null

# The same leak suppressions as the sanitizer tests (fontconfig's and Mesa's known leaks).
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

work=build/fuzz/runs
findings=build/fuzz/findings
rm -rf "$work"
mkdir -p "$work" "$findings"
status=0
printf '%-36s %12s %8s %8s  %s\n' target executions coverage features findings
for seeds in fuzz/corpus/*/; do
  name=$(basename "$seeds")
  [[ -n "$pattern" && ! "$name" =~ $pattern ]] && continue
  binary=build/fuzz/fuzz/$name
  [[ -x "$binary" ]] || { printf '%-36s (not built)\n' "$name"; continue; }
  corpus=$work/$name
  mkdir -p "$corpus" "$findings/$name"
  cp -r "$seeds". "$corpus/"
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
    -artifact_prefix="$findings/$name/")
  [[ -f fuzz/dictionaries/$name.dict ]] && args+=(-dict="fuzz/dictionaries/$name.dict")
  log=$work/$name.log
  set +e
  "$binary" "${args[@]}" "$corpus" >"$log" 2>&1
  code=$?
  set -e
  executions=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*' || true)
  features=$(grep -o 'ft: [0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*' || true)
  found=$(find "$findings/$name" -type f | wc -l)
  printf '%-36s %12s %8s %8s  %s\n' "$name" "${executions:-?}" "${coverage:-?}" \
    "${features:-?}" "$found"
  if [[ $code -ne 0 || $found -ne 0 ]]; then
    status=1
    echo "  $name failed (exit $code); its log: $log" >&2
    grep -m 5 -E 'ERROR|SUMMARY|Test unit written' "$log" >&2 || true
  fi
done
exit $status

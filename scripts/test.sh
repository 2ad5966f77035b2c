#!/usr/bin/env bash
# Installs what is missing, builds the debug preset (warnings as errors) and runs every test.
#   ./scripts/test.sh          the whole suite (GUI tests run in a virtual X display)
#   ./scripts/test.sh --asan   the same under AddressSanitizer and UndefinedBehaviorSanitizer
# Extra arguments after the preset flag go to ctest (e.g. -L render, -R Url).
set -euo pipefail
cd "$(dirname "$0")/.."

preset=debug
if [ "${1:-}" = "--asan" ]; then
  preset=asan
  shift
fi

./scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 4)
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"

log=$(mktemp)
trap 'rm -f "$log"' EXIT
# One virtual display for the whole run; offscreen rendering uses EGL and needs none.
set +e
xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" \
  ctest --preset "$preset" -j "$jobs" --timeout 600 "$@" </dev/null 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
set -e
summary=$(grep -E '[0-9]+% tests passed' "$log" | tail -n 1 || true)
echo
echo "${summary:-ctest printed no summary}"
if [ "$status" -ne 0 ] || ! grep -q ' 0 tests failed' <<<"$summary"; then
  exit 1
fi

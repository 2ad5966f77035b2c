#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the viewer.
#   ./scripts/run.sh [FILE]    with no file, the bundled sample model opens
# Until the desktop application is built, it shows what the viewer core makes of the file
# instead: vf-inspect's report, and a thumbnail written by vf-render.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 4)"

bin="$root/build/release"
if [ $# -eq 0 ] && [ -f "$root/samples/sample.stl" ]; then set -- "$root/samples/sample.stl"; fi
if [ -x "$bin/app/vistaform" ]; then
  exec "$bin/app/vistaform" "$@"
fi
if [ -x "$bin/tools/vf-view" ] && [ $# -ge 1 ]; then
  echo "run.sh: the desktop application is not built yet; opening $1 in the viewer harness (vf-view)."
  exec "$bin/tools/vf-view" "$1"
fi
if [ -x "$bin/tools/vf-render" ] && [ $# -ge 1 ]; then
  out="$bin/vistaform-preview.png"
  echo "run.sh: the desktop application is not built yet. Showing what the viewer core reads"
  echo "        from $1 and rendering its thumbnail instead."
  echo
  "$bin/tools/vf-inspect" "$1" || true
  echo
  "$bin/tools/vf-render" -s 512 "$1" "$out"
  echo "run.sh: open $out to see the rendered model."
  exit 0
fi
echo "run.sh: the desktop application is not built yet; nothing to start." >&2
exit 1

#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the viewer.
#   ./scripts/run.sh [FILE]    with no file, the bundled sample model opens
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 4)"

bin="$root/build/release"
if [ -x "$bin/app/vistaform" ]; then
  if [ $# -eq 0 ] && [ -f "$root/samples/sample.stl" ]; then set -- "$root/samples/sample.stl"; fi
  exec "$bin/app/vistaform" "$@"
fi
echo "run.sh: the desktop application is not built yet; nothing to start." >&2
exit 1

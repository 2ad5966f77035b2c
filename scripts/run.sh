#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the viewer.
#   ./scripts/run.sh [FILE|URL]...    with no file, the bundled sample model opens
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 4)" --target vistaform vf_core_resource_bundle

if [ $# -eq 0 ]; then set -- "$root/samples/sample.stl"; fi
exec "$root/build/release/app/vistaform" "$@"

#!/usr/bin/env bash
# The layering check on small made-up trees: a clean tree passes, and each kind of fault is
# reported with its file and line.
set -euo pipefail
check="$1"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

put() {
  mkdir -p "$(dirname "$tree/$1")"
  printf '%s\n' "$2" >"$tree/$1"
}

put CMakeLists.txt 'set(VF_SOURCE_FOLDERS
  platform/base
  core/viewer
  core/threemf
  core/registry  # comment
  ui
  app
)'
put platform/base/base.h '#pragma once
#include <vector>'
put core/viewer/viewer.h '#include "platform/base/base.h"
#include "detail/helper.h"'
put core/viewer/detail/helper.h '#pragma once'
put core/threemf/reader.cpp '#include "core/viewer/viewer.h"'
put core/registry/registry.cpp '#include "core/threemf/reader.cpp"'
put ui/view.cpp '#include <QWidget>
#include "core/registry/registry.cpp"'
put app/main.cpp '#include "ui/view.cpp"'
put tests/core/threemf/reader_test.cpp '#include "core/threemf/reader.cpp"
#include "tests/support/helper.h"'
put tests/support/helper.h '#include "app/main.cpp"'
put core/viewer/CMakeLists.txt 'add_library(x STATIC viewer.h)'

"$check" "$tree" >/dev/null || { echo "a clean tree failed"; exit 1; }

put platform/base/up.cpp '#include "core/viewer/viewer.h"'
put core/viewer/qt.cpp '#include <QtCore/qobject.h>'
put core/threemf/later.cpp '#include "core/registry/registry.cpp"'
put core/registry/ui.cpp '#include "ui/view.cpp"'
put ui/app.cpp '#include "app/main.cpp"'
put tests/platform/base/test.cpp '#include "core/viewer/viewer.h"'
put core/threemf/CMakeLists.txt 'target_link_libraries(x PRIVATE Qt6::Gui)'

set +e
out=$("$check" "$tree" 2>/dev/null)
status=$?
set -e
[ "$status" -eq 1 ] || { echo "faults not reported (exit $status)"; exit 1; }
expected=(
  'platform/base/up.cpp:1: #include "core/viewer/viewer.h": platform/ includes the higher layer core/'
  'core/viewer/qt.cpp:1: #include <QtCore/qobject.h>: Qt header below ui/'
  'core/threemf/later.cpp:1: #include "core/registry/registry.cpp": core/threemf includes core/registry, which is listed after it'
  'core/registry/ui.cpp:1: #include "ui/view.cpp": core/ includes the higher layer ui/'
  'ui/app.cpp:1: #include "app/main.cpp": ui/ includes the higher layer app/'
  'tests/platform/base/test.cpp:1: #include "core/viewer/viewer.h": platform/ includes the higher layer core/'
  'core/threemf/CMakeLists.txt:1: Qt used below ui/'
)
for line in "${expected[@]}"; do
  grep -qxF "$line" <<<"$out" || { echo "missing: $line"; echo "got:"; echo "$out"; exit 1; }
done
[ "$(wc -l <<<"$out")" -eq "${#expected[@]}" ] || { echo "unexpected faults:"; echo "$out"; exit 1; }
echo "check-layers reports every fault"

#!/usr/bin/env bash
# install_test.sh BUILD_DIR: `cmake --install` into a fresh prefix puts the application, its
# desktop entry (which must validate), the MIME package (which must compile), the icons and
# the core resources in place, and the installed program runs from there.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
for file in \
  bin/vistaform \
  bin/vistaform-thumbnailer \
  bin/vistaform-preview \
  share/applications/vistaform-preview.desktop \
  share/thumbnailers/vistaform.thumbnailer \
  share/applications/vistaform.desktop \
  share/mime/packages/vistaform.xml \
  share/icons/hicolor/48x48/apps/vistaform.png \
  share/icons/hicolor/128x128/apps/vistaform.png \
  share/icons/hicolor/256x256/apps/vistaform.png \
  share/icons/hicolor/scalable/apps/vistaform.svg \
  "share/vistaform/VistaformCore_VistaformCore.bundle/Camera Top Face.png"; do
  if [ ! -e "$prefix/$file" ]; then
    echo "install_test: $file was not installed" >&2
    exit 1
  fi
done
desktop-file-validate "$prefix/share/applications/vistaform.desktop"
desktop-file-validate "$prefix/share/applications/vistaform-preview.desktop"
update-mime-database "$prefix/share/mime"
# The thumbnailer entry names the installed program by its absolute path, and lists every type
# the desktop entry opens.
grep -qx "TryExec=$prefix/bin/vistaform-thumbnailer" "$prefix/share/thumbnailers/vistaform.thumbnailer"
grep -qx "Exec=$prefix/bin/vistaform-thumbnailer -s %s %i %o" "$prefix/share/thumbnailers/vistaform.thumbnailer"
for type in $(sed -n 's/^MimeType=//p' "$prefix/share/applications/vistaform.desktop" | tr ';' ' '); do
  case $type in x-scheme-handler/*) continue ;; esac
  grep -q "^MimeType=.*$type;" "$prefix/share/thumbnailers/vistaform.thumbnailer" ||
    { echo "install_test: the thumbnailer entry lacks $type" >&2; exit 1; }
done
grep -q 'model/x-ply' "$prefix/share/mime/types"
# The installed program runs, in a home of its own.
mkdir -p "$prefix/home/runtime" && chmod 700 "$prefix/home/runtime"
HOME="$prefix/home" XDG_CONFIG_HOME="$prefix/home/config" XDG_DATA_HOME="$prefix/home/data" \
  XDG_RUNTIME_DIR="$prefix/home/runtime" QT_QPA_PLATFORM=offscreen \
  "$prefix/bin/vistaform" --version | grep -q '^Vistaform '
echo "install_test: everything in place under the prefix"

#!/usr/bin/env bash
# gnome_thumbnail_factory_test.sh BUILD_DIR: installs the build under /usr/local as a package
# would, seen only inside a private mount namespace, and has GNOME's thumbnail factory
# thumbnail a sample of every format through it. Exits 77 (skipped) where the machine cannot
# make a mount namespace or lacks the factory.
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
if ! unshare -m true 2>/dev/null; then
  echo "gnome_thumbnail_factory_test: cannot create a mount namespace here; skipped"
  exit 77
fi
if ! /usr/bin/python3 -c "import gi; gi.require_version('GnomeDesktop', '3.0')" 2>/dev/null ||
   ! command -v bwrap >/dev/null; then
  echo "gnome_thumbnail_factory_test: GNOME's thumbnail factory or bubblewrap is missing; skipped"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr/local >/dev/null
"$here/thumbnail_samples.py" write "$scratch/samples"
mkdir -p "$scratch/home"
# The factory finds thumbnailers and MIME types through XDG_DATA_DIRS, remembers failures in
# the home folder, and runs the thumbnailer by the absolute path of its entry.
unshare -m /bin/bash -euo pipefail -c '
  mount --make-rprivate /
  mount --bind "$1/root/usr/local" /usr/local
  update-mime-database /usr/local/share/mime
  grep -q "^Exec=/usr/local/bin/vistaform-thumbnailer " /usr/local/share/thumbnailers/vistaform.thumbnailer
  env -i PATH=/usr/bin:/bin HOME="$1/home" XDG_DATA_DIRS=/usr/local/share:/usr/share \
    XDG_CACHE_HOME="$1/home/.cache" /usr/bin/python3 "$2/gnome_thumbnail_factory.py" "$1/samples"
' bash "$scratch" "$here"

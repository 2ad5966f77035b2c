#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Vistaform needs.
# Idempotent and non-interactive: packages already present are not touched, and the
# package index is refreshed only when something is missing.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang clang-format
  # repository checks (scripts/check-layers.py)
  python3
  # test and benchmark frameworks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # scene graph, renderer, offscreen EGL (Mesa llvmpipe works with no GPU and no X server)
  libglm-dev libepoxy-dev libegl-dev libgl-dev libegl-mesa0 libgl1-mesa-dri mesa-utils-bin
  # text geometry
  libfreetype-dev libfontconfig-dev libglu1-mesa-dev fonts-dejavu-core
  # importers, images, archives, documents
  libtinyobjloader-dev libpng-dev libjpeg62-turbo-dev libgif-dev libwebp-dev
  libzip-dev libpugixml-dev libexpat1-dev libsimdjson-dev libmd4c-dev libfast-float-dev
  libicu-dev zlib1g-dev
  # concurrency, networking
  libtbb-dev libcurl4-openssl-dev
  # desktop application
  qt6-base-dev libqt6opengl6-dev qt6-qpa-plugins libxkbcommon-dev
  # running GUI tests headless and validating desktop files
  xvfb xauth xfonts-base desktop-file-utils shared-mime-info libglib2.0-bin
  # the thumbnailer test: GNOME's own thumbnail factory, which runs thumbnailers in bubblewrap
  bubblewrap gir1.2-gnomedesktop-3.0 python3-gi
  # benchmark peers (benchmarks only; never linked into the deliverables)
  libassimp-dev lib3mf-dev libdxflib-dev f3d
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${#missing[@]} package(s): ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null

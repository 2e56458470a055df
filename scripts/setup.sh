#!/usr/bin/env bash
# Installs every build and test dependency from Debian packages. Safe to run again:
# packages already present are left alone and nothing is downloaded for them.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  zlib1g-dev libpng-dev libboost-locale-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  gettext pngcrush optipng zopfli pngquant time
  xvfb xauth x11-utils fonts-dejavu-core
  qt6-svg-dev
  adwaita-icon-theme ukui-wallpapers
  desktop-file-utils appstream man-db libxml2-utils shared-mime-info bash-completion file
  dpkg-dev lintian
  clang libclang-rt-14-dev clang-format clang-tidy
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all dependencies present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

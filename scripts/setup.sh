#!/usr/bin/env bash
# Installs every build and test dependency from Debian packages, and the pinned npm package
# the VKP reader is tested against. Safe to run again: what is already present is left alone
# and nothing is downloaded for it.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache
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

# node and npm run the peer VKP parser of the differential test. A node that came from
# elsewhere (with its own npm) is kept.
if ! command -v node > /dev/null || ! command -v npm > /dev/null; then
  packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all dependencies present"
else
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The peer VKP parser, exactly as tests/peer/package-lock.json pins it, without running any
# script of its packages. Installed again only when the lock file changed.
peer=$(cd "$(dirname "$0")/../tests/peer" && pwd)
if [ ! -f "$peer/node_modules/.package-lock.json" ] || [ "$peer/package-lock.json" -nt "$peer/node_modules/.package-lock.json" ]; then
  echo "setup: installing the peer VKP parser into tests/peer"
  (cd "$peer" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
fi

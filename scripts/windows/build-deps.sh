#!/usr/bin/env bash
# Builds what the Windows programs link and bundle, for x86_64-w64-mingw32, from Debian's
# own source packages (apt-get source; nothing comes from anywhere else), into the folder
# that env.sh names (~/.cache/glyphsmith/mingw64-qt…-boost…): zlib, libpng, GoogleTest,
# Boost.Locale, a static Qt (Core, Gui, Widgets, Test) and the picture tools zopflipng,
# optipng, pngcrush and pngquant as .exe files. Installs the cross compilers, Wine and
# NSIS first. Safe to run again: a part already built from the same Debian source version
# and the same recipe is left alone. Prints what it built and how long each part took.
#   scripts/windows/build-deps.sh [PART...]      (default: every part, in order)
# Parts: zlib libpng googletest boost qt zopfli optipng pngcrush pngquant
# JOBS (scripts/common.sh) sets how many jobs every make, ninja and b2 below runs at once.
# Everything is in functions and main runs last: bash reads a script as it goes, and a
# Qt build lasts long enough for the script to be edited meanwhile.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=env.sh
. "$here/scripts/windows/env.sh"
prefix=$GLYPHSMITH_MINGW_PREFIX
sources=$glyphsmith_cache/src
work=$glyphsmith_cache/build
stamps=$prefix/.stamps
triple=x86_64-w64-mingw32
cc=$triple-gcc-posix
# shellcheck source=../common.sh
. "$here/scripts/common.sh"
all_parts=(zlib libpng googletest boost qt zopfli optipng pngcrush pngquant)
# The picture tools are left out where the archive serves no source of them: the
# programs work without them.
picture_tools=" zopfli optipng pngcrush pngquant "
toolchain=$prefix/share/mingw-w64-x86_64.cmake
cmake_cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DGLYPHSMITH_MINGW_PREFIX="$prefix"
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$prefix")
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
declare -A src
summary=()

# The Linux build (its VKP reader checks the Windows programs' patches) and the tools
# that build and run for Windows.
install_tools() {
  "$here/scripts/setup.sh"
  local tools=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
    wine64 fonts-wine nsis icoutils zip unzip dpkg-dev qt6-base-dev-tools cmake ninja-build make bison
    x11-apps netpbm python3)
  local missing=() p
  for p in "${tools[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2> /dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "build-deps: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" > /dev/null
  fi
}

# Source packages come from the same archives as the installed ones: a deb-src entry
# beside every deb entry, added once.
add_source_entries() {
  if grep -rqs -e '^Types:.*deb-src' -e '^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return
  fi
  echo "build-deps: adding deb-src entries for the archives this machine installs from"
  local entries f
  entries=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[ \t]*deb[ \t]*(\n|$)/ { sub(/Types:[ \t]*deb/, "Types: deb-src"); print }' "$f"
  done > "$entries"
  "${sudo_cmd[@]}" install -m 644 "$entries" /etc/apt/sources.list.d/glyphsmith-deb-src.sources
  if [ -e /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list > "$entries"
    if [ -s "$entries" ]; then
      "${sudo_cmd[@]}" install -m 644 "$entries" /etc/apt/sources.list.d/glyphsmith-deb-src.list
    fi
  fi
  rm -f "$entries"
  "${sudo_cmd[@]}" apt-get update -qq
}

# The Debian source package PKG unpacked under $sources, once; sets src_dir and
# src_version. VERSION, if given, is the one taken; otherwise the newest version the
# archive both lists and serves (a mirror may list a security update's source without
# serving it). Where the archive serves a version's upstream tarball but not Debian's
# changes to it, that tarball is the last resort, and src_version says so.
newest_first() {
  local i j version
  local -n list=$1
  for ((i = 1; i < ${#list[@]}; i++)); do
    for ((j = i; j > 0; j--)); do
      dpkg --compare-versions "${list[j]}" gt "${list[j - 1]}" || break
      version=${list[j]}
      list[j]=${list[j - 1]}
      list[j - 1]=$version
    done
  done
}

fetch_upstream_tarball() {
  local pkg=$1 version=$2 dest=$3 uri file hash
  # Each line: 'URI' FILE SIZE HASH; apt-helper checks the file against the hash, which
  # the archive's signed index gave.
  while read -r uri file _ hash; do
    case $file in *.orig.tar.*) ;; *) continue ;; esac
    /usr/lib/apt/apt-helper download-file "${uri//\'/}" "$dest/$file" "$hash" > /dev/null 2>&1 || return 1
    tar -xf "$dest/$file" -C "$dest"
    return 0
  done < <(apt-get source --only-source --print-uris -qq "$pkg=$version" 2> /dev/null | grep "^'")
  return 1
}

fetch_source() {
  local pkg=$1 want=${2:-} version dest
  local -a versions
  if [ -n "$want" ]; then
    versions=("$want")
  else
    mapfile -t versions < <(apt-cache showsrc --only-source "$pkg" 2> /dev/null | awk '/^Version:/ { print $2 }' | sort -u)
    [ ${#versions[@]} -gt 0 ] || { echo "build-deps: no source package $pkg in the archive" >&2; return 1; }
    newest_first versions
  fi
  for version in "${versions[@]}" "upstream:${versions[0]}"; do
    case $version in
      upstream:*)
        version=${version#upstream:}
        src_version="${pkg}_${version#*:} (upstream tarball)"
        dest=$sources/${pkg}_${version#*:}.upstream
        ;;
      *)
        src_version=${pkg}_${version#*:}
        dest=$sources/$src_version
        ;;
    esac
    if [ ! -e "$dest/.unpacked" ]; then
      rm -rf "$dest"
      mkdir -p "$dest"
      local ok=no
      case $dest in
        *.upstream)
          if fetch_upstream_tarball "$pkg" "$version" "$dest"; then
            ok=yes
            echo "build-deps: the archive does not serve Debian's changes to $pkg $version: built from its upstream tarball"
          fi
          ;;
        *) (cd "$dest" && apt-get source --only-source -qq "$pkg=$version" > "$dest.log" 2>&1) && ok=yes ;;
      esac
      if [ $ok = no ]; then
        echo "build-deps: $src_version is listed but not served"
        rm -rf "$dest"
        continue
      fi
      touch "$dest/.unpacked"
      echo "build-deps: fetched $src_version"
    fi
    src_dir=$(find "$dest" -mindepth 1 -maxdepth 1 -type d | head -n 1)
    return
  done
  echo "build-deps: the archive serves no source of $pkg${want:+ $want}" >&2
  return 1
}

# A source tree's licence texts, kept with the prefix for the packages that bundle them.
keep_licences() {
  local name=$1
  shift
  mkdir -p "$prefix/licences/$name"
  for f in "$@"; do cp "$f" "$prefix/licences/$name/"; done
}

# The Debian source package files (.dsc and tarballs) a part was built from, kept with
# the prefix for the sources download: the corresponding source of what is under the GNU
# GPL or LGPL.
keep_source() {
  local dir=${src[$1]%/*}
  rm -rf "$prefix/sources/$1"
  mkdir -p "$prefix/sources/$1"
  find "$dir" -maxdepth 1 -type f ! -name .unpacked -exec cp {} "$prefix/sources/$1/" \;
}

build_zlib() {
  cp -a "${src[zlib]}/." "$1/"
  (cd "$1" && CHOST=$triple CC=$cc AR=$triple-ar RANLIB=$triple-ranlib ./configure --static --prefix="$prefix")
  make -C "$1" -j "$JOBS" install
  keep_licences zlib "${src[zlib]}/debian/copyright"
}

build_libpng() {
  cmake -S "${src[libpng1.6]}" -B "$1" "${cmake_cross[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_EXECUTABLES=ON
  cmake --build "$1"
  cmake --install "$1"
  keep_licences libpng "${src[libpng1.6]}/LICENSE"
}

build_googletest() {
  cmake -S "${src[googletest]}" -B "$1" "${cmake_cross[@]}" -Dgtest_disable_pthreads=ON -DINSTALL_GTEST=ON
  cmake --build "$1"
  cmake --install "$1"
}

build_boost() {
  # b2 itself runs here; what it builds is for Windows. Boost.Locale on Windows uses the
  # system's own locale support (winapi) and the C++ library's, not ICU or iconv.
  cp -a "${src[boost$glyphsmith_boost_version]}/." "$1/"
  # Debian's tarball leaves out b2's generated parser; made here as Debian's build does.
  (cd "$1/tools/build" && bison -y -d -o src/engine/jamgram.cpp src/engine/jamgram.y)
  (cd "$1" && ./bootstrap.sh --with-libraries=locale > bootstrap.log 2>&1) || { cat "$1/bootstrap.log"; exit 1; }
  echo "using gcc : mingw : $triple-g++-posix ;" > "$1/user-config.jam"
  (cd "$1" && ./b2 -j "$JOBS" -q --user-config=user-config.jam toolset=gcc-mingw target-os=windows \
    address-model=64 architecture=x86 threadapi=win32 variant=release link=static runtime-link=shared \
    --layout=system --with-locale boost.locale.icu=off boost.locale.iconv=off boost.locale.winapi=on \
    --prefix="$prefix" install > b2.log 2>&1) || { tail -n 40 "$1/b2.log"; exit 1; }
  keep_licences boost "${src[boost$glyphsmith_boost_version]}/LICENSE_1_0.txt"
}

build_qt() {
  # Shared: the programs load Qt's DLLs, which a user may replace with another build of
  # the same Qt (LGPL-3.0). SQL, network and D-Bus are not used. The tablet header is not
  # in Debian's tarball. The Windows platform plugin of this version needs OpenGL to
  # compile, and links the DirectWrite font database, which QtGui has only with Direct2D
  # on. zlib and libpng are the ones built above, linked into Qt's DLLs.
  cmake -S "${src[qt6-base]}" -B "$1" "${cmake_cross[@]}" -DBUILD_SHARED_LIBS=ON -DCMAKE_INSTALL_PREFIX="$prefix/qt" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_vulkan=OFF \
    -DFEATURE_tabletevent=OFF -DINPUT_opengl=desktop -DFEATURE_jpeg=OFF -DFEATURE_icu=OFF \
    -DFEATURE_zstd=OFF -DFEATURE_androiddeployqt=OFF -DFEATURE_system_zlib=ON -DFEATURE_system_png=ON -DFEATURE_system_pcre2=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_doubleconversion=OFF \
    > "$1/configure.log" 2>&1 || { tail -n 60 "$1/configure.log"; exit 1; }
  cmake --build "$1"
  cmake --install "$1" > /dev/null
  keep_licences qt "${src[qt6-base]}"/LICENSES/*.txt "${src[qt6-base]}/debian/copyright"
  keep_source qt6-base
}

build_zopfli() {
  cmake -S "${src[zopfli]}" -B "$1" "${cmake_cross[@]}" -DZOPFLI_BUILD_SHARED=OFF -DCMAKE_EXE_LINKER_FLAGS=-static
  cmake --build "$1" --target zopflipng
  cp "$1/zopflipng.exe" "$prefix/bin/"
  keep_licences zopfli "${src[zopfli]}/COPYING"
}

# The tools below have hand-made makefiles; their few sources are compiled directly,
# against the zlib and libpng built above, each into one self-contained .exe.
link_tool() {
  local exe=$1
  shift
  "$cc" -O2 -static -I"$prefix/include" -o "$prefix/bin/$exe" "$@" -L"$prefix/lib" -lpng16 -lz -lm
}

build_optipng() {
  local s=${src[optipng]}/src
  link_tool optipng.exe -I"$s/opngreduc" -I"$s/pngxtern" -I"$s/gifread" -I"$s/pnmio" -I"$s/minitiff" \
    -I"$s/cexcept" "$s"/optipng/*.c "$s"/opngreduc/*.c "$s"/pngxtern/*.c "$s"/gifread/*.c \
    "$s"/pnmio/*.c "$s"/minitiff/*.c
  keep_licences optipng "${src[optipng]}/LICENSE.txt"
}

build_pngcrush() {
  link_tool pngcrush.exe "${src[pngcrush]}/pngcrush.c"
  keep_licences pngcrush "${src[pngcrush]}/LICENSE"
}

build_pngquant() {
  # The library's own sources only: its example.c is a separate program that needs lodepng.
  local lib=${src[libimagequant]} app=${src[pngquant]} f lib_sources=()
  for f in "$lib"/*.c; do
    [ "$(basename "$f")" = example.c ] || lib_sources+=("$f")
  done
  link_tool pngquant.exe -std=c99 -DNDEBUG -I"$lib" "$app"/pngquant.c "$app"/rwpng.c "$app"/pngquant_opts.c \
    "${lib_sources[@]}"
  keep_licences libimagequant "$lib/COPYRIGHT"
  keep_licences pngquant "$app/COPYRIGHT"
  keep_source libimagequant
  keep_source pngquant
}

# build_part PART RECIPE SOURCE[=VERSION]...: fetches the source packages, then builds the
# part in $work unless its stamp shows the same sources and recipe. RECIPE is raised by
# hand when a part's build options change.
build_part() {
  local part=$1 recipe=$2 built_from="" source
  shift 2
  for source in "$@"; do
    if ! fetch_source "${source%%=*}" "$(case $source in *=*) echo "${source#*=}" ;; esac)"; then
      if [[ $picture_tools == *" $part "* ]]; then
        summary+=("$(printf '%-11s %-44s not built: the archive serves no source' "$part" "${source%%=*}")")
        touch "$stamps/$part.unavailable"
        return
      fi
      exit 1
    fi
    src[${source%%=*}]=$src_dir
    built_from+="${built_from:+, }$src_version"
  done
  rm -f "$stamps/$part.unavailable"
  if [ "$(cat "$stamps/$part" 2> /dev/null)" = "$built_from; $recipe" ]; then
    summary+=("$(printf '%-11s %-44s already built' "$part" "$built_from")")
    return
  fi
  echo "build-deps: building $part from $built_from"
  # No stamp while the part is rebuilt: a build stopped halfway leaves the prefix
  # incomplete, not marked with the former build.
  rm -f "$stamps/$part"
  local start=$SECONDS dir=$work/$part
  rm -rf "$dir"
  mkdir -p "$dir"
  # In the background, so that a failing command stops the part (set -e does not apply
  # to a function run as the left side of ||).
  "build_$part" "$dir" > "$work/$part.log" 2>&1 &
  wait $! || { tail -n 60 "$work/$part.log"; exit 1; }
  echo "$built_from; $recipe" > "$stamps/$part"
  rm -rf "$dir"
  local took=$((SECONDS - start))
  summary+=("$(printf '%-11s %-44s built in %dm%02ds' "$part" "$built_from" $((took / 60)) $((took % 60)))")
}

main() {
  local parts=("${@:-${all_parts[@]}}") part host complete=yes
  install_tools
  add_source_entries
  mkdir -p "$prefix/bin" "$prefix/include" "$prefix/lib" "$prefix/share" "$stamps" "$work"
  # The parts keep their own copy of the toolchain file: the installed Qt records its path.
  cp "$here/cmake/mingw-w64-x86_64.cmake" "$toolchain"
  # Every program and Qt's DLLs load one copy of GCC's runtime and MinGW-w64's threads,
  # shipped beside them (as DLLs, for the process to share one heap of thread storage).
  local dll
  for dll in libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll; do
    cp "$("$triple-g++-posix" -print-file-name="$dll")" "$prefix/bin/"
  done
  keep_licences mingw-w64 /usr/share/doc/mingw-w64-x86-64-dev/copyright
  keep_licences gcc-runtime /usr/share/doc/gcc-mingw-w64-base/copyright
  rm -f "$glyphsmith_prefix_done"
  for part in "${parts[@]}"; do
    case $part in
      zlib) build_part zlib 1 zlib ;;
      libpng) build_part libpng 1 libpng1.6 ;;
      googletest) build_part googletest 1 googletest ;;
      boost) build_part boost 2 "boost$glyphsmith_boost_version" ;;
      qt)
        host=$(dpkg-query -W -f='${source:Version}' qt6-base-dev-tools)
        case $host in "$glyphsmith_qt_version"*) ;; *)
          echo "build-deps: the host's Qt tools are $host, not $glyphsmith_qt_version" >&2
          exit 1
          ;;
        esac
        build_part qt 3 "qt6-base=$host"
        ;;
      zopfli) build_part zopfli 2 zopfli ;;
      optipng) build_part optipng 1 optipng ;;
      pngcrush) build_part pngcrush 1 pngcrush ;;
      pngquant) build_part pngquant 2 libimagequant pngquant ;;
      *)
        echo "build-deps: no part $part (parts: ${all_parts[*]})" >&2
        exit 1
        ;;
    esac
  done

  for part in "${all_parts[@]}"; do
    [ -e "$stamps/$part" ] || [ -e "$stamps/$part.unavailable" ] || complete=no
  done
  if [ $complete = yes ]; then touch "$glyphsmith_prefix_done"; fi
  echo "build-deps: $prefix"
  printf '  %s\n' "${summary[@]}"
}

main "$@"; exit

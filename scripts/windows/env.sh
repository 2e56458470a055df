# Sourced by the scripts of this folder: where the libraries and tools built for Windows
# live, and the versions that name that folder. The Qt version must equal the host's Qt
# tools (qt6-base-dev-tools), which build the cross-built Qt's code generators' output.
# shellcheck shell=bash disable=SC2034  # the variables are for the scripts that source this
glyphsmith_qt_version=6.4.2
glyphsmith_boost_version=1.74
glyphsmith_cache=${XDG_CACHE_HOME:-$HOME/.cache}/glyphsmith
export GLYPHSMITH_MINGW_PREFIX=${GLYPHSMITH_MINGW_PREFIX:-$glyphsmith_cache/mingw64-qt$glyphsmith_qt_version-boost$glyphsmith_boost_version}
# Complete when build-deps.sh has built every part into it.
glyphsmith_prefix_done=$GLYPHSMITH_MINGW_PREFIX/.complete
glyphsmith_wine=/usr/lib/wine/wine64
glyphsmith_wineserver=/usr/lib/wine/wineserver

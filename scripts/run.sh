#!/usr/bin/env bash
# Installs the dependencies, builds, makes the demo firmware and starts the program on
# it. Without a display it says so and shows the command line at work instead.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
"$here/scripts/build.sh" "$here/build"
bin="$here/build/bin"
demo="$here/build/demo"
"$bin/glyphsmith-cli" make-demo "$demo" --force > /dev/null
# An older run put the demo's names file beside the program, where it would be read in
# place of the user's own: it goes.
rm -f "$bin/IconsHash.xml"

if [ -x "$bin/glyphsmith" ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # The demo runs with settings of its own (its names file among them), so that neither
  # it nor the demo's names reach the user's own settings.
  export XDG_CONFIG_HOME="$here/build/demo-settings"
  exec "$bin/glyphsmith" --names "$demo/IconsHash.xml" "$demo/demo_MAIN.raw"
fi

if [ -x "$bin/glyphsmith" ]; then
  echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset): showing the command line instead."
fi
echo
echo "== glyphsmith-cli info $demo/demo_MAIN.raw --names $demo/IconsHash.xml"
"$bin/glyphsmith-cli" info "$demo/demo_MAIN.raw" --names "$demo/IconsHash.xml"
echo
echo "== glyphsmith-cli list $demo/demo_MAIN.mbn --names $demo/IconsHash.xml (first rows)"
# sed reads the whole listing: head would break its pipe and stop the script
"$bin/glyphsmith-cli" list "$demo/demo_MAIN.mbn" --names "$demo/IconsHash.xml" | sed -n 1,12p
echo
echo "== glyphsmith-cli export-all $demo/demo_MAIN.raw $demo/exported --force"
"$bin/glyphsmith-cli" export-all "$demo/demo_MAIN.raw" "$demo/exported" --force

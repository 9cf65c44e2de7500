#!/usr/bin/env bash
# Renders the editor under Xvfb (1280 x 1024) into OUT_DIR as PNGs (default size; a large size,
# which the size rules shrink to 1270 x 423 on that screen; the about
# overlay, the update notice, the freezer window, the preferences window in each language, the
# footer with MIDI on and in learn mode, the tips page in each language, the presets browser and
# the save window over sample banks, the header with its arrows and its presets menu, the save
# confirmation, also in the smallest editor) and prints the opening times and an idle editor's
# cost.
# Usage: scripts/screenshot.sh OUT_DIR [--idle-seconds N]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELMORA_BUILD_DIR:-$root/build}"
[ $# -ge 1 ] || { echo "usage: $0 OUT_DIR [--idle-seconds N]" >&2; exit 2; }
out="$(mkdir -p "$1" && cd "$1" && pwd)"
shift

"$root/scripts/build.sh" velmora-screenshot >/dev/null

# A throw-away home: the user's presets and preferences are never touched.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
HOME="$scratch" HALVEX_FOLDERS_ROOT="$scratch/folders" \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bin/velmora-screenshot" "$out" "$@"

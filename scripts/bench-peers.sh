#!/usr/bin/env bash
# Installs the peer LV2 plug-ins that bench/velmora_peers times against ours (Debian's
# calf-plugins and guitarix-lv2, plus lv2ls to list their URIs), builds the VST3 and the
# peer host, and runs it. Not part of the test command: only this bench needs the peers.
# Extra arguments go to velmora_peers (e.g. --runs 3 --seconds 4).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELMORA_BUILD_DIR:-$root/build}"

need=()
for p in calf-plugins guitarix-lv2 lilv-utils; do
  dpkg -s "$p" >/dev/null 2>&1 || need+=("$p")
done
if [ "${#need[@]}" -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

"$root/scripts/build.sh" Velmora_VST3 velmora_peers
export HOME="$(mktemp -d)" HALVEX_FOLDERS_ROOT="$HOME/folders"
trap 'rm -rf "$HOME"' EXIT
"$build/bench/velmora_peers" --vst3 "$build/plugin/Velmora_artefacts/Release/VST3/Velmora.vst3" "$@"

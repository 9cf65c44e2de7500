#!/usr/bin/env bash
# Runs both built bundles in Ardour 7, a DAW that shares none of JUCE's hosting code, headless:
# ardour7-lua drives a session on Ardour's dummy audio backend (tests/host/ardour/session.lua).
# - Ardour must show each format's twenty parameters by name (the LV2's are LV2 properties, not
#   control ports), with the LV2's ranges and defaults, and must be able to automate them;
# - values set through Ardour must be in the state it saves, and in effect after the session
#   is closed and reopened by a new Ardour process;
# - Ardour must list the LV2's factory presets, each by name, and loading one must give the
#   plug-in that preset's parameters;
# - the transport rolls and records pink noise on the plug-in tracks; after reopening, what
#   Ardour renders of each take through the plug-in must equal velmora-render of the same take
#   with the same settings, and an automated LV2 parameter must reach the plug-in. (Ardour
#   records the rendered tracks rather than exporting them: its export corrupts the heap in
#   roughly one run in four, with or without a plug-in; see tests/host/ardour/session.lua.)
# Everything (home, Ardour's configuration and caches, the session, the plug-in search paths,
# the plug-in's data folders) lives in one temporary folder, removed at the end. No server,
# port or display is shared with other tests.
# Usage: ardour-host-check.sh <Velmora.lv2> <Velmora.vst3> <velmora-render> [LV2 URI]
set -euo pipefail

usage="usage: ardour-host-check.sh <Velmora.lv2> <Velmora.vst3> <velmora-render> [LV2 URI]"
lv2_bundle=${1:?$usage}
vst3_bundle=${2:?$usage}
render=${3:?$usage}
uri=${4:-https://plugins.quarno.audio/velmora}
here=$(cd "$(dirname "$0")" && pwd)
lua="$here/../tests/host/ardour/session.lua"
audio="$here/../tests/host/ardour/ardour-audio.py"
scanner=/usr/lib/ardour7/ardour-vst3-scanner

[ -f "$lv2_bundle/manifest.ttl" ] || { echo "FAIL: no LV2 bundle at $lv2_bundle" >&2; exit 1; }
[ -d "$vst3_bundle/Contents" ] || { echo "FAIL: no VST3 bundle at $vst3_bundle" >&2; exit 1; }
[ -x "$render" ] || { echo "FAIL: no velmora-render at $render" >&2; exit 1; }
for tool in ardour7-lua timeout; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool not installed (scripts/install-deps.sh)" >&2; exit 1; }
done
[ -x "$scanner" ] || { echo "FAIL: $scanner not installed (scripts/install-deps.sh)" >&2; exit 1; }
# The system interpreter: a per-user one (pyenv and the like) would look below the fake home.
python=/usr/bin/python3
[ -x "$python" ] || python=$(command -v python3) || { echo "FAIL: python3 not installed" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-ardour-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
export XDG_DATA_HOME="$work/home/.local/share" HALVEX_FOLDERS_ROOT="$work/home/folders"
# The bundles under test and nothing else: Ardour also searches ~/.vst3, which is the fake one.
export LV2_PATH="$HOME/.lv2"
mkdir -p "$HOME/.lv2" "$HOME/.vst3"
ln -s "$(cd "$lv2_bundle" && pwd)" "$HOME/.lv2/Velmora.lv2"
ln -s "$(cd "$vst3_bundle" && pwd)" "$HOME/.vst3/Velmora.vst3"

fail() {
  echo "FAIL: $*" >&2
  for log in scanner.log create.log reopen.log; do
    [ -s "$work/$log" ] && { echo "--- $log" >&2; grep -v -e '^$' -e 'call.slot' "$work/$log" | tail -n 40 >&2; }
  done
  exit 1
}

# Linear parameters only: Ardour shows the VST3's values normalised, (value - start) / (end - start)
# for these. Multi at depth 0 holds its taps still, so nothing random or moving is left in the
# chain and what Ardour renders can be compared with the renderer sample for sample.
settings=(Mode=1 MultiDepth=0 MultiWidth=75 EchoDelay=40 EchoFeedback=50 OutputGain=-3 Mix=75)
preset="Dub Throw"
seconds=4
renderer_settings=()
for s in "${settings[@]}"; do renderer_settings+=(--set "$s"); done

"$render" --list-parameters >"$work/parameters.tsv" || fail "velmora-render --list-parameters failed"
echo "$(timeout 10 ardour7-lua --version 2>/dev/null | head -n 1)"

# A VST3 appears in Ardour's plug-in list only once its scanner has indexed the bundle.
LD_LIBRARY_PATH=/usr/lib/ardour7 timeout -k 5 60 "$scanner" -q "$HOME/.vst3/Velmora.vst3" >"$work/scanner.log" 2>&1 ||
  fail "Ardour's VST3 scanner failed on the bundle"

timeout -k 5 60 ardour7-lua "$lua" create "$work/session" "$work/parameters.tsv" "$uri" "$preset" "${settings[@]}" \
  >"$work/create.log" 2>&1 </dev/null || fail "the new Ardour session failed"
grep -E "^(Ardour|recorded)" "$work/create.log" | tr '\t' ' '
grep -q "^done" "$work/create.log" || fail "the new session did not finish its script"

session="$work/session"
"$python" "$audio" state "$session" LV2 "${settings[@]}" || fail "the LV2's values are not in the saved session"
"$python" "$audio" state "$session" VST3 "${settings[@]}" || fail "the VST3's values are not in the saved session"
"$python" "$audio" preset "$session" Preset "$lv2_bundle" "$preset" || fail "the preset Ardour loaded did not reach the plug-in"

timeout -k 5 60 ardour7-lua "$lua" reopen "$session" "$work/parameters.tsv" "${settings[@]}" \
  >"$work/reopen.log" 2>&1 </dev/null || fail "reopening the Ardour session failed"
grep -E "^after reopening" "$work/reopen.log"
grep -q "^done" "$work/reopen.log" || fail "the reopened session did not finish its script"

# What each plug-in track played, rendered offline with the same settings.
for track in LV2 VST3 Automated; do
  position=$(awk -v t="$track" -F '\t' '$1 == "recorded" && $2 == t { print $3 }' "$work/create.log")
  [ -n "$position" ] || fail "no recording reported for $track"
  "$python" "$audio" input "$session" "$track" "$position" "$seconds" "$work/in-$track.wav" || fail "no usable take on $track"
done
for track in LV2 VST3; do
  "$render" "$work/in-$track.wav" "$work/ref-$track.wav" "${renderer_settings[@]}" >/dev/null ||
    fail "velmora-render failed on the $track take"
done
"$render" "$work/in-Automated.wav" "$work/ref-Automated.wav" "${renderer_settings[@]}" --set Mix=100 >/dev/null ||
  fail "velmora-render failed on the Automated take"

"$python" "$audio" compare "$session" LV2Out "$work/in-LV2.wav" "$work/ref-LV2.wav" 0 "$seconds" --same ||
  fail "Ardour's rendering through the LV2 differs from velmora-render"
"$python" "$audio" compare "$session" VST3Out "$work/in-VST3.wav" "$work/ref-VST3.wav" 0 "$seconds" --same ||
  fail "Ardour's rendering through the VST3 differs from velmora-render"
# Mix automated from 0 to 100 over the first second: Mix 100 once it is over, not before.
"$python" "$audio" compare "$session" AutomatedOut "$work/in-Automated.wav" "$work/ref-Automated.wav" 1.05 "$seconds" --same ||
  fail "the automated LV2 does not end at Mix 100"
"$python" "$audio" compare "$session" AutomatedOut "$work/in-Automated.wav" "$work/ref-Automated.wav" 0.5 0.95 --differs ||
  fail "the LV2's Mix automation did not reach the plug-in"
echo "PASS"

#!/usr/bin/env python3
"""Audio and state helpers for scripts/ardour-host-check.sh (standard library only).

  input SESSION TRACK POSITION SECONDS OUT.wav
        the take Ardour recorded on TRACK, placed at POSITION (samples) in SECONDS of
        silence: what the track plays into its plug-in
  state SESSION TRACK ID=VALUE...
        the plug-in state Ardour saved for TRACK's Velmora holds these parameter values
  preset SESSION TRACK BUNDLE LABEL
        ... holds the parameters of the LV2 bundle's preset LABEL
  compare SESSION CAPTURE IN.wav REF.wav FROM TO --same|--differs
        what Ardour recorded on the track CAPTURE while playing IN through a plug-in, lined
        up with IN by their first non-zero samples: the largest difference from REF between
        FROM and TO (seconds of IN), against the tolerance
"""
import base64
import glob
import importlib.util
import math
import os
import re
import struct
import sys
import xml.etree.ElementTree as ElementTree
from array import array

here = os.path.dirname(os.path.abspath(__file__))
source = importlib.util.spec_from_file_location("lv2_host_audio", os.path.join(here, "../../../scripts/lv2-host-audio.py"))
lv2 = importlib.util.module_from_spec(source)
source.loader.exec_module(lv2)

RATE = 48000
# Ardour and velmora-render run the same processor code on the same samples. The settings
# the check uses leave nothing random or time-varying in the chain (Multi at depth 0 holds
# every voice tap still), both runs reach the audio after half a second of silence that
# lets every ramp settle, and Ardour records a track's output untouched. So the two should
# match sample for sample (they do: difference 0); the tolerance (-100 dBFS) only leaves
# room for float rounding, far below what a wrong parameter value, a lost or repeated
# sample or a different block size gives.
SAME = 1e-5
# The automated Mix changes the output by far more than this wherever it differs.
DIFFERENT = 1e-2


def take(session, track):
    """The recorded files of TRACK's one take: Ardour names them <take>_<track>-<n>%L.wav."""
    found = []
    for side in "LR":
        files = glob.glob(os.path.join(session, "interchange", "*", "audiofiles", f"*_{track}-*%{side}.wav"))
        if len(files) != 1:
            raise ValueError(f"expected one recorded {side} file for {track}, found {len(files)}")
        channels, rate, samples = lv2.read_wav(files[0])
        if channels != 1 or rate != RATE:
            raise ValueError(f"{files[0]}: {channels} channels at {rate} Hz")
        found.append(samples)
    return found


def write_float_wav(path, frames):
    if sys.byteorder != "little":
        frames = array("f", frames)
        frames.byteswap()
    data = frames.tobytes()
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 3, 2, RATE, RATE * 8, 8, 32))
        f.write(b"data" + struct.pack("<I", len(data)) + data)


def make_input(session, track, position, seconds, out):
    left, right = take(session, track)
    n = int(float(seconds) * RATE)
    position = int(position)
    if position + len(left) > n:
        raise ValueError(f"the take on {track} runs past {seconds} s")
    frames = array("f", bytes(8 * n))
    frames[2 * position:2 * (position + len(left)):2] = left
    frames[2 * position + 1:2 * (position + len(right)):2] = right
    rms = math.sqrt(sum(v * v for v in frames) / (2 * len(left)))
    if rms < 0.001:
        raise ValueError(f"the take on {track} is silent (RMS {rms:.6f})")
    write_float_wav(out, frames)
    print(f"{track} recorded {len(left)} frames of pink noise at {20 * math.log10(rms):.1f} dBFS RMS")


def saved_params(session, track):
    """The Velmora state Ardour saved for TRACK: an LV2's in the session's plugins folder, a
    VST3's inside the session file (a VST3 preset stream around the same XML state)."""
    root = ElementTree.parse(os.path.join(session, "check.ardour")).getroot()
    for route in root.iter("Route"):
        if route.get("name") != track:
            continue
        for processor in route.iter("Processor"):
            if processor.get("name") != "Velmora":
                continue
            if processor.get("type") == "lv2":
                state_dir = processor.find("lv2").get("state-dir")
                return lv2.state_params(os.path.join(session, "plugins", processor.get("id"), state_dir, "state.ttl"))
            if processor.get("type") == "vst3":
                stream = base64.b64decode(processor.find("vst3/chunk").text)
                start = stream.find(b"VC2!")
                if start < 0:
                    raise ValueError(f"the VST3 state on {track} holds no XML state")
                return lv2.blob_params(stream[start:], f"the VST3 state on {track}")
    raise ValueError(f"no Velmora on the track {track} in the saved session")


def differing(params, expected, where):
    wrong = [f"{k}={params.get(k)} (expected {v:g})" for k, v in expected.items()
             if params.get(k) is None or abs(params[k] - v) > 1e-4 * max(1.0, abs(v))]
    if wrong:
        raise ValueError(f"{where} has " + ", ".join(wrong))


def check_state(session, track, pairs):
    expected = {}
    for pair in pairs:
        name, _, value = pair.partition("=")
        expected[name] = float(value)
    differing(saved_params(session, track), expected, f"the state Ardour saved for {track}")
    print(f"the state Ardour saved for {track} holds " + " ".join(pairs))


def check_preset(session, track, bundle, label):
    with open(os.path.join(bundle, "presets.ttl"), encoding="utf-8") as f:
        ttl = f.read()
    for statement in ttl.split("\n\n"):
        if f'rdfs:label "{label}"' in statement:
            found = re.search(r':StateString>\s+"([0-9]+\.[^"]*)"', statement)
            if found:
                preset = lv2.blob_params(lv2.juce_base64(found.group(1)), f"the preset {label}")
                break
    else:
        raise ValueError(f"the bundle has no preset {label}")
    differing(saved_params(session, track), preset, f"the state Ardour saved after loading {label}")
    print(f"the state Ardour saved after loading the preset {label} holds its parameters")


def first_sound(frames, channels):
    return next((i // channels for i, v in enumerate(frames) if v != 0), None)


def compare(session, capture, source, ref, start, end, mode):
    left, right = take(session, capture)
    _, _, r = lv2.read_wav(ref)
    # Ardour shifts what a track records from another by the latency of that connection. The
    # settings keep the dry path open when the take starts (Mix below 100), so the output
    # starts sounding on the very sample the input does.
    heard = [i for i in (first_sound(left, 1), first_sound(right, 1)) if i is not None]
    onset = first_sound(lv2.read_wav(source)[2], 2)
    if not heard or onset is None or min(heard) < onset:
        raise ValueError(f"{capture} or {os.path.basename(source)} holds no sound to line them up by")
    lag = min(heard) - onset
    a, b = int(float(start) * RATE), int(float(end) * RATE)
    if len(left) < b + lag or len(r) < 2 * b:
        raise ValueError(f"{capture} or {os.path.basename(ref)} ends before {end} s")
    diff = max(max(abs(left[i + lag] - r[2 * i]), abs(right[i + lag] - r[2 * i + 1])) for i in range(a, b))
    peak = max(max(abs(left[i + lag]), abs(right[i + lag])) for i in range(a, b))
    text = (f"{capture} (recorded {lag} samples late) vs {os.path.basename(ref)}, {start}-{end} s: "
            f"largest difference {diff:.3g} (peak {peak:.3f})")
    if not all(math.isfinite(v) for v in left[a + lag:b + lag]) or not all(math.isfinite(v) for v in right[a + lag:b + lag]):
        raise ValueError(text + ": not finite")
    if mode == "--same" and diff > SAME:
        raise ValueError(text + f", more than {SAME:g}")
    if mode == "--differs" and diff < DIFFERENT:
        raise ValueError(text + f", less than {DIFFERENT:g}")
    print(text)


def main(argv):
    if len(argv) == 6 and argv[0] == "input":
        make_input(*argv[1:])
    elif len(argv) >= 3 and argv[0] == "state":
        check_state(argv[1], argv[2], argv[3:])
    elif len(argv) == 5 and argv[0] == "preset":
        check_preset(*argv[1:])
    elif len(argv) == 8 and argv[0] == "compare" and argv[7] in ("--same", "--differs"):
        compare(*argv[1:])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except (OSError, ValueError, struct.error, ElementTree.ParseError) as e:
        print(e, file=sys.stderr)
        sys.exit(1)

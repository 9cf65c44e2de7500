#!/usr/bin/env python3
"""Rewrites every quoted #include of a file in this repository to its path from the
repository root, the one form used throughout. Generated headers (binary data) and system
headers are left alone. Usage: scripts/root-relative-includes.py [--check]"""
import os, re, subprocess, sys

root = subprocess.check_output(["git", "rev-parse", "--show-toplevel"], text=True).strip()
files = subprocess.check_output(["git", "ls-files", "*.cpp", "*.h"], cwd=root, text=True).split()
pattern = re.compile(r'^(\s*#\s*include\s+)"([^"]+)"', re.M)
# Extra folders that targets add to their include path besides the root.
searchDirs = ["tests"]
changed = []

for rel in files:
    path = os.path.join(root, rel)
    text = open(path, encoding="utf-8").read()

    def fix(m):
        target = m.group(2)
        candidates = [os.path.join(os.path.dirname(path), target), os.path.join(root, target)]
        candidates += [os.path.join(root, d, target) for d in searchDirs]
        for c in candidates:
            if os.path.isfile(c):
                return m.group(1) + '"' + os.path.relpath(os.path.realpath(c), root) + '"'
        # Found through another folder on the target's include path: the one file of that name.
        matches = [f for f in files if f.endswith("/" + target)]
        if len(matches) == 1:
            return m.group(1) + '"' + matches[0] + '"'
        return m.group(0)

    new = pattern.sub(fix, text)
    if new != text:
        changed.append(rel)
        if "--check" not in sys.argv:
            open(path, "w", encoding="utf-8").write(new)

for c in changed:
    print(c)
sys.exit(1 if changed and "--check" in sys.argv else 0)

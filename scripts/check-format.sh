#!/usr/bin/env bash
# The format check CI runs first: every C++ file of ours as .clang-format lays it out, and
# every quoted include written from the repository root. Fix with --fix.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
command -v clang-format >/dev/null 2>&1 || "$root/scripts/install-deps.sh"

mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  # Includes first: their new spellings change how clang-format sorts them.
  python3 scripts/root-relative-includes.py >/dev/null
  clang-format -i "${files[@]}"
  exit 0
fi

status=0
clang-format --dry-run -Werror "${files[@]}" || { echo "format: run scripts/check-format.sh --fix" >&2; status=1; }
if ! python3 scripts/root-relative-includes.py --check >/dev/null; then
  echo "format: includes not written from the repository root (scripts/check-format.sh --fix):" >&2
  python3 scripts/root-relative-includes.py --check >&2 || true
  status=1
fi
[ $status = 0 ] && echo "format: ${#files[@]} files clean"
exit $status

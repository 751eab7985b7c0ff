#!/usr/bin/env bash
# Fails when a function or method of src/ is not named in UpperCamelCase (clang-tidy's
# identifier-naming check, configured in .clang-tidy). Usage: scripts/check-naming.sh [BUILD-DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
[ -f "$dir/compile_commands.json" ] || cmake -S . -B "$dir" -G Ninja >/dev/null
run-clang-tidy -p "$dir" -j "$(nproc)" -quiet "^$PWD/src/" >"$dir/naming.log" 2>&1 || {
  grep -E 'warning:|error:' "$dir/naming.log" | sort -u
  echo "function names that are not UpperCamelCase (full log: $dir/naming.log)"
  exit 1
}
echo "naming: every function of src/ is UpperCamelCase"

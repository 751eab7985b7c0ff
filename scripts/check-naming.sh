#!/usr/bin/env bash
# Fails when a function or method of src/ is not named in UpperCamelCase: the rule of
# .clang-tidy's readability-identifier-naming, checked by scripts/check_naming.py on the build
# tree's compile commands. Usage: scripts/check-naming.sh [BUILD-DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
[ -f "$dir/compile_commands.json" ] || cmake -S . -B "$dir" -G Ninja >/dev/null
/usr/bin/python3 scripts/check_naming.py "$dir"

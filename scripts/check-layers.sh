#!/usr/bin/env bash
# Fails when a file includes a folder above its own, when a Qt header is reachable from a core
# target, or a Qt Widgets header from a target that is not a _ui target (scripts/check_layers.py).
# Usage: scripts/check-layers.sh [BUILD-DIR]   (a configured tree, for its compile commands)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
[ -f "$dir/compile_commands.json" ] || cmake -S . -B "$dir" -G Ninja >/dev/null
python3 scripts/check_layers.py --commands "$dir/compile_commands.json"

#!/usr/bin/env bash
# Builds Pixolet and starts it; arguments go to the program (a folder, a file, /INSTALL, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build
exec build/bin/pixolet "$@"

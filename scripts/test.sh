#!/usr/bin/env bash
# Builds Pixolet and runs every test: the normal build, then the sanitizer build
# (AddressSanitizer + UndefinedBehaviorSanitizer).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

bash scripts/build.sh build
(cd build && ctest --output-on-failure -j "$jobs" --timeout 300)

bash scripts/build.sh build-asan -DPIXOLET_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure -j "$jobs" --timeout 600)

# The formatting of every source file follows .clang-format.
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

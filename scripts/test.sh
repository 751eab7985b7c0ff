#!/usr/bin/env bash
# Builds Pixolet and runs every check: layers and formatting, the GCC tree (warnings as errors,
# tests, benchmarks built), then one clang tree with AddressSanitizer + UndefinedBehaviorSanitizer
# and coverage instrumentation that builds the tests, the replay programs and the fuzzers once:
# its tests, a fixed-budget fuzzing run, and the naming check.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
start=$SECONDS
step() { echo "== $1 (at $((SECONDS - start)) s)"; }

bash scripts/install-deps.sh

step "layers and formatting"
bash scripts/check-layers.sh
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

step "GCC build"
bash scripts/build.sh build -DPIXOLET_WERROR=ON
step "GCC tests"
(cd build && ctest --output-on-failure -j "$jobs" --timeout 300)

step "clang build with sanitizers and fuzzers"
CC=clang CXX=clang++ bash scripts/build.sh build-clang -DPIXOLET_SANITIZE=ON -DPIXOLET_FUZZ=ON \
  -DPIXOLET_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-O1 -g" \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"
step "sanitized tests"
(cd build-clang && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure -j "$jobs" --timeout 600)

step "fuzzing"
bash scripts/fuzz.sh build-clang

step "naming"
bash scripts/check-naming.sh build-clang

step "done"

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

# No debug information in either tree beyond line tables: it is most of the compile time's
# growth and the checks need only file and line in a report.
step "GCC build"
bash scripts/build.sh build -DPIXOLET_WERROR=ON -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
step "GCC tests"
(cd build && ctest --output-on-failure -j "$jobs" --timeout 300)

step "clang build with sanitizers and fuzzers"
CC=clang CXX=clang++ bash scripts/build.sh build-clang -DPIXOLET_SANITIZE=ON -DPIXOLET_FUZZ=ON \
  -DPIXOLET_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-O1 -gline-tables-only" \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only"
step "sanitized tests"
(cd build-clang && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure -j "$jobs" --timeout 600)

# The naming check runs beside the fuzzers: their budget is wall time, so it costs them a
# share of executions rather than the run minutes.
step "fuzzing and naming"
bash scripts/check-naming.sh build-clang &
naming=$!
fuzz_status=0
bash scripts/fuzz.sh build-clang || fuzz_status=$?
naming_status=0
wait "$naming" || naming_status=$?
if [ "$fuzz_status" -ne 0 ] || [ "$naming_status" -ne 0 ]; then exit 1; fi

step "done"

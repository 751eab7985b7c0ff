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

# Every fuzz target runs briefly on its seeds (libFuzzer, clang, ASan+UBSan). A fixed seed keeps
# the run reproducible: longer exploring runs happen outside CI and their findings become seeds
# or kept crashers.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DPIXOLET_FUZZ=ON -DPIXOLET_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build-fuzz $(ninja -C build-fuzz -t targets all | grep -o '^fuzz_[A-Za-z0-9]*' | sort -u)
for fuzzer in build-fuzz/bin/fuzz_*; do
  name=${fuzzer##*/fuzz_}
  corpus=$(mktemp -d)
  cp -r tests/fuzz/seeds/"$name"/. "$corpus"/ 2>/dev/null || true
  echo "fuzzing $name"
  extra=() leaks=1
  # Font caches filled while a metafile's text is drawn live until exit: not leaks of ours.
  [ "$name" = WMF ] && extra=(-detect_leaks=0) leaks=0
  ASAN_OPTIONS=detect_leaks=$leaks "$fuzzer" "$corpus" -max_total_time="${FUZZ_SECONDS:-15}" -seed="${FUZZ_SEED:-1}" -timeout=10 -max_len=65536 -rss_limit_mb=2048 \
    -artifact_prefix=build-fuzz/crash-"$name"- -print_final_stats=0 "${extra[@]}" 2>&1 | tail -n 2
  rm -rf "$corpus"
done

# The formatting of every source file follows .clang-format.
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

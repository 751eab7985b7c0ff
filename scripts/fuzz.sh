#!/usr/bin/env bash
# Runs every libFuzzer program of a build tree on its seeds, two at a time, within one fixed
# total budget however many targets there are. A fixed seed keeps a run reproducible: longer
# exploring runs happen outside CI, and their findings become seeds or kept crashers.
# Usage: scripts/fuzz.sh BUILD-DIR   (FUZZ_BUDGET seconds in all, default 180; FUZZ_SEED)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:?build folder with fuzz_* programs}
budget=${FUZZ_BUDGET:-180}
parallel=2
mapfile -t fuzzers < <(find "$dir/bin" -maxdepth 1 -name 'fuzz_*' -type f -executable | sort)
[ ${#fuzzers[@]} -gt 0 ] || { echo "no fuzz programs in $dir/bin" >&2; exit 1; }
each=$((budget * parallel / ${#fuzzers[@]}))
[ "$each" -ge 3 ] || each=3
echo "fuzzing ${#fuzzers[@]} targets, $each s each, $parallel at a time"

run_one() {
  local fuzzer=$1 each=$2 name corpus log leaks=1 status=0
  name=${fuzzer##*/fuzz_}
  corpus=$(mktemp -d)
  log=$(mktemp)
  cp -r tests/fuzz/seeds/"$name"/. "$corpus"/ 2>/dev/null || true
  # Font caches filled while a metafile's text is drawn live until exit: not leaks of ours.
  [ "$name" = WMF ] && leaks=0
  # Leaks inside the libraries the targets call are listed in tests/fuzz/lsan-suppressions.txt.
  LSAN_OPTIONS=suppressions=$PWD/tests/fuzz/lsan-suppressions.txt \
  ASAN_OPTIONS=detect_leaks=$leaks "$fuzzer" "$corpus" -max_total_time="$each" \
    -seed="${FUZZ_SEED:-1}" -timeout=10 -max_len=65536 -rss_limit_mb=2048 \
    -detect_leaks=$leaks -artifact_prefix="${fuzzer%/*}/../crash-$name-" -print_final_stats=0 \
    >"$log" 2>&1 || status=$?
  echo "$name: $(tail -n 1 "$log")"
  [ "$status" -eq 0 ] || { tail -n 40 "$log"; echo "FUZZ FAILURE: $name"; }
  rm -rf "$corpus" "$log"
  return "$status"
}
export -f run_one
printf '%s\n' "${fuzzers[@]}" | xargs -P "$parallel" -I{} bash -c 'run_one "$@"' _ {} "$each"

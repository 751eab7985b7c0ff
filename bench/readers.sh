#!/usr/bin/env bash
# Runs the reader benchmark and prints, per file, our decode time as a ratio of each peer's.
# Usage: bench/readers.sh [build-dir]   (data: PIXOLET_BENCH_DATA, default /tmp/pixbench)
set -euo pipefail
build=${1:-build}
"$build/bin/reader_bench" --benchmark_format=json --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true > "$build/reader_bench.json"
python3 - "$build/reader_bench.json" <<'PY'
import json, sys, collections
runs = json.load(open(sys.argv[1]))["benchmarks"]
times = collections.defaultdict(dict)
for r in runs:
    if r.get("aggregate_name") != "median":
        continue
    who, file = r["run_name"].split("/", 1)
    if file.startswith("1_8-"):
        file = file[4:] + " (1/8)"
    times[file][who] = r["cpu_time"]  # the machine may be busy: CPU time is steadier
for file, t in sorted(times.items()):
    if "ours" not in t:
        continue
    peers = ", ".join(f"{who} {t['ours'] / v:.2f}x" for who, v in sorted(t.items()) if who != "ours")
    print(f"{file}: ours {t['ours']:.1f} ms; {peers}")
PY

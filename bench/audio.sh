#!/usr/bin/env bash
# Times our audio decoding against the peer tools on the same files, all on a null output (as
# fast as they decode): pixolet-cli play --device null against mpg123 -t, ogg123 -d null and
# xmp -d null; prints per file the median wall-clock and CPU times of 7 runs and ours as a
# ratio of the peer's (below 1: we are faster; our times include pixolet-cli's start-up, about
# 60 ms). Then play_stall_bench: the user-interface thread's longest stall while the media
# view plays them.
# Usage: bench/audio.sh [build-dir]   (data: PIXOLET_BENCH_DATA, default /tmp/pixbench)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
corpus=${PIXOLET_CORPUS_DIR:-$here/../../shared/corpus}
data=${PIXOLET_BENCH_DATA:-/tmp/pixbench}/audio
python3 "$here/make_audio_data.py" "$corpus" "$data"
python3 - "$build/bin/pixolet-cli" "$data" <<'PY'
import os, resource, statistics, subprocess, sys, time
cli, data = sys.argv[1], sys.argv[2]
peers = {".mp3": ["mpg123", "-q", "-t"], ".ogg": ["ogg123", "-q", "-d", "null"],
         ".stm": ["xmp", "-q", "-d", "null"], ".mod": ["xmp", "-q", "-d", "null"]}

def run(cmd):
    """Wall-clock and CPU seconds (user + system, all threads) of one run."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)

for name in sorted(os.listdir(data)):
    ext = os.path.splitext(name)[1]
    if ext not in peers:
        continue
    path = os.path.join(data, name)
    ours, theirs = [], []
    for _ in range(7):  # alternating, so a busy moment hits both
        ours.append(run([cli, "play", path, "--device", "null"]))
        theirs.append(run(peers[ext] + [path]))
    ow, oc = (statistics.median(x) for x in zip(*ours))
    tw, tc = (statistics.median(x) for x in zip(*theirs))
    print(f"{name}: ours {ow * 1000:.0f} ms ({oc * 1000:.0f} ms CPU), {peers[ext][0]} "
          f"{tw * 1000:.0f} ms ({tc * 1000:.0f} ms CPU); ratio {ow / tw:.2f} wall, {oc / tc:.2f} CPU")
PY
QT_QPA_PLATFORM=offscreen "$build/bin/play_stall_bench" \
  "$data/long.mp3" "$data/long.ogg" "$data/xmp_st22_tempo.stm"

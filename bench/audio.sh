#!/usr/bin/env bash
# Times our audio decoding against the peer tools on the same files, all on a null output (as
# fast as they decode): pixolet-cli play --device null against mpg123 -t, ogg123 -d null and
# xmp -d null; prints per file the median times and ours as a ratio of the peer's (below 1:
# we are faster). Then play_stall_bench: the user-interface thread's longest stall while the
# media view plays them.
# Usage: bench/audio.sh [build-dir]   (data: PIXOLET_BENCH_DATA, default /tmp/pixbench)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
corpus=${PIXOLET_CORPUS_DIR:-$here/../../shared/corpus}
data=${PIXOLET_BENCH_DATA:-/tmp/pixbench}/audio
python3 "$here/make_audio_data.py" "$corpus" "$data"
python3 - "$build/bin/pixolet-cli" "$data" <<'PY'
import os, statistics, subprocess, sys, time
cli, data = sys.argv[1], sys.argv[2]
peers = {".mp3": ["mpg123", "-q", "-t"], ".ogg": ["ogg123", "-q", "-d", "null"],
         ".stm": ["xmp", "-q", "-d", "null"], ".mod": ["xmp", "-q", "-d", "null"]}

def wall(cmd):
    start = time.perf_counter()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start

for name in sorted(os.listdir(data)):
    ext = os.path.splitext(name)[1]
    if ext not in peers:
        continue
    path = os.path.join(data, name)
    ours, theirs = [], []
    for _ in range(5):  # alternating, so a busy moment hits both
        ours.append(wall([cli, "play", path, "--device", "null"]))
        theirs.append(wall(peers[ext] + [path]))
    o, t = statistics.median(ours), statistics.median(theirs)
    print(f"{name}: ours {o * 1000:.0f} ms, {peers[ext][0]} {t * 1000:.0f} ms, ratio {o / t:.2f}")
PY
QT_QPA_PLATFORM=offscreen PIXOLET_AUDIO_DEVICE=null "$build/bin/play_stall_bench" \
  "$data/long.mp3" "$data/long.ogg" "$data/xmp_st22_tempo.stm"

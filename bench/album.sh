#!/usr/bin/env bash
# The HTML album against our batch convert of the same photos: 12-megapixel JPEGs fitted into
# 800 x 800 (box filter, quality 90), once as an album (picture, thumbnail and page from one
# decode each) and once converted, on one core and on two. Prints the CPU time (user + system)
# and the wall time per file of each, then the album's ratio to the conversion (the bar: 1.3x).
# Usage: bench/album.sh [build-dir]   (photos: PIXOLET_BENCH_DATA/jpg4000, default
# /tmp/pixbench; make them with ../shared/tools/make-bench-data.sh)
set -euo pipefail
build=$(realpath "${1:-build}")
photos=${PIXOLET_BENCH_DATA:-/tmp/pixbench}/jpg4000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
n=$(ls "$photos"/*.jpg | wc -l)
[ "$n" -gt 0 ] || { echo "no photos in $photos" >&2; exit 1; }

# run NAME CPUS COMMAND...: records "NAME CPUS cpu-ms wall-ms" per file and prints it
run() {
  local name=$1 cpus=$2; shift 2
  rm -rf "$work/out" "$work/home"; mkdir -p "$work/out"
  local t0 t1
  t0=$(date +%s.%N)
  /usr/bin/time -f "%U %S" -o "$work/time" taskset -c "$cpus" "$@" > /dev/null 2>&1
  t1=$(date +%s.%N)
  read -r user sys < "$work/time"
  python3 - "$name" "$cpus" "$user" "$sys" "$t0" "$t1" "$n" >> "$work/results" <<'PY'
import sys
name, cpus, user, sys_, t0, t1, n = sys.argv[1:]
n = int(n)
print(f"{name} {cpus} {(float(user) + float(sys_)) * 1000 / n:.1f} {(float(t1) - float(t0)) * 1000 / n:.1f}")
PY
  tail -1 "$work/results" | awk '{printf "%-10s cpus=%-4s cpu %6.1f ms/file  wall %6.1f ms/file\n", $1, $2, $3, $4}'
}

convert() { PIXOLET_HOME="$work/home" "$build/bin/pixolet-cli" convert --format jpg --fit 800x800 \
  --filter 0 --quality 90 --to "$work/out" "$photos"/*.jpg; }
album() { PIXOLET_HOME="$work/home" "$build/bin/pixolet-cli" album --title Bench --template Dark \
  --fit 800x800 --filter 0 --quality 90 --structure 2 "$work/out" "$photos"/*.jpg; }
export -f convert album
export build photos work

for cpus in 0 0,1; do
  run convert "$cpus" bash -c convert
  run album "$cpus" bash -c album
  [ "$(ls "$work/out/images" | wc -l)" -eq $((2 * n)) ] || { echo "album incomplete" >&2; exit 1; }
done

python3 - "$work/results" <<'PY'
import sys
t = {(r[0], r[1]): (float(r[2]), float(r[3])) for r in (l.split() for l in open(sys.argv[1]))}
for cpus in ("0", "0,1"):
    a, c = t[("album", cpus)], t[("convert", cpus)]
    print(f"cpus={cpus}: album/convert cpu {a[0] / c[0]:.2f}x wall {a[1] / c[1]:.2f}x (bar 1.30x)")
PY

#!/usr/bin/env bash
# Batch conversion of 12-megapixel JPEG photos, fitted into 500 x 500 with Lanczos3 and written
# as JPEG at quality 90, against vipsthumbnail (its own cheaper filter) and ImageMagick's mogrify,
# side by side in one run, on one core and on two. Prints per tool the CPU time per file (user +
# system: steady on a busy machine) and the wall time per file, then our ratios.
# Usage: bench/convert.sh [build-dir]   (photos: PIXOLET_BENCH_DATA/jpg4000, default /tmp/pixbench;
# make them with ../shared/tools/make-bench-data.sh; needs libvips-tools and imagemagick)
set -euo pipefail
build=$(realpath "${1:-build}")
photos=${PIXOLET_BENCH_DATA:-/tmp/pixbench}/jpg4000
mogrify=/usr/bin/mogrify
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
n=$(ls "$photos"/*.jpg | wc -l)
[ "$n" -gt 0 ] || { echo "no photos in $photos" >&2; exit 1; }
command -v vipsthumbnail > /dev/null || { echo "vipsthumbnail missing (libvips-tools)" >&2; exit 1; }

# run NAME CPUS COMMAND...: records "NAME CPUS cpu-ms wall-ms" per file and prints it
run() {
  local name=$1 cpus=$2; shift 2
  rm -rf "$work/out" "$work/home"; mkdir -p "$work/out"
  local t0 t1
  t0=$(date +%s.%N)
  /usr/bin/time -f "%U %S" -o "$work/time" taskset -c "$cpus" "$@" > /dev/null 2>&1
  t1=$(date +%s.%N)
  local count; count=$(ls "$work/out" | wc -l)
  [ "$count" -eq "$n" ] || { echo "$name wrote $count of $n files" >&2; exit 1; }
  read -r user sys < "$work/time"
  python3 - "$name" "$cpus" "$user" "$sys" "$t0" "$t1" "$n" >> "$work/results" <<'PY'
import sys
name, cpus, user, sys_, t0, t1, n = sys.argv[1:]
n = int(n)
print(f"{name} {cpus} {(float(user) + float(sys_)) * 1000 / n:.1f} {(float(t1) - float(t0)) * 1000 / n:.1f}")
PY
  tail -1 "$work/results" | awk '{printf "%-26s cpus=%-4s cpu %6.1f ms/file  wall %6.1f ms/file\n", $1, $2, $3, $4}'
}

ours() { PIXOLET_HOME="$work/home" "$build/bin/pixolet-cli" convert --format jpg --fit 500x500 \
  --filter 5 --quality 90 --to "$work/out" "$photos"/*.jpg; }
exact() { PIXOLET_HOME="$work/home" "$build/bin/pixolet-cli" convert --exact --format jpg \
  --fit 500x500 --filter 5 --quality 90 --to "$work/out" "$photos"/*.jpg; }
vips() { vipsthumbnail -s 500 -o "$work/out/%s.jpg[Q=90]" "$photos"/*.jpg; }
# vipsthumbnail's own threads barely help a decode-bound run: two processes use two cores.
vips2() { ls "$photos"/*.jpg | xargs -P 2 -n 30 sh -c 'vipsthumbnail -s 500 -o "$0/out/%s.jpg[Q=90]" "$@"' "$work"; }
im() { "$mogrify" -path "$work/out" -resize 500x500 -filter Lanczos -quality 90 "$photos"/*.jpg; }
export -f ours exact vips vips2 im
export build photos work mogrify

for cpus in 0 0,1; do
  run pixolet-cli "$cpus" bash -c ours
  run pixolet-cli-exact "$cpus" bash -c exact
  run vipsthumbnail "$cpus" bash -c vips
  [ "$cpus" = 0,1 ] && run vipsthumbnail-2-processes "$cpus" bash -c vips2
  run mogrify "$cpus" bash -c im
done

python3 - "$work/results" <<'PY'
import sys
rows = [l.split() for l in open(sys.argv[1])]
t = {(r[0], r[1]): (float(r[2]), float(r[3])) for r in rows}
for cpus in ("0", "0,1"):
    vips = [t[k] for k in t if k[1] == cpus and k[0].startswith("vipsthumbnail")]
    best_cpu = min(v[0] for v in vips); best_wall = min(v[1] for v in vips)
    ours, im = t[("pixolet-cli", cpus)], t[("mogrify", cpus)]
    exact = t[("pixolet-cli-exact", cpus)]
    print(f"cpus={cpus}: pixolet/vipsthumbnail cpu {ours[0] / best_cpu:.2f}x wall {ours[1] / best_wall:.2f}x;"
          f" mogrify/pixolet cpu {im[0] / ours[0]:.2f}x wall {im[1] / ours[1]:.2f}x;"
          f" exact/vipsthumbnail wall {exact[1] / best_wall:.2f}x")
PY

#!/usr/bin/env bash
# A contact sheet of 1,000 twelve-megapixel JPEG photos in 100 x 100 cells against our own
# thumbnail building of the same files into the same box (pixolet-cli thumbs), on one core and on
# two. Prints the CPU and wall time per picture, the peak resident set size of each run, and the
# ratio of the contact sheet's time to the thumbnails' (goal: at most 1.3; memory under 300 MB).
# The 1,000 files are links to the photos of PIXOLET_BENCH_DATA/jpg4000 (default /tmp/pixbench,
# made by ../shared/tools/make-bench-data.sh), taken in turn.
# Usage: bench/contact.sh [build-dir] [count]
set -euo pipefail
build=$(realpath "${1:-build}")
count=${2:-1000}
photos=${PIXOLET_BENCH_DATA:-/tmp/pixbench}/jpg4000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mapfile -t sources < <(ls "$photos"/*.jpg)
[ "${#sources[@]}" -gt 0 ] || { echo "no photos in $photos" >&2; exit 1; }
mkdir -p "$work/photos"
for ((i = 0; i < count; i++)); do
  ln -s "${sources[i % ${#sources[@]}]}" "$(printf '%s/photos/p%04d.jpg' "$work" "$i")"
done

# run NAME CPUS COMMAND...: appends "NAME CPUS cpu-ms wall-ms peak-MB" per picture and prints it
run() {
  local name=$1 cpus=$2; shift 2
  rm -rf "$work/home" "$work/sheet.jpg"
  local t0 t1
  t0=$(date +%s.%N)
  /usr/bin/time -f "%U %S %M" -o "$work/time" taskset -c "$cpus" "$@" > /dev/null
  t1=$(date +%s.%N)
  read -r user sys peak < "$work/time"
  python3 -c "import sys; n=$count; print(sys.argv[1], sys.argv[2], f'{($user+$sys)*1000/n:.2f}', f'{($t1-$t0)*1000/n:.2f}', f'{$peak/1024:.0f}')" \
    "$name" "$cpus" | tee -a "$work/results" |
    awk '{printf "%-10s cpus=%-4s cpu %6.2f ms/picture  wall %6.2f ms/picture  peak %5d MB\n", $1, $2, $3, $4, $5}'
}

cli="$build/bin/pixolet-cli"
for cpus in 0 0,1; do
  run thumbs "$cpus" env PIXOLET_HOME="$work/home" "$cli" thumbs "$work/photos" --size 100x100
  run contact "$cpus" env PIXOLET_HOME="$work/home" "$cli" contact --columns 20 --size 100 \
    --caption 2 "$work/sheet.jpg" "$work"/photos/*.jpg
done

python3 - "$work/results" <<'PY'
import sys
t = {(r[0], r[1]): [float(x) for x in r[2:]] for r in (l.split() for l in open(sys.argv[1]))}
for cpus in ("0", "0,1"):
    c, h = t[("contact", cpus)], t[("thumbs", cpus)]
    print(f"cpus={cpus:<4} contact / thumbs: cpu {c[0] / h[0]:.2f}x  wall {c[1] / h[1]:.2f}x"
          f"  (goal <= 1.3x; contact peak {c[2]:.0f} MB, goal < 300 MB)")
PY

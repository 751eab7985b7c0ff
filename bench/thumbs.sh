#!/usr/bin/env bash
# Thumbnail building for a folder of 12-megapixel JPEG photos against vipsthumbnail,
# gdk-pixbuf-thumbnailer and ImageMagick (-define jpeg:size), into the same 160 x 120 box.
# Prints per tool the CPU time per file (user + system: steady on a busy machine) and the wall
# time per file on one core and on two.
# Usage: bench/thumbs.sh [build-dir]   (photos: PIXOLET_BENCH_DATA/jpg4000, default /tmp/pixbench;
# make them with ../shared/tools/make-bench-data.sh; needs libvips-tools, libgdk-pixbuf2.0-bin)
set -euo pipefail
build=$(realpath "${1:-build}")
photos=${PIXOLET_BENCH_DATA:-/tmp/pixbench}/jpg4000
magick=/usr/bin/convert
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
n=$(ls "$photos"/*.jpg | wc -l)
[ "$n" -gt 0 ] || { echo "no photos in $photos" >&2; exit 1; }

# run NAME CPUS COMMAND...: prints "NAME cpus=CPUS cpu/file wall/file"
run() {
  local name=$1 cpus=$2; shift 2
  rm -rf "$work/out" "$work/home"; mkdir -p "$work/out"
  local t0 t1
  t0=$(date +%s.%N)
  /usr/bin/time -f "%U %S" -o "$work/time" taskset -c "$cpus" "$@" > /dev/null 2>&1
  t1=$(date +%s.%N)
  read -r user sys < "$work/time"
  python3 -c "import sys; n=$n; print(f'{sys.argv[1]:<24} cpus={sys.argv[2]:<4} cpu {($user+$sys)*1000/n:6.1f} ms/file  wall {($t1-$t0)*1000/n:6.1f} ms/file')" "$name" "$cpus"
}

ours() { PIXOLET_HOME="$work/home" "$build/bin/pixolet-cli" thumbs "$photos" --size 160x120; }
vips() { vipsthumbnail --size 160x120 -o "$work/out/%s.jpg" "$photos"/*.jpg; }
pixbuf() { for f in "$photos"/*.jpg; do gdk-pixbuf-thumbnailer -s 160 "$f" "$work/out/$(basename "$f").png"; done; }
pixbuf2() { ls "$photos"/*.jpg | xargs -P 2 -I{} sh -c 'gdk-pixbuf-thumbnailer -s 160 "$1" "$2/out/$(basename "$1").png"' _ {} "$work"; }
im() { "$magick" -define jpeg:size=320x240 "$photos"/*.jpg -thumbnail 160x120 "$work/out/t%03d.jpg"; }
export -f ours vips pixbuf pixbuf2 im
export build photos work magick

for cpus in 0 0,1; do
  run pixolet-cli "$cpus" bash -c ours
  command -v vipsthumbnail > /dev/null && run vipsthumbnail "$cpus" bash -c vips
  if command -v gdk-pixbuf-thumbnailer > /dev/null; then
    [ "$cpus" = 0 ] && run gdk-pixbuf-thumbnailer "$cpus" bash -c pixbuf
    [ "$cpus" = 0,1 ] && run gdk-pixbuf-thumbnailer "$cpus" bash -c pixbuf2
  fi
  run imagemagick "$cpus" bash -c im
done

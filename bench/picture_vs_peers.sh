#!/usr/bin/env bash
# A 24-megapixel JPEG shown in a view pane: ours (decode with the pane as the
# hint, then stretch to the whole percent that fits) against ImageMagick's
# `convert -resize` to the same size. Both run as whole processes, output
# thrown away (ImageMagick writes to null:).
#
# Prints the best wall times of BF_BENCH_RUNS runs and the ratio ours/peer
# (target: at most 1.5).
#
# Environment: BF_BUILD_DIR (build), BF_BENCH_RUNS (5), BF_BENCH_DIR (work
# folder, /tmp/bf_picture_bench; the picture is kept between runs),
# BF_PANE (pane size, 800x600).
set -euo pipefail

cd "$(dirname "$0")/.."
build=$(realpath "${BF_BUILD_DIR:-build}")
runs=${BF_BENCH_RUNS:-5}
work=${BF_BENCH_DIR:-/tmp/bf_picture_bench}
pane=${BF_PANE:-800x600}
driver="$build/bench/bench_picture_scale"
convert=convert-im6.q16
picture="$work/photo-24mp.jpg"

for tool in "$convert" "$driver" bc; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (ImageMagick comes with the Debian package imagemagick)" >&2; exit 1; }
done
mkdir -p "$work"
if [ ! -f "$picture" ]; then
  # 6000 x 4000: a colour field with noise, so the JPEG has detail to decode.
  "$convert" -size 6000x4000 xc: -sparse-color barycentric '0,0 red 6000,0 blue 0,4000 yellow 6000,4000 green' \
    -attenuate 0.3 +noise Gaussian -quality 90 "$picture"
fi

pane_w=${pane%x*}
pane_h=${pane#*x}
line=$("$driver" "$picture" 3 "$pane_w" "$pane_h")
shown=$(echo "$line" | sed -n 's/.*shown \([0-9]*x[0-9]*\).*/\1/p')

best_time() {
  local best="" t0 t1 t
  for _ in $(seq "$runs"); do
    t0=$(date +%s.%N)
    "$@" >/dev/null
    t1=$(date +%s.%N)
    t=$(echo "$t1 - $t0" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" -eq 1 ]; then best=$t; fi
  done
  printf '%.3f' "$best"
}

t_peer=$(best_time "$convert" "$picture" -resize "$shown!" null:)
t_ours=$(best_time "$driver" "$picture" 3 "$pane_w" "$pane_h")
echo "picture: $picture ($line), pane $pane, best of $runs runs"
printf '%-40s %8s %8s %8s\n' "" peer ours ratio
printf '%-40s %8s %8s %8.2f\n' "24 MP JPEG to $shown (convert -resize)" "$t_peer" "$t_ours" "$(echo "$t_ours / $t_peer" | bc -l)"

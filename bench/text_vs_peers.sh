#!/usr/bin/env bash
# Base64 and uuencode, ours against coreutils' base64 and sharutils' uuencode and
# uudecode, on one file of incompressible data.
#
#   encode: base64 <file>        against  bench_text_encode b64 (begin-base64, 76 a line)
#           uuencode <file> name against  bench_text_encode uue
#   decode: base64 -d            against  bench_text_decode b64 (of our own text)
#           uudecode -o          against  bench_text_decode uue
#
# Each is run BF_BENCH_RUNS times (best time kept); every decoded file is compared
# with the data. Prints the times and the ratios ours/peer (below 1 is faster).
#
# Environment: BF_BUILD_DIR (build), BF_BENCH_MB (size, 200), BF_BENCH_RUNS (3),
# BF_BENCH_DIR (work folder, /tmp/bf_text_bench; the data is kept between runs).
set -euo pipefail

cd "$(dirname "$0")/.."
build=$(realpath "${BF_BUILD_DIR:-build}")
mb=${BF_BENCH_MB:-200}
runs=${BF_BENCH_RUNS:-3}
work=${BF_BENCH_DIR:-/tmp/bf_text_bench}
encode="$build/bench/bench_text_encode"
decode="$build/bench/bench_text_decode"
data="$work/data.bin"

for tool in base64 uuencode uudecode "$encode" "$decode"; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
mkdir -p "$work"
if [ ! -f "$data" ] || [ "$(stat -c %s "$data")" -ne $((mb * 1024 * 1024)) ]; then
  head -c $((mb * 1024 * 1024)) /dev/urandom >"$data"
fi

# The best wall time of the command over the runs, in seconds.
best_time() {
  local best="" t0 t1 t
  for _ in $(seq "$runs"); do
    "$@" prepare
    t0=$(date +%s.%N)
    "$@" run
    t1=$(date +%s.%N)
    t=$(echo "$t1 - $t0" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" -eq 1 ]; then best=$t; fi
  done
  printf '%.3f' "$best"
}

peer_b64_enc() { [ "$1" = prepare ] && { rm -f "$work/peer.b64"; return; }; base64 "$data" >"$work/peer.b64"; }
ours_b64_enc() { [ "$1" = prepare ] && { rm -f "$work/ours.b64"; return; }; "$encode" b64 "$data" "$work" ours.b64; }
peer_uue_enc() { [ "$1" = prepare ] && { rm -f "$work/peer.uue"; return; }; uuencode "$data" data.bin >"$work/peer.uue"; }
ours_uue_enc() { [ "$1" = prepare ] && { rm -f "$work/ours.uue"; return; }; "$encode" uue "$data" "$work" ours.uue; }
peer_b64_dec() { [ "$1" = prepare ] && { rm -f "$work/peer-b64.out"; return; }; base64 -d "$work/peer.b64" >"$work/peer-b64.out"; }
ours_b64_dec() {
  [ "$1" = prepare ] && { rm -rf "$work/ours-b64"; mkdir -p "$work/ours-b64"; return; }
  "$decode" b64 "$work/ours.b64" "$work/ours-b64"
}
peer_uue_dec() { [ "$1" = prepare ] && { rm -f "$work/peer-uue.out"; return; }; uudecode -o "$work/peer-uue.out" "$work/peer.uue"; }
ours_uue_dec() {
  [ "$1" = prepare ] && { rm -rf "$work/ours-uue"; mkdir -p "$work/ours-uue"; return; }
  "$decode" uue "$work/ours.uue" "$work/ours-uue"
}

echo "data: $mb MB of random bytes, best of $runs runs"
t_peer_b64_enc=$(best_time peer_b64_enc)
t_ours_b64_enc=$(best_time ours_b64_enc)
t_peer_uue_enc=$(best_time peer_uue_enc)
t_ours_uue_enc=$(best_time ours_uue_enc)
t_peer_b64_dec=$(best_time peer_b64_dec)
t_ours_b64_dec=$(best_time ours_b64_dec)
t_peer_uue_dec=$(best_time peer_uue_dec)
t_ours_uue_dec=$(best_time ours_uue_dec)

check() { cmp -s "$data" "$1" && echo ok || echo "DIFFERS: $1"; }
printf '%-28s %8s %8s %8s  %s\n' "" peer ours ratio "decoded"
row() { printf '%-28s %8s %8s %8.2f  %s\n' "$1" "$2" "$3" "$(echo "$3 / $2" | bc -l)" "$4"; }
row "Base64 encode (base64)" "$t_peer_b64_enc" "$t_ours_b64_enc" ""
row "uuencode (uuencode)" "$t_peer_uue_enc" "$t_ours_uue_enc" ""
row "Base64 decode (base64 -d)" "$t_peer_b64_dec" "$t_ours_b64_dec" \
  "peer $(check "$work/peer-b64.out"), ours $(check "$work/ours-b64/data.bin")"
row "uudecode (uudecode)" "$t_peer_uue_dec" "$t_ours_uue_dec" \
  "peer $(check "$work/peer-uue.out"), ours $(check "$work/ours-uue/data.bin")"

#!/usr/bin/env bash
# The fixed cost of an extraction: a ZIP holding one 10-byte file, extracted by
# `unzip` and by BrineFarrow run headless as a user runs it with the archive
# dropped on it (a copy beside a private BrineFarrow.ini that sends the output
# to a scratch folder and opens nothing afterwards). The two run in turn, so a
# busy machine weighs on both alike; prints the medians and their ratio
# (ours / unzip, below 1 is faster).
#
#   bench/oneentry_zip_vs_unzip.sh [build folder] [runs]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build=$(realpath "${1:-$here/../build}")
runs="${2:-30}"
command -v unzip >/dev/null || { echo "unzip is missing: install unzip" >&2; exit 1; }
command -v zip >/dev/null || { echo "zip is missing: install zip" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
win() { local p=$1; printf 'C:%s' "${p//\//\\}"; }
mkdir -p "$work/program" "$work/home" "$work/src"
cp "$build/bin/BrineFarrow" "$work/program/BrineFarrow"
printf '[DragAndDrop]\r\nMakeFolder=%s\\\r\nAfterOpen=0\r\n' "$(win "$work/ours")" >"$work/program/BrineFarrow.ini"
printf '0123456789' >"$work/src/ten.txt"
(cd "$work/src" && zip -q "$work/one.zip" ten.txt)

now_ns() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

ours_ms=()
peer_ms=()
for _ in $(seq "$runs"); do
  rm -rf "$work/ours" "$work/peer"
  start=$(now_ns)
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" BF_HEADLESS=1 \
    "$work/program/BrineFarrow" "$work/one.zip" >/dev/null 2>&1 || { echo "BrineFarrow failed" >&2; exit 1; }
  ours_ms+=($(( ($(now_ns) - start) / 1000 )))
  start=$(now_ns)
  unzip -q "$work/one.zip" -d "$work/peer" >/dev/null 2>&1
  peer_ms+=($(( ($(now_ns) - start) / 1000 )))
  cmp -s "$work/src/ten.txt" "$(find "$work/ours" -name ten.txt | head -1)" || { echo "BrineFarrow extracted nothing" >&2; exit 1; }
done
ours=$(printf '%s\n' "${ours_ms[@]}" | median)
peer=$(printf '%s\n' "${peer_ms[@]}" | median)
awk -v o="$ours" -v p="$peer" -v n="$runs" 'BEGIN {
  printf "BrineFarrow: %.1f ms, unzip: %.1f ms (medians of %d alternating runs)\n", o / 1000, p / 1000, n
  printf "ratio ours / unzip: %.2f\n", o / p }'

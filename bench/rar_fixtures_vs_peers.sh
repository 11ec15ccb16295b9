#!/usr/bin/env bash
# RAR extraction as a user meets it, whole processes: the program with each
# archive dropped on it (headless, from a copy beside a private INI), against
# `bsdtar -xf` and `unar`, over the public archives of the fixtures that need no
# password and that all three extract with no error (links aside, which the
# program never makes and logs), the whole set extracted
# $BF_BENCH_LOOPS times in a row per timed run. The runs alternate ($BF_BENCH_RUNS
# of each), and the median times and the ratios ours/peer (below 1 is faster)
# are printed, with the archives left out and why.
#
# Environment: BF_BUILD_DIR (build), BF_BENCH_DIR (/tmp/bf_rar_fixtures_bench),
# BF_BENCH_LOOPS (10), BF_BENCH_RUNS (5), BF_RAR_FIXTURES (the fixtures' folder).
set -euo pipefail

cd "$(dirname "$0")/.."
build=$(realpath "${BF_BUILD_DIR:-build}")
work=${BF_BENCH_DIR:-/tmp/bf_rar_fixtures_bench}
loops=${BF_BENCH_LOOPS:-10}
runs=${BF_BENCH_RUNS:-5}
fixtures=${BF_RAR_FIXTURES:-/work/shared/fixtures/rar}
[[ -d $fixtures ]] || fixtures=$(realpath tests/fixtures/rar)
built="$build/bin/BrineFarrow"
source bench/common.sh
for tool in bsdtar unar /usr/bin/time; do
  have "$tool" || { echo "$tool is missing (libarchive-tools, unar, time)"; exit 1; }
done
[[ -x $built ]] || { echo "build BrineFarrow first"; exit 1; }
rm -rf "$work"
mkdir -p "$work"

# The first volume of a set stands for the set; archives with a password are
# left to the tests, as neither peer is asked one here.
mapfile -t listed < <(cut -f1 "$fixtures/CONTENTS.tsv" | grep -v '^#' | sort -u)
passworded=" rar4_encrypted.rar rar4_encrypted_filenames.rar rar4_solid_encrypted.rar rar5_encrypted.rar
  rar5_encrypted_filenames.rar rf_rar202-comment-psw.rar rf_rar3-comment-psw.rar rf_rar3-comment-hpsw.rar
  rf_rar5-psw.rar rf_rar5-hpsw.rar "
program_copy "$work/program" "$work/ours" "$work/ours"
# Started as the peers are, without program_run's timing around each run.
ours_one() {
  rm -rf "$work/ours"
  mkdir -p "$work/ours"
  HOME="$work/program.home" XDG_CONFIG_HOME="$work/program.home/.config" BF_HEADLESS=1 \
    "$work/program/BrineFarrow" "$1" >/dev/null 2>&1
}
bsdtar_one() { rm -rf "$work/peer"; mkdir -p "$work/peer"; (cd "$work/peer" && bsdtar -xf "$1") >/dev/null 2>&1; }
unar_one() { rm -rf "$work/peer"; mkdir -p "$work/peer"; unar -q -f -o "$work/peer" "$1" >/dev/null 2>&1; }
set_of=()
for name in "${listed[@]}"; do
  [[ $passworded == *" $name "* ]] && { echo "left out: $name (password)"; continue; }
  why=""
  # Links are never made here: an archive with nothing else in its log reads right.
  HOME="$work/program.home" BF_HEADLESS=1 "$work/program/BrineFarrow" "$fixtures/$name" 2>&1 |
    grep -v -q -e '^$' -e '\[ﾘﾝｸ\]->' && why+=" ours"
  bsdtar_one "$fixtures/$name" || why+=" bsdtar"
  unar_one "$fixtures/$name" || why+=" unar"
  if [[ -n $why ]]; then echo "left out: $name (fails in:$why)"; else set_of+=("$fixtures/$name"); fi
done
echo "${#set_of[@]} archives, the set extracted $loops times per run, $runs runs each"

loop() {  # one-archive function
  local i a
  for ((i = 0; i < loops; i++)); do for a in "${set_of[@]}"; do "$1" "$a" || true; done; done
}
seconds_of_loop() {
  local s e
  s=$(date +%s%N)
  loop "$1"
  e=$(date +%s%N)
  awk -v s="$s" -v e="$e" 'BEGIN{printf "%.3f", (e - s) / 1e9}'
}
ours_case() { [[ $1 == run ]] && echo "$(seconds_of_loop ours_one) 1" || true; }
bsdtar_case() { [[ $1 == run ]] && echo "$(seconds_of_loop bsdtar_one) 1" || true; }
unar_case() { [[ $1 == run ]] && echo "$(seconds_of_loop unar_one) 1" || true; }
alternate ours_case bsdtar_case unar_case
printf '%-10s %10s %14s\n' "tool" "seconds" "ours/tool"
for c in ours_case bsdtar_case unar_case; do
  printf '%-10s %10s %14s\n' "${c%_case}" "${secs[$c]}" "$(ratio ours_case "$c")"
done

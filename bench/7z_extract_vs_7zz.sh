#!/usr/bin/env bash
# 7z extraction through the program against `7zz x` alone, which the program runs:
# what the program adds (the listing, the work folder, each file's checks and move).
#
# Three archives made by 7zz:
#   headers  the first BF_7Z_HEADERS (8000) files of the system's C headers (/usr/include);
#   small    the first BF_7Z_SMALL (14000) files of the C headers and then the package
#            documents (/usr/share/doc): small files spread over some 1,900 folders as
#            real trees spread them, where the cost per file and per folder shows (a
#            made-up tree of few folders hides the folders' cost);
#   big      the mixed corpus's text and program files (BF_BENCH_MB, 100, of the corpus).
# Each is extracted by `7zz x -y -o<folder>` and by the program with the archive
# dropped on it (headless, extraction into a folder of this script's own), in pairs
# (BF_BENCH_RUNS, 5), both sides of a pair on the same two processors, one right
# after the other: the ratio is the median of the pairs' own ratios, beside the
# median times and the highest peak; both outputs are checked against the source.
# With BF_BENCH_LOAD=N, N busy loops run on those processors all the while, as on a
# loaded machine. Then the system calls of one run each (strace -c -f): the program's
# calls per file beside 7zz's.
#
# The outputs lie on the disk the work folder is on (BF_BENCH_DIR: not a memory file
# system, where making and removing folders costs nothing).
#
# Environment: BF_BUILD_DIR (build), BF_BENCH_DIR (/tmp/bf_7z_bench), BF_BENCH_RUNS,
# BF_BENCH_CPUS (taskset's processor list for every command; 0,1 unless given),
# BF_BENCH_LOAD (0), BF_7Z_CASES (the archives timed: "headers small big").
set -euo pipefail
export BF_BENCH_CPUS=${BF_BENCH_CPUS:-0,1}
load=${BF_BENCH_LOAD:-0}

cd "$(dirname "$0")/.."
build=$(realpath "${BF_BUILD_DIR:-build}")
built="$build/bin/BrineFarrow"
work=${BF_BENCH_DIR:-/tmp/bf_7z_bench}
mb=${BF_BENCH_MB:-100}
corpus="$work/corpus"
small_count=${BF_7Z_SMALL:-14000}
headers_count=${BF_7Z_HEADERS:-8000}
runs=${BF_BENCH_RUNS:-5}
[[ -x $built ]] || { echo "no program at $built: build BrineFarrow first"; exit 1; }
mkdir -p "$work"
source bench/common.sh
for tool in 7zz /usr/bin/time; do
  have "$tool" || { echo "$tool is missing (Debian packages: 7zip, time)"; exit 1; }
done

ensure_corpus
# The first count files of the system's folders given (below /usr), in name order,
# copied into a folder of that name.
system_files() {  # folder count subfolders...
  local root=$1 count=$2
  shift 2
  if [[ ! -d $root || $(find "$root" -type f | wc -l) != "$count" ]]; then
    rm -rf "$root" && mkdir -p "$root"
    (cd /usr && for sub in "$@"; do find "$sub" -type f | LC_ALL=C sort; done) > "$root.list"
    head -n "$count" "$root.list" | (cd /usr && tar -cf - --no-recursion -T -) | tar -xf - -C "$root"
    [[ $(find "$root" -type f | wc -l) == "$count" ]] || { echo "the system has fewer than $count such files"; exit 1; }
  fi
}
system_files "$work/headers" "$headers_count" include
system_files "$work/small" "$small_count" include share/doc
# The big archive: the corpus's text and program files, in a folder of their own.
if [[ ! -d $work/big ]]; then
  mkdir -p "$work/big"
  cp -r "$corpus/text" "$corpus/bin" "$work/big/"
fi
for name in headers small big; do
  [[ -f $work/$name.7z && $work/$name.7z -nt $work/$name ]] ||
    (rm -f "$work/$name.7z" && cd "$work" && 7zz a -bd "$work/$name.7z" "$name" >/dev/null)
done

program_copy "$work/program" "$work/ours" "$work/ours"

# The busy loops of a loaded machine, on the processors the commands run on.
loops=()
end_loops() { ((${#loops[@]} == 0)) || kill "${loops[@]}" 2>/dev/null || true; }
trap end_loops EXIT
for ((i = 0; i < load; i++)); do
  taskset -c "$BF_BENCH_CPUS" sh -c 'while :; do :; done' &
  loops+=($!)
done
((load == 0)) || echo "load: $load busy loops on processors $BF_BENCH_CPUS"

# The median of the pairs' own ratios ours/peer.
paired() {  # ours peer
  awk -v a="${times_of[$1]}" -v b="${times_of[$2]}" 'BEGIN{n = split(a, x, " "); split(b, y, " "); m = 0
    for (i = 1; i <= n; i++) if (y[i] > 0) r[++m] = x[i] / y[i]
    if (m == 0) { print "n/a"; exit }
    for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (r[j] < r[i]) { t = r[i]; r[i] = r[j]; r[j] = t }
    printf "%.2f", (m % 2) ? r[(m + 1) / 2] : (r[m / 2] + r[m / 2 + 1]) / 2}'
}

for name in ${BF_7Z_CASES:-headers small big}; do
  archive="$work/$name.7z"
  echo "$name: $(find "$work/$name" -type f | wc -l) files in $(find "$work/$name" -type d | wc -l) folders, $(du -sh --apparent-size "$work/$name" | cut -f1), $(stat -c %s "$archive") bytes packed"
  # Each case's output goes before its run, untimed.
  peer() {
    if [[ $1 == prepare ]]; then rm -rf "$work/peer" && mkdir -p "$work/peer"; return; fi
    timed 7zz x -bd -y -o"$work/peer" "$archive"
  }
  ours() {
    if [[ $1 == prepare ]]; then rm -rf "$work/ours" && mkdir -p "$work/ours"; return; fi
    program_run "$work/program" "$archive"
  }
  alternate peer ours
  record "peer_$name" "${secs[peer]} ${mem[peer]}" "$(diff -r -q "$work/$name" "$work/peer/$name" >/dev/null 2>&1 && echo ok || echo DIFFERS)"
  record "ours_$name" "${secs[ours]} ${mem[ours]}" "$(diff -r -q "$work/$name" "$work/ours/$name" >/dev/null 2>&1 && echo ok || echo DIFFERS)"
  times_of[peer_$name]=${times_of[peer]}
  times_of[ours_$name]=${times_of[ours]}
  echo "  7zz x:       ${secs[peer_$name]} s, ${mem[peer_$name]} KB, ${check[peer_$name]}"
  echo "  BrineFarrow: ${secs[ours_$name]} s, ${mem[ours_$name]} KB, ${check[ours_$name]}"
  echo "  ratio ours/7zz x: $(paired "ours_$name" "peer_$name") paired, $(ratio "ours_$name" "peer_$name") of the medians (pairs $(spread "ours_$name" "peer_$name"))"
done

# System calls per file of the small archive: the program's run (7zz's child included)
# against 7zz's alone.
if have strace; then
  count_calls() {  # output command...
    strace -f -c -o "$1" "${@:2}" >/dev/null 2>&1 || true
    awk '$NF == "total" {print $4}' "$1"
  }
  rm -rf "$work/peer" && mkdir -p "$work/peer"
  peer_calls=$(count_calls "$work/peer.strace" 7zz x -bd -y -o"$work/peer" "$work/small.7z")
  rm -rf "$work/ours" && mkdir -p "$work/ours"
  our_calls=$(HOME="$work/program.home" XDG_CONFIG_HOME="$work/program.home/.config" BF_HEADLESS=1 \
    count_calls "$work/ours.strace" "$work/program/BrineFarrow" "$work/small.7z")
  awk -v p="$peer_calls" -v o="$our_calls" -v n="$small_count" 'BEGIN{
    printf "system calls per small file: 7zz x %.1f, BrineFarrow %.1f (7zz included), added %.1f\n", p / n, o / n, (o - p) / n }'
fi
rm -rf "$work/peer" "$work/ours"

#!/usr/bin/env bash
# The peak resident memory of LZX cabinet creation against the bound of 64 MiB, on the
# inputs that fill the encoder and the cabinet's tables most, each window largest first:
#   mixed:  the mixed corpus (bench/common.sh: text, program files, incompressible
#           media the non-compress list stores, many small files), LZX 21, 18 and 15;
#   noise:  one file of random bytes not on the non-compress list, so that every
#           block the encoder holds is as long in codes as in bytes, LZX 21 and 15;
#   names:  as many files as a cabinet holds (65,535), all but two small ones under
#           names of 254 bytes (the longest a cabinet holds is 255), the two others
#           random bytes and text that fill the window, LZX 21;
# on six processors (taskset), BF_BENCH_RUNS (3) runs each, the highest peak kept and
# every cabinet tested by cabextract. Prints each case's median time and peak, whether
# the bound held, and ends with status 1 when it did not somewhere.
#
# With BF_BASELINE set to another build of the program, each case runs that one too,
# in turns, and says whether it made the same cabinet byte for byte: the times and
# peaks before and after a change, side by side.
#
# The program runs as a user runs it with the folder dropped on it, headless, from a
# copy beside a private BrineFarrow.ini (bench/common.sh).
#
# Environment: BF_BUILD_DIR (build), BF_BASELINE (none), BF_BENCH_MB (mixed corpus
# size, 300), BF_BENCH_DIR (the ZIP benchmark's work folder, /tmp/bf_zip_bench, whose
# corpus is shared), BF_LZX_MEM_DIR (/tmp/bf_lzx_mem_bench; its inputs are kept between
# runs), BF_NOISE_MB (200), BF_NAMES_COUNT (65533), BF_BENCH_RUNS (3), BF_SIX_CPUS
# (0-5), BF_LZX_CASES (the cases to run, "mixed noise names").
set -euo pipefail

cd "$(dirname "$0")/.."
build=$(realpath "${BF_BUILD_DIR:-build}")
built="$build/bin/BrineFarrow"
baseline=${BF_BASELINE:+$(realpath "$BF_BASELINE")}
mb=${BF_BENCH_MB:-300}
corpus="${BF_BENCH_DIR:-/tmp/bf_zip_bench}/corpus"
work=${BF_LZX_MEM_DIR:-/tmp/bf_lzx_mem_bench}
noise_mb=${BF_NOISE_MB:-200}
names_count=${BF_NAMES_COUNT:-65533}
runs=${BF_BENCH_RUNS:-3}
bound_kb=$((64 * 1024))
[[ -x $built ]] || { echo "no program at $built: build BrineFarrow first"; exit 1; }
[[ -z $baseline || -x $baseline ]] || { echo "no program at $BF_BASELINE"; exit 1; }
mkdir -p "$work" "$(dirname "$corpus")"
source bench/common.sh
for tool in taskset cabextract /usr/bin/time; do
  have "$tool" || { echo "$tool is missing (Debian packages: util-linux, cabextract, time)"; exit 1; }
done
export BF_BENCH_CPUS=${BF_SIX_CPUS:-0-5}

# One file of random bytes.
make_noise() {
  [[ $(cat "$work/noise.mb" 2>/dev/null) == "$noise_mb" && -d $work/noise ]] && return
  rm -rf "$work/noise" && mkdir -p "$work/noise"
  head -c $((noise_mb * 1024 * 1024)) /dev/urandom > "$work/noise/noise.dat"
  echo "$noise_mb" > "$work/noise.mb"
}

# $names_count small files in 64 folders, each stored as names/<122>/<125> (254 bytes),
# then 30 MB of random bytes and 30 MB of text, which come last in the walk: the
# encoder fills up while the names are all held.
make_names() {
  [[ $(cat "$work/names.count" 2>/dev/null) == "$names_count" && -d $work/names ]] && return
  rm -rf "$work/names"
  python3 - "$work/names" "$names_count" <<'EOF'
import os, random, sys
root, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    folder = os.path.join(root, f"d{i % 64:02d}_" + "x" * 118)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, f"f{i:05d}_" + "y" * 114 + ".txt"), "w") as f:
        f.write(f"line {i} of many\n")
rnd = random.Random(20261217)
with open(os.path.join(root, "zz_noise.dat"), "wb") as f:
    f.write(rnd.randbytes(30 * 1024 * 1024))
words = "alpha beta gamma delta cabinet folder window match literal offset".split()
with open(os.path.join(root, "zz_text.txt"), "w") as f:
    size = 0
    while size < 30 * 1024 * 1024:
        line = " ".join(rnd.choice(words) for _ in range(12)) + "\n"
        f.write(line)
        size += len(line)
EOF
  echo "$names_count" > "$work/names.count"
}

verdict() {  # peak-KB
  awk -v k="$1" -v b="$bound_kb" 'BEGIN{ printf "%.1f MiB (%s the bound of 64 MiB)", k / 1024, k < b ? "under" : "OVER" }'
}

# The program copies, each making LZX cabinets of the window asked into a folder of
# its own.
setup() {  # name program level
  local saved=$built
  built=$2
  program_copy "$work/$1" "$work/$1.out" "$work/$1.out" \
    $'CompressType=3\r\n[CompressOption]\r\nCabKind=1\r\nLzxLevel='"$3"$'\r\n'
  built=$saved
}
source_folder=""
ours() {
  if [[ $1 == prepare ]]; then rm -rf "$work/ours.out" && mkdir -p "$work/ours.out"; return; fi
  program_run "$work/ours" "$source_folder"
}
baseline() {
  if [[ $1 == prepare ]]; then rm -rf "$work/baseline.out" && mkdir -p "$work/baseline.out"; return; fi
  program_run "$work/baseline" "$source_folder"
}

failed=0
run_case() {  # label folder level
  source_folder=$2
  local name cab
  name=$(basename "$2")
  setup ours "$built" "$3"
  [[ -n $baseline ]] && setup baseline "$baseline" "$3"
  if [[ -n $baseline ]]; then alternate ours baseline; else alternate ours; fi
  cab="$work/ours.out/$name.cab"
  local tested=FAILED
  [[ -f $cab ]] && cabextract -t -q "$cab" >/dev/null 2>&1 && tested="tested ok"
  local held
  held=$(awk -v k="${mem[ours]}" -v b="$bound_kb" 'BEGIN{ print (k ~ /^[0-9]+$/ && k < b) ? 1 : 0 }')
  [[ $held == 1 && $tested == "tested ok" ]] || failed=1
  echo "$1, LZX $3: ${secs[ours]} s, peak $(verdict "${mem[ours]}"), $tested"
  if [[ -n $baseline ]]; then
    local same=DIFFERS
    cmp -s "$cab" "$work/baseline.out/$name.cab" && same="the same cabinet"
    echo "  baseline: ${secs[baseline]} s, peak $(verdict "${mem[baseline]}"), $same"
    [[ $same == DIFFERS ]] && failed=1
  fi
  rm -rf "$work/ours.out" "$work/baseline.out"
}

echo "processors $BF_BENCH_CPUS, $runs runs each"
for c in ${BF_LZX_CASES:-mixed noise names}; do
  case $c in
    mixed)
      ensure_corpus
      for level in 21 18 15; do run_case "mixed corpus ($mb MB)" "$corpus" "$level"; done
      ;;
    noise)
      make_noise
      for level in 21 15; do run_case "random bytes ($noise_mb MB)" "$work/noise" "$level"; done
      ;;
    names)
      make_names
      run_case "$names_count names of 254 bytes and 60 MB" "$work/names" 21
      ;;
    *) echo "no case $c (mixed, noise, names)"; exit 1 ;;
  esac
done
exit $failed

#!/usr/bin/env bash
# ZIP extraction and creation, ours against the usual tools, in one run.
#
# Builds a corpus of mixed files (text, program files, incompressible data with
# the extensions of media, many small files, empty files and folders) and one of
# 14,000 small files, then times
#   extraction: unzip, 7zz x, bsdtar -x and BrineFarrow on the same archive of
#               each (the one zip -6 made), in turns so that a shared machine's
#               load falls on all alike, the median of BF_ZIP_RUNS (3) each;
#   creation:   zip -r -6 and BrineFarrow (at level 6, and at the default 9),
# checks that every output holds the corpus, and prints the times, the peak
# memory and the ratios ours/peer (below 1 is faster).
#
# BrineFarrow is run as a user runs it with items dropped on it:
#   BrineFarrow <archive>   and   BrineFarrow <folder>
# headless, from a copy beside a private BrineFarrow.ini that sends the
# extracted and created output to scratch folders (everything else at its
# default); creation is also timed with the ZIP level at 6, for a size
# comparable with zip -6.
#
# Environment: BF_BUILD_DIR (build), BF_BENCH_MB (corpus size, 300),
# BF_BENCH_DIR (work folder, /tmp/bf_zip_bench; the corpora are kept between runs),
# BF_ZIP_RUNS (extraction runs of each tool, 3), BF_ZIP_EXTRACT_ONLY (1: extraction
# alone, of the archives an earlier run made).
set -euo pipefail

cd "$(dirname "$0")/.."
build=$(realpath "${BF_BUILD_DIR:-build}")
mb=${BF_BENCH_MB:-300}
work=${BF_BENCH_DIR:-/tmp/bf_zip_bench}
built="$build/bin/BrineFarrow"
corpus="$work/corpus"

mkdir -p "$work"

# ---------------------------------------------------------------------------
# Corpus and timing

source bench/common.sh
ensure_corpus

# A copy of the program beside its own INI: extraction into $work/xo-out,
# creation into $work/create, no folder opened afterwards; more lines may follow.
setup_program() { program_copy "$work/program" "$work/xo-out" "$work/create" "${1:-}"; }

# Runs the program on one dropped item, headless; "seconds peak-KB", or FAILED
# when it does not end with 0.
run_program() { program_run "$work/program" "$1"; }

program_works() { [[ -x $built ]]; }

# ---------------------------------------------------------------------------
# Creation

if [[ ${BF_ZIP_EXTRACT_ONLY:-} != 1 || ! -f $work/create/peer.zip ]]; then
  echo
  echo "== creation =="
  rm -rf "$work/create"
  mkdir -p "$work/create"
  if have zip; then
    record zip "$(cd "$work" && timed zip -r -6 -q "$work/create/peer.zip" corpus)" "-"
    echo "zip -r -6:            ${secs[zip]} s, ${mem[zip]} KB, $(stat -c %s "$work/create/peer.zip") bytes"
  fi

  # Ours: the folder dropped on the program, at the default level (9) and at 6.
  if program_works; then
    for level in default 6; do
      extra=""
      [[ $level == 6 ]] && extra=$'[CompressOption]\r\nZipLevel=6\r\n'
      setup_program "$extra"
      rm -f "$work/create/corpus.zip"
      record "ours_$level" "$(run_program "$corpus")" "-"
      if [[ -f $work/create/corpus.zip ]]; then
        mv "$work/create/corpus.zip" "$work/create/ours_$level.zip"
        echo "BrineFarrow (level $level): ${secs[ours_$level]} s, ${mem[ours_$level]} KB, $(stat -c %s "$work/create/ours_$level.zip") bytes"
      else
        echo "BrineFarrow (level $level): made no archive (${secs[ours_$level]})"
        unset "secs[ours_$level]"
      fi
    done
  fi
  # Our archives hold the corpus, as unzip sees them.
  for f in "$work/create"/ours*.zip; do
    [[ -f $f ]] || continue
    rm -rf "$work/check" && mkdir -p "$work/check"
    unzip -q "$f" -d "$work/check" >/dev/null 2>&1 || true
    inner="$work/check/corpus"
    [[ -d $inner ]] || inner=$(find "$work/check" -mindepth 1 -maxdepth 1 -type d | head -1)
    echo "$(basename "$f") extracted by unzip: $(same_as_corpus "$inner")"
  done
fi

# ---------------------------------------------------------------------------
# Extraction, all from the archives zip made

# 14,000 small files (100 bytes to 12 KB, two in three text) in a tree of folders,
# beside the mixed corpus.
small="$work/small/small"
if [[ ! -d $small || $(find "$small" -type f | wc -l) != 14000 ]]; then
  rm -rf "$work/small" "$work/create/small.zip" && mkdir -p "$work/small"
  python3 - "$small" <<'EOF'
import os, random, sys
root = sys.argv[1]
rnd = random.Random(20261216)
for i in range(14000):
    n = rnd.randint(100, 12_000)
    path = os.path.join(root, f"{i % 7}/{i % 13}/{i % 5}/f{i:05d}.dat")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(rnd.randbytes(n) if i % 3 == 0 else (f"{i:05d} small file line\n" * (n // 22 + 1)).encode()[:n])
EOF
fi
if [[ ! -f $work/create/small.zip ]] && have zip; then
  (cd "$work/small" && zip -r -6 -q "$work/create/small.zip" small)
fi
echo "small files: $(find "$small" -type f | wc -l)"

runs=${BF_ZIP_RUNS:-3}
# The run whose time is the median of a list of "seconds KB" results.
median_run() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $0 } END { print v[int((NR + 1) / 2)] }'; }
same_tree() { diff -r -q "$1" "$2" >/dev/null 2>&1 && echo ok || echo DIFFERS; }

# A peer's extraction of an archive into a fresh folder: "seconds KB".
peer_extract() {  # tool archive folder
  rm -rf "$3" && mkdir -p "$3"
  case $1 in
    unzip) timed unzip -q "$2" -d "$3" ;;
    7zz) timed 7zz x -y -o"$3" "$2" ;;
    bsdtar) timed bsdtar -xf "$2" -C "$3" ;;
  esac
}

echo
echo "== extraction =="
program_works && setup_program
for set in corpus small; do
  if [[ $set == corpus ]]; then
    archive="$work/create/peer.zip"
    [[ -f $archive ]] || archive=$(ls "$work/create"/ours*.zip 2>/dev/null | head -1)
    tree=$corpus suffix=""
  else
    archive="$work/create/small.zip" tree=$small suffix="_small"
  fi
  [[ -f $archive ]] || continue
  echo "-- $set ($(basename "$archive")), median of $runs runs in turns --"
  rm -rf "$work/xo" && mkdir -p "$work/xo"
  cp "$archive" "$work/xo/bench.zip"
  declare -A runs_of=()
  for ((r = 1; r <= runs; r++)); do
    for tool in unzip 7zz bsdtar; do
      have "$tool" || continue
      out="$work/x-$tool"
      runs_of[$tool]+="$(peer_extract "$tool" "$archive" "$out") "
      (( r == 1 )) && check[$tool$suffix]=$(same_tree "$tree" "$out/$(basename "$tree")")
      rm -rf "$out"
    done
    if program_works; then
      rm -rf "$work/xo-out"
      runs_of[ours]+="$(run_program "$work/xo/bench.zip") "
      # The archive's one top folder is extracted as it is (no folder named after the archive).
      inner="$work/xo-out/$(basename "$tree")"
      [[ -d $inner ]] || inner="$work/xo-out/bench/$(basename "$tree")"
      (( r == 1 )) && check[ours_x$suffix]=$(same_tree "$tree" "$inner")
      rm -rf "$work/xo-out"
    fi
  done
  for tool in unzip 7zz bsdtar ours; do
    [[ -n ${runs_of[$tool]:-} ]] || continue
    name=$tool$suffix label=$tool
    [[ $tool == ours ]] && name=ours_x$suffix label=BrineFarrow
    # Each run is "seconds KB": the words pair up.
    read -r -a words <<< "${runs_of[$tool]}"
    pairs=() all=""
    for ((k = 0; k + 1 < ${#words[@]}; k += 2)); do
      pairs+=("${words[k]} ${words[k + 1]}")
      all+="${words[k]} "
    done
    record "$name" "$(median_run "${pairs[@]}")" "${check[$name]}"
    echo "$label: ${secs[$name]} s (of ${all% }), ${mem[$name]} KB, ${check[$name]}"
  done
  unset runs_of
done
[[ ${secs[ours_x]:-} =~ ^[0-9.]+$ ]] || echo "BrineFarrow: extraction failed"

# ---------------------------------------------------------------------------
# Ratios

echo
echo "== ratios, ours / peer (time) =="
for peer in unzip 7zz bsdtar; do
  [[ -n ${secs[$peer]:-} ]] && echo "extraction vs $peer: $(ratio ours_x "$peer")"
done
for peer in unzip 7zz bsdtar; do
  [[ -n ${secs[${peer}_small]:-} ]] && echo "extraction of 14,000 small files vs $peer: $(ratio ours_x_small "${peer}_small")"
done
echo "creation at the default level (9) vs zip -6: $(ratio ours_default zip)"
echo "creation at level 6 vs zip -6: $(ratio ours_6 zip)"

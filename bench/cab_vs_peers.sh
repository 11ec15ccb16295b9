#!/usr/bin/env bash
# CAB creation and extraction, ours against cabextract and gcab, in one run.
#
# Uses the corpus of the ZIP benchmark (bench/common.sh builds it when it is
# missing), then
#   creation:   BrineFarrow with LZX 21 and with MSZIP, and gcab -cz (MSZIP), on
#               this program's sources, on real English text the system holds
#               (licences, package copyright files and man pages, decompressed) and
#               on the whole corpus;
#               sizes as 7-Zip reports them;
#   extraction: cabextract and BrineFarrow, each on our LZX 21 and MSZIP cabinets
#               of the whole corpus and of BF_CAB_SMALL (20000) small files alone,
#               in turns so that a shared machine's load falls on both alike, the
#               median of BF_CAB_RUNS (3) each;
# checks that every output holds what went in, and prints the times, the peak
# memory, the sizes and the ratios ours/peer (below 1 is faster or smaller).
#
# BrineFarrow is run as a user runs it with an item dropped on it, headless, from a
# copy beside a private BrineFarrow.ini ([DragAndDrop] CompressType=3, CabKind and
# LzxLevel as asked; everything else at its default, so the media files are stored
# as the non-compress list says).
#
# Environment: BF_BUILD_DIR (build), BF_BENCH_MB (corpus size, 300), BF_BENCH_DIR
# (the ZIP benchmark's work folder, /tmp/bf_zip_bench, where the corpus lives),
# BF_CAB_BENCH_DIR (this benchmark's work folder, /tmp/bf_cab_bench), BF_TEXT_MB (the
# real text's size, 40).
set -euo pipefail

cd "$(dirname "$0")/.."
build=$(realpath "${BF_BUILD_DIR:-build}")
mb=${BF_BENCH_MB:-300}
zipwork=${BF_BENCH_DIR:-/tmp/bf_zip_bench}
work=${BF_CAB_BENCH_DIR:-/tmp/bf_cab_bench}
built="$build/bin/BrineFarrow"
program="$work/program/BrineFarrow"
corpus="$zipwork/corpus"
text_mb=${BF_TEXT_MB:-40}
small_count=${BF_CAB_SMALL:-20000}

mkdir -p "$work" "$zipwork"
source bench/common.sh
ensure_corpus

for tool in cabextract gcab 7zz; do
  have "$tool" || { echo "$tool is missing (Debian package: $([[ $tool == 7zz ]] && echo 7zip || echo "$tool"))"; exit 1; }
done
[[ -x $built ]] || { echo "no program at $built: build it first"; exit 1; }

# A copy of the program beside its own INI: CAB archives of the kind asked into
# $work/create, extraction into $work/xo-out, no folder opened afterwards.
setup_program() {  # CabKind LzxLevel
  rm -rf "$work/program" "$work/home"
  mkdir -p "$work/program" "$work/home"
  cp "$built" "$program"
  printf '[DragAndDrop]\r\nMakeFolder=%s\\\r\nMakeFolderCompress=%s\\\r\nAfterOpen=0\r\nCompressType=3\r\n[CompressOption]\r\nCabKind=%s\r\nLzxLevel=%s\r\n' \
    "$(win "$work/xo-out")" "$(win "$work/create")" "$1" "$2" > "$work/program/BrineFarrow.ini"
}

run_program() {  # item
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" BF_HEADLESS=1 timed "$program" "$1"
}

size_7zz() { 7zz l -slt "$1" 2>/dev/null | awk -F' = ' '/^Physical Size/ && !n {print $2; n = 1}' || true; }

# The folder the cabinet's one top folder landed in, below $1.
inner_of() {  # out name
  [[ -d $1/$2 ]] && echo "$1/$2" || find "$1" -mindepth 2 -maxdepth 2 -type d -name "$2" | head -1
}

# Whether two folders hold the same files; a cabinet holds no folders, so the
# corpus's empty ones are not looked for.
same_tree() {
  local d
  d=$(diff -r -q "$1" "$2" 2>&1 | grep -v -e "^Only in $1/empty/folders: " -e "^Only in $1/empty: folders$" || true)
  [[ -z $d && -d $2 ]] && echo ok || echo DIFFERS
}

# Real text from what every Debian system installs (base-files' licences, each
# package's copyright file, man pages), taken in name order up to $text_mb MB so that
# the same packages give the same folder. The corpus's generated text draws on 23
# words only and says little about how text packs.
make_real_text() {  # folder
  rm -rf "$1" && mkdir -p "$1"
  python3 - "$1" "$text_mb" <<'EOF'
import glob, gzip, os, sys
root, limit = sys.argv[1], int(sys.argv[2]) * 1024 * 1024
paths = sorted(glob.glob("/usr/share/common-licenses/*")) + sorted(glob.glob("/usr/share/doc/*/copyright"))
for sec in "12345678":
    paths += sorted(glob.glob(f"/usr/share/man/man{sec}/*"))
done = 0
for p in paths:
    if done >= limit:
        break
    if not os.path.isfile(p):
        continue
    try:
        data = gzip.open(p).read() if p.endswith(".gz") else open(p, "rb").read()
    except OSError:
        continue
    if not data:
        continue
    rel = p[len("/usr/share/"):]
    if rel.endswith(".gz"):
        rel = rel[:-3]
    dest = os.path.join(root, rel)
    os.makedirs(os.path.dirname(dest), exist_ok=True)
    with open(dest, "wb") as f:
        f.write(data)
    done += len(data)
EOF
  local got
  got=$(du -sm --apparent-size "$1" | cut -f1)
  (( got >= 4 )) || { echo "only $got MB of text under /usr/share (licences, copyright files, man pages)"; exit 1; }
  echo "text: $got MB, $(find "$1" -type f | wc -l) files (licences, copyright files, man pages)"
}

# ---------------------------------------------------------------------------
# Creation

echo
echo "== creation =="
rm -rf "$work/create" && mkdir -p "$work/create"
# Real text besides the corpus's generated one: this program's own sources.
rm -rf "$work/source" && mkdir -p "$work/source"
git ls-files | grep -E '\.(cpp|h|md|sh|txt|cmake)$' | tar -cf - -T - | tar -xf - -C "$work/source"
echo "source: $(du -sh "$work/source" | cut -f1), $(find "$work/source" -type f | wc -l) files"
make_real_text "$work/text"
# Many small files alone, the corpus's small part: where the cost per file shows.
make_corpus small "$small_count" "$work/small"
echo "small: $(du -sh --apparent-size "$work/small" | cut -f1), $(find "$work/small" -type f | wc -l) files"

for src in source text small corpus; do
  case $src in
    source) folder="$work/source" ;;
    text) folder="$work/text" ;;
    small) folder="$work/small" ;;
    *) folder="$corpus" ;;
  esac
  name=$(basename "$folder")
  for kind in lzx mszip; do
    if [[ $kind == lzx ]]; then setup_program 1 21; else setup_program 2 21; fi
    record "ours_${kind}_$src" "$(run_program "$folder")" "-"
    if [[ -f $work/create/$name.cab ]]; then
      mv "$work/create/$name.cab" "$work/create/ours_${kind}_$src.cab"
      echo "BrineFarrow $kind on $src: ${secs[ours_${kind}_$src]} s, ${mem[ours_${kind}_$src]} KB, $(size_7zz "$work/create/ours_${kind}_$src.cab") bytes"
    else
      echo "BrineFarrow $kind on $src: made no cabinet (${secs[ours_${kind}_$src]})"
    fi
  done
  # gcab stores the names it is given: run it once, inside the folder's parent.
  record "gcab_$src" "$(cd "$(dirname "$folder")" && timed bash -c "mapfile -d '' f < <(find '$name' -type f -print0); gcab -cz '$work/create/gcab_$src.cab' \"\${f[@]}\"")" "-"
  echo "gcab holds $(gcab -l "$work/create/gcab_$src.cab" | wc -l) of $(find "$folder" -type f | wc -l) files"
  echo "gcab -cz on $src: ${secs[gcab_$src]} s, ${mem[gcab_$src]} KB, $(size_7zz "$work/create/gcab_$src.cab") bytes"
done

# ---------------------------------------------------------------------------
# Extraction of our whole-corpus and small-file cabinets

folder_of() { [[ $1 == small ]] && echo "$work/small" || echo "$corpus"; }

echo
echo "== extraction =="
runs=${BF_CAB_RUNS:-3}
# The run whose time is the median of a list of "seconds KB" results.
median_run() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $0 } END { print v[int((NR + 1) / 2)] }'; }
for case_ in lzx_corpus mszip_corpus lzx_small mszip_small; do
  kind=${case_%%_*} src=${case_#*_}
  archive="$work/create/ours_${kind}_$src.cab"
  [[ -f $archive ]] || continue
  out="$work/x-cabextract"
  setup_program 1 21
  rm -rf "$work/xo" && mkdir -p "$work/xo"
  cp "$archive" "$work/xo/bench.cab"
  peer_runs=() our_runs=()
  for ((r = 1; r <= runs; r++)); do
    rm -rf "$out" && mkdir -p "$out"
    peer_runs+=("$(timed cabextract -q -d "$out" "$archive")")
    (( r == 1 )) && check[cabextract_$case_]=$(same_tree "$(folder_of "$src")" "$(inner_of "$out" "$src")")
    rm -rf "$out" "$work/xo-out"
    our_runs+=("$(run_program "$work/xo/bench.cab")")
    (( r == 1 )) && check[ours_x_$case_]=$(same_tree "$(folder_of "$src")" "$(inner_of "$work/xo-out" "$src")")
    rm -rf "$work/xo-out"
  done
  record "cabextract_$case_" "$(median_run "${peer_runs[@]}")" "${check[cabextract_$case_]}"
  record "ours_x_$case_" "$(median_run "${our_runs[@]}")" "${check[ours_x_$case_]}"
  echo "cabextract on $kind $src: ${secs[cabextract_$case_]} s (of ${peer_runs[*]%% *}), ${mem[cabextract_$case_]} KB, ${check[cabextract_$case_]}"
  echo "BrineFarrow on $kind $src: ${secs[ours_x_$case_]} s (of ${our_runs[*]%% *}), ${mem[ours_x_$case_]} KB, ${check[ours_x_$case_]}"
done

# ---------------------------------------------------------------------------
# Ratios

echo
echo "== ratios, ours / peer =="
for case_ in lzx_corpus mszip_corpus lzx_small mszip_small; do
  [[ -n ${secs[cabextract_$case_]:-} ]] && echo "extraction of our ${case_/_/ } cabinet vs cabextract: $(ratio "ours_x_$case_" "cabextract_$case_")"
done
for src in source text small corpus; do
  echo "creation time, LZX 21 vs gcab -cz on $src: $(ratio "ours_lzx_$src" "gcab_$src")"
  echo "creation time, MSZIP vs gcab -cz on $src: $(ratio "ours_mszip_$src" "gcab_$src")"
  lzx=$(size_7zz "$work/create/ours_lzx_$src.cab")
  mszip=$(size_7zz "$work/create/ours_mszip_$src.cab")
  gcab=$(size_7zz "$work/create/gcab_$src.cab")
  awk -v l="${lzx:-0}" -v m="${mszip:-0}" -v g="${gcab:-0}" -v s="$src" 'BEGIN{
    if (m > 0) printf "size on %s, LZX 21 vs our MSZIP: %.4f (%+.2f %%)\n", s, l / m, (l / m - 1) * 100;
    if (g > 0) printf "size on %s, LZX 21 vs gcab -cz: %.4f (%+.2f %%)\n", s, l / g, (l / g - 1) * 100 }'
done

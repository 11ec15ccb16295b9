#!/usr/bin/env bash
# ZIP extraction and creation, ours against the usual tools, in one run.
#
# Builds a corpus of mixed files (text, program files, incompressible data with
# the extensions of media, many small files, empty files and folders), then times
#   extraction: unzip, 7zz x, bsdtar -x and BrineFarrow on the same archive;
#   creation:   zip -r -6 and BrineFarrow (at level 6, and at the default 9),
# checks that every output holds the corpus, and prints the times, the peak
# memory and the ratios ours/peer (below 1 is faster).
#
# BrineFarrow is run as a user runs it with files dropped on it:
#   BrineFarrow <archive>   and   BrineFarrow <folder>
# with HOME pointing at a scratch folder, so the default settings apply and the
# output is looked for beside the input and on the scratch desktop. Until the
# command line compresses, creation is timed with bench_zip_create, which calls
# the ZIP writer directly; our extraction is reported as not available.
#
# Environment: BF_BUILD_DIR (build), BF_BENCH_MB (corpus size, 300),
# BF_BENCH_DIR (work folder, /tmp/bf_zip_bench; the corpus is kept between runs).
set -euo pipefail

cd "$(dirname "$0")/.."
build=$(realpath "${BF_BUILD_DIR:-build}")
mb=${BF_BENCH_MB:-300}
work=${BF_BENCH_DIR:-/tmp/bf_zip_bench}
program="$build/bin/BrineFarrow"
driver="$build/bench/bench_zip_create"
corpus="$work/corpus"

mkdir -p "$work"

# ---------------------------------------------------------------------------
# Corpus

make_corpus() {
  rm -rf "$corpus"
  mkdir -p "$corpus"
  python3 - "$corpus" "$mb" <<'EOF'
import os, random, sys
root, mb = sys.argv[1], int(sys.argv[2])
rnd = random.Random(20261214)
total = mb * 1024 * 1024
words = ("archive folder entry deflate header central directory local offset size crc "
         "window progress settings option compress extract name path file data block").split()

def put(rel, data):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)

def text(n):
    out, size = [], 0
    while size < n:
        line = " ".join(rnd.choice(words) for _ in range(rnd.randint(4, 14)))
        line = f"{size:010d} {line}\n"
        out.append(line)
        size += len(line)
    return "".join(out).encode()[:n]

# 40 % text in medium files
done, i = 0, 0
while done < total * 0.40:
    n = rnd.randint(200_000, 4_000_000)
    put(f"text/part{i // 20:02d}/log{i:04d}.txt", text(n)); done += n; i += 1
# 25 % incompressible, named as media the writer stores
done, i = 0, 0
while done < total * 0.25:
    n = rnd.randint(1_000_000, 16_000_000)
    put(f"media/img{i:03d}.jpg", rnd.randbytes(n)); done += n; i += 1
# 25 % program files: copies of what the system has, partly compressible
done, i = 0, 0
sources = []
for d in ("/usr/bin", "/usr/lib/x86_64-linux-gnu"):
    if os.path.isdir(d):
        for name in sorted(os.listdir(d)):
            p = os.path.join(d, name)
            if os.path.isfile(p) and not os.path.islink(p):
                sources.append(p)
for p in sources:
    if done >= total * 0.25:
        break
    try:
        data = open(p, "rb").read()
    except OSError:
        continue
    if not data:
        continue
    put(f"bin/{i // 100:02d}/{os.path.basename(p)}.bin", data); done += len(data); i += 1
# 10 % many small files in a deep tree
done, i = 0, 0
while done < total * 0.10:
    n = rnd.randint(100, 12_000)
    put(f"small/{i % 7}/{i % 13}/{i % 5}/f{i:05d}.dat", text(n) if i % 3 else rnd.randbytes(n)); done += n; i += 1
# Empty files and folders
for j in range(20):
    put(f"empty/files/e{j:02d}.txt", b"")
    os.makedirs(os.path.join(root, f"empty/folders/d{j:02d}"), exist_ok=True)
EOF
  echo "$mb" > "$work/corpus.mb"
}

if [[ ! -d $corpus || $(cat "$work/corpus.mb" 2>/dev/null) != "$mb" ]]; then
  echo "building a corpus of about $mb MB in $corpus ..."
  make_corpus
fi
echo "corpus: $(du -sh "$corpus" | cut -f1), $(find "$corpus" -type f | wc -l) files"

# ---------------------------------------------------------------------------
# Timing: "seconds peak-KB" of a command, its output thrown away.

timed() {
  local log="$work/time.log"
  /usr/bin/time -f "%e %M" -o "$log" "$@" >/dev/null 2>&1 || { echo "FAILED"; return 0; }
  cat "$log"
}

have() { command -v "$1" >/dev/null 2>&1; }

# Whether a folder holds exactly the corpus.
same_as_corpus() { diff -r -q "$corpus" "$1" >/dev/null 2>&1 && echo ok || echo DIFFERS; }

declare -A secs mem check

record() {  # name "seconds kb" check
  secs[$1]=${2%% *}
  mem[$1]=${2##* }
  check[$1]=$3
}

ratio() {  # ours peer
  if [[ ${secs[$1]:-} =~ ^[0-9.]+$ && ${secs[$2]:-} =~ ^[0-9.]+$ ]] && awk "BEGIN{exit !(${secs[$2]} > 0)}"; then
    awk "BEGIN{printf \"%.2f\", ${secs[$1]} / ${secs[$2]}}"
  else
    echo "n/a"
  fi
}

# Runs BrineFarrow on one dropped item with a scratch HOME; prints where the new
# output appeared (a path), or nothing.
run_program() {  # item expected-name
  local item=$1 name=$2 home="$work/home"
  rm -rf "$home"
  mkdir -p "$home/Desktop"
  local parent
  parent=$(dirname "$item")
  local -a places=("$parent/$name" "$home/Desktop/$name" "$home/$name")
  local t
  t=$(HOME="$home" XDG_CONFIG_HOME="$home/.config" timed "$program" "$item")
  for p in "${places[@]}"; do
    if [[ -e $p ]]; then
      echo "$t|$p"
      return
    fi
  done
  echo "$t|"
}

program_works() { [[ -x $program ]]; }

# ---------------------------------------------------------------------------
# Creation

echo
echo "== creation =="
rm -rf "$work/create"
mkdir -p "$work/create"
if have zip; then
  record zip "$(cd "$work" && timed zip -r -6 -q "$work/create/peer.zip" corpus)" "-"
  echo "zip -r -6:            ${secs[zip]} s, ${mem[zip]} KB, $(stat -c %s "$work/create/peer.zip") bytes"
fi

# Ours: the command line when it makes corpus.zip, else the writer directly.
ours_made=""
if program_works; then
  res=$(run_program "$corpus" corpus.zip)
  if [[ -n ${res#*|} && -f ${res#*|} ]]; then
    record ours_create "${res%%|*}" "-"
    ours_made=${res#*|}
    echo "BrineFarrow (default): ${secs[ours_create]} s, ${mem[ours_create]} KB, $(stat -c %s "$ours_made") bytes"
    mv "$ours_made" "$work/create/ours9.zip"
  fi
fi
if [[ -z $ours_made && -x $driver ]]; then
  for level in 6 9; do
    rm -f "$work/create/ours$level.zip"
    record "ours$level" "$(timed "$driver" "$corpus" "$work/create" "ours$level" "$level")" "-"
    echo "writer at level $level:     ${secs[ours$level]} s, ${mem[ours$level]} KB, $(stat -c %s "$work/create/ours$level.zip") bytes"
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

# ---------------------------------------------------------------------------
# Extraction, all from the archive zip made

echo
echo "== extraction =="
archive="$work/create/peer.zip"
[[ -f $archive ]] || archive=$(ls "$work/create"/ours*.zip 2>/dev/null | head -1)
for tool in unzip 7zz bsdtar; do
  have "$tool" || continue
  out="$work/x-$tool"
  rm -rf "$out" && mkdir -p "$out"
  case $tool in
    unzip) t=$(timed unzip -q "$archive" -d "$out") ;;
    7zz) t=$(timed 7zz x -y -o"$out" "$archive") ;;
    bsdtar) t=$(timed bsdtar -xf "$archive" -C "$out") ;;
  esac
  record "$tool" "$t" "$(same_as_corpus "$out/corpus")"
  echo "$tool: ${secs[$tool]} s, ${mem[$tool]} KB, ${check[$tool]}"
  rm -rf "$out"
done
if program_works; then
  rm -rf "$work/xo" && mkdir -p "$work/xo"
  cp "$archive" "$work/xo/bench.zip"
  res=$(run_program "$work/xo/bench.zip" bench)
  if [[ -n ${res#*|} && -d ${res#*|} ]]; then
    inner=${res#*|}/corpus
    [[ -d $inner ]] || inner=${res#*|}
    record ours_x "${res%%|*}" "$(same_as_corpus "$inner")"
    echo "BrineFarrow: ${secs[ours_x]} s, ${mem[ours_x]} KB, ${check[ours_x]}"
  fi
fi
[[ -n ${secs[ours_x]:-} ]] || echo "BrineFarrow: not available (the command line does not extract yet)"

# ---------------------------------------------------------------------------
# Ratios

echo
echo "== ratios, ours / peer (time) =="
for peer in unzip 7zz bsdtar; do
  [[ -n ${secs[$peer]:-} ]] && echo "extraction vs $peer: $(ratio ours_x "$peer")"
done
if [[ -n ${secs[ours_create]:-} ]]; then
  echo "creation (default settings) vs zip -6: $(ratio ours_create zip)"
else
  echo "creation at level 6 vs zip -6: $(ratio ours6 zip)"
  echo "creation at level 9 (the default) vs zip -6: $(ratio ours9 zip)"
fi

#!/usr/bin/env bash
# Listing into the archive view, ours against the peers' listings of the same
# archives:
#   a ZIP of 100,000 small entries   ours (ZIP reader + report list)  vs  7zz l
#   a TGZ of about 1 GB              ours (TGZ reader + report list)  vs  tar tzf
# Both archives are generated here once (Python's zipfile; GNU tar with gzip -1).
# Prints the seconds of each whole process (best of three) and the ratio ours/peer
# (below 1 is faster). The list box style is timed as well.
#
# Environment: BF_BUILD_DIR (build), BF_BENCH_DIR (/tmp/bf_listing_bench),
# BF_BENCH_TGZ_MB (size of the TGZ's contents, 1024), BF_BENCH_ENTRIES (100000).
set -euo pipefail

cd "$(dirname "$0")/.."
build=$(realpath "${BF_BUILD_DIR:-build}")
work=${BF_BENCH_DIR:-/tmp/bf_listing_bench}
tgz_mb=${BF_BENCH_TGZ_MB:-1024}
entries=${BF_BENCH_ENTRIES:-100000}
driver="$build/bench/bench_listing_view"

[[ -x $driver ]] || { echo "no $driver: build bench_listing_view first"; exit 1; }
for tool in 7zz tar gzip python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool (Debian: 7zip, tar, gzip, python3)"; exit 1; }
done
mkdir -p "$work"

zip="$work/entries-$entries.zip"
if [[ ! -f $zip ]]; then
  python3 - "$zip" "$entries" <<'PY'
import sys, zipfile
path, n = sys.argv[1], int(sys.argv[2])
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, allowZip64=True) as z:
    for i in range(n):
        z.writestr(f"folder{i % 250:03d}/entry{i:06d}.txt", f"entry {i}\n" * 8)
PY
fi

tgz="$work/data-${tgz_mb}mb.tgz"
if [[ ! -f $tgz ]]; then
  src="$work/tgz-src"
  rm -rf "$src"
  python3 - "$src" "$tgz_mb" <<'PY'
import os, random, sys
root, mb = sys.argv[1], int(sys.argv[2])
rnd = random.Random(20261215)
words = b"archive folder entry header size offset listing view report column".split()
for i in range(mb):
    d = os.path.join(root, f"part{i // 64:03d}")
    os.makedirs(d, exist_ok=True)
    # Half text, half noise: a gzip stream that decodes at a common speed.
    text = b" ".join(rnd.choice(words) for _ in range(60000))[:512 * 1024]
    noise = rnd.randbytes(1024 * 1024 - len(text))
    with open(os.path.join(d, f"file{i:05d}.bin"), "wb") as f:
        f.write(text + noise)
PY
  tar -C "$src" -cf - . | gzip -1 > "$tgz"
  rm -rf "$src"
fi

best() {  # the best of three elapsed seconds of a command
  local b="" t
  for _ in 1 2 3; do
    /usr/bin/time -f "%e" -o "$work/time.log" "$@" >/dev/null 2>&1 || { echo "FAILED"; return 0; }
    t=$(tail -1 "$work/time.log")
    if [[ -z $b ]] || awk -v a="$t" -v b="$b" 'BEGIN{exit !(a<b)}'; then b=$t; fi
  done
  echo "$b"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN{ if (b > 0) printf "%.2f", a / b; else print "-" }'; }

echo "entries listed by ours: ZIP $("$driver" zip "$zip" | cut -d' ' -f1), TGZ $("$driver" tgz "$tgz" | cut -d' ' -f1)"
zip_ours=$(best "$driver" zip "$zip" 2)
zip_box=$(best "$driver" zip "$zip" 1)
zip_peer=$(best 7zz l "$zip")
tgz_ours=$(best "$driver" tgz "$tgz" 2)
tgz_box=$(best "$driver" tgz "$tgz" 1)
tgz_peer=$(best tar tzf "$tgz")

printf "%-36s %8s %8s %8s\n" "archive" "ours" "peer" "ours/peer"
printf "%-36s %8s %8s %8s\n" "ZIP $entries entries, report list" "$zip_ours" "$zip_peer" "$(ratio "$zip_ours" "$zip_peer")"
printf "%-36s %8s %8s %8s\n" "ZIP $entries entries, list box" "$zip_box" "$zip_peer" "$(ratio "$zip_box" "$zip_peer")"
printf "%-36s %8s %8s %8s\n" "TGZ $tgz_mb MB, report list" "$tgz_ours" "$tgz_peer" "$(ratio "$tgz_ours" "$tgz_peer")"
printf "%-36s %8s %8s %8s\n" "TGZ $tgz_mb MB, list box" "$tgz_box" "$tgz_peer" "$(ratio "$tgz_box" "$tgz_peer")"
echo "(peers: 7zz l for the ZIP, tar tzf for the TGZ)"

#!/usr/bin/env bash
# Base64 and uuencode, ours against coreutils' base64 and sharutils' uuencode and
# uudecode, on one file of incompressible data.
#
#   encode: base64 <file>        against  bench_text_encode b64 (begin-base64, 76 a line)
#           uuencode <file> name against  bench_text_encode uue
#   decode: base64 -d            against  bench_text_decode b64 (of our own text)
#           uudecode -o          against  bench_text_decode uue
#   mail:   base64 -d of the attachment's lines against bench_text_decode b64 of a
#           MIME mail holding them (a multipart message, a text part before it)
#
# For the mail, the bytes each side reads through system calls (rchar) are counted
# too: the walk that finds the parts must read the text once however many kinds of
# header it looks for, and a mail larger than memory would come from the disk each
# time. Both sides run pinned to the same processors (BF_BENCH_CPUS, 0,1).
#
# Ours and the peer run alternately BF_BENCH_RUNS times (median time kept, and the
# highest peak resident memory); every decoded file is compared with the data. Prints
# the times, the ratios ours/peer (below 1 is faster) and the peaks.
#
# Environment: BF_BUILD_DIR (build), BF_BENCH_MB (size, 200), BF_BENCH_RUNS (3),
# BF_BENCH_DIR (work folder, /tmp/bf_text_bench; the data is kept between runs),
# BF_BENCH_CPUS (0,1).
set -euo pipefail

cd "$(dirname "$0")/.."
build=$(realpath "${BF_BUILD_DIR:-build}")
mb=${BF_BENCH_MB:-200}
runs=${BF_BENCH_RUNS:-3}
work=${BF_BENCH_DIR:-/tmp/bf_text_bench}
encode="$build/bench/bench_text_encode"
decode="$build/bench/bench_text_decode"
data="$work/data.bin"
cpus=${BF_BENCH_CPUS:-0,1}

for tool in base64 uuencode uudecode bc taskset python3 /usr/bin/time "$encode" "$decode"; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
mkdir -p "$work"
if [ ! -f "$data" ] || [ "$(stat -c %s "$data")" -ne $((mb * 1024 * 1024)) ]; then
  head -c $((mb * 1024 * 1024)) /dev/urandom >"$data"
fi

# Runs the peer's and our command alternately (the machine may be shared) and sets
# t_<name> to the median wall time in seconds and m_<name> to the highest peak
# resident memory in MiB, for both.
paired() {
  local peer=$1 ours=$2 who log="$work/time.log"
  local -A times=() peaks=()
  for _ in $(seq "$runs"); do
    for who in "$peer" "$ours"; do
      "$who" prepare
      /usr/bin/time -f "%e %M" -o "$log" taskset -c "$cpus" \
        bash -c "$(declare -f "$who"); $(declare -p work data encode decode); $who run"
      read -r t kb <"$log"
      times[$who]+="$t "
      [ "${peaks[$who]:-0}" -ge "$kb" ] || peaks[$who]=$kb
    done
  done
  for who in "$peer" "$ours"; do
    printf -v "t_$who" '%s' "$(echo "${times[$who]}" | tr ' ' '\n' | grep . | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}')"
    printf -v "m_$who" '%s' "$(( (peaks[$who] + 1023) / 1024 ))"
  done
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

peer_mail_dec() { [ "$1" = prepare ] && { rm -f "$work/peer-mail.out"; return; }; base64 -d "$work/mail.body" >"$work/peer-mail.out"; }
ours_mail_dec() {
  [ "$1" = prepare ] && { rm -rf "$work/ours-mail"; mkdir -p "$work/ours-mail"; return; }
  "$decode" b64 "$work/mail.eml" "$work/ours-mail"
}

# The bytes a command and its children read through system calls (rchar), taken from
# the process before it is reaped.
rchar() {
  python3 - "$@" <<'PY'
import os, subprocess, sys
p = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL)
os.waitid(os.P_PID, p.pid, os.WEXITED | os.WNOWAIT)
with open(f"/proc/{p.pid}/io") as f:
    io = dict(line.split(": ") for line in f.read().splitlines())
p.wait()
print(int(io["rchar"]))
PY
}

echo "data: $mb MB of random bytes, median of $runs alternating runs on processors $cpus"
paired peer_b64_enc ours_b64_enc
paired peer_uue_enc ours_uue_enc
paired peer_b64_dec ours_b64_dec
paired peer_uue_dec ours_uue_dec

# The mail: the attachment's lines alone for the peer, inside the message for ours.
if [ ! -f "$work/mail.eml" ] || [ "$work/mail.eml" -ot "$data" ]; then
  base64 -w 76 "$data" >"$work/mail.body"
  {
    printf 'From: a@example.org\r\nTo: b@example.org\r\nSubject: data\r\nMIME-Version: 1.0\r\n'
    printf 'Content-Type: multipart/mixed; boundary="b1"\r\n\r\nThis is a multi-part message.\r\n\r\n'
    printf -- '--b1\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nThe data is attached.\r\n\r\n'
    printf -- '--b1\r\nContent-Type: application/octet-stream; name="data.bin"\r\n'
    printf 'Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename="data.bin"\r\n\r\n'
    cat "$work/mail.body"
    printf -- '\r\n--b1--\r\n'
  } >"$work/mail.eml"
fi
paired peer_mail_dec ours_mail_dec
ours_mail_dec prepare
read_ours=$(rchar taskset -c "$cpus" "$decode" b64 "$work/mail.eml" "$work/ours-mail")
read_peer=$(rchar taskset -c "$cpus" base64 -d "$work/mail.body")
mail_bytes=$(stat -c %s "$work/mail.eml")

check() { cmp -s "$data" "$1" && echo ok || echo "DIFFERS: $1"; }
printf '%-28s %8s %8s %8s %9s %9s  %s\n' "" peer ours ratio "peer MiB" "ours MiB" "decoded"
row() {
  local peer=$2 ours=$3 tp tu
  tp=$(eval echo "\$t_$peer") tu=$(eval echo "\$t_$ours")
  printf '%-28s %8.3f %8.3f %8.2f %9s %9s  %s\n' "$1" "$tp" "$tu" "$(echo "$tu / $tp" | bc -l)" \
    "$(eval echo "\$m_$peer")" "$(eval echo "\$m_$ours")" "$4"
}
row "Base64 encode (base64)" peer_b64_enc ours_b64_enc ""
row "uuencode (uuencode)" peer_uue_enc ours_uue_enc ""
row "Base64 decode (base64 -d)" peer_b64_dec ours_b64_dec \
  "peer $(check "$work/peer-b64.out"), ours $(check "$work/ours-b64/data.bin")"
row "uudecode (uudecode)" peer_uue_dec ours_uue_dec \
  "peer $(check "$work/peer-uue.out"), ours $(check "$work/ours-uue/data.bin")"
row "MIME mail (base64 -d)" peer_mail_dec ours_mail_dec \
  "peer $(check "$work/peer-mail.out"), ours $(check "$work/ours-mail/data.bin")"
echo "MIME mail of $mail_bytes bytes, read through system calls: peer $read_peer bytes ($(echo "$read_peer / $mail_bytes" | bc -l | cut -c1-4)x), ours $read_ours bytes ($(echo "$read_ours / $mail_bytes" | bc -l | cut -c1-4)x)"

#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the peer checks
# need. Safe to run again: packages already present are skipped, and the
# package lists are refreshed once, only when something is missing.
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # libraries
  zlib1g-dev libbz2-dev libcairo2-dev libpango1.0-dev libsdl2-dev
  libdeflate-dev libisal-dev libdivsufsort-dev
  libx11-dev
  libmspack-dev
  # the media views' player, and the synthesizer and General MIDI sound font
  # that sound MIDI files through it
  libmpv-dev libfluidsynth-dev timgm6mb-soundfont
  # RAR decryption (nettle) and RAR 5 entries' BLAKE2sp check values (libb2)
  nettle-dev libb2-dev
  libjpeg-dev libpng-dev libtiff-dev libgif-dev libopenjp2-7-dev
  # the web view: pages read by gumbo and laid out by litehtml, web addresses fetched with libcurl
  liblitehtml-dev libgumbo-dev libcurl4-openssl-dev
  # the faces the program asks for
  fontconfig fonts-ipafont-gothic fonts-liberation
  # peers for interop checks
  7zip lhasa cabextract gcab sharutils macutils mpack libarchive-tools xvfb
  zip unzip
  tar gzip bzip2 pigz lbzip2
  # the multi-core bzip2 tool the bzip2 benchmark also measures against
  pbzip2
  # the other RAR reader the RAR benchmark measures against
  unar
  uudeview
  jlha-utils
  # the picture loader's checks (identify, convert) and its Windows program fixtures
  imagemagick binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  # synthetic desktop input, screenshots and clipboard for the presenter test,
  # and a small window manager to try it under one as well as without
  xdotool x11-apps xclip openbox
  # what the network commands run, in a terminal that stays open
  xterm iputils-ping iputils-tracepath traceroute dnsutils iproute2 net-tools
  # other programs' windows and their properties for the window-operation test
  x11-utils
  # the sound and movie files the media views' tests play
  ffmpeg
  # the benchmarks: corpus builder and timing
  python3 time
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

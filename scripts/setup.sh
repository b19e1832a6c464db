#!/usr/bin/env bash
# Installs the Debian packages Tapwright needs to build, test and look at
# itself. Does nothing when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config libeigen3-dev libfftw3-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-multimedia-dev qt6-svg-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-ipafont-gothic qt6-translations-l10n
  xvfb xauth x11-apps xdotool imagemagick poppler-utils
  clang libclang-rt-14-dev
  python3 python3-numpy python3-scipy librsvg2-bin
  sox time ffmpeg
  iverilog ghdl octave
  pulseaudio pulseaudio-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

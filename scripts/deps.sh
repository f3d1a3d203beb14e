#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when some are missing.
set -euo pipefail
pkgs=(build-essential cmake ninja-build ccache clang libclang-rt-14-dev python3
      zlib1g-dev libpng-dev libsdl2-dev libyaml-cpp-dev
      libgtest-dev libgmock-dev libbenchmark-dev lua5.4
      libegl-dev libopengl-dev libgl-dev libgl1-mesa-dri libegl-mesa0 xvfb xauth xdotool
      libjpeg62-turbo-dev libgif-dev libfreetype-dev libfontconfig-dev fonts-liberation2
      libsndfile1-dev libfluidsynth-dev timgm6mb-soundfont libsqlite3-dev libffi-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi

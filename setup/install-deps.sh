#!/usr/bin/env bash
# Installs every Debian package the project builds, runs and tests with. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libpixman-1-dev libpng-dev zlib1g-dev libhwy-dev
  libsdl2-dev libsdl2-mixer-dev libmpg123-dev libmp3lame-dev
  libpugixml-dev nlohmann-json3-dev
  openjdk-17-jdk-headless
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # Mesa's EGL + GLES2 with llvmpipe, for the GL comparison benchmark (bench/bench_render_gl.cpp)
  libegl-mesa0 libgles2 libegl-dev libgles-dev libgl1-mesa-dri
  xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"

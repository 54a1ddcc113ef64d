#!/usr/bin/env bash
# Installs the build and test dependencies that are missing (Debian/Ubuntu).
set -euo pipefail
pkgs=(cmake g++ ninja-build libgtest-dev libgmock-dev libexpat1-dev liblapack-dev
      libblas-dev libbenchmark-dev qtbase5-dev libqt5svg5-dev valgrind)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi

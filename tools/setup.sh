#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, where they are missing.
set -euo pipefail
packages=(cmake make g++ python3 libgtest-dev libgmock-dev googletest libbenchmark-dev)
# The deliverables' targets: Debian's cross toolchains, qemu-user to run their tests,
# and the GoogleTest sources (googletest) that the cross builds compile for the target.
packages+=(g++-arm-linux-gnueabihf g++-i686-linux-gnu qemu-user)
# The end-to-end tests: a frozen clock (libfaketime's preload library) and the
# time-zone data of the zones they run in.
packages+=(faketime libfaketime tzdata)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

#!/usr/bin/env bash
# Installs the Debian packages the build needs; with --test, also those the tests need (clang for
# the sanitizer pass among them); with --fuzz, the clang and libFuzzer that scripts/fuzz.sh uses.
# Idempotent: packages already present are skipped, and apt is not touched when nothing is missing.
set -euo pipefail

build_pkgs=(g++ cmake ninja-build pkg-config python3 libgmp-dev libmpfr-dev libpcre2-dev libicu-dev
  libsdl2-dev libimgui-dev librsvg2-dev libcairo2-dev libfontconfig-dev libpng-dev
  fonts-dejavu-core fonts-dejavu-extra)
# clang and its sanitizer runtime: the tests' sanitizer pass and the fuzz campaigns build with them.
clang_pkgs=(clang-19 libclang-rt-19-dev)
test_pkgs=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth x11-utils xclip python3-mpmath python3-sympy
  "${clang_pkgs[@]}")
fuzz_pkgs=("${clang_pkgs[@]}")

pkgs=("${build_pkgs[@]}")
case "${1:-}" in
  --test) pkgs+=("${test_pkgs[@]}") ;;
  --fuzz) pkgs+=("${fuzz_pkgs[@]}") ;;
esac

missing=()
for p in "${pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

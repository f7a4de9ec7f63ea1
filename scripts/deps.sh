#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
#   bash scripts/deps.sh                                   the Linux build's packages
#   bash scripts/deps.sh --no-install-recommends PKG...    the packages named, without recommends
set -euo pipefail
apt_options=()
if [ "${1:-}" = "--no-install-recommends" ]; then
  apt_options=(--no-install-recommends)
  shift
fi
packages=(cmake ninja-build g++ g++-multilib libgtest-dev libgmock-dev libbenchmark-dev
          libeigen3-dev zlib1g-dev libopencv-core-dev libopencv-imgproc-dev
          libopencv-calib3d-dev libopencv-imgcodecs-dev libopencv-videoio-dev qt6-base-dev
          fonts-wqy-microhei clang libclang-rt-14-dev python3
          python3-markdown xvfb xauth dpkg-dev pkg-config desktop-file-utils
          libcli11-dev lintian man-db
          libcairo2-dev libexpat1-dev ccache
          openbox xdotool qt6-translations-l10n)
[ $# -eq 0 ] || packages=("$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get -o DPkg::Lock::Timeout=900 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get -o DPkg::Lock::Timeout=900 install -y -qq "${apt_options[@]}" "${missing[@]}"
fi

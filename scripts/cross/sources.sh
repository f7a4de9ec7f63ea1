#!/usr/bin/env bash
# Third-party libraries that Debian ships no MinGW build of are cross-built from Debian's own
# source packages. This file is sourced by the build scripts beside it; it gives:
#   orv_third_party_root          the cache folder, outside any clone: $ORV_THIRD_PARTY
#                                 (default ~/.cache/orvcali/third-party), one folder per build
#                                 keyed by the package versions and the options
#   orv_enable_deb_src            adds deb-src entries copied from the machine's own apt entries
#                                 (same addresses, suites and keys), once, and updates the lists
#   orv_fetch_source PKG DEST     unpacks Debian's source package PKG (its Debian patches
#                                 applied) into DEST, unless DEST is already there
#   orv_source_version PKG        the version apt would fetch, for the cache key
#   orv_build_once NAME VERSION OPTIONS FUNCTION
#                                 the prefix of NAME built with OPTIONS: unless it is there, runs
#                                 FUNCTION SOURCE BUILD PREFIX under a lock and keeps its prefix
#                                 only when it succeeded; prints the prefix's path last
#   orv_cross_cmake SOURCE BUILD PREFIX ARGS...
#                                 configures, builds and installs a CMake project with the
#                                 project's MinGW-w64 toolchain (cmake/mingw-w64-x86_64.cmake)
# A package's script (zlib.sh, opencv.sh, ...) prints its prefix on its last line of output, so a
# script that needs it takes it with prefix=$(bash scripts/cross/zlib.sh | tail -n 1).
set -euo pipefail

orv_third_party_root=${ORV_THIRD_PARTY:-$HOME/.cache/orvcali/third-party}

orv_sudo() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

orv_enable_deb_src() {
  local out=/etc/apt/sources.list.d/orvcali-deb-src.sources
  if apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -q '^Sources$'; then
    return 0
  fi
  if [ ! -f "$out" ]; then
    # Every deb822 entry of the machine, with its type turned into deb-src; one-line entries of
    # sources.list likewise. The addresses are the machine's own.
    local tmp
    tmp=$(mktemp)
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] && [ "$f" != "$out" ] || continue
      sed -e 's/^Types:.*/Types: deb-src/' "$f" >>"$tmp"
      echo >>"$tmp"
    done
    if [ -f /etc/apt/sources.list ]; then
      grep -E '^deb[[:space:]]' /etc/apt/sources.list | sed -e 's/^deb[[:space:]]/deb-src /' \
        >"$tmp.list" || true
      [ -s "$tmp.list" ] && orv_sudo install -m 644 "$tmp.list" \
        /etc/apt/sources.list.d/orvcali-deb-src.list
      rm -f "$tmp.list"
    fi
    [ -s "$tmp" ] && orv_sudo install -m 644 "$tmp" "$out"
    rm -f "$tmp"
  fi
  orv_sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
}

orv_source_version() {
  apt-cache showsrc --only-source "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -n 1
}

orv_fetch_source() {
  local pkg=$1 dest=$2
  [ -d "$dest" ] && return 0
  local work
  work=$(mktemp -d "$orv_third_party_root/.fetch-$pkg.XXXXXX")
  (cd "$work" && apt-get source -qq "$pkg" >/dev/null)
  local dir
  dir=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  [ -n "$dir" ] || { echo "apt-get source $pkg gave no folder" >&2; return 1; }
  mv "$dir" "$dest"
  rm -rf "$work"
}

orv_cross_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
orv_toolchain_file=$orv_cross_dir/../../cmake/mingw-w64-x86_64.cmake

# What every build's key takes besides the package's own version and options: the compiler, the
# MinGW-w64 headers and libraries it builds against, and the package's script itself ($0), so
# that a changed recipe builds anew.
orv_toolchain_key() {
  echo "gcc $(x86_64-w64-mingw32-g++-posix -dumpfullversion -dumpversion 2>/dev/null)" \
       "mingw $(dpkg-query -W -f='${Version}' mingw-w64-x86-64-dev 2>/dev/null)" \
       "cmake $(sha256sum <"$orv_toolchain_file" | cut -c1-12)" \
       "script $(sha256sum <"$0" | cut -c1-12)"
}

orv_build_once() {
  local name=$1 version=$2 options=$3 build_function=$4
  local key
  key=$(printf '%s\n%s\n' "$options" "$(orv_toolchain_key)" | sha256sum | cut -c1-12)
  local prefix=$orv_third_party_root/$name-${version//[:~]/_}-$key
  if [ ! -f "$prefix/.built" ]; then
    # One build per key at a time, however many clones ask for it. The prefix counts as built
    # only once its stamp is written, last: a failed or stopped build is started again.
    local lock
    exec {lock}>"$prefix.lock"
    flock "$lock"
    if [ ! -f "$prefix/.built" ]; then
      local src=$orv_third_party_root/src/$name-${version//[:~]/_}
      rm -rf "$prefix" "$prefix.build"
      mkdir -p "$prefix.build" "$orv_third_party_root/src"
      orv_fetch_source "$name" "$src"
      echo "building $name $version for Windows into $prefix (log: $prefix.log)" >&2
      local start=$SECONDS status
      # In a subshell under errexit, its status taken afterwards: "if ! function" would turn
      # errexit off inside the function, and a failed step would go on to a stamped prefix.
      set +e
      (set -e; "$build_function" "$src" "$prefix.build" "$prefix") >"$prefix.log" 2>&1
      status=$?
      set -e
      if [ "$status" -ne 0 ]; then
        tail -n 40 "$prefix.log" >&2
        echo "building $name failed; the whole log is $prefix.log" >&2
        rm -rf "$prefix" "$prefix.build"
        exec {lock}>&-
        return 1
      fi
      rm -rf "$prefix.build"
      printf '%s\n%s\n' "$options" "$(orv_toolchain_key)" >"$prefix/.built"
      echo "built $name in $((SECONDS - start)) s" >&2
    fi
    exec {lock}>&-
  fi
  echo "$prefix"
}

orv_cross_cmake() {
  local src=$1 build=$2 prefix=$3
  shift 3
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$orv_toolchain_file" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" &&
    cmake --build "$build" -j "${ORV_JOBS:-$(nproc)}" &&
    cmake --install "$build"
}

mkdir -p "$orv_third_party_root"

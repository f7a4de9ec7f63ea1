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

mkdir -p "$orv_third_party_root"

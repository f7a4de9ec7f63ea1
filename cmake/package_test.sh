#!/bin/sh
# Builds the Debian packages from a build folder and checks them as a packager would:
#   - lintian reports no error on either package (its warnings are shown);
#   - orvcali holds the libraries under their versioned names and no maintainer script,
#     orvcali-dev the unversioned links, the headers (the C interface's too), the CMake package
#     and the pkg-config files;
#   - the changelog's latest entry is the package's version.
#   package_test.sh BUILD_DIR VERSION [CPACK]
set -eu
build=$(cd "$1" && pwd -P)
version=$2
cpack=${3:-cpack}
work=$(mktemp -d "${TMPDIR:-/tmp}/orvcali-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "package_test: $*" >&2; exit 1; }

"$cpack" -G DEB -B "$work" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
runtime=$work/orvcali_${version}_$(dpkg --print-architecture).deb
dev=$work/orvcali-dev_${version}_$(dpkg --print-architecture).deb
[ -f "$runtime" ] && [ -f "$dev" ] || { ls "$work"; fail "cpack made other packages"; }

dpkg-deb -c "$runtime" | awk '{print $6}' >"$work/runtime.txt"
dpkg-deb -c "$dev" | awk '{print $6}' >"$work/dev.txt"
has() { grep -qx "./usr/$2" "$work/$1.txt" || fail "$1 lacks /usr/$2"; }
lacks() { ! grep -q "$2" "$work/$1.txt" || fail "$1 holds $(grep "$2" "$work/$1.txt" | head -1)"; }
has runtime lib/orvcali/libOrvCali.so.0
has runtime lib/orvcali/libGalvoFit.so
has runtime lib/orvcali/libOrvCaliC.so.1
has runtime share/man/man1/orvcali.1.gz
has runtime share/doc/orvcali/copyright
has dev lib/orvcali/libOrvCali.so
has dev lib/pkgconfig/orvcali.pc
has dev lib/pkgconfig/orvcali-c.pc
has dev lib/orvcali/libOrvCaliC.so
has dev include/orvcali/orvcali_c.h
has dev lib/cmake/OrvCali/OrvCaliConfig.cmake
has dev include/orvcali/calibration/cal_alg.h
has dev share/doc/orvcali-dev/copyright
lacks runtime '/include/\|\.pc$\|/cmake/\|libOrvCali\.so$'
lacks dev 'bin/\|\.so\.'

dpkg-deb -e "$runtime" "$work/control"
for script in preinst postinst prerm postrm; do
  [ ! -e "$work/control/$script" ] || fail "orvcali has a $script script"
done
dpkg-deb --fsys-tarfile "$runtime" | tar -xO ./usr/share/doc/orvcali/changelog.gz | gzip -dc |
  head -1 | grep -q "^orvcali ($version)" || fail "the changelog's latest entry is not $version"

lintian --fail-on error --tag-display-limit 0 "$runtime" "$dev" >"$work/lintian.txt" 2>&1 ||
  { cat "$work/lintian.txt"; fail "lintian reports errors"; }
cat "$work/lintian.txt"
echo "package_test: orvcali and orvcali-dev $version pass lintian"

#!/bin/sh
# The module and its engine in one folder (a plug-in folder), the host program with the platform,
# framework and host libraries in another: the module finds its engine beside itself.
#   module_folder_test.sh BUILD_BIN_DIR
set -eu
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/plugin" "$work/host"
# The libraries under every name they have (libOrvCali.so.0 is the one the probe loads).
cp -P "$bin"/libOrvCali.so* "$bin/libGalvoFit.so" "$work/plugin/"
cp "$bin/module_folder_probe" "$work/host/"
for lib in "$bin"/lib*.so*; do
  case $(basename "$lib") in
    libOrvCali.so* | libGalvoFit.so) ;;
    *) cp -P "$lib" "$work/host/" ;;
  esac
done
plugin=$(cd "$work/plugin" && pwd -P)/
LD_LIBRARY_PATH="$plugin" "$work/host/module_folder_probe" "$plugin"

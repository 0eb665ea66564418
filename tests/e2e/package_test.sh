#!/usr/bin/env bash
# Builds the .deb from the build tree, unpacks it into a temporary root and
# checks its files and its dependencies.
set -euo pipefail
build_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build_dir" && cpack -G DEB -B "$work/out" >/dev/null)
deb=$(ls "$work"/out/batch-dialer_*.deb)
dpkg-deb -x "$deb" "$work/root"

fail=0
for f in usr/bin/batch-dialer usr/bin/phone-sim usr/share/applications/batch-dialer.desktop \
         usr/share/icons/hicolor/256x256/apps/batch-dialer.png; do
  [ -e "$work/root/$f" ] || { echo "missing in package: $f"; fail=1; }
done
[ -x "$work/root/usr/bin/batch-dialer" ] || { echo "batch-dialer not executable"; fail=1; }

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for dep in libqt6widgets6 libqt6network6 libqt6gui6 libqt6core6 fonts-wqy-microhei; do
  grep -q "$dep" <<<"$depends" || { echo "Depends lacks $dep"; fail=1; }
done
# Nothing from the build machine's development packages may be required.
if grep -qE -- '-dev\b' <<<"$depends"; then echo "Depends names a -dev package"; fail=1; fi
desktop-file-validate "$work/root/usr/share/applications/batch-dialer.desktop" ||
  { echo "the .desktop file does not validate"; fail=1; }
exit $fail

#!/bin/sh
# Builds the Debian package (dpkg-buildpackage -us -uc -b) and checks it with lintian.
# dpkg-buildpackage writes its results beside the source folder, so the build
# runs in a copy under build-deb/ and the results are collected in dist/.
set -eu
cd "$(dirname "$0")/.."
top=$(pwd)
work="$top/build-deb"
src="$work/zelta-voronezh"
rm -rf "$work"
mkdir -p "$src" "$top/dist"

# What a checkout holds, with this tree's own changes: tracked and new files, nothing ignored.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard |
        tar --null --files-from=- --ignore-failed-read -cf - | tar -xf - -C "$src"
else
    tar --exclude=./.git --exclude=./build --exclude='./build-*' --exclude=./dist -cf - . | tar -xf - -C "$src"
fi

(cd "$src" && DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -us -uc -b)

version=$(cd "$src" && dpkg-parsechangelog -S Version)
arch=$(dpkg --print-architecture)
rm -f "$top"/dist/zelta-voronezh*_*
for f in "$work"/*.deb "$work"/*.ddeb "$work"/*.buildinfo "$work"/*.changes; do
    [ -e "$f" ] && mv "$f" "$top/dist/"
done
rm -rf "$work"
changes="dist/zelta-voronezh_${version}_${arch}.changes"
ls -l dist/
echo "== lintian $changes"
lintian --info --display-info --fail-on error,warning "$changes"

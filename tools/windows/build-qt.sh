#!/bin/sh
# Builds Qt for 64-bit Windows once, from Debian's own qt6-base source of the same version as the
# Linux Qt (whose moc, rcc and uic serve the cross build), and prints the prefix it lives in.
# The prefix sits in a cache outside the tree, keyed by the version and this configuration, so
# later builds, other clones and CI runs on the same machine reuse it.
set -e
here=$(cd "$(dirname "$0")" && pwd)

version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
upstream=${version%%+*}
key=$(cat "$here/build-qt.sh" "$here/mingw64.cmake" | sha256sum | cut -c1-12)
cache=${ZELTA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zelta-voronezh}
prefix=$cache/qt-$upstream-mingw64-$key
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

if [ "$(id -u)" = 0 ]; then SUDO=""; else SUDO="sudo"; fi
work=$cache/work-$upstream-$key
mkdir -p "$work"
cd "$work"
if ! ls qt6-base_"${version%-*}".orig.tar.* >/dev/null 2>&1; then
    # apt-get source needs a source line for the suite the binary packages come from.
    if ! apt-get source --download-only --print-uris "qt6-base=$version" >/dev/null 2>&1; then
        for f in /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list; do
            [ -f "$f" ] || continue
            if [ "${f%.sources}" != "$f" ]; then
                sed 's/^Types: deb$/Types: deb-src/' "$f" | $SUDO tee /etc/apt/sources.list.d/zelta-deb-src.sources >/dev/null
            else
                sed -n 's/^deb /deb-src /p' "$f" | $SUDO tee /etc/apt/sources.list.d/zelta-deb-src.list >/dev/null
            fi
            break
        done
        $SUDO apt-get update >&2
    fi
    apt-get source --download-only "qt6-base=$version" >&2
fi
# Debian's source package as Debian builds it: the upstream tarball with Debian's patches applied
# (security fixes among them). The same tree is what the downloads' Qt source archive holds.
src=$work/qt6-base-${version%-*}
[ -f "$src/.pc/applied-patches" ] || { rm -rf "$src"; dpkg-source -x qt6-base_"$version".dsc "$src" >&2; }

# Only what the program and its tests use: Core, Gui, Widgets and Test, the windows and offscreen
# platforms, the WindowsVista style (Fusion and the stylesheet style stay, Qt falls back on them),
# the JPEG plugin. Debian's source lacks the non-free tablet headers, so no tablet events; with no
# OpenGL at all the windows plugin needs no GL context code. Its DirectWrite 3 font database is built
# only beside Direct2D, which the program does not use. Left out besides (docs/windows.md): widgets
# and dialogs no window shows, the graphics view, document writers and readers, the undo
# framework, animated images, and the deployment tools Debian's cross patch would add. The input
# dialog stays: the WindowsVista style includes its header whether or not it is built.
unused_widgets="graphicsview graphicseffect mdiarea dockwidget calendarwidget datetimeedit
    fontcombobox fontdialog colordialog filedialog fscompleter wizard undoview lcdnumber
    keysequenceedit dial splashscreen columnview datawidgetmapper progressdialog
    errormessage syntaxhighlighter tablewidget treewidget textbrowser toolbox commandlinkbutton"
unused_gui="pdf textodfwriter textmarkdownreader textmarkdownwriter movie undocommand undostack
    undogroup imageformat_ppm imageformat_xbm"
unused_tools="androiddeployqt windeployqt macdeployqt"
off=""
for f in $unused_widgets $unused_gui $unused_tools; do off="$off -DFEATURE_$f=OFF"; done
toolchain=$work/mingw64.cmake
cp "$here/mingw64.cmake" "$toolchain"
rm -rf "$work/build" "$prefix.partial"
set -- -G Ninja -S "$src" -B "$work/build" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix.partial" \
    -DBUILD_SHARED_LIBS=ON \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
    -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF \
    -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF -DFEATURE_tabletevent=OFF \
    -DFEATURE_gif=OFF -DFEATURE_ico=OFF \
    -DFEATURE_icu=OFF -DFEATURE_glib=OFF -DFEATURE_zstd=OFF -DFEATURE_pkg_config=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF \
    -DFEATURE_sql_sqlite=OFF $off
started=$(date +%s)
cmake "$@" >&2
cmake --build "$work/build" -j "$(nproc)" >&2
cmake --install "$work/build" >&2
# The toolchain this Qt was built with goes with it, for qt-cmake to load.
cp "$toolchain" "$prefix.partial/mingw64.cmake"
# What the Qt source download must say of this build: the configure line (with the folders of the
# machine it ran on) and how long it took.
printf '%s\n' "cmake $*" > "$prefix.partial/configure-line.txt"
echo "$(( $(date +%s) - started )) s on $(nproc) cores" > "$prefix.partial/build-time.txt"
touch "$prefix.partial/.complete"
mv "$prefix.partial" "$prefix"
rm -rf "$work/build"
echo "$prefix"

#!/bin/sh
# Cross-builds the Windows program into the folder named first (build-windows), against the
# Qt for Windows that build-qt.sh keeps in its cache; the rest of the arguments go to the build.
# ZELTA_CMAKE_ARGS, when set, is added to the configuration of a new build folder.
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=$1
shift
qt=$(sh "$here/build-qt.sh")
mkdir -p "$out"
out=$(cd "$out" && pwd)

# The tests run through Wine, in a prefix of the build's own, with Qt's and the compiler's DLLs on
# Wine's search path.
runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
threads=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")
cat > "$out/wine-run" <<EOS
#!/bin/sh
# Runs a Windows program of this build under Wine (CTest's cross-compiling emulator).
tests_prefix="$out/wineprefix"
export WINEPREFIX="\${WINEPREFIX:-\$tests_prefix}"
export WINEDEBUG="\${WINEDEBUG:--all}"
# No .NET and no HTML engine: Wine would offer to download them.
export WINEDLLOVERRIDES="\${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEPATH="Z:$qt/bin;Z:$runtime;Z:$threads"
# Qt's offscreen platform draws with FreeType from this folder.
export QT_QPA_FONTDIR="\${QT_QPA_FONTDIR:-Z:/usr/share/fonts/truetype/liberation2}"
# Wine keeps the Unix QT_ variables from Windows programs and hands WINEQT_ ones on as QT_.
for name in \$(env | sed -n 's/^\(QT_[A-Za-z0-9_]*\)=.*/\1/p'); do
    export "WINE\$name=\$(printenv "\$name")"
done
if [ ! -f "\$WINEPREFIX/system.reg" ]; then
    # Tests started together make the prefix once.
    exec 9>"\$WINEPREFIX.lock"
    flock 9
    if [ ! -f "\$WINEPREFIX/system.reg" ]; then
        wineboot -i >/dev/null 2>&1 || true
        if [ "\$WINEPREFIX" = "\$tests_prefix" ]; then
            # The unit and window tests draw offscreen: Wine's null display driver, no X server.
            wine reg add 'HKCU\\Software\\Wine\\Drivers' /v Graphics /d null /f >/dev/null 2>&1
        fi
        wineserver -w
    fi
    exec 9>&-
fi
exec wine "\$@"
EOS
chmod +x "$out/wine-run"

if [ ! -f "$out/CMakeCache.txt" ]; then
    cmake -G Ninja -S "$root" -B "$out" \
        -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
        -DQT_CHAINLOAD_TOOLCHAIN_FILE="$qt/mingw64.cmake" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$out/wine-run" ${ZELTA_CMAKE_ARGS:-}
fi
cmake --build "$out" "$@"

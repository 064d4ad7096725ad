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
# Wine's search path: the launcher is tools/windows/wine-run.in with this build's folders filled in.
runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
threads=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")
sed -e "s|@TESTS_PREFIX@|$out/wineprefix|g" -e "s|@QT@|$qt|g" -e "s|@RUNTIME@|$runtime|g" \
    -e "s|@THREADS@|$threads|g" "$here/wine-run.in" > "$out/wine-run"
chmod +x "$out/wine-run"

if [ ! -f "$out/CMakeCache.txt" ]; then
    cmake -G Ninja -S "$root" -B "$out" \
        -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
        -DQT_CHAINLOAD_TOOLCHAIN_FILE="$qt/mingw64.cmake" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$out/wine-run" ${ZELTA_CMAKE_ARGS:-}
fi
cmake --build "$out" "$@"

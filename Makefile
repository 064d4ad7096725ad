# Thin wrapper over CMake. Each target installs what is missing, configures and builds.
BUILD       ?= build
ASAN_BUILD  ?= build-asan
INST_BUILD  ?= build-installed
FUZZ_BUILD  ?= build-fuzz
FUZZ_SECONDS ?= 60
PREFIX      ?= /usr/local
FUZZERS     = fuzz_stops fuzz_routes fuzz_jokes fuzz_settings fuzz_finder
JOBS        ?= $(shell nproc)

# Sanitizer runs: any report fails the test; leaks only inside system libraries are suppressed.
SAN_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1 \
          UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
          LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0

.PHONY: all deps deps-all configure build run test test-unit test-othersite test-asan test-faults test-install install fuzz clean bench deb test-deb windows test-windows dist-windows test-dist-windows

all: build

deps:
	@sh tools/install-deps.sh

# Every package any target below needs, at once (CI installs them before its steps).
deps-all:
	@sh tools/install-deps.sh $(WIN_PACKAGES) $(DIST_PACKAGES) $(TEST_DIST_PACKAGES) $(DEB_PACKAGES) $(BENCH_PACKAGES)

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
		echo "make run: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); start it from a desktop session."; \
		exit 1; \
	fi
	./$(BUILD)/zelta-voronezh

# The whole suite ends with the full ctest run, so its summary closes the output.
test: test-install test-asan test-unit

test-unit: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# What can depend on the site and forum addresses, on a build configured with other ones, so that no
# test relies on the default ones: the unit and window tests, and the scenarios that open a page or
# read an address (marker "address"; the other kinds of desktop have none and are skipped).
OTHER_BUILD ?= build-othersite
test-othersite: deps
	cmake -S . -B $(OTHER_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELTA_E2E_ONLY=address \
		-DZELTA_SITE_BASE=https://other.example.com -DZELTA_FORUM_BASE=https://forum.other.example.com
	cmake --build $(OTHER_BUILD) -j $(JOBS)
	cd $(OTHER_BUILD) && ctest --output-on-failure -j $(JOBS)

# The heavy runs against the real program (kills during the exit write, copies ending together, early
# and repeated signals, the X server going away, oversized files); minutes, so never part of `make test`.
FAULT_ROUNDS ?= 200
WIN_FAULT_ROUNDS ?= 12
# The Linux half, then the Windows half under Wine; both print their figures, either failing fails the run.
test-faults: build windows
	@status=0; \
	/usr/bin/python3 tests/faults/run_faults.py $(BUILD)/zelta-voronezh --rounds $(FAULT_ROUNDS) || status=1; \
	/usr/bin/python3 tests/faults/run_faults_win.py $(WIN_BUILD) --rounds $(WIN_FAULT_ROUNDS) || status=1; \
	exit $$status

$(ASAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZELTA_SANITIZE=ON

test-asan: deps $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && $(SAN_ENV) ctest --output-on-failure -j $(JOBS) -LE e2e

# An installed build keeps its settings in the user's configuration folder.
$(INST_BUILD)/CMakeCache.txt:
	cmake -S . -B $(INST_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELTA_INSTALLED_BUILD=ON -DCMAKE_INSTALL_PREFIX=/usr

install: deps $(INST_BUILD)/CMakeCache.txt
	cmake --build $(INST_BUILD) -j $(JOBS) --target zelta-voronezh
	cmake --install $(INST_BUILD) --prefix $(PREFIX)

test-install: deps $(INST_BUILD)/CMakeCache.txt
	cmake --build $(INST_BUILD) -j $(JOBS) --target zelta-voronezh
	rm -rf $(INST_BUILD)/stage
	DESTDIR=$(CURDIR)/$(INST_BUILD)/stage cmake --install $(INST_BUILD)
	sh tests/install/check_installed.sh $(INST_BUILD)/stage /usr

# The Debian package, built by dpkg-buildpackage into dist/ and checked by lintian.
DEB_PACKAGES = debhelper dpkg-dev lintian man-db hicolor-icon-theme
deb:
	@sh tools/install-deps.sh $(DEB_PACKAGES)
	sh tools/build-deb.sh

# The package installed through apt, started and closed, then purged: installs it system-wide.
test-deb: deb
	sh tests/install/check_deb.sh

$(FUZZ_BUILD)/CMakeCache.txt:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZELTA_SANITIZE=ON -DZELTA_FUZZ=ON

# Each fuzzer runs FUZZ_SECONDS from the committed seeds; a crash fails the run and leaves its input in
# $(FUZZ_BUILD). The libraries are instrumented too; the run ends with each target's executions and coverage.
fuzz: deps $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZERS)
	$(SAN_ENV) sh fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZERS)

# The Windows program, cross-built with MinGW-w64 against a Qt for Windows built once from
# Debian's qt6-base source (tools/windows/build-qt.sh, cached outside the tree), tested under Wine.
WIN_BUILD    ?= build-windows
WIN_PACKAGES  = g++-mingw-w64-x86-64-posix ninja-build wine wine64 xz-utils icoutils dpkg-dev
windows:
	@sh tools/install-deps.sh $(WIN_PACKAGES)
	sh tools/windows/build.sh $(WIN_BUILD) -j $(JOBS)

# The unit and window tests through Wine on the offscreen platform, then the program on a
# private X desktop under Wine.
test-windows: windows
	cd $(WIN_BUILD) && ctest --output-on-failure -j $(JOBS)

# The Windows downloads in dist/: the portable folder as a zip (the default build, settings beside
# the program), the per-user installer of the installed build (settings in %APPDATA%), both with the
# notices of the code of others they carry in licenses/, the source of that Qt from build-qt.sh's
# cache (zelta-voronezh-<version>-qt-source.tar.xz), SHA256SUMS.
WIN_INST_BUILD ?= build-windows-installed
WIN_DIST_WORK  ?= build-windows-dist
DIST_PACKAGES = nsis osslsigncode python3-pil
dist-windows:
	@sh tools/install-deps.sh $(WIN_PACKAGES) $(DIST_PACKAGES)
	sh tools/windows/build.sh $(WIN_BUILD) -j $(JOBS) --target zelta-voronezh
	ZELTA_CMAKE_ARGS=-DZELTA_INSTALLED_BUILD=ON sh tools/windows/build.sh $(WIN_INST_BUILD) -j $(JOBS) --target zelta-voronezh
	/usr/bin/python3 tools/windows/dist.py --portable $(WIN_BUILD) --installed $(WIN_INST_BUILD) --work $(WIN_DIST_WORK)

# Both downloads on a fresh Wine prefix: their notices, the Qt source against Debian's, the folder
# unzipped and run, the installer run, run again over itself, and the program removed; reports in
# $(WIN_DIST_WORK)/artifacts.
# They are signed with a throwaway certificate made for the run, and checked against it.
WIN_TEST_CERT ?= $(WIN_DIST_WORK)/cert
TEST_DIST_PACKAGES = liblnk-utils locales osslsigncode
test-dist-windows:
	@sh tools/install-deps.sh $(TEST_DIST_PACKAGES)
	/usr/bin/python3 tests/windows/throwaway_cert.py $(WIN_TEST_CERT)
	ZELTA_SIGN_PFX=$(WIN_TEST_CERT)/signer.pfx ZELTA_SIGN_PASSWORD="$$(cat $(WIN_TEST_CERT)/password)" $(MAKE) dist-windows
	/usr/bin/python3 tests/windows/check_dist.py --dist dist --build $(WIN_INST_BUILD) --artifacts $(WIN_DIST_WORK)/artifacts --ca $(WIN_TEST_CERT)/ca.pem

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(OTHER_BUILD) $(INST_BUILD) $(FUZZ_BUILD) $(WIN_BUILD) $(WIN_INST_BUILD) $(WIN_DIST_WORK) build-deb dist

# Speed and memory figures of a Release build, printed as one table and written to docs/performance.md:
# start-ups alternating on the offscreen platform and on xcb under Xvfb, in-process figures, callgrind
# instruction counts.
BENCH_BUILD  ?= build-bench
BENCH_ROUNDS ?= 121
BENCH_ARGS   ?=
BENCH_PACKAGES = libbenchmark-dev valgrind
bench:
	@sh tools/install-deps.sh $(BENCH_PACKAGES)
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DZELTA_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target bench_programs
	xvfb-run -a -s "-screen 0 1280x1024x24" \
		$(BENCH_BUILD)/bench/bench_report --rounds $(BENCH_ROUNDS) --markdown docs/performance.md \
		$(BENCH_ARGS) $(BENCH_BUILD)/bench

# ZOZEROZ 1: set-up, build, play and test on Debian.

BUILD ?= build
PREFIX ?= /usr/local
SANITIZE_BUILD ?= build-sanitize
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
PACKAGE_BUILD ?= build-package
# How long make fuzz runs each harness, in seconds.
FUZZ_SECONDS ?= 300
JOBS ?= $(shell nproc)
# The port make web-serve and make board-serve listen on, on 127.0.0.1
# (8840 and 8850 unless given).
PORT ?=
# A board make web-serve passes the page's /health and /api/ on to, such as
# http://127.0.0.1:8850 (none unless given).
BOARD ?=

# What playing needs: a compiler, CMake and the four SDL libraries.
PLAY_PACKAGES = cmake g++ make pkg-config libsdl1.2-dev libsdl-image1.2-dev \
	libsdl-ttf2.0-dev libsdl-mixer1.2-dev libcurl4-openssl-dev zlib1g-dev nlohmann-json3-dev
# What making a Debian package needs on top.
PACKAGE_PACKAGES = $(PLAY_PACKAGES) dpkg-dev file lintian
# What the tests, the benchmark and the tools need on top: their libraries, a
# virtual X server with its key presser and screen grabber, valgrind, the
# checkers of the desktop files, man and file for the installed game, and the
# SDL 1.2 compatibility library that the golden replays are verified on too.
DEV_PACKAGES = $(PACKAGE_PACKAGES) $(WEB_PACKAGES) $(WEB_TEST_PACKAGES) libstb-dev libgtest-dev libbenchmark-dev \
	xvfb xdotool x11-utils imagemagick valgrind bc appstream desktop-file-utils man-db \
	libsdl1.2-compat $(FUZZ_PACKAGES) $(BOARD_PACKAGES) $(BOARD_TEST_PACKAGES)

# What the board needs besides what playing does (CMake looks for SDL for
# every build): Boost's Beast and Asio, JSON, SQLite and PostgreSQL's client,
# libseccomp for its verifier's system call filter, ICU for what a player's
# name holds, zlib for the uploads sent compressed and brotli for the answers kept.
BOARD_PACKAGES = $(PLAY_PACKAGES) libboost-dev nlohmann-json3-dev libsqlite3-dev libpq-dev libseccomp-dev libicu-dev \
	zlib1g-dev libbrotli-dev
# What its tests need on top: a PostgreSQL server to make throwaway clusters
# of, systemd-analyze to check its unit, sqlite3 for its benchmark, wrk and
# nginx for its reads against a plain file server's, and for several boards
# on hosts of their own: network namespaces and the links between them, the
# cuts of nftables, and nginx to balance between the boards.
BOARD_TEST_PACKAGES = postgresql systemd sqlite3 wrk nginx iproute2 nftables

# What fuzzing needs: clang with its sanitizers' runtime and libFuzzer.
FUZZ_PACKAGES = clang libclang-rt-14-dev libfuzzer-14-dev

# What the browser build needs: emscripten with its own clang and Node.js;
# its tests, Chromium.
WEB_PACKAGES = emscripten nodejs
WEB_TEST_PACKAGES = chromium

# A tree is configured once, and again only when it lacks a setting a target
# asks for (tools/configure-tree); its build configures it again by itself
# when a CMakeLists.txt changes. So a build with nothing changed does nothing.
CONFIGURE = ./tools/configure-tree
# The game alone: the developers' parts are left out unless asked for, and a
# tree that has them, built by make dev-build, builds the game all the same.
PLAY_OPTIONS = -DCMAKE_BUILD_TYPE=RelWithDebInfo
DEV_OPTIONS = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOZEROZ_TOOLS=ON -DZOZEROZ_BENCH=ON -DZOZEROZ_TESTS=ON -DZOZEROZ_BOARD=ON
BOARD_OPTIONS = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOZEROZ_BOARD=ON

.PHONY: play game test dev-build sanitize-build tsan-build fuzz fuzz-build board-build board-serve bench-board web web-build \
	web-serve web-test-deps bench-web play-deps package-deps board-deps web-deps dev-deps media screenshots bench \
	bench-window bench-world install package clean

# The browser build: a static folder any web server can host, and the same
# rules as a replay verifier for Node.
WEB ?= build-web
WEB_TREE ?= build-emscripten
EMSCRIPTEN_ENV = NODE_PATH=/usr/share/nodejs

# The game alone, then a round of it.
play: game
	$(BUILD)/zozeroz

game: play-deps
	$(CONFIGURE) cmake -S . -B $(BUILD) $(PLAY_OPTIONS)
	cmake --build $(BUILD) -j $(JOBS) --target zozeroz

# Every test, then every test again on a build with the sanitizers; the
# browser build is tested in the first round; then every fuzzing seed and
# every case the fuzzers ever found, once through its harness; and the board
# under ThreadSanitizer. The builds wait for the one package install before them.
test: dev-build sanitize-build web-build web-test-deps fuzz-build tsan-build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(TSAN_BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(FUZZ_BUILD) && ctest --output-on-failure -j $(JOBS)

# The readers of outside input (replays, settings, the command line) under
# libFuzzer, FUZZ_SECONDS each: executions a second, coverage, what was found.
fuzz: fuzz-build
	./tools/fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

fuzz-build: dev-deps
	$(CONFIGURE) cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DZOZEROZ_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

web: web-build

web-build: web-deps
	$(EMSCRIPTEN_ENV) $(CONFIGURE) emcmake cmake -S . -B $(WEB_TREE) -DCMAKE_BUILD_TYPE=Release -DZOZEROZ_WEB_DIR=$(abspath $(WEB))
	$(EMSCRIPTEN_ENV) cmake --build $(WEB_TREE) -j $(JOBS)

web-serve: web
	node web/serve.mjs $(WEB) $(or $(PORT),8840) $(if $(BOARD),--board $(BOARD))

# The browser tests' one package, playwright-core, as the lock file names it.
web-test-deps: dev-deps
	@command -v npm >/dev/null || ./tools/install-packages npm
	cd web/tests && npm ci --no-audit --no-fund

dev-build: dev-deps
	$(CONFIGURE) cmake -S . -B $(BUILD) $(DEV_OPTIONS)
	cmake --build $(BUILD) -j $(JOBS)

sanitize-build: dev-deps
	$(CONFIGURE) cmake -S . -B $(SANITIZE_BUILD) $(DEV_OPTIONS) -DZOZEROZ_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)

# The board alone under ThreadSanitizer, with its one test; the test takes
# its replays and its verifier from the plain build (a verifier under the
# sanitizer could not start within a verifier's limits).
tsan-build: dev-build
	$(CONFIGURE) cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOZEROZ_BOARD=ON -DZOZEROZ_TSAN=ON \
		-DZOZEROZ_PLAIN_BUILD=$(abspath $(BUILD))
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target zozeroz-board

# Regenerates every picture, sound and icon and the font from the generator
# in tools/, and a labelled contact sheet of the sprite map and the font's
# characters for review (not committed).
media: dev-build
	$(BUILD)/tools/makemedia . --contact-sheet $(BUILD)/contact-sheet.png

# The game, its media, a launcher, a desktop entry, icons, metainfo and a man page.
install: game
	cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package of the game, laid out as Debian's games are, in $(PACKAGE_BUILD).
package: package-deps
	./tools/make-package $(PACKAGE_BUILD)

# What a pass costs, against the floor of one full-screen copy of the backdrop.
bench: dev-build
	$(BUILD)/bench/zozeroz_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

# The browser build in headless Chromium against a bare page drawing at its
# pace, and Lighthouse's scores of the game's page and of the board's.
bench-web: web-build web-test-deps dev-build
	ZOZEROZ_BUILD=$(abspath $(BUILD)) node web/bench.mjs $(WEB) 10

# The board and its verifier alone, in $(BUILD) (or in the tree make
# dev-build made there, which holds them).
board-build: board-deps
	$(CONFIGURE) cmake -S . -B $(BUILD) $(BOARD_OPTIONS)
	cmake --build $(BUILD) -j $(JOBS) --target zozeroz-board

# The board with SQLite in $(BUILD), the browser build under /play/, on
# 127.0.0.1:8850 (or PORT=).
board-serve: board-build web-build
	$(BUILD)/board/zozeroz-board --listen 127.0.0.1:$(or $(PORT),8850) --db $(BUILD)/board.sqlite --web $(WEB)

# The board under load, on SQLite and on a throwaway PostgreSQL cluster.
bench-board: dev-build
	ZOZEROZ_BUILD=$(abspath $(BUILD)) node board/bench.mjs

# The real game in an Xvfb window against a bare window flipped at the same pace.
bench-window: dev-build
	./tools/bench-window $(BUILD)

# The game's longest frame with the world's list and a replay coming from a
# real board, against none, and the list's time from asked to come.
bench-world: dev-build
	./tools/bench-world $(BUILD)

# The README's pictures, taken from the game's own frames.
screenshots: dev-build
	mkdir -p docs && $(BUILD)/tools/screenshots docs

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) $(PACKAGE_BUILD) $(WEB) $(WEB_TREE)

play-deps:
	@./tools/install-packages $(PLAY_PACKAGES)

package-deps:
	@./tools/install-packages $(PACKAGE_PACKAGES)

board-deps:
	@./tools/install-packages $(BOARD_PACKAGES)

web-deps:
	@./tools/install-packages $(WEB_PACKAGES)

dev-deps:
	@./tools/install-packages $(DEV_PACKAGES)

# ZOZEROZ 1: set-up, build, play and test on Debian.

BUILD ?= build
PREFIX ?= /usr/local
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)

# What building and playing need, and what the tests need on top.
BUILD_PACKAGES = cmake g++ make pkg-config libsdl1.2-dev libsdl-image1.2-dev \
	libsdl-ttf2.0-dev libsdl-mixer1.2-dev libstb-dev libgtest-dev libbenchmark-dev dpkg-dev
TEST_PACKAGES = xvfb xdotool x11-utils imagemagick valgrind bc appstream desktop-file-utils

.PHONY: play test build sanitize-build configure deps test-deps media screenshots bench bench-window install package clean

play: build
	./$(BUILD)/zozeroz

# Every test, then every test again on a build with the sanitizers.
test: test-deps build sanitize-build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(JOBS)

sanitize-build: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOZEROZ_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

# Regenerates every picture, sound and icon from the generator in tools/,
# and a labelled contact sheet of the sprite map for review (not committed).
media: build
	./$(BUILD)/tools/makemedia . --contact-sheet $(BUILD)/contact-sheet.png

# The game, its media, a launcher, a desktop entry, icons, metainfo and a man page.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package of the same, in $(BUILD).
package: build
	cd $(BUILD) && cpack -G DEB

# What a pass costs, against the floor of one full-screen copy of the backdrop.
bench: build
	./$(BUILD)/bench/zozeroz_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

# The real game in an Xvfb window against a bare window flipped at the same pace.
bench-window: test-deps build
	./tools/bench-window $(BUILD)

# The README's pictures, taken from the game's own frames.
screenshots: build
	mkdir -p docs && ./$(BUILD)/tools/screenshots docs

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)

deps:
	@./tools/install-packages $(BUILD_PACKAGES)

test-deps:
	@./tools/install-packages $(BUILD_PACKAGES) $(TEST_PACKAGES)

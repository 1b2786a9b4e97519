# Thin wrapper over CMake: `make run` and `make test` do all the set-up themselves.
BUILD ?= build
ASAN_BUILD ?= build-asan
ARGS ?=
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
# Given on every configure, so that CI's -Werror reaches a build tree made before.
CONFIGURE_FLAGS := $(if $(CI),-DKRELO_WERROR=ON,) $(CMAKE_FLAGS)
# Builds that ctest starts (the DOS and Windows programs) use as many jobs.
export CMAKE_BUILD_PARALLEL_LEVEL := $(JOBS)
# Tests run two more at a time than there are jobs: most of them spend much of their time
# waiting on a terminal, a browser or Wine (on 2 cores, 4 at a time take a sixth less).
TEST_JOBS ?= $(shell echo $$(($(JOBS) + 2)))

WEB_BUILD ?= build-web
EMSCRIPTEN_TOOLCHAIN ?= /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
# emcc's tools are node scripts that need Debian's node modules.
WEB_ENV := NODE_PATH=/usr/share/nodejs$${NODE_PATH:+:$$NODE_PATH}

.PHONY: all configure build run test asan-test bench install deb clean dos windows web release \
    release-check format format-check

all: build

configure:
	cmake -S . -B $(BUILD) $(CONFIGURE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/krelo $(ARGS)

# A tree without the tests (no GoogleTest) fails here, with what to install.
test: build
	@if [ -f $(BUILD)/tests-off.txt ]; then echo "make test: $$(cat $(BUILD)/tests-off.txt)" >&2; exit 1; fi
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(TEST_JOBS)

asan-test:
	cmake -S . -B $(ASAN_BUILD) $(CONFIGURE_FLAGS) -DKRELO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	@if [ -f $(ASAN_BUILD)/tests-off.txt ]; then echo "make asan-test: $$(cat $(ASAN_BUILD)/tests-off.txt)" >&2; exit 1; fi
	ctest --test-dir $(ASAN_BUILD) --output-on-failure --no-tests=error -j $(TEST_JOBS)

bench:
	cmake -S . -B $(BUILD)-bench $(CONFIGURE_FLAGS) -DKRELO_BENCH=ON -DKRELO_TESTS=OFF -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD)-bench -j $(JOBS)
	bash bench/run.sh $(BUILD)-bench

# KRELO.COM for DOS, from the same core with the DOS backend, into $(BUILD)/dos.
dos: configure
	cmake --build $(BUILD) --target krelo_dos

# krelo.exe for Windows, from the same core with the console backend, into $(BUILD)/windows;
# with mingw-w64 (g++-mingw-w64-x86-64), the core's unit tests as Windows programs beside it.
windows: configure
	cmake --build $(BUILD) --target krelo_windows_build

# krelo.html, the page with the program inlined, into $(WEB_BUILD) (emscripten).
web:
	$(WEB_ENV) cmake -S . -B $(WEB_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(EMSCRIPTEN_TOOLCHAIN) \
	    -DKRELO_TESTS=OFF -DCMAKE_BUILD_TYPE=Release $(CONFIGURE_FLAGS)
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package, into $(BUILD).
deb: build
	cpack --config $(BUILD)/CPackConfig.cmake -B $(BUILD)

# Every release file, built and checked, into dist/ (cmake/release/release.sh).
release:
	JOBS=$(JOBS) bash cmake/release/release.sh

# The release archives built a second time in another folder and compared byte for byte.
release-check:
	JOBS=$(JOBS) bash cmake/release/release.sh --reproduce

# The layout of every C++ file is clang-format's.
format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check:
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BUILD)-bench $(WEB_BUILD)

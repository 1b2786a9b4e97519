# Thin wrapper over CMake: `make run` and `make test` do all the set-up themselves.
BUILD ?= build
ASAN_BUILD ?= build-asan
ARGS ?=
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS := $(if $(CI),-DKRELO_WERROR=ON,)

.PHONY: all build run test asan-test bench install deb clean dos windows format format-check

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/krelo $(ARGS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

asan-test:
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) -DKRELO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

bench:
	cmake -S . -B $(BUILD)-bench -DKRELO_BENCH=ON -DKRELO_TESTS=OFF -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD)-bench -j $(JOBS)
	bash bench/run.sh $(BUILD)-bench

# KRELO.COM for DOS, from the same core with the DOS backend, into $(BUILD)/dos.
dos:
	$(MAKE) -f src/console/dos/dos.mk OUT=$(abspath $(BUILD))/dos $(if $(CI),WERROR=1,)

# krelo.exe for Windows, from the same core with the console backend, into $(BUILD)/windows;
# with mingw-w64 (g++-mingw-w64-x86-64), the core's unit tests as Windows programs beside it.
windows:
	cmake -S . -B $(BUILD)/windows -DCMAKE_TOOLCHAIN_FILE=$(abspath cmake/mingw-w64-x86_64.cmake) $(CMAKE_FLAGS)
	cmake --build $(BUILD)/windows -j $(JOBS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package, into $(BUILD).
deb: build
	cpack --config $(BUILD)/CPackConfig.cmake -B $(BUILD)

# The layout of every C++ file is clang-format's.
format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check:
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BUILD)-bench

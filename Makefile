# make run   installs what is missing, builds, and runs the viewer (or the headless scan)
# make test  installs what is missing, builds, and runs every test
# make test-sanitize  the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer
# make fuzz FUZZ_SECONDS=N  builds the libFuzzer targets with clang and runs each for N seconds
# make install [PREFIX=/usr/local] [DESTDIR=]  builds and installs the programs and their desktop files
# make package  builds the Debian package build/pagelens_VERSION_ARCH.deb
# make test-package  builds the package, installs it with dpkg, runs it and removes it (needs root)

BUILD ?= build
JOBS ?= $(shell nproc)
SAMPLE ?= tests/data/queryTestV2000.mdb
# CMake options for the builds, applied to a build folder that exists already too; .ci/run
# passes CMAKE_OPTIONS=-DPAGELENS_WERROR=ON so that a compiler warning fails CI.
CMAKE_OPTIONS ?=

.PHONY: all deps build run test clean test-sanitize fuzz

all: build

deps:
	@scripts/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_OPTIONS)

build: deps $(BUILD)/build.ninja
	$(if $(CMAKE_OPTIONS),cmake -S . -B $(BUILD) $(CMAKE_OPTIONS))
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ] && [ -x $(BUILD)/app/pagelens ]; then \
	  $(BUILD)/app/pagelens $(SAMPLE); \
	else \
	  $(BUILD)/cli/pagelens-cli scan $(SAMPLE); \
	fi

PREFIX ?= /usr/local

.PHONY: install package test-package
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX)

package: build
	cd $(BUILD) && cpack -G DEB

test-package: package
	scripts/test-deb.sh $(BUILD)

.PHONY: bench
bench: build
	cmake --build $(BUILD) --target bench
	cmake --build $(BUILD) --target bench-vba
	cmake --build $(BUILD) --target bench-load

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --no-tests=error -j $(JOBS)

clean:
	rm -rf $(BUILD)

# Sanitizer build: reader, catalog core, command line and tests under ASan + UBSan, without
# the desktop application. Any sanitizer report fails the test that raised it.
ASAN_BUILD ?= build-asan
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 LSAN_OPTIONS=report_objects=1

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAGELENS_SANITIZE=ON -DPAGELENS_BUILD_APP=OFF $(CMAKE_OPTIONS)

test-sanitize: deps $(ASAN_BUILD)/build.ninja
	$(if $(CMAKE_OPTIONS),cmake -S . -B $(ASAN_BUILD) $(CMAKE_OPTIONS))
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure --no-tests=error -j $(JOBS)

# Fuzzing: a separate clang build in build-fuzz (see fuzz/README.md).
FUZZ_SECONDS ?= 60
fuzz:
	@scripts/install-fuzz-deps.sh
	FUZZ_SECONDS=$(FUZZ_SECONDS) fuzz/run-fuzzers.sh

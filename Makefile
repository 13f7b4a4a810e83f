# make run   installs what is missing, builds, and runs the viewer (or the headless scan)
# make test  installs what is missing, builds, and runs every test

BUILD ?= build
JOBS ?= $(shell nproc)
SAMPLE ?= tests/data/queryTestV2000.mdb

.PHONY: all deps build run test clean

all: build

deps:
	@scripts/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/cli/pagelens-cli info $(SAMPLE)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)

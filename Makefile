# make test: installs what is missing, builds both precisions and runs every test.
# make bench: builds and runs the benchmarks.

SHELL := /bin/bash
JOBS ?= $(shell nproc)
WERROR ?= $(if $(CI),ON,OFF)
BUILD ?= build
CMAKE_FLAGS := -DCMAKE_BUILD_TYPE=Release -DLUMORA_WERROR=$(WERROR)

.PHONY: test setup native tables-check bench clean

test: setup tables-check native

setup:
	@tools/setup.sh

# The generated tables must be what the generator writes today.
tables-check:
	@tools/check_generated.sh

native:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

bench: setup
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target bench_double bench_extended
	$(BUILD)/bench/bench_double
	$(BUILD)/bench/bench_extended

clean:
	rm -rf $(BUILD) build-*

# make test: installs what is missing, builds both precisions natively and the two
#   deliverables' targets (armhf: double, i686: extended), and runs every test (the
#   targets' suites under qemu-user), the native unit suites also under UBSan.
# make ubsan: the native unit suites of both precisions under UBSan only.
# make armhf / make i686: one target only.
# make bench: builds and runs the benchmarks.
# make run: builds lumora natively and writes a bulletin on the sample frames.

SHELL := /bin/bash
JOBS ?= $(shell nproc)
WERROR ?= $(if $(CI),ON,OFF)
BUILD ?= build
ARMHF_BUILD ?= build-armhf
I686_BUILD ?= build-i686
UBSAN_BUILD ?= build-ubsan
CMAKE_FLAGS := -DCMAKE_BUILD_TYPE=Release -DLUMORA_WERROR=$(WERROR)
CROSS_FLAGS := $(CMAKE_FLAGS) -DLUMORA_BUILD_BENCH=OFF
TOOLCHAINS := $(CURDIR)/cmake/toolchains
# Seconds a single test may take before ctest stops it (the targets' suites run under
# emulation, several times slower than natively).
TEST_TIMEOUT ?= 600
CTEST := ctest -j $(JOBS) --timeout $(TEST_TIMEOUT) --output-on-failure

.PHONY: test setup native ubsan armhf i686 tables-check bench run clean

test: setup tables-check native ubsan armhf i686

setup:
	@tools/setup.sh

# The generated tables must be what the generator writes today.
tables-check:
	@tools/check_generated.sh

native:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	$(CTEST) --test-dir $(BUILD)

# The unit suites of both precisions built with -fsanitize=undefined: undefined
# behaviour that the sanitizer detects ends the test that meets it. Floating-point
# results stay as they are. Each suite then holds the sanitizer's own check, which
# fails where the sanitizer would let undefined behaviour pass; a build without the
# check is no sanitized build, and fails here.
UBSAN_CHECKS := '^(double|extended)\.UndefinedBehaviourSanitizer\.'
ubsan:
	cmake -S . -B $(UBSAN_BUILD) $(CMAKE_FLAGS) -DLUMORA_BUILD_BENCH=OFF -DLUMORA_SANITIZE=undefined
	cmake --build $(UBSAN_BUILD) -j $(JOBS) --target tests_double tests_extended
	@checks=$$(ctest --test-dir $(UBSAN_BUILD) -N -R $(UBSAN_CHECKS) | sed -n 's/^Total Tests: //p'); \
	  [ "$$checks" = 2 ] || { echo "$(UBSAN_BUILD): $${checks:-no} sanitizer checks instead of 2, so not built with -fsanitize=undefined"; exit 1; }
	UBSAN_OPTIONS=print_stacktrace=1 $(CTEST) --test-dir $(UBSAN_BUILD) -R '^(double|extended)\.'

# lumora: 32-bit ARM, double precision.
armhf:
	cmake -S . -B $(ARMHF_BUILD) $(CROSS_FLAGS) -DLUMORA_PRECISIONS=double \
	    -DCMAKE_TOOLCHAIN_FILE=$(TOOLCHAINS)/armhf.cmake
	cmake --build $(ARMHF_BUILD) -j $(JOBS)
	$(CTEST) --test-dir $(ARMHF_BUILD)

# lumora-i386: 32-bit x86, extended precision.
i686:
	cmake -S . -B $(I686_BUILD) $(CROSS_FLAGS) -DLUMORA_PRECISIONS=extended \
	    -DCMAKE_TOOLCHAIN_FILE=$(TOOLCHAINS)/i686.cmake
	cmake --build $(I686_BUILD) -j $(JOBS)
	$(CTEST) --test-dir $(I686_BUILD)

bench: setup
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target bench_double bench_extended
	$(BUILD)/bench/bench_double
	$(BUILD)/bench/bench_extended

# The sample frames go to $(BUILD)/frames/, and so does the bulletin, lumora.ans.
run: setup
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target lumora
	python3 tools/gen_frames.py $(BUILD)/frames
	$(BUILD)/lumora $(BUILD)/frames/
	cat $(BUILD)/frames/lumora.ans

clean:
	rm -rf $(BUILD) $(ARMHF_BUILD) $(I686_BUILD) $(UBSAN_BUILD) build-*

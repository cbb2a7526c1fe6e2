# Cross build for 32-bit x86 Linux (i686), the `lumora-i386` deliverable: extended
# precision. Debian's cross toolchain (g++-i686-linux-gnu); the suites run under
# qemu-user.
#   cmake -S . -B build-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/i686.cmake \
#         -DLUMORA_PRECISIONS=extended -DLUMORA_BUILD_BENCH=OFF
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(lumora_target_triple i686-linux-gnu)
set(lumora_target_root /usr/${lumora_target_triple})

set(CMAKE_C_COMPILER /usr/bin/${lumora_target_triple}-gcc)
set(CMAKE_CXX_COMPILER /usr/bin/${lumora_target_triple}-g++)

# Doubles are computed in SSE2 registers, so a double stays a double (no excess x87
# precision, FLT_EVAL_METHOD 0); only long double uses the x87 unit. No contraction
# into fused multiply-adds.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -ffp-contract=off")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -ffp-contract=off")

# Programs are linked statically: under qemu-i386 the dynamically linked C library's
# fork() never returns in the child, and the suites fork.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Libraries, headers and CMake packages only from the target's root, so that the
# host's x86-64 GoogleTest is never picked up; programs from the host.
set(CMAKE_FIND_ROOT_PATH ${lumora_target_root})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test discovery and ctest run the target's programs under qemu-user, with the
# target's dynamic loader and libraries.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-i386 -L ${lumora_target_root})

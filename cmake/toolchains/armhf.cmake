# Cross build for 32-bit ARM Linux (armhf), the `lumora` deliverable: double precision.
# Debian's cross toolchain (g++-arm-linux-gnueabihf); the suites run under qemu-user.
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/armhf.cmake \
#         -DLUMORA_PRECISIONS=double -DLUMORA_BUILD_BENCH=OFF
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(lumora_target_triple arm-linux-gnueabihf)
set(lumora_target_root /usr/${lumora_target_triple})

set(CMAKE_C_COMPILER /usr/bin/${lumora_target_triple}-gcc)
set(CMAKE_CXX_COMPILER /usr/bin/${lumora_target_triple}-g++)

# No contraction of a * b + c into one fused operation anywhere, GoogleTest included
# (the project's own targets also get it through lumora_options).
set(CMAKE_C_FLAGS_INIT "-ffp-contract=off")
set(CMAKE_CXX_FLAGS_INIT "-ffp-contract=off")

# Libraries, headers and CMake packages only from the target's root, so that the
# host's x86-64 GoogleTest is never picked up; programs from the host.
set(CMAKE_FIND_ROOT_PATH ${lumora_target_root})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test discovery and ctest run the target's programs under qemu-user, with the
# target's dynamic loader and libraries.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-arm -L ${lumora_target_root})

#!/usr/bin/env bash
# Configures and builds (Ninja, RelWithDebInfo) into build/, or into $FDK_BUILD_DIR.
# Extra arguments go to cmake's configure step. With CI=true: warnings are
# errors, each test program runs as one test, the core and UI libraries and
# the test programs compile in batches of files (FDK_UNITY: the headers are
# parsed once a batch), everything is built with AddressSanitizer and
# UndefinedBehaviorSanitizer at -O1 with assertions on (one build serves
# both the warnings and the sanitizers; the test programs' and benchmarks'
# own code without optimisation), and no debug information is made.
# ccache is used when present.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FDK_BUILD_DIR:-$root/build}
args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${CI:-}" = "true" ]; then
  args+=(-DFDK_WERROR=ON -DFDK_TEST_WHOLE=ON -DFDK_UNITY=ON -DFDK_SANITIZE=ON -DFDK_GLUE_O0=ON "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1")
fi
if command -v ccache >/dev/null && [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ]; then
  args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja "${args[@]}" "$@"
cmake --build "$build" --parallel "${FDK_JOBS:-$(nproc)}"

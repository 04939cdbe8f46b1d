#!/usr/bin/env bash
# Builds the libFuzzer targets (clang) into build-fuzz/ and runs each for a
# bounded time from its committed seeds, as many at once as there are cores;
# any crash, sanitizer report or broken invariant fails. FDK_FUZZ_SECONDS sets
# the time per target (default 20).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
seconds=${FDK_FUZZ_SECONDS:-20}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O1 -g1" -DFDK_FUZZ=ON -DFDK_BUILD_TESTS=OFF -DFDK_BUILD_BENCH=OFF \
  "${launcher[@]}" >/dev/null
cmake --build "$build" --target fuzz_all --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen
# One target a core at a time; each reports when it ends.
fuzz_one() {
  local seeds=$1 name work
  name=$(basename "$seeds")
  work="$build/corpus/$name"
  mkdir -p "$work"
  if "$build/bin/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=0 -artifact_prefix="$build/crash-$name-" "$work" "$seeds" 2>"$build/fuzz_$name.log"; then
    echo "fuzz_$name (${seconds}s): $(grep -E '^#[0-9]+.*DONE' "$build/fuzz_$name.log" | tail -1)"
  else
    echo "fuzz_$name FAILED (input in $build/crash-$name-*):"
    tail -40 "$build/fuzz_$name.log"
    return 1
  fi
}
export -f fuzz_one
export build seconds
printf '%s\0' "$root"/tests/fuzz/corpus/*/ | xargs -0 -n1 -P "$(nproc)" bash -c 'fuzz_one "$1"' _ \
  || { echo "a fuzz target failed"; exit 1; }

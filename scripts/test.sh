#!/usr/bin/env bash
# Sets up, builds and runs every test headless; then the database, engine and
# manager tests once more on a throw-away PostgreSQL cluster. Extra arguments
# go to cmake's configure step (see build.sh; $FDK_BUILD_DIR picks another
# build folder).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FDK_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$@"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure --parallel "${FDK_JOBS:-$(nproc)}" --timeout 600
FDK_BUILD_DIR="$build" "$root/scripts/test-pg.sh"

#!/usr/bin/env bash
# Sets up, builds and runs every test headless; then the database, engine and
# manager tests once more on a throw-away PostgreSQL cluster.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
cd "$root/build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
"$root/scripts/test-pg.sh"

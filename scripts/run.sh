#!/usr/bin/env bash
# Sets up, builds and starts frontdesk on the embedded database.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
exec "$root/build/bin/frontdesk" "$@"

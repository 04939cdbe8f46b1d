#!/usr/bin/env bash
# Every test program that opens a database once more on PostgreSQL: the
# programs marked DB in their fdk_add_test, as the build lists them in
# fdk_db_tests.txt (the SQLite-only ones are comment lines with their
# reasons). A throw-away cluster on a private socket, stopped at the end
# whatever happens; the programs run side by side.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${FDK_BUILD_DIR:-$root/build}"
bin="$build/bin"
list="$build/fdk_db_tests.txt"
[ -f "$list" ] || { echo "$list not found: configure the build first" >&2; exit 1; }
tests=()
while IFS= read -r line; do
  case "$line" in
  '') ;;
  '#'*) echo "== ${line#\# }" ;;
  *) tests+=("$line") ;;
  esac
done <"$list"
[ ${#tests[@]} -gt 0 ] || { echo "$list names no test program" >&2; exit 1; }

cluster=$(mktemp -d /tmp/fdk-pg.XXXXXX)
trap '"$root/scripts/pg-test-cluster.sh" stop "$cluster"' EXIT
export FDK_TEST_PG
FDK_TEST_PG=$("$root/scripts/pg-test-cluster.sh" start "$cluster")
export QT_QPA_PLATFORM=offscreen
export FDK_SOURCE_DIR="$root"
status=0
pids=()
for t in "${tests[@]}"; do
  "$bin/$t" --gtest_brief=1 >"$cluster/$t.log" 2>&1 &
  pids+=($!)
done
i=0
for t in "${tests[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "== $t on PostgreSQL failed:"
    cat "$cluster/$t.log"
    status=1
  else
    echo "== $t on PostgreSQL: $(grep -E '^\[  PASSED  \]' "$cluster/$t.log" || true)"
  fi
  i=$((i + 1))
done
exit $status

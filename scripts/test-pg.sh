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
# Longest first (the last SQLite run's times, when ctest kept them), at
# most two programs a core at once: all at once on a small machine made each
# one so slow that waits with a time limit ran out.
costs="$build/Testing/Temporary/CTestCostData.txt"
if [ -f "$costs" ]; then
  mapfile -t tests < <(for t in "${tests[@]}"; do
    c=$(awk -v n="$t" '$1 == n { print $3; exit }' "$costs")
    printf '%s %s\n' "${c:-0}" "$t"
  done | sort -k1,1gr -s | awk '{ print $NF }')
fi
slots=${FDK_PG_JOBS:-$((2 * ${FDK_JOBS:-$(nproc)}))}
running=0
for t in "${tests[@]}"; do
  if [ "$running" -ge "$slots" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  ( "$bin/$t" --gtest_brief=1 >"$cluster/$t.log" 2>&1; echo $? >"$cluster/$t.rc" ) &
  running=$((running + 1))
done
wait
status=0
for t in "${tests[@]}"; do
  if [ "$(cat "$cluster/$t.rc" 2>/dev/null)" != 0 ]; then
    echo "== $t on PostgreSQL failed:"
    cat "$cluster/$t.log"
    status=1
  else
    echo "== $t on PostgreSQL: $(grep -E '^\[  PASSED  \]' "$cluster/$t.log" || true)"
  fi
done
exit $status

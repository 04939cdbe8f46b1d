#!/usr/bin/env bash
# The tests of everything that writes SQL (database, engine, managers,
# reference lists, shared dialogs, shell and its backup, sales slip, billing cutoff, journal export) once
# more on PostgreSQL: a throw-away cluster on a private socket, stopped at
# the end whatever happens.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin="${FDK_BUILD_DIR:-$root/build}/bin"
cluster=$(mktemp -d /tmp/fdk-pg.XXXXXX)
trap '"$root/scripts/pg-test-cluster.sh" stop "$cluster"' EXIT
export FDK_TEST_PG
FDK_TEST_PG=$("$root/scripts/pg-test-cluster.sh" start "$cluster")
export QT_QPA_PLATFORM=offscreen
status=0
pids=()
tests=(test_platform_db test_managers_db test_bizobj_slip test_bizobj_login test_d040_proc test_d040_wnd test_d080_proc test_d080_window test_l030
  test_d040_cmd test_d040_prn test_platform_dialogs test_shared_dialogs test_shell test_backup)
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

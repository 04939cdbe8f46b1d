#!/usr/bin/env bash
# The README's table of figures: each benchmark run once (its alternating
# rounds inside), pinned to two cores, on SQLite and on a throw-away
# PostgreSQL cluster whose server runs on two other cores; then one line per
# job: program, baseline (medians of paired rounds, ms), the medians of the
# rounds' ratios of wall and CPU times, each side's peak memory above the
# process's size when the side began, engine, size, goal; then the jobs
# run at two sizes, their growth from the smaller to the larger.
#
#   scripts/bench-table.sh [build/bin]
#
# A verdict holds on the spread of the rounds, not on their median alone:
# a pair meets its goal when the upper quartile of its rounds' ratios does,
# misses it when the lower quartile does not, and is undecided otherwise; a
# program with an undecided pair runs once more with FDK_BENCH_MORE_ROUNDS
# rounds (default 15), whose results replace its first ones. The ratios are
# shown with their quartiles.
#
# FDK_BENCH_CORES (default 6,7) the benchmark's cores, FDK_BENCH_PG_CORES
# (default 4,5) the server's; FDK_BENCH_ROUNDS (default 7) rounds a pair;
# FDK_BENCH_ONLY a regular expression of the programs to run (default all);
# FDK_BENCH_ENGINES "sqlite pg" (default both); FDK_BENCH_PG_BENCH_CORES
# (e.g. 2,3) runs the server's pass beside the embedded one on those cores.
# A benchmark whose two sides
# wrote different results stops with an error: the script says so and
# exits with 1 at the end. Raw results stay in $FDK_BENCH_OUT (default a
# new folder under /tmp).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-$here/../build/bin}" && pwd)
cores=${FDK_BENCH_CORES:-6,7}
pgcores=${FDK_BENCH_PG_CORES:-4,5}
export FDK_BENCH_ROUNDS=${FDK_BENCH_ROUNDS:-7}
more_rounds=${FDK_BENCH_MORE_ROUNDS:-15}
engines=${FDK_BENCH_ENGINES:-sqlite pg}
only=${FDK_BENCH_ONLY:-.}
out=${FDK_BENCH_OUT:-$(mktemp -d /tmp/fdk-bench.XXXXXX)}
mkdir -p "$out"
export QT_QPA_PLATFORM=offscreen

# program ; engines ; environment ; filter ; size. A program of pairs runs
# them in alternating rounds (BenchPairs.h).
runs=(
  "bench_slipsave;sqlite pg;;.;slips of 10 lines"
  "bench_d010;sqlite pg;;^(estimate_save|plain_insert)(/|$);200 estimates of 10 lines"
  "bench_d020;sqlite pg;;.;200 slips of 20 lines, orders 10k/100k"
  "bench_billing;sqlite pg;;.;5,000 customers, 500,000 lines"
  "bench_billing;sqlite pg;FDK_BENCH_BILLING_CUSTOMERS=500;.;500 customers, 50,000 lines"
  "bench_rowserver;sqlite pg;;^BM_(PlainPreparedQuery|RowServerNextRow|RowServerCursor)(/|$);100,000 rows"
  "bench_rowserver;sqlite pg;FDK_BENCH_ROWS=10000;^BM_(PlainPreparedQuery|RowServerNextRow|RowServerCursor)(/|$);10,000 rows"
  "bench_rowserver;sqlite pg;FDK_BENCH_LOOKUPS=20000;^BM_(RowServerLookUp|PlainLookUp)(/|$);20,000 look-ups by key in 100,000 rows"
  "bench_l030;sqlite pg;;.;100,000 slips, 500,000 lines"
  "bench_l010;sqlite;;.;100,000 products / 100,000 slips"
  "bench_l010;pg;FDK_BENCH_SLIPS=10000 FDK_BENCH_RECORDS=10000;.;10,000 products / 10,000 slips"
  "bench_print;sqlite pg;;^BM_(EnginePdf|PlainPdf)(/|$);1,000 sales slips"
  "bench_print;sqlite pg;FDK_BENCH_SLIPS=10000;^BM_(EnginePdf|PlainPdf)(/|$);10,000 sales slips"
  "bench_d010prn;sqlite pg;;.;1,000 estimates"
  "bench_d020prn;sqlite pg;;.;1,000 orders"
  "bench_d080prn;sqlite pg;;^BM_Invoice(EnginePdf|PlainPdf)(/|$);1,000 invoices of 20 lines"
  "bench_d080prn;sqlite pg;FDK_BENCH_CUSTOMERS=10000;^BM_Invoice(EnginePdf|PlainPdf)(/|$);10,000 invoices of 20 lines"
  "bench_d060;sqlite pg;;^BM_(BatchPdf|PlainPdf)(/|$);1,000 of 100,000 slips"
  "bench_d060;sqlite pg;FDK_BENCH_PRINTED=10000;^BM_(BatchPdf|PlainPdf)(/|$);10,000 of 100,000 slips"
  "bench_d070;sqlite pg;;Pdf(/|$);10,000 labels"
  "bench_backup;sqlite;;.;about 200 MB"
  "bench_d090tori;sqlite pg;;.;deposit import 1k / 10k lines, 10k into 100k deposits; preview 10k / 100k lines"
  "bench_batchlist;sqlite pg;;.;5,000 / 50,000 slips"
  "bench_preview;sqlite pg;;.;600 / 6,000 pages of sales slips"
  "bench_walbound;sqlite;;.;5,000 slips printed beside two clients saving a slip a second"
)

pgdir=
stop_pg() { [ -n "$pgdir" ] && "$here/pg-test-cluster.sh" stop "$pgdir"; pgdir=; }
trap stop_pg EXIT
if [[ " $engines " == *" pg "* ]]; then
  pgdir=$(mktemp -d /tmp/fdk-bench-pg.XXXXXX)
  pg=$(taskset -c "$pgcores" "$here/pg-test-cluster.sh" start "$pgdir") || { echo "no cluster" >&2; exit 1; }
fi

# One engine's pass: every program of that engine, one after the other, on
# the given cores; the index of its results in index.<engine>.tsv, a file
# "failed.<engine>" when any failed or found the sides differ. With a file
# of tags, only those run again, with more rounds, in place of their first run.
pass() {
  local engine=$1 on=$2 again=${3:-} r prog progengines envs filter size extra tag rounds
  mkdir -p "$out/$engine"
  for r in "${runs[@]}"; do
    IFS=';' read -r prog progengines envs filter size <<<"$r"
    [[ " $progengines " == *" $engine "* ]] || continue
    [[ $prog =~ $only ]] || continue
    tag="$prog.$engine.$(echo "$envs" | tr -c 'A-Za-z0-9\n' '_')"
    rounds=$FDK_BENCH_ROUNDS
    if [ -n "$again" ]; then
      grep -qxF "$tag" "$again" || continue
      rounds=$more_rounds
    fi
    [ -x "$bin/$prog" ] || { echo "missing $bin/$prog" >&2; touch "$out/failed.$engine"; continue; }
    extra=()
    echo "== $prog ($engine${envs:+, $envs}, $rounds rounds)" >&2
    (
      export FDK_BENCH_ROUNDS=$rounds
      # shellcheck disable=SC2086
      [ -n "$envs" ] && export $envs
      if [ "$engine" = pg ]; then export FDK_BENCH_PG="$pg"; else unset FDK_BENCH_PG; fi
      cd "$out/$engine" && taskset -c "$on" "$bin/$prog" --benchmark_filter="$filter" "${extra[@]}" \
        --benchmark_out="$out/$tag.json" --benchmark_out_format=json >"$out/$tag.log" 2>&1
    ) || { echo "   $prog failed ($engine): see $out/$tag.log" >&2; touch "$out/failed.$engine"; }
    grep -h "wrote other results\|ERROR OCCURRED" "$out/$tag.log" >&2 && touch "$out/failed.$engine"
    [ -n "$again" ] || printf '%s\t%s\t%s\n' "$tag" "$engine" "$size" >>"$out/index.$engine.tsv"
  done
}

# With FDK_BENCH_PG_BENCH_CORES the server's pass runs at the same time as
# the embedded one, on those cores (six cores in all); else one after the other.
passes() {
  if [ -n "${FDK_BENCH_PG_BENCH_CORES:-}" ] && [[ " $engines " == *" pg "* ]] && [[ " $engines " == *" sqlite "* ]]; then
    pass pg "$FDK_BENCH_PG_BENCH_CORES" "$@" &
    pass sqlite "$cores" "$@"
    wait
  else
    for engine in $engines; do pass "$engine" "$cores" "$@"; done
  fi
}

# The tables from the results; with "undecided", the tags of the programs
# with an undecided pair instead, one a line.
tables() {
python3 - "$out" "${1:-}" <<'EOF'
import json, statistics, sys, os
out = sys.argv[1]
undecided_only = sys.argv[2] == "undecided"
undecided = set()
# job, program benchmark, baseline benchmark, goal (program / baseline)
pairs = {
  "bench_slipsave": [("slip save, 1,000 slips", "BM_EngineSave_1k", "BM_PlainInsert_1k", 1.5),
                     ("slip save, 10,000 slips", "BM_EngineSave_10k", "BM_PlainInsert_10k", 1.5),
                     ("slip save as a window saves, 1,000 slips", "BM_EngineWindow_1k", "BM_PlainWindow_1k", 1.5),
                     ("slip save as a window saves, 10,000 slips", "BM_EngineWindow_10k", "BM_PlainWindow_10k", 1.5)],
  "bench_d010": [("estimate save", "estimate_save", "plain_insert", 1.5)],
  "bench_d020": [("sales slip from an order", "sales_from_order", "plain_writes", 1.3),
                 ("order navigation, next (10k)", "keyset_next_10k", "plain_day_10k", None),
                 ("order navigation, next (100k)", "keyset_next_100k", "plain_day_100k", None)],
  "bench_billing": [("billing", "BM_BillingAggregation", "BM_SingleStatement", 1.5)],
  "bench_rowserver": [("row server, row by row", "BM_RowServerNextRow", "BM_PlainPreparedQuery", 1.25),
                      ("row server, cursor", "BM_RowServerCursor", "BM_PlainPreparedQuery", 1.25),
                      ("row server, look-up by key", "BM_RowServerLookUp", "BM_PlainLookUp", 1.5)],
  "bench_l030": [("journal export", "BM_JournalExport", "BM_PlainReadWrite", 1.5)],
  "bench_l010": [("conversion, products", "BM_ConvertProducts", "BM_PlainInsert", 3),
                 ("conversion, slips", "BM_ConvertSales", "BM_PlainSales", 3)],
  "bench_print": [("print sales slips to PDF", "BM_EnginePdf", "BM_PlainPdf", 1.5)],
  "bench_d010prn": [("print estimates to PDF", "BM_EstimatePdf", "BM_PlainPdf", 1.5)],
  "bench_d020prn": [("print orders to PDF", "BM_OrderPdf", "BM_PlainPdf", 1.5)],
  "bench_d080prn": [("print invoices to PDF", "BM_InvoiceEnginePdf", "BM_InvoicePlainPdf", 1.5)],
  "bench_d060": [("batch issue to PDF", "BM_BatchPdf", "BM_PlainPdf", 1.5)],
  "bench_d070": [("labels to PDF", "BM_LabelsPdf", "BM_PlainPdf", 1.5)],
  "bench_preview": [("preview sales slips, first page (600 pages) beside the PDF", "BM_PreviewFirstPage_600", "BM_Pdf_600", 0.1),
                    ("preview sales slips, first page (6,000 pages) beside the PDF", "BM_PreviewFirstPage_6000", "BM_Pdf_6000", 0.1)],
  "bench_backup": [("backup at exit", "BM_Backup", "BM_OnlineBackupCab", None)],
  "bench_d090tori": [("deposit import (1k lines)", "import_1k", "plain_insert_1k", 1.5),
                     ("deposit import (10k lines)", "import_10k", "plain_insert_10k", 1.5),
                     ("deposit import (10k lines, 100k held)", "import_10k_held_100k", "plain_insert_10k_held_100k", 1.5),
                     ("import preview (10k lines)", "preview_10k", "plain_preview_10k", 1.5),
                     ("import preview (100k lines)", "preview_100k", "plain_preview_100k", 1.5)],
}
def runs(path):
    # Every run in the order it ran: name, wall ms, CPU ms, MB.
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    with open(path) as f:
        data = json.load(f)
    done = []
    for b in data.get("benchmarks", []):
        if b.get("error_occurred") or b.get("run_type") == "aggregate":
            continue
        name = (b["run_name"] if "run_name" in b else b["name"]).split("/")[0]
        u = scale[b.get("time_unit", "ms")]
        # Memory: the run's peak above the process's size when it began
        # (the fixture's data and earlier runs are not the run's).
        peak = b.get("peak_MB")
        if peak is not None and b.get("start_MB") is not None:
            peak -= b["start_MB"]
        done.append((name, b["real_time"] * u, b["cpu_time"] * u, peak))
    return done
def paired(done, a, b):
    # Medians of the paired rounds: a program run and the baseline run right
    # after it. Programs of single benchmarks (interleaved repetitions) pair
    # their runs in order.
    pairs = [(done[i], done[i + 1]) for i in range(len(done) - 1)
             if done[i][0] == a and done[i + 1][0] == b]
    if not pairs:
        pa = [d for d in done if d[0] == a]
        pb = [d for d in done if d[0] == b]
        pairs = list(zip(pa, pb))
    if not pairs:
        return None
    med = statistics.median
    peak = lambda xs: med(xs) if xs else None
    ratios = [x[1] / y[1] for x, y in pairs if y[1]]
    q1, q3 = statistics.quantiles(ratios, n=4, method="inclusive")[0::2] if len(ratios) > 1 else ratios * 2
    return (med(x[1] for x, _ in pairs), med(y[1] for _, y in pairs),
            med(ratios), med(x[2] / y[2] for x, y in pairs if y[2]),
            peak([x[3] for x, _ in pairs if x[3] is not None]),
            peak([y[3] for _, y in pairs if y[3] is not None]), len(pairs), q1, q3)
def verdict(goal, q1, q3):
    # On the spread: met when the upper quartile meets the goal, missed when
    # the lower quartile misses it.
    return "met" if q3 <= goal else ("missed" if q1 > goal else "undecided")
mb = lambda v: "—" if v is None else "%.0f" % v
if undecided_only:
    print = lambda *a, **k: None
print("| job | engine | size | program ms | baseline ms | ratio wall (quartiles) | ratio CPU | program MB | baseline MB | goal |")
print("|---|---|---|---:|---:|---:|---:|---:|---:|---|")
with open(os.path.join(out, "index.tsv")) as f:
    for line in f:
        tag, engine, size = line.rstrip("\n").split("\t")
        path = os.path.join(out, tag + ".json")
        prog = tag.split(".")[0]
        if not os.path.exists(path):
            continue
        done = runs(path)
        for job, a, b, goal in pairs.get(prog, []):
            p = paired(done, a, b)
            if p is None:
                continue
            aw, bw, rw, rc, pa, pb, n, q1, q3 = p
            v = None if goal is None else verdict(goal, q1, q3)
            if v == "undecided":
                undecided.add(tag)
            g = "—" if goal is None else ("≤ %s %s" % (goal, v))
            print("| %s | %s | %s | %.1f | %.1f | %.2f (%.2f–%.2f) | %.2f | %s | %s | %s |" % (
                job, "SQLite" if engine == "sqlite" else "PostgreSQL", size, aw, bw, rw, q1, q3, rc,
                mb(pa), mb(pb), g))

# Growth: a job at two sizes ten times apart, from the same run: its time at
# the larger size over its time at the smaller (per slip where the benchmark
# gives a slip's time), beside the baseline's, and the growth of the
# program's peak memory. Goals: a growth at most a quarter over the
# baseline's (which does the same work directly, so grows as the work
# grows); memory within 50 MB.
growth = [
  # job, program, small run's environment tag, large one's, program's benchmarks small/large, baseline's,
  # whether the program's memory is held to the goal
  ("slip save, time a slip, 1,000 → 10,000 slips", "bench_slipsave", "", "", ("BM_EngineSave_1k", "BM_EngineSave_10k"),
   ("BM_PlainInsert_1k", "BM_PlainInsert_10k"), False),
  ("print sales slips, 1,000 → 10,000", "bench_print", "", "FDK_BENCH_SLIPS_10000", ("BM_EnginePdf",) * 2,
   ("BM_PlainPdf",) * 2, True),
  ("print invoices, 1,000 → 10,000 customers", "bench_d080prn", "", "FDK_BENCH_CUSTOMERS_10000",
   ("BM_InvoiceEnginePdf",) * 2, ("BM_InvoicePlainPdf",) * 2, True),
  ("batch issue, 1,000 → 10,000 slips", "bench_d060", "", "FDK_BENCH_PRINTED_10000", ("BM_BatchPdf",) * 2,
   ("BM_PlainPdf",) * 2, True),
  ("deposit import, 10,000 lines: empty → 100,000 held", "bench_d090tori", "", "",
   ("import_10k", "import_10k_held_100k"), ("plain_insert_10k", "plain_insert_10k_held_100k"), True),
  ("import preview, 10,000 → 100,000 lines", "bench_d090tori", "", "", ("preview_10k", "preview_100k"),
   ("plain_preview_10k", "plain_preview_100k"), True),
  ("print preview's first page, 600 → 6,000 pages", "bench_preview", "", "",
   ("BM_PreviewFirstPage_600", "BM_PreviewFirstPage_6000"), ("BM_Pdf_600", "BM_Pdf_6000"), True),
]
print()
print("| job | engine | program growth | baseline growth | goal | program MB, small → large | memory goal |")
print("|---|---|---:|---:|---|---|---|")
def load(prog, engine, suffix):
    path = os.path.join(out, "%s.%s.%s.json" % (prog, engine, suffix))
    return runs(path) if os.path.exists(path) else None
for engine in ("sqlite", "pg"):
    for job, prog, small, large, (a1, a2), (b1, b2), memory in growth:
        ds, dl = load(prog, engine, small), load(prog, engine, large)
        if not ds or not dl:
            continue
        ps, pl = paired(ds, a1, b1), paired(dl, a2, b2)
        if ps is None or pl is None:
            continue
        ga, gb = pl[0] / ps[0], pl[1] / ps[1]
        # On the paired rounds: the program's ratio to its baseline at the
        # larger size over its ratio at the smaller. The sides' own medians
        # move with the machine from one size's run to the other's, the
        # ratio of a pair does not.
        g = "≤ 1.25 × the baseline's %s" % ("met" if pl[2] <= ps[2] * 1.25 else "missed")
        mg = "—"
        if ps[4] is not None and pl[4] is not None and memory:
            mg = "≤ +50 %s" % ("met" if pl[4] - ps[4] <= 50 else "missed")
        print("| %s | %s | %.2f | %.2f | %s | %s → %s | %s |" % (
            job, "SQLite" if engine == "sqlite" else "PostgreSQL", ga, gb, g, mb(ps[4]), mb(pl[4]), mg))

# The batch list: a Page Down at the start and at the end of the list, and
# the memory after the last row beside the first page's.
print()
print("| list | engine | slips | ms a page, start | ms a page, end | MB at the first page | MB at the last row | goal |")
print("|---|---|---:|---:|---:|---:|---:|---|")
for engine in ("sqlite", "pg"):
    path = os.path.join(out, "bench_batchlist.%s..json" % engine)
    if not os.path.exists(path):
        continue
    with open(path) as f:
        data = json.load(f)
    for b in data.get("benchmarks", []):
        if b.get("error_occurred"):
            continue
        n = b["name"].split("/")[1]
        s, e = b.get("ms_page_start"), b.get("ms_page_end")
        r1, r2 = b.get("rss_first_mib"), b.get("rss_end_mib")
        if None in (s, e, r1, r2):
            continue
        ok = e <= s * 1.5 and r2 - r1 <= 50
        print("| batch issue, Page Down | %s | %s | %.1f | %.1f | %.0f | %.0f | end ≤ 1.5 × start, +50 MB %s |" % (
            "SQLite" if engine == "sqlite" else "PostgreSQL", n, s, e, r1, r2, "met" if ok else "missed"))
# The company file's log beside a long run: its peak, its size once the
# run has ended and the clients saved again, the saves and those refused.
print()
print("| run beside two clients saving | log peak MB | log after the run MB | bound MB | saves | failed or busy | longest save ms | goal |")
print("|---|---:|---:|---:|---:|---:|---:|---|")
path = os.path.join(out, "bench_walbound.sqlite..json")
if os.path.exists(path):
    with open(path) as f:
        data = json.load(f)
    for b in data.get("benchmarks", []):
        name = b["name"].split("/")[0].replace("BM_", "")
        if b.get("error_occurred"):
            print("| %s | — | — | — | — | — | — | missed: %s |" % (name, b.get("error_message", "")))
            continue
        c = lambda k: b.get(k, 0)
        # Within the bound once the run has ended: at the clients' next saves
        # or within a second of the end (bench_walbound's own rule).
        ok = (c("wal_next_MB") <= c("bound_MB") or c("wal_over_ms") <= 1000) \
            and c("saves_busy") + c("saves_failed") == 0
        print("| %s | %.0f | %.1f | %.0f | %d | %d | %.0f | within the bound, none failed %s |" % (
            name, c("wal_peak_MB"), c("wal_next_MB"), c("bound_MB"), c("saves"),
            c("saves_busy") + c("saves_failed"), c("save_max_ms"), "met" if ok else "missed"))
if undecided_only:
    sys.stdout.write("".join(t + "\n" for t in sorted(undecided)))
EOF
}

index() {
  if ls "$out"/index.*.tsv >/dev/null 2>&1; then
    cat "$out"/index.sqlite.tsv "$out"/index.pg.tsv 2>/dev/null >"$out/index.tsv"
  fi
}

passes
index
tables undecided >"$out/undecided.txt"
if [ -s "$out/undecided.txt" ]; then
  echo "== undecided: $(tr '\n' ' ' <"$out/undecided.txt")again with $more_rounds rounds" >&2
  passes "$out/undecided.txt"
fi
stop_pg
failed=0
for engine in sqlite pg; do
  [ -e "$out/failed.$engine" ] && failed=1
done
index
tables
echo "load: $(uptime)" >&2
exit $failed

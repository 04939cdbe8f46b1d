// Delimited files: line reading with splitting, and whole-file loading, over
// a deposit-import-like CP932 file of 200,000 lines; and one long line to show
// that reading it stays linear.

#include "base/CsvMgr.h"

#include "base/Cp932.h"

#include <QFile>
#include <QTemporaryDir>

#include "BenchMemory.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstring>
#include <memory>

namespace
{

constexpr int kLines = 200000;

QTemporaryDir &tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

// 15 quoted fields per line, as the convenience-store deposit files have them.
const QString &depositFile()
{
    static const QString path = [] {
        const QString p = tempDir().filePath(QStringLiteral("deposit.csv"));
        const QByteArray names[] = { cp932::encode(QStringLiteral("山田　太郎")),
            cp932::encode(QStringLiteral("株式会社表計算サービス")),
            cp932::encode(QStringLiteral("ﾔﾏﾀﾞ ﾀﾛｳ")), cp932::encode(QStringLiteral("佐藤　花子")) };
        const QByteArray place = cp932::encode(QStringLiteral("東京都千代田区丸の内１－１"));
        QByteArray all;
        all.reserve(qsizetype(kLines) * 170);
        all += cp932::encode(QStringLiteral("\"種別\",\"企業\",\"収納\",\"払込\",\"番号\"\r\n"));
        for (int i = 1; i < kLines; ++i) {
            QByteArray line;
            line += "\"" + QByteArray::number(i % 3 + 1) + "\",";
            line += "\"0001\",\"12345\",\"059961234\",";
            line += "\"" + QByteArray::number(10000000 + i).rightJustified(17, '0') + "\",";
            line += "\"" + QByteArray::number(i % 1000).rightJustified(9, '0') + "\",";
            line += "\"20240401\",\"103015\",";
            line += "\"" + QByteArray::number((i * 37) % 500000) + "\",";
            line += "\"0\",\"" + names[i % 4] + "\",\"" + place + "\",";
            line += "\"" + QByteArray::number(i) + "\",\"\",\"END\"\r\n";
            all += line;
        }
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly) || f.write(all) != all.size())
            qFatal("cannot write the benchmark file");
        return p;
    }();
    return path;
}

void BM_ReadLineSplit(benchmark::State &state)
{
    const QString path = depositFile();
    qint64 lines = 0;
    qint64 fields = 0;
    for (auto _ : state) {
        TCsvMgr mgr;
        mgr.SetQuote(QStringLiteral("\""));
        if (mgr.Open(path, TCsvMgr::kModeRead) != 0) {
            state.SkipWithError("open failed");
            return;
        }
        QByteArray line;
        int length = 0;
        QStringList list;
        while (mgr.ReadLine(&line, &length) == 0) {
            if (length == 0)
                continue;
            fields += mgr.Split(line, &list);
            ++lines;
        }
        benchmark::DoNotOptimize(fields);
    }
    state.counters["lines"] = double(lines) / double(state.iterations());
    state.counters["fields"] = double(fields) / double(state.iterations());
    state.SetItemsProcessed(lines);
    state.SetBytesProcessed(QFile(path).size() * qint64(state.iterations()));
}
BENCHMARK(BM_ReadLineSplit)->Unit(benchmark::kMillisecond);

void BM_LoadFileGetRow(benchmark::State &state)
{
    const QString path = depositFile();
    qint64 fields = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        TCsvMgr mgr;
        int fileKind = 0, sepKind = 0, quoteKind = 0;
        QString err;
        if (mgr.CheckFile(path, &fileKind, &sepKind, &quoteKind, err) != 0 || !mgr.LoadFile(path, err)) {
            state.SkipWithError("load failed");
            return;
        }
        QStringList list;
        const int count = mgr.GetRowCount();
        for (int i = 0; i < count; ++i) {
            list.clear();
            if (!mgr.GetRow(i, &list)) {
                state.SkipWithError("row missing");
                return;
            }
            fields += list.size();
        }
        rows += count;
        benchmark::DoNotOptimize(fields);
    }
    state.counters["rows"] = double(rows) / double(state.iterations());
    state.SetItemsProcessed(rows);
    state.SetBytesProcessed(QFile(path).size() * qint64(state.iterations()));
}
BENCHMARK(BM_LoadFileGetRow)->Unit(benchmark::kMillisecond);

// Memory of a loaded file, against the file's size: "peak_x" is the growth of
// the process's peak resident memory during the load, "held_x" the heap the
// loaded manager keeps (glibc's count of bytes in use). Each is a multiple of
// the file's size; the rows are kept as offsets into one copy of the file, so
// both stay near 1 (the first iteration gives the peak; later ones reuse pages).
void BM_LoadFileMemory(benchmark::State &state)
{
    const QString path = depositFile();
    const double fileBytes = double(QFile(path).size());
    double peak = 0;
    double held = 0;
    for (auto _ : state) {
        benchmem::resetPeak();
        const long rssBefore = benchmem::statusKb("VmRSS:");
        const size_t heapBefore = mallinfo2().uordblks;
        auto mgr = std::make_unique<TCsvMgr>();
        int fileKind = 0, sepKind = 0, quoteKind = 0;
        QString err;
        if (mgr->CheckFile(path, &fileKind, &sepKind, &quoteKind, err) != 0 || !mgr->LoadFile(path, err)) {
            state.SkipWithError("load failed");
            return;
        }
        const long peakAfter = benchmem::statusKb("VmHWM:");
        held = double(mallinfo2().uordblks - heapBefore) / fileBytes;
        peak = qMax(peak, double(peakAfter - rssBefore) * 1024.0 / fileBytes);
        benchmark::DoNotOptimize(mgr->GetRowCount());
    }
    state.counters["file_MB"] = fileBytes / 1e6;
    state.counters["peak_x"] = peak;
    state.counters["held_x"] = held;
}
BENCHMARK(BM_LoadFileMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

// One line of the given number of MiB without a line end: bytes per second must
// stay flat (beyond the cost of fresh memory for a very long line).
void BM_ReadLongLine(benchmark::State &state)
{
    const qsizetype bytes = qsizetype(state.range(0)) * 1024 * 1024;
    const QString path = tempDir().filePath(QStringLiteral("long%1.txt").arg(state.range(0)));
    {
        const QByteArray unit = cp932::encode(QStringLiteral("表a売,"));
        QByteArray all;
        all.reserve(bytes + unit.size());
        while (all.size() < bytes)
            all += unit;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(all) != all.size()) {
            state.SkipWithError("cannot write the file");
            return;
        }
    }
    for (auto _ : state) {
        TCsvMgr mgr;
        if (mgr.Open(path, TCsvMgr::kModeRead) != 0) {
            state.SkipWithError("open failed");
            return;
        }
        QByteArray line;
        int length = 0;
        if (mgr.ReadLine(&line, &length) != 0) {
            state.SkipWithError("read failed");
            return;
        }
        benchmark::DoNotOptimize(length);
    }
    state.SetBytesProcessed(qint64(bytes) * qint64(state.iterations()));
}
BENCHMARK(BM_ReadLongLine)->RangeMultiplier(4)->Range(1, 64)->Unit(benchmark::kMillisecond);

} // namespace

// Journal export of 100,000 sales slips with 500,000 lines (five lines of
// one tax rate each, half of the slips with a line at the reduced rate),
// against one plain query that reads the same slip lines and writes them as
// text lines.
//
//   BM_JournalExport   the whole run: work rows, journal rows, summary per
//                      slip, layout B file, history (rolled back afterwards
//                      by the "not yet output" choice being off)
//   BM_PlainReadWrite  select of the same rows joined to their slips, one
//                      comma-separated text line per row into a file
//
// Run by hand: bench_l030 (one company is made once, in a temporary folder).

#include "platform/db/DbTransaction.h"
#include "platform/db/TDbRegistry.h"
#include "platform/db/DbValue.h"
#include "base/Cp932.h"
#include "tools/L030/L030proc.h"
#include "tools/L030/L030run.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

constexpr int kSlips = 100000;
constexpr int kLines = 5;

struct Company {
    QTemporaryDir dir;
    QString masters;
    StKaisha kaisha;
    std::unique_ptr<TL030Proc> proc;

    Company()
    {
        TDbRegistry &r = TDbRegistry::instance();
        r.reset();
        r.setDataFolder(dir.filePath(QStringLiteral("data")));
        QString error;
        QSqlDatabase db = r.create(QStringLiteral("BENCH"), &error);
        if (!db.isValid())
            qFatal("company: %s", qPrintable(error));
        DbLogin l;
        l.database = QStringLiteral("BENCH");
        l.userCode = 1;
        r.setLogin(l);
        masters = dir.filePath(QStringLiteral("acc"));
        QDir().mkpath(masters);
        auto write = [&](const char *name, const char *text) {
            QFile f(QDir(masters).filePath(QLatin1String(name)));
            if (!f.open(QIODevice::WriteOnly))
                qFatal("masters");
            f.write(cp932::encode(QString::fromUtf8(text)));
        };
        write("m_kaisha.csv", "\"1\",\"1\",\"1\",\"会社\",\"20240401\",\"20250331\",\"0\",\"0\",\"0\",\"0\"\r\n");
        write("m_kamoku.csv",
            "\"1\",\"134\",\"売掛金\",\"\",\"\",\"0\",\"1\",\"0\",\"0\",\"0\",\"0\",\"0\",\"1\"\r\n"
            "\"2\",\"500\",\"売上高\",\"\",\"\",\"0\",\"1\",\"0\",\"0\",\"11\",\"0\",\"0\",\"1\"\r\n"
            "\"3\",\"360\",\"仮受消費税\",\"\",\"\",\"0\",\"1\",\"0\",\"0\",\"0\",\"0\",\"0\",\"1\"\r\n");
        write("m_hojo.csv", "");
        write("m_bumon.csv", "");
        proc = std::make_unique<TL030Proc>(db, 1);
        if (!proc->LoadMasters(masters, kaisha, error))
            qFatal("masters: %s", qPrintable(error));

        DbTransaction tx(db);
        QSqlQuery q(db);
        q.exec(QStringLiteral("insert into Tksk (iTkskEDPNo, cTkskCd, cTkskNm) values (900001, 'B001', '得意先')"));
        QSqlQuery h(db), m(db);
        h.prepare(QStringLiteral("insert into UrgDnpy (iUrgEDPNo, iUrgDnpyDay, iUrgDnpyKb, iTkskEDPNo, iSkyTkskEDPNo,"
                                 " iTaxRateKbCd, mZnkTaxTtl, dLstUpdDay) values (?, ?, 2, 900001, 900001, 4, ?,"
                                 " '2024-05-01 10:00:00.000')"));
        m.prepare(QStringLiteral("insert into UrgDnpyMs (iUrgEDPNo, iUrgMsNo, iUrgMsKb, iTaxKb, iTaxRateKbCd, mKngk,"
                                 " mZnkTaxYn) values (?, ?, 1, 1, ?, ?, ?)"));
        // The slip first (its lines refer to it), then its lines.
        auto lineTax = [](int s, int n) {
            const int amount = 1000 * n;
            return (s % 2 == 0) && n == kLines ? amount * 8 / 100 : amount / 10;
        };
        for (int s = 1; s <= kSlips; ++s) {
            int tax = 0;
            for (int n = 1; n <= kLines; ++n)
                tax += lineTax(s, n);
            h.bindValue(0, s);
            h.bindValue(1, 20240401 + (s % 28));
            h.bindValue(2, tax);
            if (!h.exec())
                qFatal("slip: %s", qPrintable(h.lastError().text()));
            for (int n = 1; n <= kLines; ++n) {
                m.bindValue(0, s);
                m.bindValue(1, n);
                m.bindValue(2, (s % 2 == 0) && n == kLines ? 5 : 4);
                m.bindValue(3, 1000 * n);
                m.bindValue(4, lineTax(s, n));
                if (!m.exec())
                    qFatal("line: %s", qPrintable(m.lastError().text()));
            }
        }
        if (!tx.commit())
            qFatal("slips");
        L030_R1DATA j;
        j.iSykKknKs = 20240401;
        j.iSykKknSry = 20240430;
        j.iMsytrk = 0; // every pass exports everything again
        j.iDnpyNoFbnHh = 3;
        if (!proc->SaveKkoSwkSksJkn(j, 0, error))
            qFatal("conditions: %s", qPrintable(error));
    }
    ~Company()
    {
        proc.reset();
        TDbRegistry::instance().reset();
    }
};

Company &company()
{
    static Company c;
    return c;
}

void BM_JournalExport(benchmark::State &state)
{
    Company &c = company();
    const QString path = c.dir.filePath(QStringLiteral("SIWAKE.TXT"));
    for (auto _ : state) {
        TL030Run run(*c.proc);
        // Time of each part of the run, by the progress scale reached.
        QElapsedTimer clock;
        clock.start();
        qint64 fill = 0, journal = 0, file = 0;
        run.setProgress([&](int scale, const QString &) {
            if (scale == 40)
                fill = clock.elapsed();
            else if (scale == 80)
                journal = clock.elapsed();
            else if (scale == 95)
                file = clock.elapsed();
            return true;
        });
        const L030RunResult r = run.Execute(c.kaisha, path, false);
        if (!r.ok)
            state.SkipWithError(qPrintable(r.err));
        state.counters["lines"] = r.count;
        state.counters["fill_ms"] = double(fill);
        state.counters["journal_ms"] = double(journal - fill);
        state.counters["file_ms"] = double(file - journal);
        state.counters["history_ms"] = double(clock.elapsed() - file);
    }
}
BENCHMARK(BM_JournalExport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainReadWrite(benchmark::State &state)
{
    Company &c = company();
    const QString path = c.dir.filePath(QStringLiteral("PLAIN.TXT"));
    for (auto _ : state) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        QSqlQuery q(c.proc->database());
        q.setForwardOnly(true);
        q.exec(QStringLiteral("select H.iUrgEDPNo, H.iUrgDnpyDay, H.iUrgDnpyKb, M.iUrgMsKb, H.iTkskEDPNo,"
                              " H.iTaxRateKbCd, M.iTaxKb, H.mZnkTaxTtl, M.mKngk, M.mZnkTaxYn, H.dLstUpdDay"
                              " from UrgDnpy as H left outer join UrgDnpyMs as M on H.iUrgEDPNo = M.iUrgEDPNo"
                              " where H.iUrgDnpyDay >= 20240401 and H.iUrgDnpyDay <= 20240430"
                              " order by H.iUrgEDPNo, H.iUrgDnpyDay, M.iUrgMsNo"));
        long rows = 0;
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < 11; ++i)
                fields << QLatin1Char('"') + dbvalue::toText(q.value(i)) + QLatin1Char('"');
            f.write(cp932::encode(fields.join(QLatin1Char(','))) + "\r\n");
            ++rows;
        }
        state.counters["lines"] = double(rows);
    }
}
BENCHMARK(BM_PlainReadWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// Data conversion of 100,000 product records (COMMODIT.BTI), against a plain
// loop inserting the same rows.
//
//   BM_ConvertProducts  the converter's run over a work folder whose other
//                       record files are empty: checked reader, refusal
//                       checks, a savepoint per record, one transaction for
//                       the step, the product list
//   BM_PlainInsert      the same file read whole, the same texts decoded and
//                       the same product rows inserted by one prepared
//                       statement in one transaction
//
// Run by hand: bench_l010 (one company is made once, in a temporary folder,
// or on the server named by FDK_BENCH_PG; FDK_BENCH_RECORDS changes the
// count); the two run in alternation (BenchPairs.h).

#include "BenchPairs.h"
#include "BenchServer.h"

#include "base/Cp932.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/TDbRegistry.h"
#include "tools/L010/L010cnv.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace
{

int recordCount()
{
    const int n = qEnvironmentVariableIntValue("FDK_BENCH_RECORDS");
    return n > 0 ? n : 100000;
}

constexpr int kSize = 512;

QByteArray productFile(int count)
{
    QByteArray out(16, '\0');
    std::memcpy(out.data(), "CMOD", 4);
    qToLittleEndian<qint32>(count, out.data() + 8);
    const auto putDouble = [](char *at, double v) {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        qToLittleEndian(bits, at);
    };
    for (int i = 0; i < count; ++i) {
        QByteArray r(kSize, '\0');
        const QByteArray code = QByteArray::number(1000000 + i);
        std::memcpy(r.data() + 4, code.constData(), size_t(code.size()));
        const QByteArray name = cp932::encode(QStringLiteral("商品%1").arg(i));
        std::memcpy(r.data() + 70, name.constData(), size_t(name.size()));
        std::memcpy(r.data() + 18, name.constData(), size_t(name.size()));
        const QByteArray unit = cp932::encode(QStringLiteral("個"));
        std::memcpy(r.data() + 161, unit.constData(), size_t(unit.size()));
        putDouble(r.data() + 153, i % 3 ? 1200 : 0);
        for (int k = 0; k < 5; ++k)
            putDouble(r.data() + 166 + 8 * k, 100.0 + i % 1000 + k);
        out += r;
    }
    return out;
}

class NoProgress : public TL010Progress
{
public:
    void DispMessage(const QString &) override { }
    void DispScale(int) override { }
    bool CheckCancel(const QString &) override { return false; }
};

struct Company {
    QTemporaryDir dir;
    QString work;

    Company()
    {
        TDbRegistry &r = TDbRegistry::instance();
        r.reset();
        r.setDataFolder(dir.filePath(QStringLiteral("data")));
        (void)UseBenchServer({ r.manageDbName(), QStringLiteral("BENCH") });
        QString error;
        if (!r.create(QStringLiteral("BENCH"), &error).isValid())
            qFatal("company: %s", qPrintable(error));
        DbLogin l;
        l.database = QStringLiteral("BENCH");
        l.userCode = 1;
        r.setLogin(l);
        work = dir.filePath(QStringLiteral("work"));
        QDir().mkpath(work);
        const struct {
            const char *file;
            const char *tag;
        } empty[] = { { "COMPANY.BTI", "COMP" }, { "BSECTION.BTI", "BSEC" }, { "SECTION.BTI", "SECT" },
            { "BANK.BTI", "BANK" }, { "BANKNAME.BTI", "BANA" }, { "CHARGE.BTI", "CHAR" },
            { "OUTLINE.BTI", "OUTL" }, { "COMTYPE.BTI", "COMT" }, { "CLNTTYPE.BTI", "CLTY" },
            { "LAYTYPE.BTI", "LYTY" }, { "PLAN.BTI", "PLAN" }, { "ORIGINAL.BTI", "ORIG" } };
        for (const auto &e : empty) {
            QByteArray h(16, '\0');
            std::memcpy(h.data(), e.tag, 4);
            write(QLatin1String(e.file), h);
        }
        write(QStringLiteral("COMMODIT.BTI"), productFile(recordCount()));
    }

    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(QDir(work).filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(name));
    }

    void clearProducts()
    {
        QString error;
        QSqlQuery q(TDbRegistry::instance().current(&error));
        if (!q.exec(QStringLiteral("DELETE FROM Shhn")))
            qFatal("cannot clear the products");
    }

    int products()
    {
        QString error;
        QSqlQuery q(TDbRegistry::instance().current(&error));
        return q.exec(QStringLiteral("SELECT count(*) FROM Shhn")) && q.next() ? q.value(0).toInt() : -1;
    }
};

Company &company()
{
    static Company c;
    return c;
}

void BM_ConvertProducts(benchmark::State &state)
{
    Company &c = company();
    for (auto _ : state) {
        state.PauseTiming();
        c.clearProducts();
        TL010Context ctx;
        ctx.logPath = c.dir.filePath(QStringLiteral("CONVERR.TXT"));
        NoProgress progress;
        auto cnv = std::make_unique<TL010Cnv>(ctx, &progress);
        state.ResumeTiming();
        QString conv, errs, error, tag;
        const int r = cnv->Execute(c.work + QLatin1Char('/'), &conv, &errs, &error, &tag);
        if (r != TL010Cnv::Ok || !errs.isEmpty())
            state.SkipWithError(qPrintable(QStringLiteral("conversion failed: %1 %2").arg(tag, error)));
    }
    state.counters["products"] = double(c.products());
}

void BM_PlainInsert(benchmark::State &state)
{
    Company &c = company();
    for (auto _ : state) {
        state.PauseTiming();
        c.clearProducts();
        state.ResumeTiming();
        QFile f(QDir(c.work).filePath(QStringLiteral("COMMODIT.BTI")));
        if (!f.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot read the file");
            break;
        }
        const QByteArray all = f.readAll();
        QString error;
        QSqlDatabase db = TDbRegistry::instance().current(&error);
        DbTransaction tx(db);
        QSqlQuery ins(db);
        ins.prepare(QStringLiteral(
            "INSERT INTO Shhn (iShhnEDPNo, cShhnCd, cShhnNm, cShhnRNm, cSkinKana, cSkinKey, cJanCd, cKikk, "
            "cTni, "
            "iShhnShbts, iShhnKb1, iShhnKb2, iHnbjTaxKb, iShirjTaxKb, mHyjnKouriTnk, mHnbTnk1, mHnbTnk2, "
            "mHnbTnk3, mHnbTnk4, mZkmHnbTnk1, mZkmHnbTnk2, mZkmHnbTnk3, mZkmHnbTnk4, mShirTnk) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        const int count = qFromLittleEndian<qint32>(all.constData() + 8);
        const auto text = [&](const char *rec, int off, int width) {
            const char *end = static_cast<const char *>(std::memchr(rec + off, 0, size_t(width)));
            return cp932::decode(QByteArray(rec + off, end ? int(end - rec - off) : width));
        };
        const auto dbl = [](const char *at) {
            const quint64 bits = qFromLittleEndian<quint64>(at);
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return d;
        };
        bool ok = tx.isActive();
        for (int i = 0; i < count && ok; ++i) {
            const char *rec = all.constData() + 16 + qsizetype(i) * kSize;
            const double packing = dbl(rec + 153);
            QString name = text(rec, 70, 37);
            if (packing != 0)
                name += QStringLiteral("(%1入)").arg(qint64(packing / 100));
            ins.addBindValue(i + 1);
            ins.addBindValue(text(rec, 4, 14));
            ins.addBindValue(name);
            ins.addBindValue(text(rec, 18, 46));
            ins.addBindValue(QString(QLatin1String("")));
            ins.addBindValue(QString(QLatin1String("")));
            ins.addBindValue(text(rec, 107, 15));
            ins.addBindValue(text(rec, 122, 31));
            ins.addBindValue(text(rec, 161, 5));
            ins.addBindValue(0);
            ins.addBindValue(0);
            ins.addBindValue(1);
            ins.addBindValue(1);
            ins.addBindValue(dbl(rec + 166));
            for (int k = 0; k < 4; ++k)
                ins.addBindValue(dbl(rec + 166 + 8 * k));
            for (int k = 0; k < 4; ++k)
                ins.addBindValue(0);
            ins.addBindValue(dbl(rec + 198));
            ok = ins.exec();
        }
        if (!ok || !tx.commit())
            state.SkipWithError("plain insert failed");
    }
    state.counters["products"] = double(c.products());
}

} // namespace

int main(int argc, char **argv)
{
    return RunBenchPairs(
        argc, argv, { { "BM_ConvertProducts", BM_ConvertProducts, "BM_PlainInsert", BM_PlainInsert } });
}

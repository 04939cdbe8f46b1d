// Data conversion of 100,000 product records (COMMODIT.BTI), and of 100,000
// sales slips with 500,000 lines (S_SLIPHD.BTI, S_SLIP.BTI), each against a
// plain loop inserting the same rows.
//
//   BM_ConvertProducts  the converter's run over a work folder whose other
//                       record files are empty: checked reader, refusal
//                       checks, a savepoint per record, one transaction for
//                       the step, the product list
//   BM_PlainInsert      the same file read whole, the same texts decoded and
//                       the same product rows inserted by one prepared
//                       statement in one transaction
//   BM_ConvertSales     the converter's run over a folder of ten products,
//                       one customer and the slips: every slip through the
//                       sales-slip object (amounts, tax, totals, numbering)
//   BM_PlainSales       the slip and line rows the object writes, with the
//                       amounts of the file, inserted by two prepared
//                       statements in one transaction
//
// Run by hand: bench_l010 (one company is made once, in a temporary folder,
// or on the server named by FDK_BENCH_PG; FDK_BENCH_RECORDS changes the
// count of products, FDK_BENCH_SLIPS that of slips); each pair runs in
// alternation (BenchPairs.h).

#include "BenchPairs.h"
#include "BenchServer.h"

#include "base/Cp932.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/TDbRegistry.h"
#include "tools/L010/L010bti.h"
#include "tools/L010/L010cnv.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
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

int slipCount()
{
    const int n = qEnvironmentVariableIntValue("FDK_BENCH_SLIPS");
    return n > 0 ? n : 100000;
}

constexpr int kSize = 512;
constexpr int kLines = 5;

void putDouble(char *at, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    qToLittleEndian(bits, at);
}

void putText(QByteArray &r, int at, const QString &text)
{
    const QByteArray b = cp932::encode(text);
    std::memcpy(r.data() + at, b.constData(), size_t(b.size()));
}

QByteArray header(const char *tag, int count)
{
    QByteArray out(16, '\0');
    std::memcpy(out.data(), tag, 4);
    qToLittleEndian<qint32>(count, out.data() + 8);
    return out;
}

// Slips of customer K1, five lines each of the products P0..P9.
void salesFiles(int count, QByteArray *heads, QByteArray *lines)
{
    *heads = header("SSHD", count);
    *lines = header("SSLP", count * kLines);
    for (int i = 0; i < count; ++i) {
        QByteArray h(212, '\0');
        putText(h, 0, QString::number(100000 + i));
        putText(h, 16, QStringLiteral("K1"));
        qToLittleEndian<qint32>(20240101 + i % 28, h.data() + 30);
        h[64] = 2;
        qToLittleEndian<quint16>(kLines, h.data() + 192);
        *heads += h;
        for (int n = 0; n < kLines; ++n) {
            QByteArray l(220, '\0');
            l[36] = 1;
            putText(l, 37, QString::number(1000000 + (i + n) % 10));
            putText(l, 51, QStringLiteral("商品%1").arg((i + n) % 10));
            putDouble(l.data() + 104, 1 + n);
            putDouble(l.data() + 117, 100 + n);
            putDouble(l.data() + 133, (1 + n) * (100 + n));
            l[159] = 2;
            *lines += l;
        }
    }
}

QByteArray productFile(int count)
{
    QByteArray out = header("CMOD", count);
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
    QString sales;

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
        sales = dir.filePath(QStringLiteral("sales"));
        for (const QString &folder : { work, sales }) {
            QDir().mkpath(folder);
            for (const QString &name : l010::recordFileNames()) {
                const l010::BtiKind *kind = l010::findKind(name);
                if (kind->recordSize > 0)
                    write(folder, name, header(kind->tag, 0));
            }
        }
        write(work, QStringLiteral("COMMODIT.BTI"), productFile(recordCount()));
        write(sales, QStringLiteral("COMMODIT.BTI"), productFile(10));
        QByteArray customer = header("CLBA", 1) + QByteArray(576, '\0');
        putText(customer, 16, QStringLiteral("K1"));
        putText(customer, 16 + 98, QStringLiteral("得意先一"));
        write(sales, QStringLiteral("CLNTBASE.BTI"), customer);
        write(sales, QStringLiteral("CLNTSEL.BTI"), header("CLSE", 1) + QByteArray(192, '\0'));
        QByteArray heads, lines;
        salesFiles(slipCount(), &heads, &lines);
        write(sales, QStringLiteral("S_SLIPHD.BTI"), heads);
        write(sales, QStringLiteral("S_SLIP.BTI"), lines);
    }

    static void write(const QString &folder, const QString &name, const QByteArray &bytes)
    {
        QFile f(QDir(folder).filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(name));
    }

    static void clear(std::initializer_list<const char *> tables)
    {
        QString error;
        QSqlQuery q(TDbRegistry::instance().current(&error));
        for (const char *t : tables) {
            if (!q.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t))))
                qFatal("cannot clear %s", t);
        }
    }
    void clearProducts() { clear({ "Shhn" }); }

    static int count(const char *table)
    {
        QString error;
        QSqlQuery q(TDbRegistry::instance().current(&error));
        return q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))) && q.next()
            ? q.value(0).toInt()
            : -1;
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

void BM_ConvertSales(benchmark::State &state)
{
    Company &c = company();
    for (auto _ : state) {
        state.PauseTiming();
        Company::clear({ "UrgDnpyMs", "UrgDnpy" });
        TL010Context ctx;
        ctx.logPath = c.dir.filePath(QStringLiteral("CONVERR.TXT"));
        NoProgress progress;
        auto cnv = std::make_unique<TL010Cnv>(ctx, &progress);
        state.ResumeTiming();
        QString conv, errs, error, tag;
        const int r = cnv->Execute(c.sales + QLatin1Char('/'), &conv, &errs, &error, &tag);
        if (r != TL010Cnv::Ok || !errs.isEmpty())
            state.SkipWithError(
                qPrintable(QStringLiteral("conversion failed: %1 %2 %3").arg(tag, error, errs)));
    }
    state.counters["slips"] = double(Company::count("UrgDnpy"));
    state.counters["lines"] = double(Company::count("UrgDnpyMs"));
}

void BM_PlainSales(benchmark::State &state)
{
    Company &c = company();
    for (auto _ : state) {
        state.PauseTiming();
        Company::clear({ "UrgDnpyMs", "UrgDnpy" });
        state.ResumeTiming();
        QFile fh(QDir(c.sales).filePath(QStringLiteral("S_SLIPHD.BTI")));
        QFile fl(QDir(c.sales).filePath(QStringLiteral("S_SLIP.BTI")));
        if (!fh.open(QIODevice::ReadOnly) || !fl.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot read the files");
            break;
        }
        const QByteArray heads = fh.readAll();
        const QByteArray lines = fl.readAll();
        QString error;
        QSqlDatabase db = TDbRegistry::instance().current(&error);
        DbTransaction tx(db);
        QSqlQuery customer(db);
        QHash<QString, int> products;
        QSqlQuery p(db);
        int tksk = 0;
        if (customer.exec(QStringLiteral("SELECT iTkskEDPNo FROM Tksk WHERE cTkskCd = 'K1'"))
            && customer.next())
            tksk = customer.value(0).toInt();
        if (p.exec(QStringLiteral("SELECT cShhnCd, iShhnEDPNo FROM Shhn"))) {
            while (p.next())
                products.insert(p.value(0).toString(), p.value(1).toInt());
        }
        QSqlQuery h(db);
        h.prepare(QStringLiteral(
            "INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo, cInitUrgDnpyNo, iUrgDnpyDay, iUrgDnpyKb, "
            "iTkskEDPNo, iSkyTkskEDPNo, mTtlKngk, iMsGyouSu) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        QSqlQuery l(db);
        l.prepare(
            QStringLiteral("INSERT INTO UrgDnpyMs (iUrgEDPNo, iUrgMsNo, iUrgMsKb, iShhnEDPNo, cShhnNm, mSry, "
                           "mTnk, mKngk) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        const auto text = [](const char *rec, int off, int width) {
            const char *end = static_cast<const char *>(std::memchr(rec + off, 0, size_t(width)));
            return cp932::decode(QByteArray(rec + off, end ? int(end - rec - off) : width));
        };
        const auto dbl = [](const char *at) {
            const quint64 bits = qFromLittleEndian<quint64>(at);
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return d;
        };
        const int count = qFromLittleEndian<qint32>(heads.constData() + 8);
        bool ok = tx.isActive();
        const char *line = lines.constData() + 16;
        for (int i = 0; i < count && ok; ++i) {
            const char *rec = heads.constData() + 16 + qsizetype(i) * 212;
            const int n = qFromLittleEndian<quint16>(rec + 192);
            double total = 0;
            for (int k = 0; k < n; ++k)
                total += dbl(line + 220 * k + 133);
            const QString number = text(rec, 0, 16);
            h.addBindValue(i + 1);
            h.addBindValue(number);
            h.addBindValue(number);
            h.addBindValue(qFromLittleEndian<qint32>(rec + 30));
            h.addBindValue(int(rec[64]));
            h.addBindValue(tksk);
            h.addBindValue(tksk);
            h.addBindValue(total);
            h.addBindValue(n);
            ok = h.exec();
            for (int k = 0; k < n && ok; ++k, line += 220) {
                l.addBindValue(i + 1);
                l.addBindValue(k + 1);
                l.addBindValue(int(line[36]));
                l.addBindValue(products.value(text(line, 37, 14)));
                l.addBindValue(text(line, 51, 53));
                l.addBindValue(dbl(line + 104));
                l.addBindValue(dbl(line + 117));
                l.addBindValue(dbl(line + 133));
                ok = l.exec();
            }
        }
        if (!ok || !tx.commit())
            state.SkipWithError(qPrintable(QStringLiteral("plain insert failed: %1 %2")
                                               .arg(h.lastError().text(), l.lastError().text())));
    }
    state.counters["slips"] = double(Company::count("UrgDnpy"));
    state.counters["lines"] = double(Company::count("UrgDnpyMs"));
}

} // namespace

int main(int argc, char **argv)
{
    return RunBenchPairs(argc, argv,
        { { "BM_ConvertProducts", BM_ConvertProducts, "BM_PlainInsert", BM_PlainInsert },
            { "BM_ConvertSales", BM_ConvertSales, "BM_PlainSales", BM_PlainSales } });
}

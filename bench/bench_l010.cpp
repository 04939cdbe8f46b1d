// Data conversion of 100,000 product records (COMMODIT.BTI), and of 100,000
// sales slips with 500,000 lines (S_SLIPHD.BTI, S_SLIP.BTI), each against a
// plain loop inserting the same rows.
//
//   BM_ConvertProducts  the converter's run over a work folder whose other
//                       record files are empty: checked reader, refusal
//                       checks, the rows in chunks of a savepoint each, one
//                       transaction for the step, the product list
//   BM_PlainInsert      the same file read whole, the same texts decoded and
//                       the same product rows inserted by one statement
//                       prepared on the engine's own handle (SQLite's
//                       sqlite3_stmt, libpq's prepared statement), values
//                       bound by type, in one transaction
//   BM_ConvertSales     the converter's run over a folder of ten products,
//                       one customer and the slips: every slip through the
//                       sales-slip object (amounts, tax, totals, numbering)
//   BM_PlainSales       the same rows written plainly on the engine's handle:
//                       the header and lines with the values the object
//                       stores, the key and slip-number counters moved on
//                       once, in one transaction
//
// Each run of either side ends by comparing what it wrote (the product rows;
// the slips, lines and counters), all but the time stamps, with the other
// side's: a side that differs stops with an error (BenchSame.h). The plain
// side of the slips, run alone, first runs the conversion once untimed for
// the customer and products its slips name.
//
// Run by hand: bench_l010 (one company is made once, in a temporary folder,
// or on the server named by FDK_BENCH_PG; FDK_BENCH_RECORDS changes the
// count of products, FDK_BENCH_SLIPS that of slips); each pair runs in
// alternation (BenchPairs.h).

#include "BenchPairs.h"
#include "BenchSame.h"
#include "BenchServer.h"

#include "base/Cp932.h"
#include "platform/db/DbValue.h"
#include "platform/db/TDbRegistry.h"
#include "tools/L010/L010bti.h"
#include "tools/L010/L010cnv.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <vector>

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

    // Empty tables. With anew, as a new company's: on the server one
    // TRUNCATE of them all (they may refer to each other), so that no round
    // writes into the dead rows and bloated indexes of the round before, nor
    // meets their clean-up at a random time.
    static void clear(std::initializer_list<const char *> tables, bool anew = false)
    {
        QString error;
        const QSqlDatabase db = TDbRegistry::instance().current(&error);
        QSqlQuery q(db);
        QStringList names;
        for (const char *t : tables)
            names << QLatin1String(t);
        QStringList statements;
        if (anew && db.driverName() == QLatin1String("QPSQL"))
            statements << QStringLiteral("TRUNCATE TABLE ") + names.join(QStringLiteral(", "));
        else
            for (const QString &t : std::as_const(names))
                statements << QStringLiteral("DELETE FROM ") + t;
        for (const QString &sql : std::as_const(statements)) {
            if (!q.exec(sql))
                qFatal("cannot clear: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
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

// The product rows a run left, all but the time stamps.
bool checkProducts(benchmark::State &state, const char *side)
{
    QString error;
    return benchsame::check(state, "product conversion", side,
        benchsame::rowsDigest(TDbRegistry::instance().current(&error),
            { QStringLiteral("SELECT * FROM Shhn ORDER BY iShhnEDPNo") }));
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
        if (r != TL010Cnv::Ok || !errs.isEmpty()) {
            state.SkipWithError(qPrintable(QStringLiteral("conversion failed: %1 %2").arg(tag, error)));
            break;
        }
        state.PauseTiming();
        if (!checkProducts(state, "BM_ConvertProducts"))
            break;
        state.ResumeTiming();
    }
    state.counters["products"] = double(c.products());
}

// A statement of the plain sides, prepared once on the engine's own handle:
// on SQLite a sqlite3_stmt stepped and reset per row, on the server a
// statement prepared by libpq and executed per row. Values are bound by
// type (on the server as their texts); placeholders are '?'.
class PlainStatement
{
public:
    PlainStatement(const QSqlDatabase &db, const char *sql)
    {
        const QVariant h = db.driver()->handle();
        QByteArray text(sql);
        int count = 0;
        if (db.driverName() == QLatin1String("QPSQL")) {
            m_pg = *static_cast<PGconn *const *>(h.data());
            QByteArray numbered;
            for (const char c : text)
                numbered += c == '?' ? "$" + QByteArray::number(++count) : QByteArray(1, c);
            static int statements = 0;
            m_name = "fdk_l010_plain_" + QByteArray::number(++statements);
            PGresult *r = PQprepare(m_pg, m_name.constData(), numbered.constData(), count, nullptr);
            m_ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            if (!m_ok)
                m_error = QString::fromUtf8(PQresultErrorMessage(r));
            PQclear(r);
        } else {
            m_lite = *static_cast<sqlite3 *const *>(h.data());
            m_ok = sqlite3_prepare_v3(m_lite, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                       &m_st, nullptr)
                == SQLITE_OK;
            if (!m_ok)
                m_error = QString::fromUtf8(sqlite3_errmsg(m_lite));
            count = m_st ? sqlite3_bind_parameter_count(m_st) : 0;
        }
        m_values.resize(size_t(count));
        m_pointers.resize(size_t(count));
    }
    ~PlainStatement()
    {
        sqlite3_finalize(m_st);
        if (m_pg && m_ok)
            PQclear(PQexec(m_pg, ("DEALLOCATE " + m_name).constData()));
    }
    PlainStatement(const PlainStatement &) = delete;
    PlainStatement &operator=(const PlainStatement &) = delete;

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }

    // Placeholders numbered from 0.
    void bindInt(int at, qint64 v)
    {
        if (m_st)
            sqlite3_bind_int64(m_st, at + 1, v);
        else
            m_values[size_t(at)] = QByteArray::number(v);
    }
    void bindDouble(int at, double v)
    {
        if (m_st)
            sqlite3_bind_double(m_st, at + 1, v);
        else
            m_values[size_t(at)] = QByteArray::number(v, 'g', 17);
    }
    void bindText(int at, const QString &v)
    {
        m_values[size_t(at)] = v.toUtf8();
        if (m_st) {
            const QByteArray &b = m_values[size_t(at)];
            sqlite3_bind_text(m_st, at + 1, b.constData(), int(b.size()), SQLITE_STATIC);
        }
    }

    bool step()
    {
        if (m_st) {
            const int rc = sqlite3_step(m_st);
            sqlite3_reset(m_st);
            if (rc == SQLITE_DONE)
                return true;
            m_error = QString::fromUtf8(sqlite3_errmsg(m_lite));
            return false;
        }
        for (size_t i = 0; i < m_values.size(); ++i)
            m_pointers[i] = m_values[i].constData();
        PGresult *r = PQexecPrepared(
            m_pg, m_name.constData(), int(m_values.size()), m_pointers.data(), nullptr, nullptr, 0);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok)
            m_error = QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
        return ok;
    }

private:
    sqlite3 *m_lite = nullptr;
    sqlite3_stmt *m_st = nullptr;
    PGconn *m_pg = nullptr;
    QByteArray m_name;
    std::vector<QByteArray> m_values;
    std::vector<const char *> m_pointers;
    bool m_ok = false;
    QString m_error;
};

// BEGIN, COMMIT or ROLLBACK on the engine's own handle; false with the
// engine's text in *error.
bool plainExec(const QSqlDatabase &db, const char *sql, QString *error)
{
    const QVariant h = db.driver()->handle();
    if (db.driverName() == QLatin1String("QPSQL")) {
        PGresult *r = PQexec(*static_cast<PGconn *const *>(h.data()), sql);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok)
            *error = QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
        return ok;
    }
    sqlite3 *lite = *static_cast<sqlite3 *const *>(h.data());
    const bool ok = sqlite3_exec(lite, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok)
        *error = QString::fromUtf8(sqlite3_errmsg(lite));
    return ok;
}

// A text field of an old record: CP932 up to its first NUL.
QString recordText(const char *rec, int off, int width)
{
    const char *end = static_cast<const char *>(std::memchr(rec + off, 0, size_t(width)));
    return cp932::decode(QByteArray(rec + off, end ? int(end - rec - off) : width));
}

double recordDouble(const char *at)
{
    const quint64 bits = qFromLittleEndian<quint64>(at);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

QByteArray readWhole(const QString &folder, const char *name)
{
    QFile f(QDir(folder).filePath(QLatin1String(name)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The product rows of the file by one statement prepared on the engine's
// handle, in one transaction (the converter's unit: its product step).
void BM_PlainInsert(benchmark::State &state)
{
    Company &c = company();
    for (auto _ : state) {
        state.PauseTiming();
        c.clearProducts();
        state.ResumeTiming();
        const QByteArray all = readWhole(c.work, "COMMODIT.BTI");
        if (all.size() < 16) {
            state.SkipWithError("cannot read the file");
            break;
        }
        QString error;
        const QSqlDatabase db = TDbRegistry::instance().current(&error);
        bool ok = plainExec(db, "BEGIN", &error);
        {
            PlainStatement ins(db,
                "INSERT INTO Shhn (iShhnEDPNo, cShhnCd, cShhnNm, cShhnRNm, cSkinKana, cSkinKey, cJanCd, cKikk, "
                "cTni, iShhnShbts, iShhnKb1, iShhnKb2, iHnbjTaxKb, iShirjTaxKb, mHyjnKouriTnk, mHnbTnk1, "
                "mHnbTnk2, mHnbTnk3, mHnbTnk4, mZkmHnbTnk1, mZkmHnbTnk2, mZkmHnbTnk3, mZkmHnbTnk4, mShirTnk) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            ok = ok && ins.ok();
            const QString empty(QLatin1String(""));
            const int count = qFromLittleEndian<qint32>(all.constData() + 8);
            for (int i = 0; i < count && ok; ++i) {
                const char *rec = all.constData() + 16 + qsizetype(i) * kSize;
                const double packing = recordDouble(rec + 153);
                QString name = recordText(rec, 70, 37);
                if (packing != 0)
                    name += QStringLiteral("(%1入)").arg(qint64(packing / 100));
                ins.bindInt(0, i + 1);
                ins.bindText(1, recordText(rec, 4, 14));
                ins.bindText(2, name);
                ins.bindText(3, recordText(rec, 18, 46));
                ins.bindText(4, empty);
                ins.bindText(5, empty);
                ins.bindText(6, recordText(rec, 107, 15));
                ins.bindText(7, recordText(rec, 122, 31));
                ins.bindText(8, recordText(rec, 161, 5));
                ins.bindInt(9, 0);
                ins.bindInt(10, 0);
                ins.bindInt(11, 1);
                ins.bindInt(12, 1);
                ins.bindDouble(13, recordDouble(rec + 166));
                for (int k = 0; k < 4; ++k)
                    ins.bindDouble(14 + k, recordDouble(rec + 166 + 8 * k));
                for (int k = 0; k < 4; ++k)
                    ins.bindInt(18 + k, 0);
                ins.bindDouble(22, recordDouble(rec + 198));
                ok = ins.step();
            }
            if (!ok && error.isEmpty())
                error = ins.error();
        }
        if (!ok || !plainExec(db, "COMMIT", &error)) {
            QString ignored;
            (void)plainExec(db, "ROLLBACK", &ignored);
            state.SkipWithError(qPrintable(QStringLiteral("plain insert failed: %1").arg(error)));
            break;
        }
        state.PauseTiming();
        if (!checkProducts(state, "BM_PlainInsert"))
            break;
        state.ResumeTiming();
    }
    state.counters["products"] = double(c.products());
}
// What a sales run left in the slip tables and their two counters, every
// column but the time stamps, as one digest: the plain loop must leave the same.
QByteArray salesDigest()
{
    QString error;
    QSqlDatabase db = TDbRegistry::instance().current(&error);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const char *sql : { "SELECT * FROM UrgDnpy ORDER BY iUrgEDPNo",
             "SELECT * FROM UrgDnpyMs ORDER BY iUrgEDPNo, iUrgMsNo",
             "SELECT iSaibanKb, iLstNo FROM Saiban WHERE iSaibanKb IN (8, 101) ORDER BY iSaibanKb" }) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QLatin1String(sql)))
            qFatal("digest: %s", qPrintable(q.lastError().text()));
        const QSqlRecord r = q.record();
        while (q.next()) {
            for (int i = 0; i < r.count(); ++i) {
                if (r.fieldName(i).compare(QLatin1String("dLstUpdDay"), Qt::CaseInsensitive) == 0)
                    continue;
                hash.addData(dbvalue::toText(q.value(i)).toUtf8());
                hash.addData(QByteArrayView("|"));
            }
            hash.addData(QByteArrayView("\n"));
        }
    }
    return hash.result();
}

void clearSales()
{
    Company::clear({ "UrgDnpyMs", "UrgDnpy" }, true);
    QString error;
    QSqlQuery q(TDbRegistry::instance().current(&error));
    if (!q.exec(QStringLiteral("UPDATE Saiban SET iLstNo = 0 WHERE iSaibanKb IN (8, 101)")))
        qFatal("cannot reset the counters");
}

// One conversion of the slips' folder (timed by the caller or not); the
// failure's text, empty on success.
QString convertSales(Company &c, benchmark::State &state, bool timed)
{
    if (timed)
        state.PauseTiming();
    clearSales();
    TL010Context ctx;
    ctx.logPath = c.dir.filePath(QStringLiteral("CONVERR.TXT"));
    NoProgress progress;
    auto cnv = std::make_unique<TL010Cnv>(ctx, &progress);
    if (timed)
        state.ResumeTiming();
    QString conv, errs, error, tag;
    const int r = cnv->Execute(c.sales + QLatin1Char('/'), &conv, &errs, &error, &tag);
    if (r != TL010Cnv::Ok || !errs.isEmpty())
        return QStringLiteral("conversion failed: %1 %2 %3").arg(tag, error, errs);
    return QString();
}

void BM_ConvertSales(benchmark::State &state)
{
    Company &c = company();
    for (auto _ : state) {
        const QString failure = convertSales(c, state, true);
        if (!failure.isEmpty()) {
            state.SkipWithError(qPrintable(failure));
            break;
        }
        state.PauseTiming();
        if (!benchsame::check(state, "slip conversion", "BM_ConvertSales", salesDigest()))
            break;
        state.ResumeTiming();
    }
    state.counters["slips"] = double(Company::count("UrgDnpy"));
    state.counters["lines"] = double(Company::count("UrgDnpyMs"));
}

// The writes of the conversion for these slips done plainly: the header and
// the lines with the values the slip object stores for this data (customer
// K1 of closing group 0, goods lines without tax, no costs, no stock-managed
// products) by two statements prepared on the engine's handle, the key and
// slip-number counters read before and written after the run, all in one
// transaction (the converter's unit: its sales step).
void BM_PlainSales(benchmark::State &state)
{
    Company &c = company();
    // Run alone: the customer and the products come from one conversion,
    // whose rows the plain loop's are compared with.
    QString why;
    QSqlQuery k(TDbRegistry::instance().current(&why));
    if (!k.exec(QStringLiteral("SELECT count(*) FROM Tksk WHERE cTkskCd = 'K1'")) || !k.next()
        || k.value(0).toInt() == 0) {
        const QString failure = convertSales(c, state, false);
        if (!failure.isEmpty()) {
            state.SkipWithError(qPrintable(failure));
            return;
        }
        (void)benchsame::check(state, "slip conversion", "BM_ConvertSales", salesDigest());
    }
    k.finish();
    for (auto _ : state) {
        state.PauseTiming();
        clearSales();
        state.ResumeTiming();
        const QByteArray heads = readWhole(c.sales, "S_SLIPHD.BTI");
        const QByteArray lines = readWhole(c.sales, "S_SLIP.BTI");
        const QByteArray productRecords = readWhole(c.sales, "COMMODIT.BTI");
        if (heads.size() < 16 || lines.size() < 16 || productRecords.size() < 16) {
            state.SkipWithError("cannot read the files");
            break;
        }
        QString error;
        const QSqlDatabase db = TDbRegistry::instance().current(&error);
        bool ok = plainExec(db, "BEGIN", &error);
        // What the run reads once: the customer, the products' keys, the counters.
        int tksk = 0, timing = 0, rounding = 0, adHoc = 0;
        QString customerName;
        QHash<QString, int> products;
        qint64 edp = 0, lastNumber = 0;
        {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            ok = ok
                && q.exec(QStringLiteral("SELECT iTkskEDPNo, cTkskNm, iTaxKsnTmng, iTaxHsShr, iTkskShmCd FROM "
                                         "Tksk WHERE cTkskCd = 'K1'"))
                && q.next();
            if (ok) {
                tksk = q.value(0).toInt();
                customerName = q.value(1).toString();
                timing = q.value(2).toInt();
                rounding = q.value(3).toInt();
                adHoc = q.value(4).toInt() == 0 ? 1 : 0;
            }
            ok = ok && q.exec(QStringLiteral("SELECT cShhnCd, iShhnEDPNo FROM Shhn"));
            while (ok && q.next())
                products.insert(q.value(0).toString(), q.value(1).toInt());
            ok = ok && q.exec(QStringLiteral("SELECT iLstNo FROM Saiban WHERE iSaibanKb = 101")) && q.next();
            if (ok)
                edp = q.value(0).toLongLong();
            ok = ok && q.exec(QStringLiteral("SELECT iLstNo FROM Saiban WHERE iSaibanKb = 8")) && q.next();
            if (ok)
                lastNumber = q.value(0).toLongLong();
            if (!ok && error.isEmpty())
                error = q.lastError().text();
        }
        // A product's packing follows its name on the line, where it fits.
        QHash<QString, QString> suffixes;
        for (int i = 0, n = qFromLittleEndian<qint32>(productRecords.constData() + 8); i < n; ++i) {
            const char *rec = productRecords.constData() + 16 + qsizetype(i) * kSize;
            const double packing = recordDouble(rec + 153);
            if (packing != 0)
                suffixes.insert(recordText(rec, 4, 14), QStringLiteral("(%1入)").arg(qint64(packing / 100)));
        }
        {
            PlainStatement h(db,
                "INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay, iUrgDnpyKb, iUrgKb, iTaxKsnTmng, "
                "iTaxHsShr, iAkdnSht, iTkskEDPNo, cTkskNm, iTaxRateKbCd, iSkyTkskEDPNo, cSkyTkskNm, iZuijiSkyKb, "
                "mZeigaiTtl, mTtlKngk, iMsGyouSu, mArariKngk, iLstUpdU, dLstUpdDay, cInitUrgDnpyNo) "
                "VALUES (?, ?, ?, ?, 1, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            PlainStatement l(db,
                "INSERT INTO UrgDnpyMs (iUrgEDPNo, iUrgMsNo, iUrgMsKb, iShhnEDPNo, cShhnNm, mSry, mTnk, "
                "iTaxRateKbCd, iTaxKb, iKaniTaxJgyKb, mKngk, mArariKngk) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            if (ok && (!h.ok() || !l.ok())) {
                ok = false;
                error = h.error() + l.error();
            }
            const int user = TDbRegistry::instance().login().userCode;
            const QString stamp = dbvalue::storedDateTime(QDateTime::currentDateTime());
            const int count = qFromLittleEndian<qint32>(heads.constData() + 8);
            const char *line = lines.constData() + 16;
            for (int i = 0; i < count && ok; ++i) {
                const char *rec = heads.constData() + 16 + qsizetype(i) * 212;
                const int n = qFromLittleEndian<quint16>(rec + 192);
                double total = 0;
                for (int m = 0; m < n; ++m)
                    total += recordDouble(line + 220 * m + 133);
                const QString number = recordText(rec, 0, 16);
                ++edp;
                lastNumber = qMax(lastNumber, number.toLongLong());
                h.bindInt(0, edp);
                h.bindText(1, number);
                h.bindInt(2, qFromLittleEndian<qint32>(rec + 30));
                h.bindInt(3, int(rec[64]));
                h.bindInt(4, timing);
                h.bindInt(5, rounding);
                h.bindInt(6, tksk);
                h.bindText(7, customerName);
                h.bindInt(8, int(rec[168]) + 1);
                h.bindInt(9, tksk);
                h.bindText(10, customerName);
                h.bindInt(11, adHoc);
                h.bindDouble(12, total);
                h.bindDouble(13, total);
                h.bindInt(14, n);
                h.bindDouble(15, total);
                h.bindInt(16, user);
                h.bindText(17, stamp);
                h.bindText(18, number);
                ok = h.step();
                if (!ok)
                    error = h.error();
                for (int m = 0; m < n && ok; ++m, line += 220) {
                    const double amount = recordDouble(line + 133);
                    const QString code = recordText(line, 37, 14);
                    QString name = recordText(line, 51, 53);
                    const auto suffix = suffixes.constFind(code);
                    if (suffix != suffixes.cend() && cp932::byteLength(name + *suffix) < 40)
                        name += *suffix;
                    l.bindInt(0, edp);
                    l.bindInt(1, m + 1);
                    l.bindInt(2, int(line[36]));
                    l.bindInt(3, products.value(code));
                    l.bindText(4, name);
                    l.bindDouble(5, recordDouble(line + 104));
                    l.bindDouble(6, recordDouble(line + 117));
                    l.bindInt(7, int(rec[168]) + 1);
                    l.bindInt(8, int(line[159]) + 1);
                    l.bindInt(9, line[175] == 0 ? 6 : int(line[175]));
                    l.bindDouble(10, amount);
                    l.bindDouble(11, amount);
                    ok = l.step();
                    if (!ok)
                        error = l.error();
                }
            }
        }
        if (ok) {
            PlainStatement counter(db, "UPDATE Saiban SET iLstNo = ? WHERE iSaibanKb = ?");
            counter.bindInt(0, edp);
            counter.bindInt(1, 101);
            ok = counter.ok() && counter.step();
            counter.bindInt(0, lastNumber);
            counter.bindInt(1, 8);
            ok = ok && counter.step();
            if (!ok)
                error = counter.error();
        }
        if (!ok || !plainExec(db, "COMMIT", &error)) {
            QString ignored;
            (void)plainExec(db, "ROLLBACK", &ignored);
            state.SkipWithError(qPrintable(QStringLiteral("plain insert failed: %1").arg(error)));
            break;
        }
        state.PauseTiming();
        if (!benchsame::check(state, "slip conversion", "BM_PlainSales", salesDigest()))
            break;
        state.ResumeTiming();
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

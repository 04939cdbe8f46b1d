/*
 * Writes operation log rows to the current company database and reads them back for display. The
 * Collection methods only choose the column values and pass them to write, which does the single
 * insert and keeps the reason for a failure in the instance. ReadLog is static and independent of
 * that state: it builds one query from the filter, and reports errors through its own argument.
 */
#include "platform/managers/TOPLogger.h"

#include "platform/db/DbValue.h"
#include "platform/db/TDbRegistry.h"
#include "platform/managers/MgrQuery.h"
#include "platform/text/CConvYmd.h"
#include "base/Cp932.h"

#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlQuery>
#include <QSysInfo>
#include <QVariant>

#include <memory>
#include <new>

namespace
{

QMutex g_opLoggerMutex;
std::unique_ptr<TOPLogger> g_opLogger;

// Stored in cOpeCd; prints and other entries leave that column empty and are told apart by kind
// and action.
const QString kStart = QStringLiteral("0010");

const QString kEnd = QStringLiteral("0011");

// A null text would be bound as NULL; the columns hold '' for "none".
QString notNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// "yyyymmdd hh:nn:ss.zzz" of the row server -> "yyyy/mm/dd hh:nn:ss".
QString viewerTime(const QVariant &stored)
{
    const QString t = dbvalue::toText(stored);
    // Seventeen characters are the date, a blank and the time to the second; anything shorter is
    // shown unchanged. "20240305 14:07:09.120" becomes "2024/03/05 14:07:09", without the
    // fraction.
    if (t.size() < 17)
        return t;
    return t.left(4) + u'/' + t.mid(4, 2) + u'/' + t.mid(6, 2) + t.mid(8, 9);
}

} // namespace

TOPLogger *TOPLogger::Instance()
{
    QMutexLocker lock(&g_opLoggerMutex);
    if (!g_opLogger)
        g_opLogger.reset(new TOPLogger);
    return g_opLogger.get();
}

void TOPLogger::Release()
{
    QMutexLocker lock(&g_opLoggerMutex);
    // Made afresh in place: a pointer handed out by Instance never dangles.
    if (g_opLogger) {
        // The last error text is the only state lost here.
        g_opLogger->~TOPLogger();
        new (g_opLogger.get()) TOPLogger();
    }
}

bool TOPLogger::Collection_Start(const QString &code)
{
    return write(code, kStart, 0, QStringLiteral("開始"), QString(), QString(), 0);
}

bool TOPLogger::Collection_End(const QString &code)
{
    return write(code, kEnd, 0, QStringLiteral("終了"), QString(), QString(), 0);
}

bool TOPLogger::Collection_Print(
    int kind, const QString &code, const QString &text1, int jobNo, const QString &text2)
{
    // Kinds other than kPdf are labelled as a print, while the kind itself is stored as given.
    const QString action = kind == kPdf ? QStringLiteral("PDF出力") : QStringLiteral("印刷");
    return write(code, QString(), kind, action, text1, text2, jobNo);
}

bool TOPLogger::Collection(int kind, const QString &code, const QString &text, const QString &action)
{
    // The action goes into cOpeNm and the text into cOpeText1, the reverse of this method's
    // argument order.
    return write(code, QString(), kind, action, text, QString(), 0);
}

TOPLogFilter TOPLogFilter::ThisMonth(int today)
{
    TOPLogFilter f;
    // Integer division drops the day: 20240315 gives 20240300, plus 1 is 20240301.
    f.fromDay = today / 100 * 100 + 1;
    f.toDay = CConvYmd::MonthEnd(today);
    return f;
}

bool TOPLogger::ReadLog(const TOPLogFilter &filter, TOPLogPage *page, QString *error)
{
    *page = TOPLogPage();
    error->clear();
    // Days are compared as stored time stamps: from the first instant of the
    // first day up to, not including, the first instant after the last day.
    QString where;
    // Values are bound by position, so they must be added in the order of the placeholders: first
    // day, last day, limit.
    QVariantList values;
    if (filter.fromDay != 0) {
        const QDate from = CConvYmd::ToDate(filter.fromDay);
        if (!from.isValid()) {
            *error = QStringLiteral("[INTERNAL]no such day: %1").arg(filter.fromDay);
            return false;
        }
        where += QStringLiteral(" AND l.dOpeDay >= ?");
        values << dbvalue::storedDateTime(QDateTime(from, QTime(0, 0)));
    }
    if (filter.toDay != 0) {
        const QDate to = CConvYmd::ToDate(filter.toDay);
        if (!to.isValid()) {
            *error = QStringLiteral("[INTERNAL]no such day: %1").arg(filter.toDay);
            return false;
        }
        where += QStringLiteral(" AND l.dOpeDay < ?");
        // With toDay 20240331 the bound is midnight of April 1, so entries with fractions in the
        // last second of March still count.
        values << dbvalue::storedDateTime(QDateTime(to.addDays(1), QTime(0, 0)));
    }
    const int limit = filter.limit < 1 ? TOPLogFilter::kDefaultLimit : filter.limit;

    // One row more than the limit tells whether older rows were left out.
    values << limit + 1;
    // The left joins keep log rows whose user or function no longer has a master row, and coalesce
    // turns the missing names into empty texts. "WHERE 1 = 1" lets each condition be appended with
    // AND. The extra sort columns order rows that share a time stamp.
    const QString sql = QStringLiteral("SELECT l.dOpeDay, l.iUserCd, coalesce(v.cName, ''), l.cSyoriCd,"
                                       " l.cOpeNm, l.cOpeText1, l.cOpeText2, coalesce(s.cSyoriName, '') FROM OpeLog l"
                                       " LEFT JOIN Visitor v ON v.iUserCd = l.iUserCd"
                                       " LEFT JOIN SyoriMst s ON s.cSyoriCd = l.cSyoriCd WHERE 1 = 1")
        + where + QStringLiteral(" ORDER BY l.dOpeDay DESC, l.iUserCd, l.cSyoriCd, l.cOpeNm LIMIT ?");
    QSqlQuery q;
    if (!mgrquery::runCurrent(&q, sql, values, error))
        return false;
    while (q.next()) {
        // With a limit of 1000 the query asks for 1001 rows; the last one only sets more and is
        // not shown.
        if (page->rows.size() == limit) {
            page->more = true;
            break;
        }
        TOPLogEntry e;
        e.when = viewerTime(q.value(0));
        e.userCd = q.value(1).toInt();
        e.userName = q.value(2).toString();
        e.code = q.value(3).toString();
        e.action = q.value(4).toString();
        const QString text1 = q.value(5).toString();
        const QString text2 = q.value(6).toString();
        // When either text is empty, plain joining gives the other one without a stray separator.
        e.text = text1.isEmpty() || text2.isEmpty() ? text1 + text2 : text1 + QStringLiteral(" / ") + text2;
        e.codeName = q.value(7).toString();
        page->rows << e;
    }
    return true;
}

bool TOPLogger::write(const QString &code, const QString &opeCd, int kind, const QString &action,
    const QString &text1, const QString &text2, int jobNo)
{
    // Cleared first, so lastError describes the latest entry only.
    m_error.clear();
    TDbRegistry &registry = TDbRegistry::instance();
    QSqlDatabase db = registry.current(&m_error);
    if (!db.isValid())
        return false;
    QSqlQuery q(db);
    q.prepare(
        QStringLiteral("INSERT INTO OpeLog (dOpeDay, iUserCd, cSyoriCd, cOpeCd, iOpeKb, cOpeNm, cOpeText1,"
                       " cOpeText2, iOpeNo, cTmnlNm) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // The bound values must follow the column order of the INSERT, since the placeholders have no
    // names.
    q.addBindValue(dbvalue::storedDateTime(QDateTime::currentDateTime()));
    q.addBindValue(int(registry.login().userCode));
    q.addBindValue(notNull(cp932::cut(code.trimmed(), 30)));
    q.addBindValue(notNull(opeCd));
    q.addBindValue(kind);
    // The limit counts CP932 bytes, not characters, so 40 bytes hold 20 full-width characters.
    q.addBindValue(notNull(cp932::cut(action, 40)));
    q.addBindValue(notNull(cp932::cut(text1, 255)));
    q.addBindValue(notNull(cp932::cut(text2, 255)));
    q.addBindValue(jobNo);
    q.addBindValue(cp932::cut(QSysInfo::machineHostName(), 64));
    if (!q.exec()) {
        m_error = mgrquery::sqlError(q);
        return false;
    }
    return true;
}

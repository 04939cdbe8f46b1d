/*
 * Registers running functions as rows of a shared table and refuses a start that conflicts with
 * the rows already there. EntryProc and EntryLogin both go through entry, which reads the function
 * classes from the company database and then, in one transaction on the management database, locks
 * the table, clears stale rows, sorts the rest into own and others, and refuses or inserts.
 * RemoveProc takes the rows out again. A row belongs to a program by host name and process id; the
 * process start time tells a reused id apart.
 */
#include "platform/managers/TExcMgr.h"

#include "platform/db/DbBackend.h"
#include "platform/db/DbError.h"

#include "platform/db/DbTransaction.h"
#include "platform/db/DbValue.h"
#include "platform/db/TDbRegistry.h"
#include "platform/managers/MgrLog.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QHostInfo>
#include <QList>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace
{

const QString kLoginCode = QStringLiteral("0010");
const int kMaxCodeLength = 30;
// Process start times come from clock ticks since boot; an entry made by the
// process itself is never earlier than its start, so allow for rounding only.
const qint64 kStartSlackMs = 2000;

struct Entry {
    qint16 user = 0;
    QString code;
    QDateTime start;
    QString host;
    qint64 pid = 0;
};

// Chooses between kBusy and kFailed by the wording, because the errors reach entry as text.
// "database is locked" counts as busy; a message with none of these words is a plain failure.
bool isBusyText(const QString &error)
{
    return error.contains(QLatin1StringView("locked"), Qt::CaseInsensitive)
        || error.contains(QLatin1StringView("busy"), Qt::CaseInsensitive)
        || error.contains(QLatin1StringView("lock timeout"), Qt::CaseInsensitive);
}

QDateTime parseStored(const QVariant &v)
{
    QDateTime t = QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // The stored layout is tried first, then ISO text. If neither fits, the time stays invalid,
    // and removeStale does not judge a running process by it.
    if (!t.isValid())
        t = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    return t;
}

// Class 1 is left out on purpose of the rule: it conflicts only with the same function in another
// program, not with other functions.
bool isSoleUse(int cls)
{
    return cls == 2 || cls == 3 || cls == 9;
}

// Boot time of this host (seconds since the epoch), 0 when unknown.
qint64 bootTime()
{
    // Read once per process. A failure is kept as 0 as well, and ProcessStartTime then gives an
    // invalid time on every call.
    static const qint64 value = [] {
        QFile f(QStringLiteral("/proc/stat"));
        if (!f.open(QIODevice::ReadOnly))
            return qint64(0);
        // Files of /proc report no size: read to the end rather than test atEnd.
        const QList<QByteArray> lines = f.readAll().split('\n');
        for (const QByteArray &line : lines) {
            if (line.startsWith("btime "))
                return line.mid(6).trimmed().toLongLong();
        }
        return qint64(0);
    }();
    return value;
}

} // namespace

TExcMgr::ProcessId TExcMgr::CurrentProcess()
{
    static const ProcessId self = [] {
        ProcessId p;
        p.pid = QCoreApplication::applicationPid();
        p.host = QSysInfo::machineHostName();
        if (p.host.isEmpty())
            p.host = QStringLiteral("localhost");
        p.started = ProcessStartTime(p.pid);
        // Without a readable start time, the moment of the first call stands in. Rows made through
        // this identity come later, so they are not taken for those of an earlier process.
        if (!p.started.isValid())
            p.started = QDateTime::currentDateTime();
        return p;
    }();
    return self;
}

QDateTime TExcMgr::ProcessStartTime(qint64 pid)
{
    if (pid <= 0)
        return QDateTime();
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return QDateTime();
    const QByteArray stat = f.readAll();
    // The command name (field 2) may hold blanks and parentheses: count from the last ')'.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return QDateTime();
    // Skips the parenthesis and the blank behind it, so index 0 is field 3 and index 19 is field
    // 22.
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // Field 22 (starttime) is the 20th after the command name.
    if (fields.size() < 20)
        return QDateTime();
    bool ok = false;
    const qint64 ticks = fields.at(19).toLongLong(&ok);
    const long hz = ::sysconf(_SC_CLK_TCK);
    const qint64 boot = bootTime();
    if (!ok || hz <= 0 || boot <= 0)
        return QDateTime();
    // Ticks are multiplied before the division to keep fractions of a second: 12345 ticks at 100
    // per second are 123450 ms after boot. The boot time itself has whole seconds only, which is
    // one reason for kStartSlackMs.
    return QDateTime::fromMSecsSinceEpoch(boot * 1000 + ticks * 1000 / hz);
}

TExcMgr::TExcMgr()
    : TExcMgr(CurrentProcess())
{
}

TExcMgr::TExcMgr(const ProcessId &self)
    : m_self(self)
{
    // Copied once, so the object stays with the login that was current when it was made. With an
    // empty database name, entry and RemoveProc refuse to work.
    const DbLogin login = TDbRegistry::instance().login();
    m_database = login.database;
    m_server = login.server;
}

bool TExcMgr::IsServer() const
{
    if (m_server.isEmpty())
        return true;
    const QString s = m_server.trimmed();
    // A socket folder: the server runs on this machine.
    if (s.startsWith(u'/'))
        return true;
    return s.compare(QLatin1StringView("localhost"), Qt::CaseInsensitive) == 0
        || s == QLatin1StringView("127.0.0.1") || s == QLatin1StringView("::1") || s == QLatin1StringView(".")
        || s.compare(QHostInfo::localHostName(), Qt::CaseInsensitive) == 0;
}

// A failed connection or query gives 0 too, the same as an ordinary function. entry does not use
// this method; it loads all classes at once because it also needs those of the functions other
// programs run.
int TExcMgr::HaitaKb(const QString &code) const
{
    QString error;
    QSqlDatabase db = TDbRegistry::instance().current(&error);
    if (!db.isValid())
        return 0;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT cHaitaKb FROM SyoriMst WHERE cSyoriCd = ?"));
    q.addBindValue(code.trimmed());
    if (!q.exec() || !q.next())
        return 0;
    return q.value(0).toString().trimmed().toInt();
}

// Covers the rows of all company databases, since no query here filters by cDbNm. It runs inside
// entry's transaction, after the table lock; on false, m_error holds the reason and entry gives
// up.
bool TExcMgr::removeStale(QSqlDatabase &db)
{
    // Entries of other hosts (a shared server): a client whose sessions are all gone is dead.
    {
        QList<QPair<QString, qint64>> clients;
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT DISTINCT cTmnlNm, iPrcsID FROM RyshShrJky WHERE cTmnlNm <> ?"));
        q.addBindValue(m_self.host);
        if (!q.exec()) {
            m_error = dberror::sqlExcept(q);
            return false;
        }
        while (q.next())
            clients.append({ q.value(0).toString(), q.value(1).toLongLong() });
        // The clients are listed in full and the query is closed before rows of the same table are
        // deleted on this connection.
        q.finish();
        const DbBackend &backend = DbBackend::of(db);
        for (const auto &[host, pid] : std::as_const(clients)) {
            // Whether a client still has a session is the back end's answer; on false, all rows
            // with that host and process id go.
            if (backend.clientAlive(db, host, pid))
                continue;
            QSqlQuery d(db);
            d.prepare(QStringLiteral("DELETE FROM RyshShrJky WHERE cTmnlNm = ? AND iPrcsID = ?"));
            d.addBindValue(host);
            d.addBindValue(pid);
            if (!d.exec()) {
                m_error = dberror::sqlExcept(d);
                return false;
            }
        }
    }
    // Entries of this host by process: the earliest entry start of each pid.
    QHash<qint64, QDateTime> pids;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral(
            "SELECT iPrcsID, min(iSyoriStartDay) FROM RyshShrJky WHERE cTmnlNm = ? GROUP BY iPrcsID"));
        q.addBindValue(m_self.host);
        if (!q.exec()) {
            m_error = dberror::sqlExcept(q);
            return false;
        }
        while (q.next())
            pids.insert(q.value(0).toLongLong(), parseStored(q.value(1)));
    }
    for (auto it = pids.cbegin(); it != pids.cend(); ++it) {
        const qint64 pid = it.key();
        // Entries made before their process started belong to an earlier process with that pid.
        QDateTime started;
        // The own process needs no probe, and its start time comes from the identity given to the
        // constructor.
        if (pid == m_self.pid) {
            started = m_self.started;
        } else {
            // Signal 0 delivers nothing and only tests whether the process exists. ESRCH alone
            // proves it gone; a refusal for lack of rights means it is running, and its rows go on
            // to the start time check.
            if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) {
                QSqlQuery d(db);
                d.prepare(QStringLiteral("DELETE FROM RyshShrJky WHERE cTmnlNm = ? AND iPrcsID = ?"));
                d.addBindValue(m_self.host);
                d.addBindValue(pid);
                if (!d.exec()) {
                    m_error = dberror::sqlExcept(d);
                    return false;
                }
                continue;
            }
            started = ProcessStartTime(pid);
        }
        // The earliest row is enough: if it is not too old, no later one is. For a process started
        // at 10:00:00, a first row of 09:59:58.5 passes within the two seconds of slack, while one
        // of 09:30 leads to the delete below. If either time is unknown, the rows stay.
        if (!started.isValid() || !it.value().isValid()
            || it.value().toMSecsSinceEpoch() + kStartSlackMs >= started.toMSecsSinceEpoch())
            continue;
        QSqlQuery d(db);
        d.prepare(QStringLiteral(
            "DELETE FROM RyshShrJky WHERE cTmnlNm = ? AND iPrcsID = ? AND iSyoriStartDay < ?"));
        d.addBindValue(m_self.host);
        d.addBindValue(pid);
        // The same limit as in the test above, so rows the present process made are kept while
        // older ones under its id go.
        d.addBindValue(dbvalue::storedDateTime(started.addMSecs(-kStartSlackMs)));
        if (!d.exec()) {
            m_error = dberror::sqlExcept(d);
            return false;
        }
    }
    return true;
}

int TExcMgr::EntryProc(
    qint16 user, const QString &code, qint16 &runningUser, QString &runningCode, void *reserved)
{
    Q_UNUSED(reserved);
    return entry(user, code, false, runningUser, runningCode);
}

int TExcMgr::EntryLogin(qint16 user)
{
    // A login skips the class tests, so no row can refuse it and these two values are not needed.
    // The result is kOk, kBusy or kFailed.
    qint16 u = 0;
    QString c;
    return entry(user, kLoginCode, true, u, c);
}

int TExcMgr::entry(qint16 user, const QString &codeIn, bool login, qint16 &runningUser, QString &runningCode)
{
    // These stay 0 and empty unless block fills them, so kBusy and kFailed name no conflicting
    // entry.
    runningUser = 0;
    runningCode.clear();
    m_error.clear();
    const QString code = codeIn.trimmed();
    if (code.isEmpty() || code.size() > kMaxCodeLength) {
        m_error = QStringLiteral("[INTERNAL]処理コードが不正です");
        return kFailed;
    }
    if (m_database.isEmpty()) {
        m_error = QStringLiteral("[INTERNAL]データベースにログインしていません");
        return kFailed;
    }

    // Classes of the functions, from the company database.
    QHash<QString, int> classes;
    {
        // Read before the management table is locked, so other programs do not wait for this
        // query.
        QString error;
        QSqlDatabase company = TDbRegistry::instance().open(m_database, &error);
        if (!company.isValid()) {
            m_error = error;
            return kFailed;
        }
        QSqlQuery q(company);
        if (!q.exec(QStringLiteral("SELECT cSyoriCd, cHaitaKb FROM SyoriMst"))) {
            m_error = dberror::sqlExcept(q);
            return isBusyText(m_error) ? kBusy : kFailed;
        }
        while (q.next())
            classes.insert(q.value(0).toString().trimmed(), q.value(1).toString().trimmed().toInt());
    }
    // The login code gets -1, which matches no class rule; a code without a row counts as class 0.
    const auto classOf = [&](const QString &c) { return c == kLoginCode ? -1 : classes.value(c, 0); };
    const int cls = login ? -1 : classOf(code);

    TDbRegistry &registry = TDbRegistry::instance();
    QString error;
    QSqlDatabase db = registry.open(registry.manageDbName(), &error);
    if (!db.isValid()) {
        m_error = error;
        return isBusyText(error) ? kBusy : kFailed;
    }
    DbTransaction tx(db);
    if (!tx.isActive()) {
        m_error = tx.errorText();
        return isBusyText(m_error) ? kBusy : kFailed;
    }
    // One registration at a time: two clients never both find the function free.
    if (!DbBackend::of(db).lockTable(db, QStringLiteral("RyshShrJky"), &m_error))
        return isBusyText(m_error) ? kBusy : kFailed;
    // Must come after the lock and before the rows are read, or a dead program's row could refuse
    // the start.
    if (!removeStale(db))
        return isBusyText(m_error) ? kBusy : kFailed;

    QList<Entry> own;
    QList<Entry> others;
    {
        // Only rows of the same company database matter here, whatever the case of its name. The
        // order by start time makes the first of others the oldest.
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT iUserCd, cSyoriCd, iSyoriStartDay, cTmnlNm, iPrcsID FROM RyshShrJky"
                                 " WHERE lower(cDbNm) = lower(?) ORDER BY iSyoriStartDay"));
        q.addBindValue(m_database);
        if (!q.exec()) {
            m_error = dberror::sqlExcept(q);
            return isBusyText(m_error) ? kBusy : kFailed;
        }
        while (q.next()) {
            Entry e;
            e.user = qint16(q.value(0).toInt());
            e.code = q.value(1).toString().trimmed();
            e.start = parseStored(q.value(2));
            e.host = q.value(3).toString();
            e.pid = q.value(4).toLongLong();
            // Host and process id must both match; the same user in a second program counts among
            // the others.
            if (e.host == m_self.host && e.pid == m_self.pid)
                own.append(e);
            else
                others.append(e);
        }
    }

    // A refusal still keeps the deletion of stale entries.
    const auto block = [&](int result, const Entry &e) {
        runningUser = e.user;
        runningCode = e.code;
        // If this commit fails, the refusal still stands; the dead rows are left for a later
        // check.
        if (!tx.commit())
            qCWarning(lcManagers) << "stale entries not removed:" << tx.errorText();
        return result;
    };

    for (const Entry &e : std::as_const(own)) {
        if (e.code == code) {
            // A repeated login is no conflict: the existing row is kept and no second one is made.
            if (login) {
                if (!tx.commit())
                    qCWarning(lcManagers) << "stale entries not removed:" << tx.errorText();
                return kOk; // logged in already
            }
            return block(kAlreadyOpen, e);
        }
    }
    if (!login) {
        for (const Entry &e : std::as_const(own)) {
            if (e.code == kLoginCode)
                continue;
            // Works in both directions: a class 2 request is refused while an ordinary function is
            // open here, and an ordinary request while a class 2 function is open. Two functions
            // of class 0 or 1 get along.
            if (isSoleUse(cls) || isSoleUse(classOf(e.code)))
                return block(kCloseOtherFirst, e);
        }
        // A pass of its own, ahead of classes 2 and 3, so running environment settings are
        // reported even when another sole-use row is older.
        for (const Entry &e : std::as_const(others)) {
            if (classOf(e.code) == 9)
                return block(kEnvSettingsRunning, e);
        }
        for (const Entry &e : std::as_const(others)) {
            const int c = classOf(e.code);
            if (c == 2 || c == 3)
                return block(kBlockedBySoleUse, e);
        }
        // Any row of another program is enough, its login row included.
        if (cls == 3 && !others.isEmpty()) {
            // A real login row is preferred for naming the user. Without one, the oldest row
            // supplies the user and is reported under the login code.
            Entry in = others.first();
            for (const Entry &e : std::as_const(others)) {
                if (e.code == kLoginCode) {
                    in = e;
                    break;
                }
            }
            in.code = kLoginCode;
            return block(kUserLoggedIn, in);
        }
        if (cls == 2 || cls == 9) {
            for (const Entry &e : std::as_const(others)) {
                // Unlike class 3, classes 2 and 9 tolerate programs that are merely logged in.
                if (e.code != kLoginCode)
                    return block(kBlockedByRunning, e);
            }
        }
        if (cls == 1) {
            for (const Entry &e : std::as_const(others)) {
                if (e.code == code)
                    return block(kNotTogether, e);
            }
        }
    }

    QSqlQuery ins(db);
    ins.prepare(
        QStringLiteral("INSERT INTO RyshShrJky (cDbNm, iUserCd, cSyoriCd, iSyoriStartDay, cTmnlNm, iPrcsID)"
                       " VALUES (?, ?, ?, ?, ?, ?)"));
    ins.addBindValue(m_database);
    ins.addBindValue(int(user));
    ins.addBindValue(code);
    // removeStale later compares this time with the start of the process, so it has to be the
    // moment of entry.
    ins.addBindValue(dbvalue::storedDateTime(QDateTime::currentDateTime()));
    ins.addBindValue(m_self.host);
    ins.addBindValue(m_self.pid);
    if (!ins.exec()) {
        m_error = dberror::sqlExcept(ins);
        return isBusyText(m_error) ? kBusy : kFailed;
    }
    if (!tx.commit()) {
        m_error = tx.errorText();
        return isBusyText(m_error) ? kBusy : kFailed;
    }
    return kOk;
}

// Touches only rows of this host, process and user, so it cannot release another program's entry.
// Finding nothing to delete still gives true. With all set, the login row goes as well.
bool TExcMgr::RemoveProc(qint16 user, const QString &code, bool all)
{
    m_error.clear();
    if (m_database.isEmpty())
        return false;
    TDbRegistry &registry = TDbRegistry::instance();
    QString error;
    QSqlDatabase db = registry.open(registry.manageDbName(), &error);
    if (!db.isValid()) {
        m_error = error;
        return false;
    }
    QSqlQuery q(db);
    QString sql = QStringLiteral(
        "DELETE FROM RyshShrJky WHERE lower(cDbNm) = lower(?) AND cTmnlNm = ? AND iPrcsID = ?"
        " AND iUserCd = ?");
    // The extra condition goes last, and its value must therefore be bound last, under the same
    // test.
    if (!all)
        sql += QStringLiteral(" AND cSyoriCd = ?");
    q.prepare(sql);
    q.addBindValue(m_database);
    q.addBindValue(m_self.host);
    q.addBindValue(m_self.pid);
    q.addBindValue(int(user));
    if (!all)
        q.addBindValue(code.trimmed());
    if (!q.exec()) {
        m_error = dberror::sqlExcept(q);
        return false;
    }
    return true;
}

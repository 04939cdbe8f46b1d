#pragma once
// Exclusive control of functions.
//
// Every running function of every program on the data is a row of the
// management database's RyshShrJky: company database, user, function code,
// start time, host name and process id. The program itself is a row with the
// code "0010" from login to exit (EntryLogin). A program sees the rows of the
// other programs on the same company database; the rows of a program that no
// longer runs (its process is gone from this host, or its process id now
// belongs to a later process) are deleted before every check. Rows of other
// hosts cannot be checked and stay until their program removes them.
//
// Exclusivity class: SyoriMst.cHaitaKb read as a number (no row or no
// number: 0).
//   0  ordinary: one window per program
//   1  one at a time per company database (another program runs it: 104)
//   2  sole use: runs only while no other program runs a function; while it
//      runs, no other program starts one (5)
//   3  sole use that also needs every other program logged out (103)
//   9  environment settings: sole use; other programs are told 105
// EntryProc results, tested in this order:
//   100 this program has the function open already
//   101 this program has another function open that must close first (the
//       requested one needs sole use, or the open one holds it)
//   105 another program runs the environment settings (class 9)
//   5   another program runs a sole-use function (class 2 or 3)
//   103 class 3 and another program is logged in
//   4   class 2 or 9 and another program runs a function
//   104 class 1 and another program runs the same function
//   102 the management database is busy (locked by another program)
//   0   the entry is made: the function may start
//   -1  anything else (no login, invalid code, database failure)
// For every result above 0 the running user and code name the entry in the
// way (for 103 the logged-in program, code "0010").
//
// Check and entry run in one write transaction of the management database,
// so two programs starting at the same moment cannot both pass.

#include <QDateTime>
#include <QString>

class QSqlDatabase;

class TExcMgr
{
public:
    // Who holds an entry: process id, host and the time the process started.
    struct ProcessId {
        qint64 pid = 0;
        QString host;
        QDateTime started;
    };

    static constexpr int kOk = 0;
    static constexpr int kBlockedByRunning = 4;
    static constexpr int kBlockedBySoleUse = 5;
    static constexpr int kAlreadyOpen = 100;
    static constexpr int kCloseOtherFirst = 101;
    static constexpr int kBusy = 102;
    static constexpr int kUserLoggedIn = 103;
    static constexpr int kNotTogether = 104;
    static constexpr int kEnvSettingsRunning = 105;
    static constexpr int kFailed = -1;

    // This program, on the current login's company database.
    TExcMgr();
    // Another program's identity (tests: a second program on the same data).
    explicit TExcMgr(const ProcessId &self);

    [[nodiscard]] int EntryProc(qint16 user, const QString &code, qint16 &runningUser, QString &runningCode,
        void *reserved = nullptr);
    // Releases the entry of the code, or with all every entry of the user in
    // this program (the code is then not used).
    [[nodiscard]] bool RemoveProc(qint16 user, const QString &code, bool all);
    // The program's own "0010" row; 0 when made (or there already), -1 or 102.
    [[nodiscard]] int EntryLogin(qint16 user);

    // True on the machine that holds the data: always for the embedded engine.
    bool IsServer() const;

    // Class of a function (SyoriMst.cHaitaKb); 0 when it has none.
    int HaitaKb(const QString &code) const;

    // This process as the entries name it.
    static ProcessId CurrentProcess();
    // Start time of a process of this host; invalid when not known.
    static QDateTime ProcessStartTime(qint64 pid);

    QString lastError() const { return m_error; }

private:
    int entry(qint16 user, const QString &code, bool login, qint16 &runningUser, QString &runningCode);
    bool removeStale(QSqlDatabase &db);

    ProcessId m_self;
    QString m_database;
    QString m_server;
    QString m_error;
};

#pragma once
// The exit backup: the company record, the procedures that make one backup
// file, and the driver that runs at program exit.
//
// A backup file is the 471-byte information block followed by the payload:
// a cabinet (MSZIP) holding a consistent copy of the company database file,
// or for a fast backup the copy itself; with a password the payload is
// encrypted (see TWSCforFdk). The copy is taken with the engine's online
// backup while other connections stay open and is checked before it is
// packed. Every step's failure is an error: nothing is booked, and no file
// appears under the final name unless it is complete (it is written under a
// hidden partial name, synced and renamed). Files and folders are private
// to the user (0600 / 0700).
//
// Personal settings (table knky, one row per user): generations (<= 0: the
// daily/weekly/monthly scheme under "qMente"), fast backup, once a day.
// Local settings slots: 0 last dialog path, 4 backup folder, 7 no
// confirmation, 30 server name, 49 online copy.

#include "platform/win/WinMessages.h"
#include "platform/win/WinTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QWidget;
class TqcomKshKnr;
class TMMHelper;

// The company being backed up: its KshKnr row joined with what the company
// database holds.
struct StKshInfo {
    static constexpr int kCountTables = 13;

    int iKshKnrCd = 0;
    QString cDataNm;
    QString dLstBackUpDay; // "yyyymmdd hh:nn:ss.000"
    QString dLstAutoBackUpDay;
    QString cDbNm; // set by the caller before the record is filled
    quint32 iDataSize = 0; // KB of the company's database files
    QString cFldNm;
    QString cKshNm1Jo;
    QString cBikou;
    QString cDataVer;
    QString cVersion;
    struct Count {
        qint32 current = 0;
        qint32 lastBackup = 0;
    };
    // Shhn, Tksk, Shirsk, Hsssk, Mtsmr, JchDnpy, UrgDnpy, NyknDnpy, HtchDnpy,
    // ShirDnpy, ShharDnpy, ZaikoFrkDnpy, KmttDnpy.
    std::array<Count, kCountTables> counts {};

    static const char *CountTable(int i);
};

class TBkupProc
{
public:
    static constexpr int kInfoSize = 471;
    static constexpr int kCopyBuffer = 65536;

    TBkupProc();
    virtual ~TBkupProc();

    // The work folder of the backups: "Temp" in the user folder; empty
    // without a user folder. Its working copies are plain company data.
    static QString WorkFolder();
    // Removes what a killed backup left: the working copies in the work
    // folder and the hidden partial file beside its destination. For the
    // start of the program, while no backup of this user can run.
    static void RemoveLeftovers();

    QString ErrorText;
    int RemoteServer = 0;
    QString ServerWorkFolder;

    // The database server runs on this computer (always for the embedded engine).
    bool IsLocalServer();
    bool CanServerWrite();

    // Fills the 471-byte block and stamps rec.dLstBackUpDay with now.
    bool MakeBackupInfo(QByteArray &block, StKshInfo &rec, int fast, QString &error);
    // Makes the backup file at dest. progress: receiver of WM_BACKUP_PROGRESS (0 none).
    [[nodiscard]] bool BackupDatabase(HWND progress, const QString &dest, StKshInfo &rec, int automatic, int &fast,
        const QString &password, QString &error);

    // The current login and the user's knky settings. The login's password
    // is never read back: a relogin is not needed for the embedded engine.
    [[nodiscard]] bool GetLoginInfo(QString &server, QString &database, qint16 &userCd, QString &displayName,
        QString &loginName, int &generations, int &fast, int &onceADay, QString &error);
    [[nodiscard]] bool GetKnkySettings(qint16 userCd, int &generations, int &fast, int &onceADay);
    [[nodiscard]] bool GetKshInfo(StKshInfo &rec, QString &error);
    [[nodiscard]] bool CountData(StKshInfo &rec, QString &error);
    // 0 mark in use, 1 release, 2 backup at exit (saki: computer name), 3 backup counts.
    bool WriteKshKnr(int mode, StKshInfo &rec, const QString &user, const QString &process, const QString &saki,
        QString error);
    // 1 in use (with the names), 0 free, -1 failure.
    int GetInUse(const QString &dbName, QString &process, QString &user, QString &error);
    // 1 another user runs a function of this company or is logged in to it
    // (with the names), 0 none, -1 failure.
    int GetRunningFunctions(const QString &dbName, QString &user, QString &function, QString &error);

    // Settings and paths.
    bool GetManageDbName(QString &name, QString &error);
    bool GetVersion(QString &version, QString &error);
    bool GetPackageName(QString &name, QString &error);
    bool GetInstallFolder(QString &folder);
    bool GetServerName(QString &server, QString &error);
    bool GetDataVer(QString &dataVer, QString &error);
    static void GetComputerName(QString &name);
    bool LoadLastPath(QString &path);
    bool SaveLastPath(const QString &path, QString &error);
    bool LoadBackupFolder(QString &folder);
    bool SaveBackupFolder(const QString &folder);
    bool MakeDatedName(const QString &name, QString &dated, QString &error);
    bool GetDefaultPath(const QString &name, int fromLastPath, QString &path, QString &error);
    // 0 usable, 1 forbidden character, 2 folder missing or not absolute, 3 no file name.
    int CheckPath(const QString &path);
    bool CheckWorkSpace(qint64 kilobytes);
    bool FindOldestBackup(const QString &path, QString &oldest);

    // The edition's product code of the information block ("FPX", "FLT").
    static QString ProductCode();

    // Today as yyyymmdd and now; replaceable by tests.
    static std::function<QDateTime()> Now;

private:
    TqcomKshKnr *m_kshKnr = nullptr;
    bool readKshKnr(TqcomKshKnr &bo, const QString &dbName, QStringList &block, QString &error);
};

// Copies a finished backup file to target through a partial name and a rename; 0600.
[[nodiscard]] bool CopyFileForAll(const QString &source, const QString &target, QString *error = nullptr);

// Writes bytes + the payload file to target through a hidden partial name,
// synced, then renamed over target. False leaves target as it was.
[[nodiscard]] bool WriteFileAtomically(
    const QString &target, const QByteArray &head, const QString &payload, QString *error);

// The backup at exit.
class TAutoBackup
{
public:
    explicit TAutoBackup(QWidget *mainForm);
    virtual ~TAutoBackup();

    void Execute();

    bool ReLogin(const QString &server, const QString &database, const QString &user, const QString &password,
        QString &error);
    int IsSingleUser(qint16 userCd);
    int IsBackedUpToday(const StKshInfo &rec);
    int IsAutoBackedUpToday(const StKshInfo &rec);
    int SendOnline(const QString &code, const QString &path, const StKshInfo &rec);
    static int IsOnlineAgreed();
    static bool IsConfirmOff();

    // Generations.
    // mode 0: folder/qMente/<db>_<yyyymmdd>.<ext>; mode 1: folder/QBK_<db>_<yyyymmdd>.<ext>.
    void MakeFileName(const QString &dbName, QString &fileName, QString &folder, int mode);
    // dataFolder/qMente/<db>_<yyyymmdd>.<ext>.
    void MakeDefaultFileName(const QString &dbName, QString &fileName);
    int RotateDaily(const QString &generationPath, QStringList &weekly);
    int RotateWeekly(const QString &generationPath, QStringList &weekly, QStringList &monthly);
    void PruneMonthly(const QString &generationPath, QStringList &monthly);
    bool PruneGenerations(const QString &generationPath, int generations);

    // Test seams: the dialogs' modal results (default: show them).
    std::function<int(QWidget *dialog)> showModal;

private:
    QWidget *m_mainForm;
    TBkupProc *m_proc = nullptr;
    TqcomKshKnr *m_kshKnr = nullptr;
    TMMHelper *m_msg = nullptr;
};

// The main window's exit step: one run of the backup at exit.
void RunExitBackup(QWidget *mainForm);

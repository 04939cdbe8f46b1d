#pragma once
// Window placements of the main window and of the function windows, per
// company and user, for reopening at the next start.
//
// Placements belong to the machine the operator sits at (its screens), not
// to the company data that several machines share, so they are kept in a
// private file of the user's local settings folder ("WndInf.json", 0600, in
// a 0700 folder; written through QSaveFile), one set per company code and
// user code. InitProc selects the set; the main record is read and written
// at once; the function-window records are loaded by ReadChildWndInf, changed
// in memory by SetChildWndInf and saved by WriteChildWndInf.
//
// Reopening: a record's order is its position in the closing sequence of an
// exit (1, 2, …; 0 for a window closed in normal work). SearchChildWndInf
// (count) selects the records with an order above 0, in that order. Orders
// hold for one start only: WriteChildWndInf sets the order (and the active
// mark) of every record that was not stored during this session back to 0,
// so a window that was not reopened is not reopened again and again.
//
// Results as the shell expects them: 1 success (or found), 0 otherwise.
// Process-wide through Instance; Release drops the instance. The file path is
// settable for tests (setStoreFile).

#include <QList>
#include <QString>

struct STMAINWND_POSINF {
    qint16 iReserve = 0;
    qint32 iLeft = 0;
    qint32 iTop = 0;
    qint32 iWidth = 0;
    qint32 iHeight = 0;
    qint16 iWndState = 0; // 0 normal, 1 minimised, 2 maximised
};

struct STCHILDWND_POSINF {
    qint16 iUserCd = 0;
    QString cSyoriCd;
    qint16 iReserve = 0;
    qint16 iOrder = 0; // position in the closing sequence of an exit, 0 = none
    qint16 iActive = 0; // 1 = the active window while the exit closed it
    qint32 iLeft = 0;
    qint32 iTop = 0;
    qint32 iWidth = 0;
    qint32 iHeight = 0;
    qint16 iWndState = 0;
};

class TWndInfMgr
{
public:
    static TWndInfMgr *Instance();
    static void Release();

    // The settings file (default: the user's local settings folder).
    static void setStoreFile(const QString &path);
    static QString storeFile();

    // Selects the records of the company and user; 1.
    int InitProc(int companyCode, int userCode);
    // Ends the use: the selection is dropped (unsaved records are lost); 1.
    int TermProc();

    // 1 when a main record is stored.
    int ReadMainWndInf(STMAINWND_POSINF &rec);
    // 1 when written.
    int WriteMainWndInf(const STMAINWND_POSINF &rec);

    // Loads the function-window records; 1 (also when there are none), 0 when
    // no InitProc ran.
    int ReadChildWndInf();
    // Saves them; 1 when written.
    int WriteChildWndInf();

    // Selects the windows to reopen; 1 when there are any, with their number.
    int SearchChildWndInf(int &count);
    // Selects the record of a code; 1 when one exists. The second argument is
    // not used.
    int SearchChildWndInf(const QString &code, int reserved);
    // The first count records of the last selection; 1, or 0 when the
    // selection holds fewer.
    int GetChildWndInf(STCHILDWND_POSINF *recs, int count);
    int GetChildWndInf(QList<STCHILDWND_POSINF> &recs, int count);
    // Stores one record (replacing the code's record); 1, 0 for an invalid code.
    int SetChildWndInf(const STCHILDWND_POSINF &rec);

    // Whether stored placements are applied to windows of the code.
    bool CheckRestorSaveWnd(const QString &code) const;

    TWndInfMgr(const TWndInfMgr &) = delete;
    TWndInfMgr &operator=(const TWndInfMgr &) = delete;

private:
    TWndInfMgr() = default;
    QString setKey() const;

    struct Child {
        STCHILDWND_POSINF rec;
        bool setThisSession = false;
    };

    bool m_init = false;
    int m_company = 0;
    int m_user = 0;
    bool m_childrenLoaded = false;
    QList<Child> m_children;
    QList<STCHILDWND_POSINF> m_selection;
};

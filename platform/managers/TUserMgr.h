#pragma once
// The logged-in user's record from the company database's Visitor.
//
// ReLoad (user) reads the row afresh; GetUserData copies it. The password
// hash is never read. Process-wide through Instance; Release empties the
// instance in place, so a pointer taken from Instance never dangles.

#include <QString>

struct StUSER {
    qint16 iUserCd = 0;
    QString cUserNm; // login name
    QString cName; // user name shown
    int iVisitorNInt1 = 0;
    int iVisitorNInt2 = 0;

    // Bit 0 of iVisitorNInt1 set: the user may not print.
    bool mayPrint() const { return (iVisitorNInt1 & 1) == 0; }
};

class TUserMgr
{
public:
    static TUserMgr *Instance();
    static void Release();

    // False (record cleared) when the user has no row or it cannot be read.
    [[nodiscard]] bool ReLoad(qint16 user);
    // 0 and the record, or -1 when no user is loaded.
    [[nodiscard]] int GetUserData(StUSER &rec) const;

    QString lastError() const { return m_error; }

    TUserMgr(const TUserMgr &) = delete;
    TUserMgr &operator=(const TUserMgr &) = delete;

private:
    TUserMgr() = default;

    StUSER m_rec;
    bool m_loaded = false;
    QString m_error;
};

#pragma once
// The business object of the company list (management table KshKnr).
//
// The block holds one row as texts, in this order (numbers as decimal texts,
// date-times as "yyyymmdd hh:nn:ss.zzz", null as the empty text):
//   0 iKshKnrCd, 1 cDataNm, 2 cDbNm, 3 cFldNm, 4 dLstBackUpDay,
//   5 dLstAutoBackUpDay, 6 cLstAutoBackUpSaki, 7 in-use flag ("1"/"0"),
//   8 in-use user name, 9 in-use process name, 10 cBikou,
//   11..23 the last-backup counts (Shhn, Tksk, Hsssk, Shirsk, Mtsmr, Jch,
//   Urg, Nykn, Htch, Shir, Shhar, ZaikoFrk, Kmtt), 24 cLstBkupSrvrPass.
// Slot 2 addresses the row with the key "[='name']" before a read.
//   6 / 49, 6 / 50  begin / end of a run (nothing to prepare)
//   0 / 0           takes the key from slot 2
//   0 / 3           reads the row of the key into the block
//   4 / 0           stores the block into the row read (one statement)
//   1 / 273         a new block (every slot empty)
//   3 / 0           adds the block as a new company under the smallest free
//                   code from 1 (written into slot 0), code and row in one
//                   transaction of the management database
// Errors: "0-0-Z000E_KEY_INVALID" (no key), "0-0-Z000N_READ_EOF" (no such
// company), "0-0-Z000E_DELETE_ANOTHERUSER" (the row went away before the
// store), "0-0-Z000E_KEY_DUPLICATE" (the database name is registered
// already), "0-0-Z000E_CODE_FULL" (no code is free), "[SQLEXCEPT]..." for a
// database failure.

#include <QList>
#include <QString>
#include <QStringList>

class TqcomKshKnr
{
public:
    static constexpr int kSlotCount = 25;
    // Company-management codes run from 1 to this (32-bit; 0 is not a company).
    static constexpr qint64 kMaxCode = 2147483647;
    enum Slot {
        Cd = 0,
        DataNm,
        DbNm,
        FldNm,
        LstBackUpDay,
        LstAutoBackUpDay,
        LstAutoBackUpSaki,
        InUse,
        InUseUser,
        InUseProcess,
        Bikou,
        FirstCount,
        LstBkupSrvrPass = 24
    };

    void DoProc(
        long lCtrl, long lSubCtrl, long lRow, long lField, QStringList &struc, QString &sError, long &RetVal);

    // The smallest code from 1 that is not in the sorted list of codes in use; 0 when none is free.
    static qint64 FirstFreeCode(const QList<qint64> &sortedCodes, qint64 maxCode = kMaxCode);

private:
    void Add(QStringList &struc, QString &sError, long &RetVal);

    QString m_dbName; // the key taken by 0 / 0
    bool m_read = false;
};

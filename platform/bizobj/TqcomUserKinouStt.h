#pragma once
// The business object of the users' function settings (table UserKinouStt).
//
// The block is 40 texts: slot 0 the user key "[=n]", slot 1 the settings
// number "[=n]" (8 the sales slip window), slots 2 to 39 the settings.
//   6 / 49, 6 / 50  nothing to prepare or drop
//   0 / 0           read: slots 2 to 39 from the stored rows (a slot
//                   without a row is null; a user without settings is no error)
//   0 / 3           nothing further
//   3 or 4 / 128    check: keys and lengths (255 bytes)
//   3 or 4 / 0      write every slot in one transaction: a null slot's row
//                   is removed, any other slot stored
// Errors: "0-0-Z000E_KEY_INVALID", "0-n-Z000E_CHAR_INVALID" (a character CP932
// cannot hold, or NUL), "0-n-Z000E_LENGTH_OVER" (n the 1-based
// slot), "[SQLEXCEPT]..." for a database failure.

#include <QString>
#include <QStringList>

class TqcomUserKinouStt
{
public:
    static constexpr int kSlotCount = 40;

    void DoProc(
        long lCtrl, long lSubCtrl, long lRow, long lField, QStringList &struc, QString &sError, long &RetVal);
};

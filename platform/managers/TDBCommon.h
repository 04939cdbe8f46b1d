#pragma once
// Common look-ups of the company database, as far as the shell uses them.
//
//   GetAuthority        the user's authority for a function (UserUseSyori;
//                       no row, no login or a failed read: 0, which refuses)
//   CheckCacheAvailable false once the login (database or user) changed since
//                       this instance was taken; the caller then releases it
//                       and takes a new one. Nothing else is cached, so
//                       changed rights are seen at the next look-up.
//   ReadUserKinouStt    a user's function settings of one settings number as
//                       20 texts: text i is slot i + 2 of UserKinouStt
//                       (slots 0 and 1 are the key); no row: empty texts
//   GetTitleBarEx       whether function windows show their title bar in
//                       colour (the user's environment setting)
//   GetTitleBarBkColor  that colour: one per menu letter family (a data
//                       table), paler for a state other than 0
// Colours are Windows colour numbers (0x00BBGGRR).
//
// Process-wide through Instance; Release drops the instance (the test seam).

#include <QString>
#include <QStringList>

class TDBCommon
{
public:
    static constexpr int kKinouSttTexts = 20;

    static TDBCommon *Instance();
    static void Release();

    qint16 GetAuthority(const QString &code, qint16 user);
    bool CheckCacheAvailable() const;
    // False when the settings cannot be read (rec then holds 20 empty texts).
    [[nodiscard]] bool ReadUserKinouStt(qint16 user, int kind, QStringList &rec);
    [[nodiscard]] bool GetTitleBarEx(short &flag, QString &text);
    int GetTitleBarBkColor(const QString &code, int state, int kind) const;

    QString lastError() const { return m_error; }

    // Slip look-ups (TDBCommonSlip.cpp):
    //   GetDecKetaSu   decimals of an item for a user: UserKmk, else
    //                  Kmk.iDecKetaSu, else 0 (0 to 4)
    //   GetSgyCd       the work code of a fixed classification's value
    //                  (KoteiKbn.iSgyCd); 0 for a value that is not a class
    //   GetKoteiKbnCd  the value of the class with a work code (the used
    //                  class with the lowest value); 0 when none
    //   GetFormatedCd  a code as the masters store it (code kinds in
    //                  managers/SlipCodes.h); false: refused, the trimmed code
    //   ChkKoteiKbn    1 when the value is a class of the item, with its work
    //                  code, name and second name (the message text); else 0
    //   IsEmptyVal     flag 0: blanks only; flag 1 (number items): blanks or zero
    //   IsError        the error text holds an error, not only warnings and notices
    //   GetNewCode     the next slip number of a settings number (8 sales ...)
    //                  without taking it; empty when the user's numbering
    //                  setting (settings text 0) is "0", numbers typed by hand
    int GetDecKetaSu(long item, qint16 user);
    qint16 GetSgyCd(long item, long value);
    qint16 GetKoteiKbnCd(long item, long work);
    [[nodiscard]] bool GetFormatedCd(int kind, const QString &code, QString &formatted);
    short ChkKoteiKbn(long item, const QString &value, QString &work, QString &name, QString &message);
    static bool IsEmptyVal(const QString &value, int flag);
    static bool IsError(const QString &errorText);
    [[nodiscard]] bool GetNewCode(int kind, QString &code, const QStringList &settings);

    TDBCommon(const TDBCommon &) = delete;
    TDBCommon &operator=(const TDBCommon &) = delete;

private:
    TDBCommon();

    QString m_database;
    qint16 m_user = 0;
    QString m_error;
};

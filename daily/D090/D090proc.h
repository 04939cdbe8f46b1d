#pragma once
// The logic object of the deposit window.
//
// TD090Proc is the slip logic base (TSlipProc) with the deposit's kind: an
// item buffer of 1918 texts (37 header items, then 99 lines of 19 items; the
// item tables of TqcomNyknDnpy). Reading, commits, line operations, saving,
// deleting, keyset navigation in the orders of setting 4030 and in a search,
// and the settings of function 10 are the base's. This class adds what is
// the deposit's own: its business object (TqcomNyknDnpy: payment kinds, the
// total, numbering, the reconciliation of a sales slip in the deposit's own
// save), the footer figures of the slip's customer, the reconciliation
// target and the copy from another deposit.
//
// Footer figures (GetFootData), for the slip's customer K, the slip date D
// and the slip's current total T (the sum of its used lines' amounts):
//   L  the billed amount of K's latest billing cutoff (day Y); without one,
//      empty and Y = K's receivables base day G
//   A  deposits of K dated after Y, every one counted (two of equal total
//      are two), this slip's stored total left out, plus T when D > Y
//   C  K's balance: the balance on the base day G, plus credit sales billed
//      to K after G, minus K's deposits after G (this slip's stored total
//      left out), minus T when D > G
// A customer without a billing-day code (iTkskShmCd 0) shows "-" for L and
// A. The stored figures are read on a recompute only; an amount change
// applies the new T to the kept figures without a query. Amounts are whole
// yen, rounded half up.
//
// Results follow the window's conventions: 1 / 0 with an error text.
// No widget header is included.

#include "daily/SlipProc.h"
#include "platform/bizobj/TqcomNyknDnpy.h"
#include "platform/win/WinTypes.h"

#include <QString>

#include <memory>

class TD090Torikomi;

class TD090Proc : public TSlipProc
{
public:
    static constexpr int kHeadCount = TqcomNyknDnpy::kHeadCount; // 37
    static constexpr int kMeisaiCount = TqcomNyknDnpy::kLineItems; // 19
    static constexpr int kMaxGyou = TqcomNyknDnpy::kMaxLines; // 99
    static constexpr int kSlotCount = TqcomNyknDnpy::kSlotCount; // 1918

    explicit TD090Proc(HWND owner = 0);
    ~TD090Proc() override;

    TD090Proc(const TD090Proc &) = delete;
    TD090Proc &operator=(const TD090Proc &) = delete;

    // Creates the deposit object and empties the buffers; 1, or 0 when it cannot be made.
    short Init();
    TqcomNyknDnpy *NyknObject() const { return m_nykn.get(); }

    // --- Lines
    // The 1-based number of the last line whose kind is a non-zero number; 0 none.
    int GetMeisaiCount() const;
    // The same for the last line whose kind is not empty.
    int GetInputRowCount() const;
    // Internal number, date and number of a stored deposit in the buffer
    // (each only when its text is not "0"); false for a new deposit.
    bool GetDnpyKey(long &edp, long &day, QString &number) const;

    // --- Footer (see above)
    // The sum of the used lines' amounts as whole yen.
    QString CalcGoukeiKngk() const;
    struct Foot {
        QString lastBilled; // L
        QString deposits; // A
        QString balance; // C
        QString total; // T
    };
    // recompute: read the stored figures again; newSlip: the slip is not stored.
    short GetFootData(Foot &out, QString &errText, bool recompute, bool newSlip);
    // A customer by code: 1 found, 0 not (errText "Z304E_NO_TOKUISAKI" for
    // an empty code, "0-0-Z000N_READ_EOF" for none, or the failure).
    struct TkskInfo {
        qint64 edp = 0;
        QString name, memo;
        int shmCd = 0; // billing-day code
        int baseDay = 0; // receivables base day
        QString baseBalance; // balance on the base day
    };
    short GetTkskInfo(const QString &code, TkskInfo &info, QString &errText);

    // --- Reconciliation
    // The customer code of a sales slip; empty when it does not exist. 0 on failure.
    short ReadUrgTkskCd(long urgEdp, QString &code, QString &errText);
    // The sales slip the next save of a new deposit reconciles (0 none).
    void SetKshkmTarget(long urgEdp) { m_nykn->SetKshkmTarget(urgEdp); }
    long KshkmTarget() const { return long(m_nykn->KshkmTarget()); }

    // --- The deposit data import (made on first use; D090tori.h)
    TD090Torikomi *Torikomi();

private:
    short readFootFigures(qint64 customer, int lastDay, int baseDay, qint64 exclude, QString &deposits,
        QString &moved, QString &errText);

    std::unique_ptr<TqcomNyknDnpy> m_nykn;
    std::unique_ptr<TD090Torikomi> m_tori;
    // Kept by a recompute: L, A without this slip, C without this slip, and the days Y and G.
    Foot m_cache;
    int m_cacheLastDay = 0;
    int m_cacheBaseDay = 0;
    int m_cacheShmCd = 0;
};

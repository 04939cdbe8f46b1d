#pragma once
// The deposit-slip business object: the slip engine with the deposit's
// description (tables NyknDnpy / NyknDnpyMs, item buffer of 37 header items
// and 99 lines of 19 items, 1918 texts; EDP counter 104, deposit numbers of
// settings 10, messages "Z304..."). DoProc is the whole protocol of
// TSlipEngine.h.
//
// A deposit line is one payment kind (21003: 1 cash, 2 cheque, 3 transfer,
// 4 bill, 5 offset, 6 transfer fee, 7 discount, 8 other) with its typed
// amount (2026), which must not be 0; a bill needs its due date (21006) and
// keeps its number (21007), which other kinds drop. The slip total (2022) is
// the sum of the lines' amounts. A deposit moves no stock and carries no tax.
// Saving locks nothing of billing: a deposit reaches billing only through
// the cutoff, which reads the stored deposits.
//
// Reconciliation: SetKshkmTarget names the sales slip that the next real
// save of a new deposit reconciles. That save then marks the sales slip and
// the deposit (TKshkmEditer.h) in its own transaction (the deposit's header
// and lines are inserted marked): when the sales slip
// is gone, reconciled already, or billed to another customer (its billing
// customer, not its customer, must be the deposit's), the save is refused
// with that message ("D090E_KSHKM_NOURG", "D090E_KSHKM_ZUMI",
// "D090E_KSHKM_TKSK") and nothing is written. The target is used up by the
// first real save of a new deposit that gets as far as writing (marked, or
// refused for one of those reasons), so the operator may then save the
// deposit unreconciled; a save refused by the slip's own checks keeps it.
// Deleting the deposit, or saving it again for another customer than the
// sales slip's billing customer, takes the marks of both off in the same
// transaction.

#include "platform/bizobj/SlipKind.h"
#include "platform/bizobj/TSlipObject.h"

#include <QString>
#include <QStringList>

class TqcomNyknDnpy : public TSlipObject
{
public:
    static constexpr int kHeadCount = 37;
    static constexpr int kLineItems = 19;
    static constexpr int kMaxLines = 99;
    static constexpr int kSlotCount = kHeadCount + kLineItems * kMaxLines; // 1918

    // Item code of each position (-1: the key slot).
    static const int kHeadKmkTbl[kHeadCount];
    static const int kMeisaiKmkTbl[kLineItems];

    static const slip::Kind &kind();

    TqcomNyknDnpy();

    // 0: none.
    void SetKshkmTarget(qint64 urgEdp) { m_kshkmTarget = urgEdp; }
    qint64 KshkmTarget() const { return m_kshkmTarget; }
    // The number of the sales slip that the last real save of a new deposit
    // reconciled, as its mark answered it (empty: none).
    const QString &ReconciledSlipNo() const { return m_reconciledNo; }
    // The identity of the import row the next real save writes (cTrkmKey; a
    // new deposit's insert writes it); a save whose identity another deposit
    // holds already is refused with "D090E_TORIKOMI_ZUMI". Used up by that
    // save; empty: none.
    void SetImportKey(const QString &key) { m_importKey = key; }
    // The import key (?1, never empty) given to a stored deposit saved (?2) when
    // no other deposit holds it (?3, ?4: the same again); no row changed:
    // another holds it. The search states the condition of the key's partial
    // unique index, so that the engines search that index instead of every
    // deposit.
    static constexpr const char *kImportKeyWrite
        = "UPDATE NyknDnpy SET cTrkmKey = ? WHERE iNyknEDPNo = ? AND NOT EXISTS (SELECT 1 FROM NyknDnpy o "
          "WHERE o.cTrkmKey = ? AND o.cTrkmKey <> '' AND o.iNyknEDPNo <> ?)";

private:
    qint64 m_kshkmTarget = 0;
    QString m_reconciledNo;
    QString m_importKey;
};

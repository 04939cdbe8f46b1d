#pragma once
// The logic object of the estimate window.
//
// TD010Proc is the slip logic base (TSlipProc) with the estimate's kind: an
// item buffer of 3824 texts (62 header items, then 99 lines of 38 items; the
// item tables of TQcomMtsmr give the item code of every position). What every
// slip window needs is the base's: item buffer, commits (SetField,
// SetAllData), reading, saving and deleting (ReadDnpy, HozonNew, HozonUpd,
// DeleteDnpy, each a check pass and a real pass), keyset navigation in the
// three orders of setting 4032 and in a search (GetDnpyCount, Move*Key,
// Get*Key, ExistDnpy, ReadDnpyKey, SearchDenNo), the user's settings of
// function 5 (ReadKinouStt, HozonKinouStt, GetKinouStt, SetKinouStt), line
// operations, set products and the master look-ups. This class adds what is
// the estimate's own: its business object (TQcomMtsmr, where every amount,
// tax, total, gross margin and number rule lives), the copies from the five
// source kinds, its preset slips, the product search patterns and the
// edition "4" look-ups (consumers of Kkyak, staff as a class of item 18024).
// The estimate's print readers are the print object's (D010prn), not here.
//
// Results follow the window's conventions: ok results are 1 / 0 with an
// error text (message codes joined by ";", "[SQLEXCEPT]..." for a failure
// of the class library). Every code looked up is bound; nothing typed is
// placed into SQL text. No widget header is included.

#include "daily/SlipProc.h"
#include "platform/bizobj/TQcomMtsmr.h"
#include "platform/win/WinTypes.h"

#include <QString>
#include <QStringList>

#include <memory>

class TqcomGeneralHelper;

class TD010Proc : public TSlipProc
{
public:
    static constexpr int kHeadCount = TQcomMtsmr::kHeadCount; // 62
    static constexpr int kMeisaiCount = TQcomMtsmr::kLineItems; // 38
    static constexpr int kMaxGyou = TQcomMtsmr::kMaxLines; // 99
    static constexpr int kSlotCount = TQcomMtsmr::kSlotCount; // 3824

    // The preset-slip exchange record: 53 header slots, then 99 lines of 38.
    static constexpr int kOkmrHead = 53;
    static constexpr int kOkmrLine = 38;
    static constexpr int kOkmrSlots = kOkmrHead + kOkmrLine * kMaxGyou;

    explicit TD010Proc(HWND owner = 0);
    ~TD010Proc() override;

    TD010Proc(const TD010Proc &) = delete;
    TD010Proc &operator=(const TD010Proc &) = delete;

    // Creates the estimate object, reads the user's decimals and the edition
    // code (name table entry 0), empties the buffers; 1, or 0 when an object
    // cannot be made.
    short Init();

    // --- Item buffer and key
    // Line numbers 1 .. count into 18060 (-1: count from 2036; at most 99).
    void SetMeisaiNo(int count) { SetMeisaiGyouNo(count); }
    // The last line in use emptied when it holds nothing but its kind
    // (before every store pass; HozonNew and HozonUpd call it).
    void DeleteLastEmptyRow() { DropEmptyLastRow(); }
    // EDP number, date (0: none) and number of the estimate in the buffer;
    // false for an estimate not stored.
    bool GetDnpyKey(long &edp, long &day, QString &number) const;
    TQcomMtsmr *MtsmrObject() const { return m_mtsmr.get(); }
    // The user's decimals of the gross margin (2031), read by Init.
    int GetDecKetaSu() const { return GetArariDecKetaSu(); }

    // --- Edition
    // Entry 0 of the name table; "4" (any case) is the consumer edition:
    // customers are consumers (Kkyak, codes of kind 14), the staff field is a
    // class of item 18024 and product texts are free; the estimate object
    // is the consumer estimate's (TQcomMtsmr::consumerKind). Setting another
    // edition after Init makes the estimate object anew (an empty buffer).
    const QString &EditionCd() const { return m_edition; }
    void SetEditionCd(const QString &edition);
    bool ConsumerEdition() const override;

    // --- Lines (the window redraws by these)
    // A line after row up to the line count (2036) has a kind above 8
    // (headings, page breaks, subtotals: the whole grid is redrawn).
    bool IsKbnOver8After(long row);
    // Line row + 1 is in use and a discount line (kind 2).
    bool IsNextKbn2(long row);
    // The blank-line test (the line holds nothing but its kind).
    bool IsEmptyLine(short row) { return IsEmptyRow(row) == 1; }
    // Commits the quantity (1087) of a line as the buffer holds it: 1 / 0.
    int SetFieldSuuryou(long row, int mode, QString &errText)
    {
        return CheckOkmrShhnLine(int(row), mode, errText);
    }
    // The one-line clipboard: an item emptied (0 to 37).
    void ClearCopyItem(long index) { ClearClipItem(int(index)); }

    // --- Preset slips (D010okimari.cpp)
    // The estimate into the preset dialog's exchange record (kOkmrSlots
    // slots; slot 0 the slip kind "1").
    void SetOkimariData(QStringList &record);
    // Pastes a preset record over the estimate: phase 0 commits the
    // customer and answers 1 (call again with phase 1), phase 1 lays the
    // record over the buffer and hands it over: 0 pasted, 2 refused (errText,
    // also for a record of more than 99 lines). The number and date stay.
    int PasteOkimari(const QStringList &record, int mode, short phase, QString &errText);
    // The estimate line's free items (18056 to 18059, 18044 to 18051).
    QList<long> OkmrFreeItems() const override;

    // --- Product search patterns (items of Kmk with iKmkKb 20 that are
    // shown, by item code): open the list, read pattern by pattern (false at
    // the end, "0-0-Z000N_READ_EOF"), close. Open while open and read or
    // close while closed answer false with "sequence".
    bool OpenKensakuPtn(QString &errText);
    bool ReadKensakuPtn(long &code, QString &name, QString &errText);
    bool CloseKensakuPtn(QString &errText);
    // A shown search pattern of that item code exists.
    bool ExistKmkCd(long kmkCd);

    // --- Copies from other slips (F7): the base's CopyFrom, the steps in D010copy.cpp.
    // After the read (step 0): the header items of the copy table are taken
    // and the customer committed as a copied item (step 1, not with range
    // 1); the lines are taken into the emptied lines, their kinds by work
    // code, and the buffer handed over so that the estimate object works out
    // names, amounts, tax and totals (step 2; step 1 of the purchase kinds,
    // which copy lines only). Every copy sets the line count (2036) to the
    // lines it copied; the estimate's number and date are never copied
    // over. The steps answer 2 when the customer commit gave a message, 3
    // when the hand-over was refused (purchase kinds: 2).
protected:
    int copySteps(const slip::Kind &src, QStringList &block, long sourceNo, short range, int mode,
        QString &errText, short startStep) override;

private:
    bool makeEstimateObject();
    int copyWithHead(
        const slip::Kind &src, QStringList &block, short range, int mode, QString &errText, short startStep);
    int copyLinesOnly(const slip::Kind &src, QStringList &block, int mode, QString &errText, short startStep);

    std::unique_ptr<TQcomMtsmr> m_mtsmr;
    QString m_edition;

    std::unique_ptr<TqcomGeneralHelper> m_kmkList; // the open search-pattern list
};

#pragma once
// The logic object of the order-received window.
//
// TD020Proc is the slip logic base (TSlipProc) with the order's kind: an item
// buffer of 4313 texts (56 header items, then 99 lines of 43 items; the item
// tables of TqcomJchDnpy give the item code of every position). It adds what
// is the order's own: its business object, the estimate take-over, the
// carrying forward to a sales slip and its preset slips. The order's rules
// (open quantities, backlog states) live in the slip engine's order kind.
//
// No widget header is included: the tests build it without a window.

#include "daily/SlipProc.h"
#include "platform/bizobj/TqcomJchDnpy.h"
#include "platform/win/WinTypes.h"

#include <QString>
#include <QStringList>

#include <memory>

class TD020Proc : public TSlipProc
{
public:
    static constexpr int kHeadCount = TqcomJchDnpy::kHeadCount; // 56
    static constexpr int kMeisaiCount = TqcomJchDnpy::kLineItems; // 43
    static constexpr int kMaxGyou = TqcomJchDnpy::kMaxLines; // 99
    static constexpr int kSlotCount = TqcomJchDnpy::kSlotCount; // 4313

    explicit TD020Proc(HWND owner = 0);
    ~TD020Proc() override;

    TD020Proc(const TD020Proc &) = delete;
    TD020Proc &operator=(const TD020Proc &) = delete;

    // Creates the order object and empties the buffers; 1, or 0 when an
    // object cannot be made.
    short Init();

    TqcomJchDnpy *JchDnpyObject() const { return m_jch.get(); }

    // --- Item buffer
    // Commits a header or line position by index (position 6, the estimate
    // link, has no item code).
    short SetFieldByIndex(int index, short detail, QString &errText, int line, int mode)
    {
        return SetFieldAt(index, detail, errText, line, mode);
    }
    // 1 when line row + 1 is in use and follows the line above it (meaning code 2).
    long CheckNextMeisaiKbn(long row) { return IsNextRowOfWork(int(row), 2); }

    // --- Backlog
    // The order is carried forward (state of meaning 2 or 3): its lines may
    // not be inserted, deleted, copied, pasted or re-kinded. destination is
    // the meaning of item 19003 (1 sales, 2 stock transfer).
    bool IsRenkei(int *destination = nullptr);

    // --- Estimate take-over (D020copy.cpp)
    // Reads the estimate with the EDP number into the estimate block; false
    // when it cannot be read (the caller asks nothing then).
    bool ReadMtsmr(long edp);
    // One step of the take-over: 0 reads the estimate again, 1 copies its
    // header and commits the customer, 2 commits the billing customer the
    // order had, 3 copies the header once more (over what the commits
    // changed) and the lines, and hands the buffer over, 4 commits the
    // estimate link (position 6) and releases the estimate. The answer is
    // the next step, 0 when finished; errText the step's messages. The
    // window backs up before step 0 and restores when it stops.
    int SetMtsmrData(long edp, long newFlag, short step, QString &errText);
    // The estimate's header into the order (customer, billing customer,
    // ship-to when the estimate has one, staff, memo cut to the digits of
    // 19006 on a character boundary, class, line count, link and number).
    void CopyMtsmrHead();
    // Estimate line src into order line dst; a product line is due on the order date.
    void CopyMtsmrMeisai(int dst, int src);

    // --- Preset slips (F6; D020okimari.cpp)
    // The preset-slip exchange record: 53 header slots, then 99 lines of 38.
    static constexpr int kOkmrHead = kPresetRecordHead;
    static constexpr int kOkmrSlots = kPresetRecordSlots;
    // The order into the preset dialog's record (slot 0 the slip kind "2").
    void MakeOkimariData(QStringList &record);
    // Pastes a preset record over the order: stage 0 commits the customer
    // (answers 1), stage 1 the billing customer (answers 2), stage 2 lays the
    // header items and the lines over the buffer and hands it over: 0
    // pasted, 3 refused (errText; also a record of more than 99 lines,
    // refused before anything of it is laid over). The commits' messages
    // never stop the paste.
    int PasteOkimari(const QStringList &record, int mode, QString &errText, short stage);

    // --- Copies from other slips (F7): the base's CopyFrom, the steps in D020copy.cpp.
    // Estimates, orders and sales slips give their header and the customer
    // is committed (step 1), then the billing customer (step 2); the lines
    // are taken into the emptied lines and the buffer handed over (step 3;
    // step 1 of the purchase kinds, which copy lines only). With range 0 the
    // header items the commits may have changed are taken again and the
    // notes, the shipped mark and, from an order or a sales slip, the
    // estimate link are emptied. An order's state and what was delivered
    // from it are never copied: the copy starts unlinked.

protected:
    void presetLaid(int row) override;
    int copySteps(const slip::Kind &src, QStringList &block, long sourceNo, short range, int mode,
        QString &errText, short startStep) override;

private:
    std::unique_ptr<TqcomJchDnpy> m_jch;
    // The estimate of a take-over or a copy (the copy sources' estimate block).
    long m_mtsmrEdp = 0;
    QStringList &mtsmrBlock();

    void recopyMtsmrHead(bool takeOver);
};

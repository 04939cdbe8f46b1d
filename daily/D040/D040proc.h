#pragma once
// The logic object of the sales slip window.
//
// TD040Proc is the slip logic base (TSlipProc) with the sales slip's kind:
// an item buffer of 4528 texts (73 header items, then 99 lines of 45 items;
// the item tables of TqcomUrgDnpy give the item code of every position). It
// adds what is the sales slip's own: its business object (TqcomUrgDnpy,
// where every amount, tax, total, number and stock rule lives), the readers
// of the slips it copies from (estimates, orders, other sales slips,
// purchase orders, purchase slips; the copy tables are SlipCopy's), red
// slips, preset slips and set products, and the print readers. The window
// reads and writes values by item code (GetData / SetData) and commits each
// change with SetField; nothing here computes an amount.
//
// Results follow the window's conventions: ok results are 1 / 0 with an
// error text (message codes joined by ";", "[SQLEXCEPT]..." for a failure
// of the class library); look-ups that find nothing give their neutral value.
// Readers bind every code they look up; no code is placed into SQL text.
//
// No widget header is included: the tests build it without a window.

#include "daily/SlipPrnRead.h"
#include "daily/SlipProc.h"
#include "platform/bizobj/TqcomUrgDnpy.h"
#include "platform/win/WinTypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

class TProcHpr;
class TQcomConn;
class TQcomMtsmr;
class TqcomGeneralHelper;
class TqcomHtchDnpy;
class TqcomJchDnpy;
class TqcomShirDnpy;
class TqcomUserKinouStt;
class TStdFunc;
struct StD040PrntJkn;

// One slip header of a print run (money and quantities in units of 1/10,000).
struct StPrnUrgDnpyInfo {
    int32_t iUrgEDPNo = 0;
    int32_t iUrgDnpyDay = 0;
    int32_t iMsGyouSu = 0;
    int32_t iKshDayShmkr = 0;
    int32_t iTaxRateKbCd = 0;
    int32_t iTkskEDPNo = 0;
    int32_t iHssskEDPNo = 0;
    int32_t iSkyTkskEDPNo = 0;
    int32_t iJshTntshEDPNo = 0;
    QString cTkskNm; // 60 bytes
    QString cHssskNm; // 60
    QString cSkyTkskNm; // 60
    QString cTky; // 30
    qint64 mZnkTtl = 0;
    qint64 mZkmTtl = 0;
    qint64 mZeigaiTtl = 0;
    qint64 mZkmTaxTtl = 0;
    qint64 mZnkTaxTtl = 0;
    qint64 mChsTaxTtl = 0;
    qint64 mTtlKngk = 0;
    int32_t iUrgDnpyNInt2 = 0;
    QString cUrgDnpyNo; // 13
    int32_t iTaxKsnTmng = 0; // tax timing: 1 per line, 2 per slip, 3 per invoice
    int32_t iTaxHsShr = 0; // tax rounding code
};

// One detail line of a print run.
struct StPrnUrgDnpyMsInfo {
    int32_t iUrgEDPNo = 0; // the slip
    int32_t iUrgMsNo = 0;
    int32_t iUrgMsKb = 0;
    int32_t iKaniTaxJgyKb = 0;
    int32_t iTaxKb = 0;
    int32_t iShhnEDPNo = 0;
    qint64 mTnk = 0;
    qint64 mKngk = 0;
    qint64 mChsTaxYn = 0;
    qint64 mZkmTaxYn = 0;
    qint64 mSry = 0;
    QString cBikou; // 30 bytes, as read
    QString cShhnNm; // 40 bytes, as read
    int16_t iHnbIriSu = 0;
    int16_t iHakoSu = 0;
    int32_t iTaxRateKbCd = 0; // 0: the slip's class
    qint64 mZnkTaxYn = 0;
};

// A slip of a print query, for the PDF split list.
struct StPrnDnpyKey {
    int32_t iUrgEDPNo = 0;
    QString cUrgDnpyNo;
    QString cTkskNm;
};

class TD040Proc : public TSlipProc
{
public:
    static constexpr int kHeadCount = TqcomUrgDnpy::kHeadCount; // 73
    static constexpr int kMeisaiCount = TqcomUrgDnpy::kLineItems; // 45
    static constexpr int kMaxGyou = TqcomUrgDnpy::kMaxLines; // 99
    static constexpr int kSlotCount = TqcomUrgDnpy::kSlotCount; // 4528

    explicit TD040Proc(HWND owner = 0);
    ~TD040Proc();

    TD040Proc(const TD040Proc &) = delete;
    TD040Proc &operator=(const TD040Proc &) = delete;

    // Creates the sales slip object and readers, reads the user's decimals
    // of items 2031 and 2014 (0 when the user cannot be read) and empties
    // the buffers. 1, or 0 when an object cannot be made.
    short Init();

    // --- Item buffer
    static long GetHeadKmkCd(int index);
    static long GetMeisaiKmkCd(int index);
    // 1-based position of the first entry with the code; 0 when absent.
    static int GetHeadIndex(long code);
    static int GetMeisaiIndex(long code);

    // --- Slip key
    bool GetDnpyKey(long &edp, long &day, QString &number) const { return GetHozonKey(edp, day, number); }

    // The barcode module width and adjustment into EanSetting.ini of the
    // user folder (CP932, CR LF; the other lines stay).
    void WriteEanSetting(int moduleWidth, int adjustment);

    // --- Copies from other slips (F7; D040copy.cpp)
    // The source is read by its EDP number (step 0) through its own business
    // object into a block of its own; its items are placed into the working
    // buffer, the key header items are committed one at a time as copied
    // items, and the whole buffer is handed over, so that the sales slip's
    // business object works out everything derived (names, dates, amounts,
    // tax, totals) for this slip. The steps run on from startStep until one
    // brings back a message: the answer is then the step to go on with and
    // errText holds the message; 0 means the copy is complete. Nothing is
    // saved, and the source is never written.
    //   estimate, order   1 read failed, 2 customer (1041) commit, 3 billing
    //                     customer (1187) commit, 4 hand-over
    //   sales slip        1 read, 2 a header commit, 4 hand-over; with
    //                     confirmed a warning of a header commit no longer stops
    //   purchase order,   1 read, 2 hand-over (lines only; range ignored)
    //   purchase slip
    // range 0 copies header and lines, 1 the lines only (no commits); mode is
    // the window's new-slip flag. Undoing a stopped copy is the window's
    // RestoreData.
    [[nodiscard]] int CopyFromMtsmr(short range, long sourceNo, int mode, QString &errText, short startStep);
    [[nodiscard]] int CopyFromJchDnpy(
        short range, long sourceNo, int mode, QString &errText, short startStep);
    [[nodiscard]] int CopyFromUrgDnpy(
        short range, long sourceNo, int mode, QString &errText, short startStep, bool confirmed);
    [[nodiscard]] int CopyFromHtchDnpy(
        short range, long sourceNo, int mode, QString &errText, short startStep);
    [[nodiscard]] int CopyFromShirDnpy(
        short range, long sourceNo, int mode, QString &errText, short startStep);

    TqcomUrgDnpy *UrgDnpyObject() const { return m_urgDnpy.get(); }

    // --- Red slip (D040akaden.cpp): a new slip of kind 2 that cancels the
    // shown saved slip (EDP number edp, slip number number): quantities,
    // packs and amounts with the opposite sign, to the places they have, and
    // the cancelled slip's EDP number and number kept in the slip. Steps 0
    // to 4; the answer is the next step, 0 when the build is complete;
    // errText holds the step's messages. The window backs up before step 0.
    int MakeAkaden(int mode, long edp, int step, QString &errText, const QString &number);

    // --- An order or an estimate named in the header (D040copy.cpp)
    // CheckJyutyu: -2 cancelled order, -1 consignment issue, 0 not readable,
    // 1 readable (openLines: some used line still has something to deliver).
    short CheckJyutyu(long edp, bool &openLines);
    short CheckMtsmr(long edp);
    // Steps of the copies: the next step, 0 when complete; errText the
    // step's messages. The order copy takes only what is still to deliver
    // and links each product line to its order line; the estimate copy
    // links the slip to the estimate.
    int PasteJyutyu(long edp, int mode, QString &errText, int step);
    int PasteMtsmr(long edp, int mode, QString &errText, int step);
    // The order number of the first used line that has one.
    QString GetJyutyuNo() const;

    // --- Preset slips and set products (D040okimari.cpp)
    // The slip into the preset dialog's exchange record (53 header slots,
    // 99 lines of 38; slot 0 the slip kind "3").
    void SetOkimariDlg(QStringList &record);
    // Pastes a preset record over the slip: step 0 commits the customer, 1
    // the billing customer, 2 lays the record over the buffer and hands it
    // over. The answer is the next step, 0 when done, 3 when the hand-over
    // (or a line count above 99) was refused; errText the step's messages.
    int PasteOkimari(const QStringList &record, int mode, int step, QString &errText);
    // The sales line's free items (20048 to 20051, 20036 to 20043) take a
    // set product's free texts.
    QList<long> OkmrFreeItems() const override;

    // A copied line never takes the internal order slot, the order number
    // (19001), the order line number (19045) or the open quantity (2014).
    bool ClipSkips(int pos) const override { return pos >= 4 && pos <= 7; }
    int OrderLinkSlot() const override { return 4; }

    // --- Print readers (D040prnread.cpp)
    // kind 0 slip headers, 1 detail lines; "0" leaves a number out. A text
    // that is no integer gives the empty query, which every reader refuses.
    // The slip headers are those of the slip set that GetDnpyCount set (the
    // search condition in search mode): its terms go into the text as
    // placeholders, and their values, kept with the last kind-0 text built,
    // are bound by the header readers; the lines' numbers are bound the same
    // way, kept with the last kind-1 text built.
    QString MakePrnSql(short kind, const QString &edp, const QString &first, const QString &last);
    // The same for a list of slips, a placeholder a slip: kind 0 their
    // headers (of the slip set, in no order), 1 their lines by slip and line.
    QString MakePrnSql(short kind, const QList<long> &slips);
    // Cursors: call once with close, then until false ("0-0-Z000N_READ_EOF" at the end).
    bool ReadPrnDnpy(const QString &sql, StPrnUrgDnpyInfo *rec, QString &errText, bool close);
    bool ReadPrnMeisai(const QString &sql, StPrnUrgDnpyMsInfo *rec, QString &errText, bool close);
    bool ReadPrnDnpyList(const QString &sql, StPrnDnpyKey &key, bool close, QString &errText);
    // Columns ReadPrnDnpy (with the alias "UD") and ReadPrnMeisai read behind
    // their own for the print manager, and their values of the last row.
    slipprn::ExtraColumns &PrnDnpyExtra() { return m_prnDnpyExtra; }
    slipprn::ExtraColumns &PrnMeisaiExtra() { return m_prnMeisaiExtra; }
    // The function whose saved print conditions are read and written: "D040",
    // or the function that prints through the sales slip printing.
    void SetPrintFunction(const QString &code) { m_printFunction = code; }
    QString PrintFunction() const { return m_printFunction; }
    // Saved condition names of the print function by weight; the latest saved name (own cursor each).
    bool ReadPrintJknList(QString &name, QString &errText, bool close);
    QString ReadLastPrintJkn(QString &errText);
    // Slot 38 of the local settings file, 165 bytes; false leaves the block as it was.
    bool LoadPrnSetting(QByteArray &block);
    // Payment-slip settings of the company (JshInfo), one transaction, then a reload.
    bool HozonFurikomiInfo(const StD040PrntJkn &rec, QString &errText);
    bool ReadCmpDbList(QStringList &ids, QString &errText);
    bool ReadDataId(QString &id, QString &errText);
    bool GetConnUserCd(long &user);
    // 0 open, 1 count up one slip (its own transaction), 2 close.
    bool CountUpPrint(short mode, long edp, QString &errText);
    void CloseCountUp();

protected:
    void presetLaid(int row) override;

private:
    void emptyLines();
    bool copyUrgDnpyHead(int mode, bool confirmed, QString &errText);
    void copyMtsmrHead();
    void copyMtsmrShipTo();
    void copyMtsmrLines();
    void copyJchDnpyHead();
    int memoLength();
    void releaseCopySources();
    void commitRed(long code, short flag, long row, int mode, QString &errText);
    // One order line into slip line n; true when its formula waits for the hand-over.
    bool PasteJyutyuLine(int n, int j, long edp, long &formulaKept);

    std::unique_ptr<TqcomUrgDnpy> m_urgDnpy;
    // Copy sources, null until a copy of their kind reads one.
    std::unique_ptr<TQcomMtsmr> m_mtsmr;
    std::unique_ptr<TqcomJchDnpy> m_jchDnpy;
    std::unique_ptr<TqcomHtchDnpy> m_htchDnpy;
    std::unique_ptr<TqcomShirDnpy> m_shirDnpy;

    QStringList m_mtsmrBlock;
    QStringList m_jchBlock;
    QStringList m_urgSrcBlock; // a sales slip copied from, the working buffer's shape
    QStringList m_htchBlock;
    QStringList m_shirBlock;
    std::unique_ptr<TqcomGeneralHelper> m_prnDnpyCsr;
    std::unique_ptr<TqcomGeneralHelper> m_prnMeisaiCsr;
    slipprn::ExtraColumns m_prnDnpyExtra;
    slipprn::ExtraColumns m_prnMeisaiExtra;
    std::unique_ptr<TqcomGeneralHelper> m_prnKeyCsr;
    std::unique_ptr<TqcomGeneralHelper> m_jknListCsr;
    std::unique_ptr<TQcomConn> m_countConn;
    QVariantList m_prnDnpyValues; // values of the slip set in the last kind-0 print text
    QVariantList m_prnMeisaiValues; // values of the last kind-1 print text
    QString m_redTrKind; // transaction kind of the cancelled slip across the red-slip steps
    QString m_printFunction = QStringLiteral("D040");
};

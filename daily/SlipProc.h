#pragma once
// TSlipProc: what every slip logic object does, for any slip kind.
//
// A slip logic object (TD040Proc for sales slips, and the estimate, order and
// deposit logic objects after it) keeps the slip being edited as an item
// buffer of texts in the shape of its kind (slip::Kind: header items, then
// lines of items; the kind's tables give the item code of every position,
// there is no second copy of them here), a second buffer and a backup, and
// works through the kind's business object (the slip engine), which holds
// every rule: amounts, tax, signs of returns and discounts, the customer's
// tax handling, totals, numbering, stock. Window and logic exchange values by
// item code (GetData / SetData) and every change is committed at once
// (SetField); nothing here computes an amount. The footer's figures (sums,
// cost and margins of what the engine computed) are worked out here too
// (SlipProcFoot.cpp): the window only shows them.
//
// This class also reads and moves over the kind's slips (keyset navigation
// through slipnav::Navigator, structured conditions with bound values), reads
// and saves the user's function settings in the slots of the kind's settings
// block (the sort setting orders the navigation), tells empty lines by the
// kind's empty-line items, and answers the look-ups every slip window needs:
// item digits, class work codes, item names, dates as the company shows
// them, the tax-rate table (SlipProc.cpp), names of masters
// (SlipProcLook.cpp), and the master, tax, company and product readers
// (SlipLook.cpp). Copies from other slips use the copy tables of SlipCopy.h.
//
// Results follow the windows' conventions: ok results are 1 / 0 with an
// error text (message codes joined by ";", "[SQLEXCEPT]..." for a failure of
// the class library); SetField answers 0 / -1. No widget header is included.

#include "base/CDecimal.h"
#include "daily/SlipNav.h"
#include "platform/win/WinTypes.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

class TProcHpr;
class TSlipEngine;
class TqcomGeneralHelper;
class TqcomShhn;
class TStdFunc;
class TqcomUserKinouStt;

struct StCMP;

namespace slip
{
struct Kind;
struct SettingsBlock;
}

namespace slipcopy
{
class Sources;
}

// One row of the tax-rate table of a slip window (ten rows).
struct StTaxTable {
    int iTaxRateKbCd = 0;
    QString cTaxKbNm;
    int iTaxRateKaiseiKshDay = 0;
    int iTaxRateKaiseiShryDay = 0; // 0 in the table is read as 21001231
    double mTaxRate = 0; // as stored: a fraction (0.08)
};

class TSlipProc
{
public:
    static constexpr int kTaxTableRows = 10;
    static constexpr int kKinouSttSlots = 40; // slip::SettingsBlock::kSlots

    using ItemBuffer = QStringList;

    TSlipProc(const slip::Kind &kind, HWND owner);
    virtual ~TSlipProc();

    TSlipProc(const TSlipProc &) = delete;
    TSlipProc &operator=(const TSlipProc &) = delete;

    const slip::Kind &kind() const { return m_kind; }
    // The kind as the business object stores it: kind(), or the edition's
    // variant of it (the consumer estimate's columns).
    const slip::Kind &storedKind() const;
    int headCount() const;
    int lineItems() const;
    int maxLines() const;
    int slotCount() const;

    // --- Item buffer (positions and codes from the kind's tables)
    long GetHeadKmkCd(int index) const;
    long GetMeisaiKmkCd(int index) const;
    // 1-based position of the first entry with the code; 0 when absent.
    int GetHeadIndex(long code) const;
    int GetMeisaiIndex(long code) const;
    QString GetHeadData(int index) const;
    void SetHeadData(int index, const QString &text);
    QString GetMeisaiData(int row, int index) const;
    void SetMeisaiData(int row, int index, const QString &text);
    // flag 0: a header item (row ignored), otherwise a detail item of the row.
    QString GetData(long code, short flag, long row) const;
    void SetData(long code, short flag, long row, const QString &text);
    // Slot by slot; a null source slot leaves a null destination slot.
    void CopyData(ItemBuffer &dst, const ItemBuffer &src);
    // Line numbers "1" .. "n" into the line-number item; -1 takes n from 2036.
    void SetMeisaiGyouNo(int count);

    ItemBuffer &WorkBuffer() { return m_work; }
    ItemBuffer &SecondBuffer() { return m_second; }
    const ItemBuffer &WorkBuffer() const { return m_work; }

    // The slots the last business-object call changed (header and line
    // positions as buffer slots, in ascending order): the window repaints these.
    const QList<int> &ChangedSlots() const { return m_changed; }

    // --- Commits (0 success, -1 refused with the error text)
    long SetField(long code, short flag, QString &errText, short copyFlag, long row, const QString &text,
        long slipMode);
    // 1 passed, 0 refused.
    short CheckMeisaiRow(long slipMode, long line, QString &errText);
    short SetAllData(long newFlag, QString &errText);

    // --- Reading, saving, deleting (1 without messages, 0 with the error text)
    short NewDnpy(QString &errText);
    short ReadDnpy(long edp, QString &errText);
    short HozonNew(short checkPass, QString &errText);
    short HozonUpd(short checkPass, QString &errText);
    short DeleteDnpy(short checkPass, QString &errText);

    static bool HasErrMsg(const QString &sError);
    void BackupData();
    void RestoreData(long mode);

    // --- Line operations on the buffer; each hands the whole buffer over
    // (SetAllData) and answers 1 when the business object took it, else 0
    // with the error text. The window restores the backup on a refusal.
    // Inserts an empty line at row (the last line falls off).
    short InsertRow(int row, long mode, QString &errText);
    short DeleteRow(int row, long mode, QString &errText);
    // One-line clipboard: every slot of the line but the kind's ClipSkips.
    void CopyRow(int row);
    void ClearClipItem(int pos);
    short PasteRow(int row, long mode, QString &errText);
    // Line positions a copied line never takes (order links and the like).
    virtual bool ClipSkips(int) const { return false; }
    // The line position without item code that links a line to its order
    // (emptied with the order reference); -1: the kind has none.
    virtual int OrderLinkSlot() const { return -1; }
    // The number of lines (item 2036).
    int LineCount() const;

    // --- Slips of the kind: condition, count, keyset moves
    // The sort order (the kind's sort setting) and the condition (empty: all slips).
    void SetNavOrder(slipnav::Order order) { m_nav.setOrder(order); }
    void SetSearchCondition(const slipnav::Condition &c) { m_search = c; }
    // Takes the condition (the search condition in search mode, else all
    // slips) and counts its slips. 1 / 0 with the error text.
    short GetDnpyCount(long &count, short searchMode, QString &errText);
    // Move keys: the key of the neighbour in the order (in/out). 1 / 0; at the
    // end of the slips errText is "0-0-Z000N_READ_EOF".
    short MoveNextKey(long &edp, QString &number, QString &errText, long &date);
    short MovePrevKey(long &edp, QString &number, QString &errText, long &date);
    // No slip at all counts as done (the key stays).
    short MoveLastKey(long &edp, QString &number, QString &errText, long &date);
    short MovePosKey(long &edp, QString &number, QString &errText, long &date);
    // Whether a neighbour exists; its number for the question text.
    short GetNextKey(long edp, const QString &number, QString &nextNumber, long date);
    short GetPrevKey(long edp, const QString &number, QString &prevNumber, long date);
    bool ExistDnpy(long edp);
    bool ReadDnpyKey(long edp);
    // True when a slip carries the number; count (2: several), edp when one.
    bool SearchDenNo(const QString &number, long &count, long &edp);
    const slipnav::Navigator &Navigator() const { return m_nav; }

    // --- Settings and user
    short GetUserInfo(long &number, QString &name, QString &errText);
    short ReadKinouStt(QString &errText);
    short HozonKinouStt(short checkFlag, QString &errText);
    // By setting code, through the kind's settings table; a setting the
    // kind has not reads as empty and is not written.
    void GetKinouStt(long code, QString &text) const;
    void SetKinouStt(long code, const QString &text);
    // The setting code of a block slot (the settings object's error
    // positions); -1 for a slot that holds none.
    long GetKinouSttItem(int slot) const;
    const slip::SettingsBlock &Settings() const { return m_settings; }
    void SetLastSavedDate(const QString &ymd);

    // --- Small look-ups
    // The rows of tax group 1 (at most ten); names gets the class names.
    short ReadTaxTable(QStringList *names, QList<StTaxTable> &table, QString &errText);
    // Display width of an item (room for separators), digits and decimals; -1 on failure.
    int GetKetaSu(long code, int &digits, int &decimals);
    short GetSgyCd(long itemCode, const QString &value);
    short GetKoteiKbnCd(long itemCode, long work);
    QString GetKmkNm(long code);
    void FormatDate(const QString &ymd, QString &out);
    int GetArariDecKetaSu() const { return m_decKeta2031; }
    int GetSuuryoDecKetaSu() const { return m_decKeta2014; }

    // --- Names and facts the display shows (empty / -1 when not found;
    // codes are formatted as their masters store them and bound)
    QString GetTntshNm(const QString &code);
    QString GetMstKbnNm(long item, const QString &code);
    QString GetHssskNm(const QString &code);
    QString GetSoukoNm(const QString &code);
    // iItkKykKb and iTkskShmCd of a customer (-1 when not found) and its memo.
    void GetTkskMemo(const QString &code, int &itkKykKb, int &shmCd, QString *memo);
    struct ShhnInfo {
        bool found = false;
        int iHnbIriSu = 0, iKsnshkCd = 0, iKsnshkKb = 0;
        int iKikkKtbnShyKb = 0, iColorShyKb = 0, iSizeShyKb = 0, iZaikoKnrUm = 0;
    };
    ShhnInfo GetShhnInfo(const QString &code);
    // The customer's own figure of a product (EDP numbers as texts): kind 2
    // the customer's product code, 3 sales price, 4 price rate. False when
    // none is stored or it cannot be read (errText then says why).
    bool ReadTkskbtsShhnTnk(
        const QString &tksk, const QString &shhn, QString &errText, QString &value, short kind);
    // Stock of the product of a line (over all warehouses, or one); the
    // empty text when it cannot be read (never a stock of 0 for a failure).
    QString GetZaikoSu(int row, QString &errText, bool perWarehouse, const QString &warehouse);

    // The consumer edition (edition code "4"): the customer code is a consumer
    // of Kkyak (code kind 14) and the staff code a class of item 18024; the
    // name look-ups and FormatSqlCd follow it. Off unless a kind's logic
    // object says otherwise.
    virtual bool ConsumerEdition() const { return false; }

    // --- Footer figures (SlipProcFoot.cpp). Each throws _CDecimal's range
    // error for a figure beyond the decimals' range; a rate is nullopt where
    // its base is within ±0.1.
    // Cost (2027): unit cost × quantity of the product and return lines,
    // each rounded to whole units by the company's sales rounding with the
    // decimals' own modes (round-up decides by the first decimal only); a
    // code other than 1-3 leaves it unrounded.
    _CDecimal FootCost();
    // Amounts (2029): with tax added, with tax included and without tax.
    _CDecimal FootAmounts() const;
    // Tax (2016 as shown): added tax and tax lines.
    _CDecimal FootTax() const;
    // Gross margin in percent (2035): profit 2028 over the amounts less contained tax.
    std::optional<_CDecimal> FootMarginRate() const;
    // Gross margin of a line in percent (2030), of line kind (work code)
    // kind and tax handling taxKb: profit 2031 over its amount (less
    // contained tax).
    std::optional<_CDecimal> LineMarginRate(int row, int kind, int taxKb) const;

    // --- Master, tax and own-company readers (SlipLook.cpp; key kind 0 EDP
    // number, 1 code; false / empty / 0 when not found)
    bool ReadTksk(short keyKind, const QString &key, short column, QString &value, QString &errText);
    bool ReadHsssk(short keyKind, const QString &key, short column, QString &value, QString &errText);
    bool ReadTntsh(short keyKind, const QString &key, short column, QString &value, QString &errText);
    bool ReadShhn(short keyKind, const QString &key, short column, QString &value, QString &errText);
    QString GetFormatedCd(const QString &code, int kind, bool quote);
    // The code as stored for the item's code kind (" " for an empty code); quotes
    // doubled with the flag (for texts, never for our statements, which bind).
    QString FormatSqlCd(const QString &code, long itemCode, QString &out, bool quote);
    bool ChkKoteiKbn(short kind, const QString &value, short subKind, QString &name, QString &message);
    // The whole percent of a tax class's rate; 0 when not found.
    short ReadTaxRate(short taxClass, QString &errText);
    QString ReadJshKouza(short kind, long &accountEdp, QString &errText);
    // False when the own-company record could not be read.
    [[nodiscard]] bool GetCmpData(StCMP &rec);
    // The company's rounding code (0 when empty); -1 with the error text when
    // it cannot be read.
    [[nodiscard]] long ReadHnbHsSyr(QString *errText = nullptr);
    // kind 0 sales (the customer's tax handling first), else purchases.
    QString GetTaxKb(short kind, const QString &productCode, const QString &customerCode);
    bool ReadSoukoZaikoFlag();
    long GetSoukoEDPNo(const QString &code);
    // Whether the kind's numbering offers a number for a new slip.
    bool CanGetNewCode();
    static long ReadVisitorFlag();

    // --- Products (the set-product reader keeps its block for the expansion)
    short ReadShhnObj(const QString &code, long &lineCount, QString &errText);
    // 1 for a set product.
    short GetShhnShbts(const QString &code);
    void GetShhnIrisu(const QString &code, long &salesPack, long &formula, long &purchasePack);
    long GetShhnEDPNo(const QString &code);
    long GetTkskEDPNo(const QString &code);
    QString GetShhnNm(const QString &code);
    long GetKsnshkKb(long formula);

    // --- Numbers of the grid as the item's decimals give them (user's, else the item master's)
    int GetItemDecKetaSu(long code);
    // Equal as values of the item (never cut to fewer places than the item has).
    bool IsSameNumber(long code, const QString &a, const QString &b);

    // --- Set products (SlipProcOkimari.cpp): the product read by ReadShhnObj
    // expanded over line row (and the lines after it moved down): step 0
    // expands and checks every component line, step s checks from component
    // s - 1 on. A refusal answers the step that goes on after it (the refused
    // component + 2) with errText; 0 when done. Accepted messages are never
    // asked again. The expanded lines must end at line 99 ("1000N_MEISAI_99_OVER").
    int GetOkmrShhn(long sets, int row, int step, QString &errText, int mode);
    // Line r from component c of the product read last, sets sets, line kind kind.
    void SetOkmrShhnLine(int r, int c, long sets, const QString &kind);
    // Commits the quantity (1087) of a line as the buffer holds it: 1 / 0.
    short CheckOkmrShhnLine(int row, int mode, QString &errText);
    // Component lines of the product read last.
    int OkmrShhnCount() const;
    // The line items the components' free texts go to (slots 17 on), in order.
    virtual QList<long> OkmrFreeItems() const { return {}; }

    // --- Preset records of the sales and order slips (SlipProcOkimari.cpp):
    // 53 header slots, then 99 lines of 38 slots (a line marker, then the
    // line's items from slot 2 on). Slot 0 and every line marker hold the
    // slip kind; slot 50 the line count.
    struct PresetSlot {
        int slot;
        long item;
    };
    struct PresetLayout {
        const char *kind;
        const PresetSlot *head;
        int headCount;
        const long *line;
        int lineCount;
    };
    static constexpr int kPresetRecordHead = 53;
    static constexpr int kPresetRecordLine = 38;
    static constexpr int kPresetRecordSlots = kPresetRecordHead + kPresetRecordLine * 99;
    // The slip into a record of the layout: slot 0, the layout's header
    // slots and, for each of the slip's lines, its marker and item slots;
    // every other slot keeps what the record held (a short record grows).
    void MakePresetRecord(QStringList &record, const PresetLayout &layout);
    // Lays a record over the slip: stage 0 commits the customer (slot 7)
    // and answers 1, stage 1 the billing customer (slot 13) and answers 2,
    // stage 2 lays the header and the lines (presetLaid after each) and
    // hands the buffer over: 0, or 3 with errText when refused; a record of
    // more than 99 lines is refused before anything of it is laid over.
    int PastePresetRecord(
        const QStringList &record, const PresetLayout &layout, int mode, int stage, QString &errText);
    // Commits a buffer position that has no item code (0 / -1), as a copied item.
    short SetFieldAt(int index, short detail, QString &errText, int line, int mode);

    // --- Copies from other slips (F7; SlipProcCopy.cpp)
    // Source kinds of the search dialog's copy (slipcopy::Source).
    enum CopySource { SrcMtsmr = 0, SrcJchDnpy = 1, SrcUrgDnpy = 2, SrcHtchDnpy = 4, SrcShirDnpy = 5 };
    // The source is read by its EDP number through its own business object
    // into a block of its own (step 0); the kind's copySteps take it over
    // from step 1. The answer is 0 when complete (the source's reader is
    // released then), 1 when the source could not be read, else the step to
    // go on with; errText holds the step's message; -1 for a source kind not
    // known. Nothing is saved and the source is never written; undoing a
    // stopped copy is the window's RestoreData.
    [[nodiscard]] int CopyFrom(
        int source, short range, long sourceNo, int mode, QString &errText, short startStep);
    [[nodiscard]] int CopyFromMtsmr(short range, long sourceNo, int mode, QString &errText, short startStep)
    {
        return CopyFrom(SrcMtsmr, range, sourceNo, mode, errText, startStep);
    }
    [[nodiscard]] int CopyFromJchDnpy(short range, long sourceNo, int mode, QString &errText, short startStep)
    {
        return CopyFrom(SrcJchDnpy, range, sourceNo, mode, errText, startStep);
    }
    [[nodiscard]] int CopyFromUrgDnpy(short range, long sourceNo, int mode, QString &errText, short startStep)
    {
        return CopyFrom(SrcUrgDnpy, range, sourceNo, mode, errText, startStep);
    }
    [[nodiscard]] int CopyFromHtchDnpy(short range, long sourceNo, int mode, QString &errText, short startStep)
    {
        return CopyFrom(SrcHtchDnpy, range, sourceNo, mode, errText, startStep);
    }
    [[nodiscard]] int CopyFromShirDnpy(short range, long sourceNo, int mode, QString &errText, short startStep)
    {
        return CopyFrom(SrcShirDnpy, range, sourceNo, mode, errText, startStep);
    }

    // --- Blank lines and slip key
    // 1 when the line holds nothing but its line kind (and what a new line
    // gets: the customer's tax handling, zero amounts), by the kind's
    // empty-line items. The customer's tax handling is read once per
    // customer code, not per line.
    int IsEmptyRow(int row);
    void DropEmptyLastRow();
    int IsNextRowNebiki(int row);
    // 1 when line row + 1 is in use (below 2036) and its line kind has the work code.
    int IsNextRowOfWork(int row, int work);
    bool GetHozonKey(long &edp, long &day, QString &number) const;

protected:
    // After a preset record's header (row -1) or a line of it was laid over the slip.
    virtual void presetLaid(int row) { (void)row; }
    // The steps of a copy after the read: the source's kind and block (the
    // kind may cut a text of the block in place) from startStep on; 0 when
    // complete, else the step to go on with. A kind without copies answers -1.
    virtual int copySteps(const slip::Kind &src, QStringList &block, long sourceNo, short range, int mode,
        QString &errText, short startStep);
    // The readers of the copy sources, made on first use.
    slipcopy::Sources &copySources();
    void releaseCopySources();
    // A header item committed as copied (master values fill only empty items).
    bool CommitCopied(long code, int mode, QString &errText);
    // A line item committed on the way; a refusal is only logged.
    void CommitLogged(long code, long row, short copyFlag, int mode);
    // Creates the reader, reads the user's decimals, empties the buffers.
    void initBase(TSlipEngine *engine);
    short businessCall(long ctrl, long sub, long row, long field, QString &errText);
    // Closes the business object's read cursors before another slip.
    void closeCursors();
    // The documents of the three buffers dropped (the derived destructor,
    // while the business object still exists).
    void releaseDocuments();
    int customerTaxKb();

    const slip::Kind &m_kind;
    const slip::SettingsBlock &m_settings;
    HWND m_owner = 0;
    TSlipEngine *m_engine = nullptr; // the kind's business object, owned by the derived class
    std::unique_ptr<TStdFunc> m_stdFunc;
    std::unique_ptr<TProcHpr> m_procHpr;
    std::unique_ptr<TqcomUserKinouStt> m_kinouSttObj;
    ItemBuffer m_work;
    ItemBuffer m_second;
    ItemBuffer m_backup;
    QStringList m_clipLine;
    QStringList m_kinouSttBlock;
    std::unique_ptr<TqcomGeneralHelper> m_general;
    std::unique_ptr<TqcomGeneralHelper> m_kouza; // bank-account cursor, null while closed
    std::unique_ptr<TqcomShhn> m_shhn;
    QStringList m_shhnBlock;
    QHash<long, int> m_itemDecimals;
    QString m_shhnNm;
    int m_decKeta2031 = 0;
    int m_decKeta2014 = 0;

private:
    _CDecimal headValue(long code) const;
    short moveKey(slipnav::Dir dir, long &edp, QString &number, QString &errText, long &date);

    slipnav::Navigator m_nav;
    slipnav::Condition m_search;
    std::unique_ptr<slipcopy::Sources> m_copySources;
    QList<int> m_changed;
    QString m_taxKbCustomer; // customer code of the cached tax handling
    int m_taxKb = 6;
    bool m_taxKbRead = false;
    std::optional<int> m_costRounding; // the company's sales rounding code, read once
};

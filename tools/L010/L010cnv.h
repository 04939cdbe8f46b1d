#pragma once
// The converter of a conversion run: reads the old record files of the work
// folder and writes their records into the new company database, which is
// the current login's database while it runs.
//
// Execute runs the steps in their fixed order. A step fails at once on a
// record file that is missing, of another tag or of the wrong size (the
// file's tag goes to the error tag); a record refused by the database is
// counted and logged (TL010Log) and the step goes on. The progress counter
// runs 1..100 and starts again; after each record and each marked step the
// operator's cancel request is polled, and a confirmed cancel ends the run
// with 999 at once. The caller removes the new database after anything but
// a completed run, so a step never has to undo what earlier steps wrote.
// The cancel question never waits inside a transaction: a request seen in
// a step stops the step, which is rolled back, and is asked then; after a
// No the step runs again from its start (its log lines and counts undone).

#include "tools/L010/L010bti.h"
#include "tools/L010/L010log.h"

#include <QSqlDatabase>
#include <QString>

#include <QHash>
#include <QList>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

class DbPreparedWrite;
class DbTransaction;
class QSqlQuery;
class TSlipEngine;

// Rows of one prepared statement written under one savepoint for a chunk of
// rows rather than one a row (on the server a failed statement spoils the
// transaction until a savepoint is rolled back). A refused row rolls its
// chunk back, the chunk's rows before it are written again, and the chunk
// goes on after it: every row but the refused ones stays written.
class TL010ChunkedWrite
{
public:
    TL010ChunkedWrite(QSqlDatabase db, DbPreparedWrite *write, int chunkRows = 1000);
    ~TL010ChunkedWrite();
    TL010ChunkedWrite(const TL010ChunkedWrite &) = delete;
    TL010ChunkedWrite &operator=(const TL010ChunkedWrite &) = delete;

    enum Result { Written, Refused, Failed };
    // Written; Refused with the statement's text (the row left nothing);
    // Failed with the reason when the chunk could not be put back.
    [[nodiscard]] Result write(const QVariantList &row, QString *error);
    // Releases the last chunk's savepoint; false with the reason.
    [[nodiscard]] bool finish(QString *error);

private:
    bool run(const QVariantList &row);
    bool begin(QString *error);

    QSqlDatabase m_db;
    DbPreparedWrite *m_write;
    int m_chunkRows;
    std::unique_ptr<DbTransaction> m_chunk;
    QList<QVariantList> m_written; // the open chunk's rows
};

// Progress and cancel of a run: the wait window, or a fake in tests.
class TL010Progress
{
public:
    virtual ~TL010Progress() = default;
    virtual void DispMessage(const QString &text) = 0;
    virtual void DispScale(int value) = 0;
    // Polled after each record and step: true when the operator asked to
    // stop (the wait window's Cancel). Shows nothing: a transaction may be open.
    virtual bool CheckCancel(const QString &waitText) = 0;
    // Asks whether to stop after a request (the wait text of the running
    // step is shown with the question); never called inside a transaction.
    // True: stop. Without a question to ask, a request stops the run.
    virtual bool ConfirmCancel(const QString &waitText)
    {
        (void)waitText;
        return true;
    }
};

// One entry of the product list: what the slip steps need of a converted
// product (the first entry of a code wins).
struct L010ShhnData {
    QString code; // as saved (quotes replaced)
    double packing = 0; // packing quantity in hundredths, as read
    QString name; // the name as saved
    QString suffix; // "(12入)", "(12.50入)"; empty without a packing quantity
};

// What the run knows of the source and the program.
struct TL010Context {
    QString companyName1;
    QString companyName2;
    qint16 fiscalYear = 0;
    int edition = 1; // 2: the sales-only edition
    bool reservedSlips = false; // the option byte
    QString logPath; // "CONVERR.TXT" in the user folder
};

class TL010Cnv
{
public:
    enum Result { Ok = 0, Cancelled = 999, Failed = -1 };

    TL010Cnv(const TL010Context &context, TL010Progress *progress);
    virtual ~TL010Cnv();

    TL010Cnv(const TL010Cnv &) = delete;
    TL010Cnv &operator=(const TL010Cnv &) = delete;

    // Runs every step; the summaries are those of the log (Part of the run's
    // result: a non-empty error summary means records were refused).
    [[nodiscard]] virtual int Execute(const QString &workFolder, QString *convertedSummary,
        QString *errorSummary, QString *errorText, QString *errorTag);

    TL010Log &Log() { return m_log; }
    int ProgressCounter() const { return m_progressCounter; }

    // --- Shared operations ---
    // Advances the progress counter and polls the cancel request; true when the run is to stop.
    [[nodiscard]] bool Advance(const QString &waitText);

    // Advances the progress counter without a poll.
    void AdvanceScale();

    using RecordFn = std::function<void(const l010::BtiRecord &record, const QString &where)>;
    // How fn writes a record: any statements (under a savepoint a record), or
    // in chunks of its own which undo a refused record themselves (one row
    // through a TL010ChunkedWrite as its last step, or ReadSlips).
    enum RecordWrites { SeveralWrites, OwnChunks };
    // The read loop of a record file: every record handed to fn (which counts
    // what it converts) and followed by Advance. Ok, Cancelled, or Failed with the file's tag in
    // *errorTag and the reason in *errorText.
    [[nodiscard]] int ReadFile(const QString &fileName, const QString &waitText, const RecordFn &fn,
        QString *errorText, QString *errorTag, RecordWrites writes = SeveralWrites);

    // Kind of an old index text: 1 it begins with kana (the kana index), 0 a
    // valid index key (up to 5 letters or digits), -1 empty or neither.
    static int ChkIKeyKind(const QString &text);
    // Postal code of its two old parts: "%03d", "%03d-%02d" (a second part
    // of two characters) or "%03d-%04d"; a part that is no number counts 0.
    static QString FmtPostNo2(const QString &first, const QString &second);
    // The closing day of the company record's closing-day code (0 for none).
    static int ShmDay(quint16 code);
    // Department code of an old department number for the company's level count:
    // two levels "%2d%2d" of n / 10 and n % 10, one level "%d", else empty.
    static QString FmtBmnCd(int levels, int number);
    // Staff code of an old staff number: two levels "%d%d%02d" (upper and
    // lower department digits, staff), one level "%2d%02d", else "%d".
    static QString FmtTntshCd(int levels, int number);
    // The company's department level count (JshInfo.iBmnKaisouSu), 0 when it cannot be read.
    int GetBmnKaisouSu();
    // An old text with every apostrophe replaced by a double quote.
    static QString ReplaceQuote(const QString &text);
    // The product-list entry of a code (the first one converted); false when none.
    bool FindShhn(const QString &code, L010ShhnData *out) const;
    const QList<L010ShhnData> &ProductList() const { return m_products; }
    // Name and packing suffix of an old product: the name with "(f入)" or
    // "(f.gg入)" appended while that fits 40 bytes, else the plain name.
    static void ShhnName(const QString &name, double packing, QString *decorated, QString *suffix);

    // --- Steps ---
    // Departments: the upper departments (two levels), then the departments.
    [[nodiscard]] int CnvBmn(QString *errorText, QString *errorTag);
    // Banks and branches; a branch finds its bank by code in the whole bank
    // file (a branch whose bank is missing is refused, never paired with
    // another bank's record).
    [[nodiscard]] int CnvBank(QString *errorText, QString *errorTag);
    // Master classifications of one of COMTYPE, CLNTTYPE, LAYTYPE and PLAN:
    // a class already converted under its item code and old code is updated,
    // any other is added.
    [[nodiscard]] int CnvMstKbn(const QString &fileName, QString *errorText, QString *errorTag);
    // Staff, with the department their number carries.
    [[nodiscard]] int CnvTntsh(QString *errorText, QString *errorTag);
    // Remark texts under the item of their old category, added or updated.
    [[nodiscard]] int CnvTky(QString *errorText, QString *errorTag);
    // Tax rates of group 1 from the company record's rate table. The new
    // company's own rates stay as they are, each with its own dates (the
    // reduced rate included); an old rate the company does not know is added
    // as a class of its own with the old dates.
    [[nodiscard]] int CnvTax(QString *errorText, QString *errorTag);
    // Products of COMMODIT; every record read gets its product-list entry.
    // The template's sample products are removed first.
    [[nodiscard]] int CnvShhn(QString *errorText, QString *errorTag);
    // Names of the custom items 13041..13055 from ORIGINAL, then the use
    // flag of the items that go with them.
    [[nodiscard]] int CnvKmk(QString *errorText, QString *errorTag);
    // Sets the use flag (first) and the second setting (second, -1 leaves
    // it) of the items first..last; an item of AdjKmkFlag's list keeps 0.
    [[nodiscard]] bool CnvKmkTable(int first, int last, int s1, int s2, QString *errorText);
    static int AdjKmkFlag(int itemCode, int value);
    // The own bank accounts 1 and 2 of the company record, by bank and branch
    // code (the first bank or branch when the code is not there); the
    // amount groups of the branch's own record, none when it has none.
    [[nodiscard]] int CnvJshKouza(QString *errorText, QString *errorTag);
    // Customers of CLNTBASE with CLNTSEL, suppliers of LAYBASE with LAY: the
    // template's sample customers give way; a closing day the company has
    // no group for gets one; a code converted twice is refused.
    [[nodiscard]] int CnvTksk(QString *errorText, QString *errorTag);
    [[nodiscard]] int CnvShirsk(QString *errorText, QString *errorTag);
    // Sales slips of S_SLIPHD and S_SLIP through the sales-slip object: pass
    // 0 the ordinary slips, pass 1 those referring to an earlier slip.
    // Reserved sales and slips without lines are not converted; a slip of
    // more than 99 lines is refused.
    [[nodiscard]] int CnvUrgDnpy(int pass, QString *errorText, QString *errorTag);
    // Purchase slips of L_SLIPHD and L_SLIP through the purchase-slip object:
    // pass 0 the ordinary slips, pass 1 those referring to an earlier slip.
    // Slips without lines are not converted; more than 99 lines are refused.
    [[nodiscard]] int CnvShirDnpy(int pass, QString *errorText, QString *errorTag);
    // Payment slips of H_SLIPHD and H_SLIP through the payment-slip object.
    [[nodiscard]] int CnvShharDnpy(QString *errorText, QString *errorTag);
    // Stock transfers of Z_SLIPHD and Z_SLIP through the transfer object,
    // after the transfers the new database holds were deleted through it.
    // Slips without lines are not converted; more than 99 lines are refused.
    [[nodiscard]] int CnvZaikoFrkDnpy(QString *errorText, QString *errorTag);
    // Standing slips of F_SLIPHD and F_SLIP as stored presets of the order
    // (class 3) or sales slips; a header takes the lines of its number that
    // follow, the first line of another number stays for its header.
    [[nodiscard]] int CnvOkmrDnpy(QString *errorText, QString *errorTag);
    // The operator's postal-code texts of POSTCODE over the template's
    // dictionary rows of the same code, one row per record in row order;
    // records beyond the rows of a code are passed over. Adds no rows.
    [[nodiscard]] int CnvPostNo(QString *errorText, QString *errorTag);
    // "nnn-nnnn" of a seven-digit postal code.
    static QString FmtPostNo(qint64 number);
    // The reserved sales slips (kind 3) of S_SLIPHD as order-received slips.
    [[nodiscard]] int CnvJchDnpy(QString *errorText, QString *errorTag);
    // Estimates of ESTIHD and ESTIMATE, deposit slips of R_SLIPHD and R_SLIP,
    // through their slip objects; a slip without lines leaves no trace.
    [[nodiscard]] int CnvMtsmr(QString *errorText, QString *errorTag);
    [[nodiscard]] int CnvNyknDnpy(QString *errorText, QString *errorTag);
    // Ship-to addresses of SEND, each under the customer of its second code.
    [[nodiscard]] int CnvHsssk(QString *errorText, QString *errorTag);
    // Customer (UNITPRIC) or supplier (UNITPRIL) prices of converted partners and products.
    [[nodiscard]] int CnvPartnerPrices(bool suppliers, QString *errorText, QString *errorTag);
    // The old closing balances of CLNTSUM (customers) or LAYSUM (suppliers)
    // as each partner's first billing or payment cutoff.
    [[nodiscard]] int CnvCutoffs(bool suppliers, QString *errorText, QString *errorTag);
    // The kana index and index key of a partner's search key (the kana name's
    // first five bytes give the kana index of a search key that is a key).
    struct SearchKey {
        QString kana = QString(QLatin1String("")); // never NULL in the database
        QString key = QString(QLatin1String(""));
    };
    static SearchKey SearchKeyOf(const QString &key, const QString &kanaName);
    // What the settings of the new company follow from the old company record.
    struct CompanyFlags {
        int edition = 1; // 1 but in the sales-only edition
        int g = 0; // the old record's byte 240 is not 0
        int h = 0; // v is not 0
        int v = 0; // the old record's byte 250 minus 1 (modulo 256)
    };
    // Function use flags by the edition (a function the company lacks is passed over).
    void UpdSyoriUseFlg(const CompanyFlags &flags);
    // The 28 item-table runs.
    void RunKmkTables(const CompanyFlags &flags);
    // Use flags of the fixed classifications, adjusted by v.
    void UpdKoteiKbnUse(const CompanyFlags &flags);
    // The printed forms of the own company shown.
    [[nodiscard]] bool UpdReportHyj(QString *errorText);
    // The "その他" captions of the sales-only edition.
    [[nodiscard]] bool UpdAffairCaption(QString *errorText);
    // Closing group 0 of customers and of suppliers, when missing.
    [[nodiscard]] bool CnvTkskShmGrp(QString *errorText);
    [[nodiscard]] bool CnvShirskShmGrp(QString *errorText);

protected:
    struct StepDef;
    [[nodiscard]] int RunStep(const StepDef &step, QString *errorText, QString *errorTag);
    [[nodiscard]] bool AddClosingGroup(const QString &table, const QString &codeColumn,
        const QString &nameColumn, const QString &name, const QString &label, QString *errorText);
    QSqlDatabase Db(QString *errorText);

    int StepCompany(QString *errorText, QString *errorTag);
    int StepBmn(QString *errorText, QString *errorTag);
    int StepBank(QString *errorText, QString *errorTag);
    int StepMstKbn(QString *errorText, QString *errorTag);
    int StepTntsh(QString *errorText, QString *errorTag);
    int StepTky(QString *errorText, QString *errorTag);
    int CnvSectionFile(const QString &fileName, int levels, QString *errorText, QString *errorTag);
    // Records a refused record: counted and logged; its writes are undone.
    void Refuse(const QString &label, const QString &key, const QString &errorText);
    // One write of a record that may be refused on its own (a tax entry, an
    // item name, an account): a savepoint of its own; write returns the
    // refusal text or empty. False when refused (counted and logged).
    bool SavePart(const QString &label, const QString &key, const std::function<QString()> &write);
    // The next internal number of a master table (its primary key).
    static bool NextEdpNo(
        QSqlDatabase db, const QString &table, const QString &column, int *no, QString *error);
    // The refusal text for the first of the fields that is not CP932, else
    // empty; the texts go to out in the order of the fields.
    static QString BadTexts(
        const l010::BtiRecord &rec, std::initializer_list<std::pair<int, int>> fields, QList<QString *> out);
    // A money value of the file as a business object takes it ("1200", "12.5"); false as MoneyValue.
    static bool MoneyText(double value, QString *out);
    // A money value of the file bound for a NUMERIC(19,4) column; false when
    // it is not a finite number within the column's range.
    static bool MoneyValue(double value, QVariant *out);
    // The value rounded to four places, as whole units and ten-thousandths of
    // the same sign; false as MoneyValue.
    static bool MoneyParts(double value, qint64 *whole, qint64 *fraction);
    // What the partner steps need of the company.
    struct PartnerSettings {
        int keitai = 0; // the main transaction kind
        int taxCalc = 0; // tax computed per line, slip or bill
        int levels = 0; // department levels (staff codes)
        QHash<QString, int> staff; // staff code -> internal number
    };
    bool PartnerContext(
        const QString &keitaiColumn, const QString &taxColumn, PartnerSettings *out, QString *errorText);
    bool EnsureClosingGroup(
        const QString &table, const QString &codeColumn, const QString &nameColumn, int day, QString *error);
    // The read loop over a base file and the settings file read in step with
    // it; a settings file with fewer records fails the step with its tag.
    [[nodiscard]] int ReadPairs(const QString &baseFile, const QString &secondFile, const QString &waitText,
        const std::function<void(const l010::BtiRecord &, const l010::BtiRecord &)> &fn, QString *errorText,
        QString *errorTag);
    int StepTksk(QString *errorText, QString *errorTag);
    int StepHsssk(QString *errorText, QString *errorTag);
    int StepUrgDnpy(QString *errorText, QString *errorTag);
    int StepSkySmkr(QString *errorText, QString *errorTag);
    int StepShharShmkr(QString *errorText, QString *errorTag);
    int StepMtsmr(QString *errorText, QString *errorTag);
    int StepJchDnpy(QString *errorText, QString *errorTag);
    int StepShirDnpy(QString *errorText, QString *errorTag);
    int StepShharDnpy(QString *errorText, QString *errorTag);
    int StepOkmrDnpy(QString *errorText, QString *errorTag);
    int StepZaikoFrkDnpy(QString *errorText, QString *errorTag);
    int StepPostNo(QString *errorText, QString *errorTag);
    // Every row of a statement a step reads before its records; false with
    // the step's tag when the statement fails.
    static bool ReadRows(QSqlDatabase db, const QString &sql, const QString &tag,
        const std::function<void(const QSqlQuery &)> &row, QString *errorText, QString *errorTag);
    // The name of a converted product with its packing suffix appended while
    // the two stay shorter than 40 bytes; false when nothing was appended.
    bool Decorated(const QString &code, QString *name) const;
    int StepNyknDnpy(QString *errorText, QString *errorTag);
    // The read loop of a slip file and its line file: the lines of each
    // header follow it in the line file, read (and dropped with a slip that
    // is passed over) in file order; a line file that ends early fails the
    // step with its tag. The slip object's counters are held for the run
    // (TSlipEngine::holdCounters) and written back when it ends well. The
    // slips go in chunks of a savepoint each: a refused slip rolls its chunk
    // back and the chunk's slips before it are saved again (fn is called
    // again for them, with the same records).
    [[nodiscard]] int ReadSlips(TSlipEngine &bo, const QString &headFile, const QString &lineFile,
        const QString &waitText, const std::function<int(const l010::BtiRecord &)> &lineCount,
        const std::function<void(const l010::BtiRecord &, const QList<l010::BtiRecord> &)> &fn,
        QString *errorText, QString *errorTag);
    // Begins a run of a slip object (its fixed tables read once).
    static bool BeginSlipRun(TSlipEngine &bo, QString *error);
    // One new slip through a slip object: defaults, the customer as typed
    // in, fill (its refusal text or empty), everything derived computed,
    // saved. fill writes the head and the lines below `rows`. False with the
    // object's (or fill's) message text.
    static bool SaveSlip(TSlipEngine &bo, int slots, int customerPos, const QString &customerCode, int rows,
        QStringList *b, QString *error, const std::function<QString()> &fill);
    int StepPrices(QString *errorText, QString *errorTag);
    int StepShirsk(QString *errorText, QString *errorTag);
    int StepKmk(QString *errorText, QString *errorTag);
    int StepShhn(QString *errorText, QString *errorTag);

    TL010Context m_context;
    TL010Progress *m_progress;
    TL010Log m_log;
    QString m_workFolder;
    int m_progressCounter = 0;
    bool m_cancelRequested = false; // polled yes, not yet asked
    QString m_cancelText; // the wait text of that poll
    bool m_inStep = false; // a step's transaction is open
    // Asks the pending cancel question (outside any transaction); true: stop.
    bool AskCancel();
    // What a step changes besides its database rows, to run it again after a No.
    struct StepState {
        TL010Log log;
        qint64 logSize = -1; // -1: no log file
        QList<L010ShhnData> products;
        QHash<QString, int> productIndex;
        int progressCounter = 0;
    };
    StepState SaveState() const;
    void RestoreState(const StepState &state);
    int m_fileCount = 0; // records of the file ReadFile reads
    bool m_undoRecord = false; // set by Refuse: ReadFile undoes the record's writes
    QStringList m_slipBuffer; // the slip object's buffer, one for every slip of a run
    QList<L010ShhnData> m_products;
    QHash<QString, int> m_productIndex; // code -> first entry
};

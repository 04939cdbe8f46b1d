#pragma once
// The deposit data import of the deposit window: its settings (slot 8 of
// the user's local settings file), its two logs, the registration of one
// data row and the run over a file.
//
// Registration goes through the deposit business object (TqcomNyknDnpy) on
// a slip buffer of its own; each row is one transaction: a new deposit and
// the reconciliation of the sales slip it pays are written together by the
// object's save, a cancellation deletes its preliminary deposit and removes
// the sales slip's mark together. A row that fails leaves nothing; rows
// before it stay registered.
//
// Every registered deposit keeps the identity of its data row (kind,
// payment number, amount, received date and time) in NyknDnpy.cTrkmKey, and
// a row whose identity is stored already is refused: a file imported twice
// registers nothing the second time.
//
// Logs: the result log "<file name>_取込.txt" and the error log
// "入金取込ERROR.TXT", both in the user folder, CP932 with CR LF.

#include "platform/bizobj/TCollectFile.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

class QSqlQuery;
class TCsvMgr;
class TD090Proc;
class TqcomNyknDnpy;

// Progress of a run: Step answers true when the operator aborted.
class TD090Progress
{
public:
    virtual ~TD090Progress() = default;
    virtual bool Begin(const QString &caption);
    virtual void End();
    virtual bool Step(int percent);
};

// The settings the operator chooses in the import settings dialog.
struct StD090TorikomiStt {
    QString filePath; // the file to import (a folder and mask before one is chosen)
    QString lastFile; // the file of the previous run
    int rename = 1; // add "(済)" to the name of an imported file
    int dateMode = 2; // 0 the fixed date, 1 date 1 of the file, 2 date 2
    int fixedDate = 0;
    int fsn1 = 0, fsn2 = 0; // tags
    int tntshMode = 0; // staff: 0 fixed, 1 the sales slip's, 2 the customer's, 3 the slip customer's
    QString tntshCd;
    int nyknKb = 3; // deposit kind (3 transfer)
    QString bikou; // description, "コンビニ 入金" by default
    int kshkm = 1; // reconcile the paid sales slip
    int sokuho = 0; // import preliminary reports (and their cancellations)
};

// One preview row: whether the row can be imported (and is marked) and
// what it shows, kept as data: the line's own texts and the verdicts; the
// customer and sales slip by their internal numbers, whose codes and names
// the preview looked up once each. PreviewTexts makes the 16 texts the
// preview shows (company code, data ID, company verdict, kind, customer code
// and name, sales slip number, amount, the 17th character of a barcode
// number, date 1, time, three further fields, date 2 and the last date)
// when the row comes into view.
struct StD090ConveniData {
    enum Company : quint8 { OwnCompany, OtherCompany, OtherDataId, SokuhoOff };
    enum Kind : quint8 { NamedKind, BadKind, BadAmount, BadFormat };
    bool importable = false;
    bool checked = false;
    Company company = OwnCompany;
    Kind kind = NamedKind;
    int kindNo = 0; // the kind read from field 0
    bool shown = false; // the company and data ID let the customer and slip show
    qint64 customerNo = 0;
    qint64 slipNo = 0;
    // Field 0, then positions 1, 2, 8 to 16 as the file has them, each
    // followed by kFieldEnd.
    QString fields;
    static constexpr QChar kFieldEnd = QChar(0x1F);
};

// Counts of a run.
struct StD090TorikomiCount {
    int total = 0; // data rows seen
    int sokuho = 0, kakutei = 0, torikeshi = 0, yubin = 0, teisei = 0;
    int notSubject = 0, errors = 0, unchecked = 0;
    int imported() const { return sokuho + kakutei + torikeshi + yubin + teisei; }
    int notImported() const { return notSubject + errors + unchecked; }
};

class TD090Torikomi
{
public:
    static constexpr int kSlot = 8;
    static constexpr int kRecordSize = 1236;
    static constexpr int kOldRecordSize = 1232;

    // proc: for item names and look-ups (not owned). userFolder ends with
    // '/'; empty takes the name table's user folder.
    explicit TD090Torikomi(TD090Proc *proc, const QString &userFolder = QString());
    ~TD090Torikomi();
    TD090Torikomi(const TD090Torikomi &) = delete;
    TD090Torikomi &operator=(const TD090Torikomi &) = delete;

    // --- Settings
    StD090TorikomiStt &Stt() { return m_stt; }
    // Defaults, the stored record, then "*.CSV" after the stored folder.
    void InitTorikomiStt();
    [[nodiscard]] bool LoadTorikomiStt(int slot);
    // False when the settings could not be written.
    [[nodiscard]] bool SaveTorikomiStt(int slot);
    // The record as stored (1236 bytes) and back.
    QByteArray PackStt() const;
    void UnpackStt(const QByteArray &record);
    // Rename switch off: true. Otherwise the file becomes "<name>(済).<ext>".
    [[nodiscard]] bool RenameTorikomiFile();
    // False when after the drive part the path holds < > * ? " | : (the
    // folder separators "/" and "\\" are allowed).
    static bool CheckPathChar(const QString &path);
    // The name of a staff code (empty for none or an unknown code).
    QString GetTntshNm(const QString &code) const;

    // --- Logs
    QString GetErrLogPath() const { return m_errLogPath; }
    QString GetTorikomiLogPath() const { return m_logPath; }
    QString GetTorikomiMsg() const { return m_msg; }
    // The error lines of a failure: the format line, or one line per
    // message code of a business-object text.
    void WriteErrLog(int rowNo, const QString &text);
    void WriteTorikomiLog(int rowNo, int kind, bool found, const QString &slipNo, const QString &tkskCd,
        const QString &tkskNm, const QString &urgNo, const QString &errText);
    // The two numbers of a message's position prefix "a-b-": the digits
    // before the first "-" and those up to the next one (0 without any).
    static void SplitErrPos(const QString &prefix, int &first, int &second);

    // --- Preview
    // The rows of the file of the settings, one per data row; false with
    // the message text set when the file cannot be read, or (the read's
    // error) when a look-up fails. Each customer and sales slip of the file
    // is looked up once, many in one statement.
    [[nodiscard]] bool MakePreviewData(QList<StD090ConveniData> &rows);
    // The 16 texts a preview row shows (positions 1 to 16), from the row and
    // the look-ups of the last MakePreviewData.
    QStringList PreviewTexts(const StD090ConveniData &row) const;
    // The rows the last MakePreviewData built (for the run).
    QList<StD090ConveniData> &Preview() { return m_preview; }
    // The pre-read check of the settings dialog: the lines with at least one
    // byte and the shape of the first of them (0: 15 fields, 1: 13). Another
    // field count writes its line (row 1) to the error log; false then, or
    // when the file cannot be read (the message text says so).
    [[nodiscard]] bool CheckImportFile(int &lines, int &shape);
    // Why the last CheckImportFile refused the file, as a message code: the
    // file is no text file, or its first line has another shape (its line
    // went to the error log, or the log could not be written).
    QString CheckImportFault() const { return m_checkFault; }
    // Display forms of the preview. A date: empty for "", "0" or a year
    // 9999, the era date when the company shows dates so, else yyyy/mm/dd.
    // A time hhmm as hh:mm (empty for "" or "0"). An amount with thousands
    // separators; a text that is no integer stays as the file has it.
    QString FormatPreviewDate(const QString &text) const;
    static QString FormatPreviewTime(const QString &text);
    static QString FormatPreviewAmount(const QString &text);
    // "Select all" marks every row (a row that cannot be imported is refused
    // by the run, which logs it); "clear" unmarks every row.
    static void CheckAll(QList<StD090ConveniData> &rows, bool on);
    // The marks the run takes.
    static QList<bool> Marks(const QList<StD090ConveniData> &rows);

    // --- Registration and the run
    // The own company's payment-slip company code and data ID.
    void SetOwnCompany(const QString &companyCode, const QString &dataId, const QString &name = QString());
    QString OwnCompany() const { return m_ownCompany; }
    QString OwnDataId() const { return m_ownDataId; }
    // One data row: its kind when handled, -1 failed, -2 another company
    // (the run stops), any other value not subject to processing.
    int TorikomiLine(const collect::StCollectRow &row);
    // Runs the file of the settings. marks: the preview's marks by row
    // (true = import); a row without a mark is not processed. True when the
    // run was set up and completed (neither stopped nor aborted).
    [[nodiscard]] bool ExecTorikomi(const QList<bool> &marks, TD090Progress *progress);
    const StD090TorikomiCount &Count() const { return m_count; }
    bool Stopped() const { return m_stopped; }
    bool Aborted() const { return m_aborted; }

    // Test seam: a look-up of a table fails with the text this answers (empty: it runs).
    std::function<QString(const QString &table)> LookupFault;

private:
    // A look-up answers found (the value), none, or failed (err says why).
    enum class Look { Found, None, Failed };
    Look lookUp(const QString &table, const QString &column, const QString &condition,
        const QVariantList &values, QString *value, QString &err) const;
    // Found or none (value empty): true; failed: false.
    bool lookupKey(const QString &table, const QString &column, const QString &keyColumn, qint64 key,
        QString *value, QString &err) const;
    // The deposit of a preliminary report with this payment number and
    // amount, loaded into the buffer when found.
    Look findSokuho(const QString &paymentNo, long amount, qint64 *edp, QString &err);
    bool doProc(long ctrl, long sub, long row, long field, QString &err);
    bool setHead(int pos, const QString &value, QString &err);
    bool setLine(int pos, const QString &value, QString &err);
    // The columns of the rows whose keyColumn is one of keys, by key; a key
    // without a row is left out. False when a look-up failed (err says why).
    bool lookUpMany(const QString &table, const QString &keyColumn, const QStringList &columns,
        const QList<long> &keys, QHash<qint64, QStringList> *found, QString &err) const;
    bool staffCode(const collect::StCollectRow &row, QString *code, QString &err) const;
    // The number of the sales slip with internal number slip (empty: none),
    // by a statement kept prepared; false when the read failed.
    bool salesSlipNo(qint64 slip, QString *no, QString &err);
    QString bikouText(int kind) const;
    void writeLog(TCsvMgr *log, const QString &text);

    TD090Proc *m_proc;
    QString m_userFolder;
    StD090TorikomiStt m_stt;
    std::unique_ptr<TqcomNyknDnpy> m_nykn;
    QStringList m_buf;
    QString m_ownCompany, m_ownDataId, m_ownName;
    QList<StD090ConveniData> m_preview;
    // The preview's look-ups: customer code and name, sales slip number.
    QHash<qint64, QStringList> m_previewTksk, m_previewUrg;
    QString m_errLogPath, m_logPath, m_msg, m_checkFault;
    std::unique_ptr<TCsvMgr> m_errLog, m_log;
    StD090TorikomiCount m_count;
    bool m_prepared = false; // the block was prepared in this run
    QHash<qint64, QString> m_tkskCd; // customer codes of this run by internal number
    std::unique_ptr<QSqlQuery> m_urgNo; // the read of a sales slip's number, kept
    QString m_urgNoConnection; // the connection it is prepared on
    bool m_stopped = false;
    bool m_aborted = false;
};

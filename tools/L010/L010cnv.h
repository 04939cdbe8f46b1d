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

#include "tools/L010/L010bti.h"
#include "tools/L010/L010log.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

// Progress and cancel of a run: the wait window, or a fake in tests.
class TL010Progress
{
public:
    virtual ~TL010Progress() = default;
    virtual void DispMessage(const QString &text) = 0;
    virtual void DispScale(int value) = 0;
    // True when the operator asked to stop and confirmed it (the wait text
    // of the running step is shown in the question).
    virtual bool CheckCancel(const QString &waitText) = 0;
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

    using RecordFn = std::function<void(const l010::BtiRecord &record, const QString &where)>;
    // The read loop of a record file: every record handed to fn (which counts
    // what it converts) and followed by Advance. Ok, Cancelled, or Failed with the file's tag in
    // *errorTag and the reason in *errorText.
    [[nodiscard]] int ReadFile(const QString &fileName, const QString &waitText, const RecordFn &fn,
        QString *errorText, QString *errorTag);

    // Kind of an old index text: 1 it begins with kana (the kana index), 0 a
    // valid index key (up to 5 letters or digits), -1 empty or neither.
    static int ChkIKeyKind(const QString &text);
    // Department code of an old department number for the company's level count:
    // two levels "%2d%2d" of n / 10 and n % 10, one level "%d", else empty.
    static QString FmtBmnCd(int levels, int number);
    // Staff code of an old staff number: two levels "%d%d%02d" (upper and
    // lower department digits, staff), one level "%2d%02d", else "%d".
    static QString FmtTntshCd(int levels, int number);
    // The company's department level count (JshInfo.iBmnKaisouSu), 0 when it cannot be read.
    int GetBmnKaisouSu();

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
    // Records a refused record: counted and logged.
    void Refuse(const QString &label, const QString &key, const QString &errorText);

    TL010Context m_context;
    TL010Progress *m_progress;
    TL010Log m_log;
    QString m_workFolder;
    int m_progressCounter = 0;
};

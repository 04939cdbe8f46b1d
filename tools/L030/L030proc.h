#pragma once
// The journal export engine.
//
// One object per journal dialog, on the company connection of the login
// (one connection for the whole dialog, so that the work tables, the
// settings tables and an open transaction are seen by every step). It keeps
// the settings tables (conditions KkoSwkSksJkn, patterns SwkStt, account
// correspondence KmkTaio, department correspondence BmnTaio, history
// KkoSwkSksRrk), imports the accounting product's masters into KKmk / KBmn,
// gathers the selected slips into the slip work table, turns those rows into
// journal rows (accounts, departments, tax codes, remark) read once into
// memory, and hands them summarised to the file writer (L030writer).
//
// Every value goes into SQL as a bound parameter; work-table names are the
// ones TTmpMgr handed out. Values read back are the row server's texts
// (dbvalue::toText): "0" for zero, no trailing zeros, NULL as "", which the
// comparisons of amounts and accounts treat as 0.
//
// Operations answer true, or false with an error text: a message code,
// a format message of a master file, or "[SQLEXCEPT]" with the engine's text.
// Table writes run inside the caller's transaction (the shared guard of
// DbTransaction, see Transaction / Commit); a failed operation leaves the
// rolling back to the caller.

#include "platform/db/DbTransaction.h"
#include "tools/L030/L030types.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class L030JournalRows;
struct L030WorkRows;
class QSqlQuery;
class TTmpMgr;

class TL030Proc
{
public:
    // On the login's company connection.
    TL030Proc();
    explicit TL030Proc(const QSqlDatabase &db, qint16 userCode = 0);
    virtual ~TL030Proc();

    TL030Proc(const TL030Proc &) = delete;
    TL030Proc &operator=(const TL030Proc &) = delete;

    bool isConnected() const { return m_db.isValid() && m_db.isOpen(); }
    QSqlDatabase database() const { return m_db; }
    qint16 userCode() const { return m_userCd; }

    // The shared write guard on the connection (nests as a savepoint); the
    // outermost one first asks the other components to finish their open
    // statements. isActive() false: it could not begin (errorText()).
    DbTransaction Transaction();
    // Commits the guard; false with err when the commit fails, and the guard
    // rolls back at the end of its scope (virtual: a test engine refuses it).
    [[nodiscard]] virtual bool Commit(DbTransaction &tx, QString &err);
    // True while a transaction is open on the connection.
    bool InTransaction() const;
    // The writes in one transaction: committed when they answer true, else
    // rolled back (err keeps their text).
    [[nodiscard]] bool InOneTransaction(const std::function<bool(QString &)> &writes, QString &err);
    // Asks the other components on the connection to finish their open
    // statements (outside a transaction only): reads after another
    // connection's commit see it, and writes do not fail as busy.
    void ReleaseOtherStatements();

    // ---- paths (Linux rules) ----
    // True when the path holds no control character and none of *?<>|".
    static bool ChkPathChar(const QString &path);
    // True when a file can be created in the folder of the path.
    static bool ChkWritePath(const QString &path);

    // ---- the local settings block ----
    // 1 when a block was loaded / saved (name 35 folder + name 8 file of the
    // name table), another value when not.
    // A block missing from the current file is looked for in the files of
    // earlier product generations (a file name ending in two digits).
    static int LoadSaveData(L030SaveData &data);
    // The settings files of the earlier generations, newest first.
    static QStringList EarlierSettingsPaths(const QString &folder, const QString &file);
    static int SaveSaveData(const L030SaveData &data);

    // ---- creation conditions and patterns ----
    bool ReadKkoSwkSksJkn(L030_R1DATA &rec);
    [[nodiscard]] bool InsertKkoSwkSksJkn(const L030_R1DATA &rec, QString &err);
    // Run flag 1 also stores iSwkSksKns and the time.
    [[nodiscard]] bool UpdateKkoSwkSksJkn(const L030_R1DATA &rec, int runFlag, QString &err);
    // Insert when missing, else update.
    [[nodiscard]] bool SaveKkoSwkSksJkn(const L030_R1DATA &rec, int runFlag, QString &err);

    bool GetSwkSttCount(int &count);
    [[nodiscard]] bool ReadSwkStt(int swkSybt, QList<L030_R2DATA> &list, QString &err);
    [[nodiscard]] bool UpdateSwkStt(const L030_R2DATA &rec, QString &err); // insert or replace
    // Appends the default patterns of one slip kind, the accounts resolved
    // against KKmk (missing accounts become 0), the department setting from
    // the accounts' department management.
    [[nodiscard]] bool ChkSwkSttKmk(int swkSybt, QString &err);
    // Brings the patterns in line with KKmk / KBmn.
    [[nodiscard]] bool RefreshSwkStt(QString &err);

    // ---- department correspondence ----
    [[nodiscard]] bool ReadBmnTaio(int side, QList<L030_R3DATA> &list, QString &err);
    [[nodiscard]] bool UpdateBmnTaio(const L030_R3DATA &rec, QString &err);
    // Rows of the side follow the staff codes / the classification codes
    // (kind 11-13 sales side class 1-3, 21-23 purchase side).
    [[nodiscard]] bool RefreshBmnTaioTntsh(int side, int companyKind, QString &err);
    [[nodiscard]] bool RefreshBmnTaioMstKbn(int kind, int companyKind, QString &err);
    [[nodiscard]] bool RefreshBmnTaio(int companyKind, QString &err);
    // The default department: 0 when the company kind is not 0, else 10000.
    static int DefaultBmnCd(int companyKind) { return companyKind != 0 ? 0 : 10000; }

    // ---- account correspondence ----
    [[nodiscard]] bool ReadKmkTaio(int kind, QList<L030_R4DATA> &list, QString &err);
    [[nodiscard]] bool UpdateKmkTaio(const L030_R4DATA &rec, QString &err);
    [[nodiscard]] bool RefreshKmkTaio(int kind, QString &err);
    // Partner code -> name of the customers (kind 1, 11-19) or suppliers.
    [[nodiscard]] bool ReadPartnerNames(int kind, QHash<QString, QString> &names, QString &err);

    // ---- creation history ----
    [[nodiscard]] bool UpdateKkoSwkSksRrk(const L030_R5DATA &rec, QString &err);
    // Deletes the rows matching the non-zero kind and number.
    [[nodiscard]] bool DeleteKkoSwkSksRrk(const L030_R5DATA &rec, QString &err);
    // Deletes the rows of the kind whose slip no longer exists.
    [[nodiscard]] bool RefreshKkoSwkSksRrk(int kind, QString &err);
    int CountKkoSwkSksRrk(int kind);

    // ---- accounting masters ----
    [[nodiscard]] bool ImportKaisha(const QString &path, StKaisha &rec, QString &err);
    [[nodiscard]] bool ImportKamoku(
        const QString &kamokuPath, const QString &hojoPath, int companyKind, QString &err);
    [[nodiscard]] bool ImportBumon(const QString &path, int companyKind, QString &err);
    [[nodiscard]] bool DeleteKKmk(QString &err);
    [[nodiscard]] bool DeleteKBmn(QString &err);
    bool ExistKBmn();
    [[nodiscard]] bool ReadKKmk(QList<L030_R6DATA> &list, QString &err);
    [[nodiscard]] bool ReadKBmn(QList<L030_R7DATA> &list, QString &err);
    // Replaces KKmk and KBmn from the folder's files in one transaction and
    // refreshes every correspondence; nothing changes when a step fails.
    [[nodiscard]] bool LoadMasters(const QString &folder, StKaisha &company, QString &err);

    // Line checks of the master files (CP932 byte lengths).
    struct KamokuLine {
        int fields[13] = {};
        QString name, shortName, initial;
    };
    struct HojoLine {
        int account = 0, serial = 0, code = 0;
        QString name, shortName, initial;
    };
    static bool ParseKamokuLine(const QByteArray &line, KamokuLine &rec, QString &err);
    static bool ParseHojoLine(const QByteArray &line, HojoLine &rec, QString &err);
    static bool ParseBumonLine(const QByteArray &line, L030_R7DATA &rec, int &useFlag, QString &err);
    static bool ParseKaishaLine(const QByteArray &line, StKaisha &rec, QString &err);
    // 1 kana initial, 0 alphanumeric key, -1 empty or unusable.
    static int ChkInitKey(const QString &text);

    // ---- the run: work tables, fills, journal rows, summary ----
    [[nodiscard]] bool CreateDnpyTmpTbl(QString &name, QString &err);
    // For a run: the first sales and purchase fills keep their rows in
    // memory beside the slip work table (the check of rates and the journal
    // rows take both) instead of writing them; DeleteTmpTbls drops them.
    void SetWorkRowsInMemory(bool on) { m_workRowsInMemory = on; }
    [[nodiscard]] bool MakeUrgTmpData(const QString &table, const L030_R1DATA &jkn, QString &err);
    // The second variants (the company's tax method): per slip a tax row and
    // the lines summed by detail kind and tax column, with the slip's tax type.
    [[nodiscard]] bool MakeUrgTmpData2(const QString &table, const L030_R1DATA &jkn, QString &err);
    [[nodiscard]] bool MakeNyknTmpData(const QString &table, const L030_R1DATA &jkn, QString &err);
    [[nodiscard]] bool MakeShirTmpData(const QString &table, const L030_R1DATA &jkn, QString &err);
    [[nodiscard]] bool MakeShirTmpData2(const QString &table, const L030_R1DATA &jkn, QString &err);
    [[nodiscard]] bool MakeShharTmpData(const QString &table, const L030_R1DATA &jkn, QString &err);
    // True when a row of the slip work table has a rate above the rate of
    // the class (the run must stop); err holds a failure's text, and a
    // failure also answers true.
    bool ChkTaxRate(int taxRateKbCd, const QString &table, QString &err);

    // Error details of a missing account: [0] slip number, [1] slip kind,
    // [2] what is missing, [3] partner word, [4] partner name.
    using ErrDetails = std::array<QString, 5>;
    // Prepares the journal rows of the slip work table (count: its rows).
    // The journal rows are held in memory from the first MakeSwkTmpData call
    // to DeleteTmpTbls: nothing is written for them but the history.
    [[nodiscard]] bool CreateSwkTmpTbl(const QString &dnpyTable, int &count, QString &err);
    // Journal rows of the slip work table. Each call reports the next slip
    // and detail kind without an account: false with "L030N_KAMOKU_UNMATCH"
    // and the details (the caller may call again to go on; those rows are
    // left out); a partner name with a double quote gives "L030E_INVALID_NAME".
    // The first call reads every row in one statement; the call after the
    // last report answers false with "0-0-Z000N_READ_EOF"; other errors end
    // the run.
    [[nodiscard]] bool MakeSwkTmpData(const L030_R1DATA &jkn, ErrDetails &details, QString &err);
    // The same with the tax method's rule for the computation class: a side of
    // a slip filled by a second variant is "2" unless the slip's tax type is 1.
    [[nodiscard]] bool MakeSwkTmpData2(const L030_R1DATA &jkn, qint16 taxMethod, ErrDetails &details, QString &err);
    void CloseSwkSrc();

    // Summary rows of the journal rows in mode 1, 2, 3 or 99; a row's views
    // hold until the next row is fetched.
    [[nodiscard]] bool OpenSwkSum(int mode, QString &err);
    [[nodiscard]] bool FetchSwkSum(L030SumRow &row, QString &err);
    void CloseSwkSum();
    // One history row per slip that gave a journal row, put in with one
    // statement from a work table of those rows.
    [[nodiscard]] bool WriteKkoSwkSksRrk(QString &err);
    bool DeleteTmpTbls(const QString &dnpyTable, const QString &swkTable, QString &err);

    // The company's tax-method code (JshInfo.iTaxHskCd): thousands digit the
    // second sales variant, tens digit the second purchase variant; 0 when
    // it cannot be read.
    int ReadTaxHskCd();

    // ---- look-ups (cached for the engine's life; the masters do not
    // change under an open run) ----
    // Rate in percent as text ("10", "8"); with a date the rate of the
    // standard class in force that day.
    [[nodiscard]] bool GetTaxRate(const QString &code, const QString &date, QString &err, QString &rate);
    QString GetMstKbnCd(const QString &key);
    QString GetBmnTaioBmnCd(int side, const QString &code);
    bool GetKKmkInfo(const QString &kmk, const QString &hjy, int &tshkKb, int &drTax, int &crTax);

    // The columns of the work tables ("[name] type, ...").
    static QString GetTmpColumns(int kind);

    // A null text binds as the empty text (the columns are NOT NULL).
    static QVariant bindable(const QVariant &v);

private:
    struct Partner {
        QString code, name;
        QString kb1, kb2, kb3;
        QString taxTmng;
    };
    [[nodiscard]] bool exec(QSqlQuery &q, QString &err);
    [[nodiscard]] bool run(const QString &sql, const QVariantList &values, QString &err);
    // A statement without values that the server cannot prepare (an index, statistics).
    [[nodiscard]] bool runUnprepared(const QString &sql, QString &err);
    // Statistics of a filled work table for the server's planner (its
    // temporary tables get none of their own); nothing on the embedded engine.
    [[nodiscard]] bool analyzeWorkTable(const QString &table, QString &err);
    bool lookupPartner(bool customer, const QString &key, Partner &p, QString &err);
    bool lookupStaff(const QString &key, QString &code, QString &err);
    std::optional<QString> scalarText(const QString &sql, const QVariantList &values);
    // A select with bound values; every row goes to onRow.
    [[nodiscard]] bool selectRows(const QString &sql, const QVariantList &values,
        const std::function<void(const QSqlQuery &)> &onRow, QString &err);
    // Rewrites a side's correspondence from a list of master codes.
    [[nodiscard]] bool refreshBmnSide(int side, const QStringList &codes, int companyKind, QString &err);
    [[nodiscard]] bool insertDnpyRow(const QString &table, const QVariantList &values, QString &err);
    // Partner and staff of a slip; "ERR_TKSK_INFO" / "ERR_SHIRSK_INFO" /
    // "ERR_TNTSH_INFO" when one cannot be found.
    [[nodiscard]] bool lookupSlipHead(bool customer, const QString &partnerKey, const QString &staffKey,
        Partner &p, QString &staff, QString &err);
    // A slip family's selection under the conditions, executed.
    [[nodiscard]] bool openSelection(QSqlQuery &q, const L030_R1DATA &jkn, const char *dayColumn, int family,
        const QString &select, const QString &order, QString &err);
    [[nodiscard]] static bool endOfRows(const QSqlQuery &q, QString &err);
    [[nodiscard]] bool fillMoneySlips(
        const QString &table, const L030_R1DATA &jkn, bool deposit, QString &err);
    [[nodiscard]] bool fillSlips(
        const QString &table, const L030_R1DATA &jkn, bool sales, bool second, QString &err);
    // The first fill of sales or purchases: one reading of the selected
    // lines and one of the selected slips, the work rows written in one pass.
    [[nodiscard]] bool fillSlipsInEngine(
        const QString &table, const L030_R1DATA &jkn, bool sales, QString &err);
    // Reports the next row without an account (or with a double quote in
    // its partner name); after the last, answers the end of the rows.
    [[nodiscard]] bool makeSwkRows(const L030_R1DATA &jkn, int taxMethod, ErrDetails &details, QString &err);
    // Reads the journal rows of the slip work table into m_journal.
    [[nodiscard]] bool readJournalRows(const L030_R1DATA &jkn, int taxMethod, QString &err);
    friend struct SlipTaxFill;

    QSqlDatabase m_db;
    qint16 m_userCd = 0;
    std::unique_ptr<TTmpMgr> m_tmpMgr;
    std::unique_ptr<QSqlQuery> m_insert; // prepared insert of the current work table
    QString m_insertTable;
    QString m_swkSource; // the slip work table of the journal rows to make
    int m_swkCount = 0; // its rows
    std::unique_ptr<L030JournalRows> m_journal; // the run's journal rows
    bool m_workRowsInMemory = false;
    std::unique_ptr<L030WorkRows> m_workRows; // rows of the first fills not written to the work table
    std::vector<int> m_reports; // rows to report, in order
    size_t m_reportAt = 0;
    QString m_passedOver; // slip / slip kind / detail kind last reported

    QHash<QString, Partner> m_tksk, m_shirsk;
    QHash<QString, QString> m_tntsh, m_taxRate, m_mstKbn, m_bmnTaio;
    QHash<QString, std::array<int, 3>> m_kkmk;
};

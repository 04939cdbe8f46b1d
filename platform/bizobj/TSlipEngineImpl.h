#pragma once
// Inside of the slip engine, shared by its source files.

#include "platform/bizobj/SlipKind.h"
#include "platform/bizobj/SlipMath.h"
#include "platform/bizobj/TSlipEngine.h"
#include "platform/db/DbPreparedWrite.h"
#include "platform/db/DbValue.h"
#include "platform/managers/TTaxMgr.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>
#include <utility>

namespace slipcode
{
struct Counter;
}

namespace slip
{

// Own-company settings the rules use (JshInfo).
struct Company {
    int amountRounding = 1; // iHnbHsSyr
    int priceRounding = 1; // iTnkHsShr
    int qtyRounding = 1; // iSryHsShr
    int taxRounding = 1; // iTaxHsShr
    int taxTiming = 2; // iHnbTaxKsnHsShr
    bool allowReuse = false; // iDnpyNoSaiShyKb
    int dnpyKbn = 2; // iDnpyKbn
};

struct Customer {
    bool found = false;
    qint64 edp = 0;
    QString code, name, honorific;
    qint64 staffEdp = 0;
    qint64 billingEdp = 0;
    int closing = 0; // iTkskShmCd: 0 ad hoc, 1..30 day, 31 month end
    int sellKind = 2; // iHnbKeitai
    int taxTiming = 2;
    int taxRounding = 1;
    int taxKb = 6; // iTkskNInt1: 6 = as the product
    int baseDay = 0; // iUrikkKjnDay
    int collectKb = 0, collectDays = 0, collectMonth = 0, collectDay = 0;
    int priceKb = 0; // iTnkKb
    int caution = 0; // iTrhkChuiKb
    _CDecimal priceRate; // mKkrts
    _CDecimal creditLimit; // mYoshinGendo
    _CDecimal baseBalance; // mUrikkKjnDayZndk
};

struct Product {
    bool found = false;
    qint64 edp = 0;
    QString code, name, unit;
    int productKind = 1;
    int taxKb = 1;
    int taxClass = 0;
    int perPack = 0;
    int formula = 0;
    bool useKikk = false, useColor = false, useSize = false;
    bool stock = false;
    _CDecimal retail;
    _CDecimal excl[5]; // 1..4 used
    _CDecimal incl[5];
    _CDecimal cost;
    qint64 warehouseEdp = 0;
};

// A master found by code: warehouse, staff, ship-to, classification.
struct Named {
    bool found = false;
    qint64 edp = 0;
    QString code, name;
};

struct HeadPos {
    int edp = -1, no = -1, date = -1, trKind = -1, sellKind = -1, taxTiming = -1, taxRounding = -1;
    int akaden = -1, redSource = -1, redSourceNo = -1;
    int customer = -1, customerName = -1, honorific = -1, taxClass = -1, shipTo = -1, shipToName = -1;
    int staff = -1, billing = -1, billingName = -1, billingDay = -1, invoiceDay = -1, invoiceIssued = -1;
    int adHoc = -1, collectDay = -1, shipDay = -1, slipClass = -1;
    int t2016 = -1, t2017 = -1, t2037 = -1, t2018 = -1, t2019 = -1, t2020 = -1, t2021 = -1, t2022 = -1;
    int t2036 = -1, t2028 = -1, updUser = -1, updStamp = -1;
};

struct LinePos {
    int no = -1, kind = -1, warehouse = -1, orderEdp = -1, orderNo = -1;
    int product = -1, productName = -1, kikk = -1, color = -1, size = -1, formula = -1;
    int perPack = -1, packs = -1, qty = -1, unit = -1, price = -1, cost = -1;
    int taxClass = -1, taxKb = -1, tax2023 = -1, tax2024 = -1, tax2025 = -1, amount = -1, margin = -1;
    int open = -1, delivered = -1; // open and delivered quantity of the kind's rules
    int shipped = -1; // the mark of a line delivered in full
    int billDue = -1, billNo = -1; // a bill's due date and number of the kind's rules
};

// One message of sError.
struct Msg {
    int row; // 0 header, n line n
    int item; // 1-based position, 0 none
    QString code;
    bool error;
};

// Effective tax facts of a line.
struct LineTax {
    int handling = 0; // work code of 1129: 1 added, 2 included, 3..5 none
    int taxClass = 0;
    _CDecimal rate;
};

} // namespace slip

namespace slip
{
// Line items the line check reads as numbers.
inline constexpr int kLineNumberCodes[] = { 1028, 1086, 1087, 1088, 10024, 2025, 2026, 1091, 1092, 1093 };
} // namespace slip

struct TSlipEngine::Impl {
    explicit Impl(const slip::Kind &kind);

    const slip::Kind &k;
    const slip::Rules &rules;
    slip::HeadPos h;
    bool dateOptional = false; // the slip date is a NullDate column: it may stay empty
    slip::LinePos l;
    // The master of the customer item: the kind's partner (the customers,
    // or the suppliers of the purchase side), or the consumers of the
    // consumer edition (Kkyak: a name only; the company's tax settings, no
    // billing, no prices of their own).
    const slip::MasterRef *customerRef = nullptr;
    bool consumers = false;
    // Line positions of kLineNumberCodes (-1: the kind has not that item).
    int lineNumberPos[std::size(slip::kLineNumberCodes)] = {};
    // The product item is kept in a text column: a text that is no product's
    // code stays as typed, a free product text.
    bool freeProducts = false;
    int today = 0;

    // The connection of the call and the statements prepared on it, by
    // their text (a node map: a statement stays where it is while others
    // are added, so a caller may hold one across a master's read).
    struct TextHash {
        size_t operator()(const QString &s) const { return qHash(s); }
    };
    QSqlDatabase db;
    QPointer<QSqlDriver> driver;
    // The connection connect() found last, with the registry's epoch and the
    // thread it was found at: the same again while both stay and it is open.
    // Let go of when the registry closes it.
    struct KeptConnection final : DbStatementHolder {
        QSqlDatabase db;
        quint64 epoch = 0;
        Qt::HANDLE thread = nullptr;
        ~KeptConnection() override
        {
            if (thread)
                TDbRegistry::instance().removeStatementHolder(this);
        }
        void releaseStatements() override { }
        void connectionClosing() override
        {
            db = QSqlDatabase();
            thread = nullptr;
        }
    };
    KeptConnection kept;
    std::unordered_map<QString, QSqlQuery, TextHash> statements;
    // Per column of the header and line tables: its default is the zero of
    // its type (read from the connection's schema with the statements).
    QList<bool> headZeroDefault, lineZeroDefault;
    // The insert statements by the columns and rows they write (header or
    // line, a mark per column, the row count, the caller's own columns),
    // made as slips need them and kept prepared on the engine's handle.
    std::unordered_map<QString, std::unique_ptr<DbPreparedWrite>, TextHash> insertStatements;
    // Writes that return rows (the counters' draw, the callers' marks), by their text.
    std::unordered_map<QString, std::unique_ptr<DbPreparedWrite>, TextHash> returningStatements;
    // The stock's upserts by the number of rows they write (one statement
    // moves every key of a slip, up to kStockRows a statement), kept the same way.
    static constexpr int kStockRows = 32;
    std::unordered_map<int, std::unique_ptr<DbPreparedWrite>> stockWrites;
    // The order-line draws' texts by the number of lines they draw (up to
    // kDrawRows a statement), made from sql.drawOrder as slips need them.
    static constexpr int kDrawRows = 32;
    std::unordered_map<int, QString> drawTexts;
    // Header positions of the batch runs' marks (SlipMarks.h).
    QSet<int> markPositions;
    // The marks as the last real save left them stored (position, text),
    // for the buffer once the save is through (sql.readMarks).
    QList<std::pair<int, QString>> storedMarks;
    // The caller's own header columns for the next new slip (setNewSlipColumns).
    QList<std::pair<QString, QVariant>> newSlipColumns;
    // The texts of the save's statements, made once per connection's engine.
    struct SaveSql {
        QString updateHead, deleteHead, deleteLines, oldLines, readMarks;
        QString concurrency, billingOf, lockCustomer, numberUsed, followCounter, nextNumber;
        QString nextEdp, edpPastMax, newEdpCounter, markCancelled, unmarkCancelled, drawBoth, peekNumber;
        // Orders' backlog (TSlipEngineOrders.cpp): the carrying kind's old
        // lines and the order kind's lock, draw, line test and state renewal;
        // the order kind's own stored lines.
        QString carriedLines, lockOrder, drawOrder, orderLines, renewOrder, renewMarks, storedBacklog;
    } sql;
    // The kind whose order lines this kind's lines draw on; null: none.
    const slip::Kind *orderKind = nullptr;
    QString dbError;
    // "[INTERNAL]" and the codes the rules look for that the kind's tables
    // neither have nor declare absent; every call is refused then.
    QString kindError;

    // Fixed tables, read once per document.
    bool fixedLoaded = false;
    QHash<qint64, int> workOf; // (item, value) -> work code
    QHash<qint64, int> valueOf; // (item, work) -> value
    QHash<int, int> kmkDecimals; // item -> iDecKetaSu
    QHash<int, int> kmkDigits; // item -> iKetaSu
    QList<StTAX> taxes; // every class, from the tax manager
    slip::Company company;

    // Masters by code (and EDP number), read on demand.
    QHash<QString, slip::Customer> customers;
    QHash<qint64, QString> customerCodes;
    // A node map: a product read stays where it is (productOf) until the document is dropped.
    std::unordered_map<QString, slip::Product, TextHash> products;
    QHash<qint64, QString> productCodes;
    QHash<QString, QHash<QString, slip::Named>> namedCodes; // master key -> code -> row
    QHash<QString, QString> masterCodes; // "table:edp" -> code (EDP numbers are unique per table)
    QHash<qint64, std::pair<_CDecimal, _CDecimal>> specialPrices; // (customer, product) -> price, rate

    TSlipEngine::AfterWrite afterWrite;
    TSlipEngine::NewRowsOf newRowsOf;
    TSlipEngine::AfterRemove afterRemove;
    QString previewNumber; // the number a new slip was offered
    bool offerNumber = true;
    bool callerSavepoint = false; // setCallerSavepoint
    // The last check pass warned that the slip falls into billing already
    // done, so the real pass that follows may save it there.
    bool billedWarned = false;
    bool billedAccepted = false; // during the real pass
    QStringList *buf = nullptr;
    // The line count as lineCount last found it, or -1: the caller writes
    // the buffer only between commands, so a command forgets it at its start
    // and wherever the engine writes a line's kind (or a whole line).
    mutable int knownLineCount = -1;
    // The rows the caller said it writes (setRowsWritten; -1 any), and the
    // rows the engine wrote, since the buffer was last emptied.
    int rowsWritten = -1;
    int rowsTouched = 0;
    QList<slip::Msg> msgs;

    // --- connection and statements (TSlipEngineConnection.cpp)
    bool connect();
    void makeSql();
    QSqlQuery &stmt(const QString &sql);
    bool run(QSqlQuery &q, const QVariantList &values);
    // A write that returns rows, or a read of a few, prepared once on the
    // handle (returningStatements).
    bool runReturning(const QString &text, const QVariantList &values, QList<QVariantList> *rows);
    // New rows of the header or line table in one statement: the columns
    // that hold the zero their table's default gives (0, the empty text) in
    // every row are left to it, so a slip binds only what it has; each row's
    // values are those of every column in the column list's order, then
    // those of extraNames (always written). False as run.
    // `defaults`, when given, marks per row and column (rows one after the
    // other) a value left to its zero default without being made.
    bool insertRows(bool lineTable, const QList<QVariantList> &rows, const QStringList &extraNames = {},
        const QByteArray *defaults = nullptr);
    bool leftToDefault(const slip::Column &c, const QString &text) const;
    void dropDocument();
    bool loadFixed();

    // --- masters (TSlipEngineMasters.cpp); false only on a database failure
    bool customer(const QString &code, slip::Customer *out);
    // The same in place (an empty one for no code), null on a failed read:
    // valid until the next customer is read.
    const slip::Customer *customerEntry(const QString &code);
    bool customerByEdp(qint64 edp, slip::Customer *out);
    // The row of the kind's partner by its code, or of a consumer (c->found false: none).
    bool customerRow(const QString &code, slip::Customer *c);
    bool consumer(const QString &code, slip::Customer *c);
    // The message of a customer item that names no customer, or is empty.
    const char *customerMissing() const { return consumers ? "E_KKYAK_NOTFOUND" : "E_TKSK_NOTFOUND"; }
    const char *customerRequired() const { return consumers ? "E_KKYAK_REQUIRED" : "E_TKSK_REQUIRED"; }
    // The message of a header code that names no row of its master.
    static const char *namedMissing(const slip::MasterRef &ref);
    bool product(const QString &code, slip::Product *out);
    // The product of the code as read for the document (not found: found is
    // false); null only on a database failure.
    const slip::Product *productOf(const QString &code);
    bool productByEdp(qint64 edp, slip::Product *out);
    // A code of the master the reference names (table and filter), cached per master.
    bool named(const slip::MasterRef &ref, const QString &code, slip::Named *out);
    bool codeOf(const slip::MasterRef &ref, qint64 edp, QString *code);
    bool specialPrice(qint64 customerEdp, qint64 productEdp, _CDecimal *price, _CDecimal *rate);
    const slip::MasterRef *headMaster(int pos) const;
    const slip::MasterRef *lineMaster(int pos) const;
    QString headColumnName(int pos) const;
    QString lineColumnName(int pos) const;

    // --- buffer access
    // The buffer's slot itself (an empty text for no column): valid until
    // the buffer is written.
    const QString &head(int pos) const;
    void setHead(int pos, const QString &text);
    const QString &line(int row, int pos) const;
    void setLine(int row, int pos, const QString &text);
    _CDecimal headValue(int pos) const;
    _CDecimal lineValue(int row, int pos) const;
    int headInt(int pos) const;
    int lineInt(int row, int pos) const;
    void clearLine(int row);
    void addMsg(int row, int pos, const char *name, bool error);
    bool hasError() const;
    QString msgText(bool withWarnings) const;

    // --- fixed tables
    int work(int item, const QString &value) const;
    int valueOfWork(int item, int work) const;
    bool isClass(int item, const QString &value) const;
    int decimals(int item) const;
    int digits(int item) const;
    const StTAX *taxRow(int code) const;
    int standardClass(int date) const;
    int reducedClass(int date) const;
    int classFor(int date, int productClass) const;
    bool classValidOn(int code, int date) const;

    // --- rules (TSlipEngineRules.cpp; defaults and items: TSlipEngineItems.cpp)
    slip::LineRole roleOf(int row) const;
    int lineCount() const;
    bool redSlip() const;
    int slipDate() const;
    slipmath::Rounding amountRounding() const;
    // The tax timing and rounding of the slip (a failed read of the partner
    // leaves dbError set and takes the company's).
    slipmath::Rounding taxRounding();
    int taxTiming();
    std::pair<int, int> partnerTax();
    int headClass() const;
    bool currentCustomer(slip::Customer *out);
    bool billingCustomer(slip::Customer *out);
    int defaultTaxKb(const slip::Product *p);
    slip::LineTax lineTax(int row);
    _CDecimal unitPrice(const slip::Product &p, const slip::Customer &c, bool included, int taxClass);
    void applySign(int row, slip::LineRole role);
    void recalcLine(int row, int changedCode);
    void recalcTotals();
    void recalcAll();
    void setBillingDates();
    bool fillCustomer(const slip::Customer &c, bool copy);
    bool fillProduct(int row, const slip::Product &p, bool copy);
    void lineDefaults(int row, slip::LineRole role);
    bool onDateChanged();
    bool setHeadItem(int pos, bool copy, bool isNew);
    bool setLineItem(int row, int pos, bool copy, bool isNew);
    bool newSlip();

    // --- checks (TSlipEngineChecks.cpp); false only on a database failure
    bool checkHead(bool isNew);
    bool checkLine(int row);
    bool checkTexts(int row);
    bool checkWarnings(bool isNew, bool whole);
    bool billedState(bool isNew, bool *billed);

    // --- reading and writing (TSlipEngineRead.cpp, TSlipEngineSave.cpp,
    // TSlipEngineNumbers.cpp, TSlipEngineStock.cpp)
    bool read();
    bool readVersion(qint64 edp); // inside read's snapshot
    bool concurrency(QString *conflict, int *storedAkaden);
    bool lockBilling(bool isNew);
    bool billedSinceCheck(bool isNew, bool *refused);
    bool batchOwned(int pos) const;
    bool numberTaken(const QString &number, qint64 exceptEdp, bool *taken);
    bool save(bool isNew, bool check);
    bool remove(bool check);
    bool writeSlip(bool isNew, qint64 *edp, QString *number, QString *stamp);
    bool moveStock(qint64 edp, bool oldLines, bool newLines);
    bool transferWarehouse(int row, qint64 *edp);
    bool checkTransferHead();
    bool lineWarehouse(int row, const slip::Product &p, qint64 *edp);
    bool takeNumber(bool isNew, QString *number);
    // A counter's row where the database has none: its kind, the column it
    // numbers ("table.column") and its last value.
    static QString counterName(const char *table, const char *column);
    bool newCounter(int kind, const QString &name, qint64 last);
    bool nextNumber(const slipcode::Counter &counter, QString *number);
    bool takeEdp(qint64 *edp);
    // A new slip that takes the counter's next number draws it and its key in
    // one statement (sql.drawBoth); takeEdp and nextNumber use what it drew
    // first, and run their own statements for a counter it did not find.
    struct Drawn {
        qint64 value = 0;
        bool taken = false;
    };
    std::optional<Drawn> drawnEdp, drawnNumber;
    bool takesNextNumber(bool isNew) const;
    bool drawCounters(bool isNew);
    // Counters held by a run (TSlipEngine::holdCounters): the last key and
    // number taken, and what each save found, to give back what a rollback undid.
    struct HeldCounters {
        bool on = false;
        bool numbered = false; // the kind numbers its slips
        quint64 mark = 0; // the transaction level the hold was taken in
        qint64 edpStored = 0, edpStart = 0, edp = 0;
        qint64 numberStored = 0, number = 0;
        struct Before {
            quint64 mark;
            qint64 edp, number;
        };
        std::vector<Before> saves;
    } held;
    // In a held run, the number checkHead found free or taken, for the same
    // save's takeNumber: one look-up a save (the counters' lock keeps it so).
    struct NumberCheck {
        QString number;
        qint64 exceptEdp = 0;
        quint64 transaction = 0;
        bool taken = false;
    };
    std::optional<NumberCheck> numberChecked;
    // writeSlip's values of the header and the lines, kept for the next save.
    QVariantList writtenHead;
    QList<QVariantList> writtenLines;
    bool holdCounters();
    bool syncHeld();
    bool endHeldCounters();
    QVariant columnValue(const slip::Column &c, const QString &text, bool *ok);
    // The header column of a caller's column name (any case), or the column
    // count: found once a name.
    int headColumnOf(const QString &name);
    QHash<QString, int> headColumnByName;

    // --- orders' backlog (TSlipEngineOrders.cpp); false only on a database failure
    void makeOrderSql();
    // What a carrying slip takes from each order line it names (order EDP
    // number, order line number): its new lines less its stored ones, in
    // ten-thousandths, and the new lines naming each.
    using OrderLineKey = std::pair<qint64, int>;
    struct OrderDraws {
        QMap<OrderLineKey, qint64> delta;
        QList<std::pair<OrderLineKey, int>> rows;
    };
    bool orderDraws(qint64 edp, bool oldLines, bool newLines, OrderDraws *out);
    static int firstRowOf(const OrderDraws &d, const OrderLineKey &key);
    // The draws against the order lines as stored (lock: the orders' headers
    // locked first, in EDP order): a line named that does not exist, another
    // product than the order line's, or a draw that takes the delivered
    // quantity past the ordered one or below zero adds its error; touched
    // gets the orders drawn on within bounds.
    bool checkDraws(const OrderDraws &d, bool lock, QSet<qint64> *touched);
    // The check pass of a carrying slip: the draws checked, nothing written.
    bool checkOrders(bool isNew);
    // A carrying slip's lines take their quantities from the order lines
    // they name and give back what its stored lines took (netted per order
    // line); a refused draw adds its error and the caller rolls back.
    bool drawOrders(qint64 edp, bool oldLines, bool newLines, const QString &stamp);
    // An order's save: a new one starts with nothing delivered, a changed one
    // keeps the stored delivered quantities and may not drop or shrink a line
    // below them; forDelete: an order something was delivered from stays.
    bool keepBacklog(bool isNew, bool forDelete);
    // Renews an order's state from its lines (orderSide: this kind's own).
    bool renewBacklog(const QString &sql, qint64 orderEdp, const QString &stamp);
    bool ownBacklog() const { return rules.openItems().delivered > 0 && l.delivered >= 0; }
};

namespace slip
{
// A value bound for a NUMERIC(19,4) column (TSlipEngineConnection.cpp).
QVariant moneyValue(const _CDecimal &v);

// Helpers of the engine's files.

inline qint64 pairKey(qint64 a, qint64 b)
{
    return (a << 32) ^ (b & 0xFFFFFFFF);
}

inline QString latin(const char *s)
{
    return QString::fromLatin1(s);
}

// The text of no slot.
inline const QString kNoText;

inline QString num(qint64 n)
{
    return QString::number(n);
}

// A buffer text's plain digits and sign, up to `most` digits, without a copy:
// false when the text is not such a number (or has no digit). `plus` takes
// a plus sign too.
inline bool plainNumber(const QString &text, int most, qint64 *value, bool plus = true)
{
    const QChar *p = text.constData(), *end = p + text.size();
    while (p != end && p->isSpace())
        ++p;
    while (end != p && end[-1].isSpace())
        --end;
    const bool negative = p != end && p->unicode() == u'-';
    if (p != end && (negative || (plus && p->unicode() == u'+')))
        ++p;
    if (p == end || end - p > most)
        return false;
    qint64 v = 0;
    for (; p != end && p->unicode() >= u'0' && p->unicode() <= u'9'; ++p)
        v = v * 10 + (p->unicode() - u'0');
    *value = negative ? -v : v;
    return p == end;
}

// A buffer text as text.trimmed().toInt(ok) reads it; a plain number of up
// to nine digits without a copy.
inline int intOf(const QString &text, bool *ok = nullptr)
{
    qint64 v = 0;
    if (plainNumber(text, 9, &v)) {
        if (ok)
            *ok = true;
        return int(v);
    }
    return text.trimmed().toInt(ok);
}

// A buffer text as text.trimmed().toLongLong() reads it (0 for no number);
// a plain number of up to eighteen digits without a copy.
inline qint64 longOf(const QString &text)
{
    qint64 v = 0;
    return plainNumber(text, 18, &v) ? v : text.trimmed().toLongLong();
}

// What a zero-default column holds when its insert leaves it out.
inline QVariant defaultZero(const Column &c)
{
    return c.type == ColType::Text ? QVariant(QString(QLatin1String(""))) : QVariant(qlonglong(0));
}

// The buffer's text of a stored column value.
inline QString textOf(const Column &c, const QVariant &v)
{
    if (c.type == ColType::Date || c.type == ColType::NullDate)
        return v.toLongLong() == 0 ? QString() : QString::number(v.toLongLong());
    if (c.type == ColType::Master)
        return v.isNull() ? QString() : v.toString();
    return dbvalue::toText(v);
}

inline bool taxable(LineRole r)
{
    return r == LineRole::Product || r == LineRole::Return || r == LineRole::Discount
        || r == LineRole::TotalDiscount || r == LineRole::Other;
}
} // namespace slip

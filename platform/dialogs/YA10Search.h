#pragma once
// The slip search of the search-and-copy dialog (TYA10DlgFrm).
//
// Conditions are structured: a date range, a slip-number range, the
// partner (customer, or supplier for purchase orders and purchase slips) by
// code, the staff by code, a text the slip's memo contains and a product of
// its lines: by product code, or, under a product search pattern (an item of
// Kmk with iKmkKb 20), by a class code of that item, met by the lines whose
// product has that class. terms()
// turns them into terms on the columns of the kind's header table, with
// codes resolved to the masters' EDP numbers; a slip window adds them to
// its keyset navigation (slipnav::Condition::add, same operators in the same
// order), and search() lists the slips they select. No text of the operator
// is ever placed into a statement: columns come from the fixed table below,
// values are bound.
//
// Kinds: 0 estimate (Mtsmr), 1 order received (JchDnpy), 2 sales slip
// (UrgDnpy), 3 deposit slip (NyknDnpy), 4 purchase order (HtchDnpy),
// 5 purchase slip (ShirDnpy).
//
// In the consumer edition an estimate names a consumer (Kkyak, in
// iMtsmrNInt2) and a staff class (item 18024, in iMtsmrNKb1), and its lines
// keep the product as a text (a product's code or a free text): the
// estimate's conditions are on those (the consumer flag of terms/search).

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

namespace ya10
{

constexpr int kMaxRows = 500;

// LineProduct / LineProductClass: on the header's EDP column, the slip has
// a line of the product (value: its EDP number) / of a product of the class
// (value: the class's EDP number).
// LineProductText / LineProductClassText: the same on lines that keep the
// product as a text (kFreeProductColumn; value: the text / the class's EDP
// number).
enum class Op {
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    StartsWith,
    Contains,
    LineProduct,
    LineProductClass,
    LineProductText,
    LineProductClassText
};

// The line column of a product kept as a text (the consumer estimate's).
inline constexpr const char *kFreeProductColumn = "cMtsmrMsNChr1";

constexpr bool isLineOp(Op op)
{
    return op == Op::LineProduct || op == Op::LineProductClass || op == Op::LineProductText
        || op == Op::LineProductClassText;
}

struct Term {
    QString column; // a column of the kind's header table
    Op op = Op::Eq;
    QVariant value;
};

struct Conditions {
    int dateFrom = 0; // yyyymmdd, 0: open
    int dateTo = 0;
    QString numberFrom; // slip numbers as stored
    QString numberTo;
    QString partnerCode; // customer (supplier for kinds 4 and 5)
    QString staffCode;
    QString memo; // contained in the memo; kinds without a memo ignore it
    QString productCode; // a product of the lines (deposits ignore it)
    int productPattern = 0; // 0: productCode is a product code; else a class code of this item

    bool isEmpty() const
    {
        return !dateFrom && !dateTo && numberFrom.isEmpty() && numberTo.isEmpty() && partnerCode.isEmpty()
            && staffCode.isEmpty() && memo.isEmpty() && productCode.isEmpty();
    }
    bool operator==(const Conditions &) const = default;
};

struct Row {
    qint64 edp = 0;
    QString number;
    int date = 0;
    QString partnerName;
    QString total; // exact decimal text
};

bool isKnownKind(int kind);
// "見積" ... for the kind.
QString kindName(int kind);
// The header table of the kind ("UrgDnpy"), empty for an unknown kind.
QString headTable(int kind);

// The terms of the conditions for the kind, their texts taken as search
// texts (SqlDialect::searchText) (consumer: the consumer
// edition's estimates). A code that names no master gives a term no slip
// meets (the EDP number -1), so an unknown customer finds nothing rather
// than everything; a product of the consumer edition that names no product
// is looked for as the free text it is. False with the error text on a read
// failure or an unknown kind.
[[nodiscard]] bool terms(
    int kind, const Conditions &c, QList<Term> *out, QString *error, bool consumer = false);

// The slips of the kind that meet the terms, newest first (date, number),
// at most kMaxRows. False with the error text.
[[nodiscard]] bool search(
    int kind, const QList<Term> &terms, QList<Row> *rows, QString *error, bool consumer = false);

// The statement text of a line term on the header (alias t unless named):
// "t.key IN (SELECT ... FROM lines m ...)" with one placeholder; key and
// lines are fixed identifiers of a kind's tables (for the text terms, lines
// that have kFreeProductColumn).
QString lineTermSql(
    const QString &key, const QString &lines, Op op, const QString &alias = QStringLiteral("t"));
// The statement text of a term on a column of the header (alias t unless
// named), "t.column = ?" and the like, with one placeholder (not for the line
// terms); column is a fixed identifier of the kind's header table.
QString columnTermSql(const QString &column, Op op, const QString &alias = QStringLiteral("t"));
// The value bound to a term's placeholder: the escaped pattern of a text
// search, the search text of a compared text, the term's value otherwise.
QVariant boundValue(Op op, const QVariant &value);

// --- Product search patterns (items of Kmk with iKmkKb 20 that are shown)
// The pattern a setting's text names: its leading digits as a whole number
// when that is a shown pattern (its item name into name), else 0 (the plain
// product search).
int searchPattern(const QString &setting, QString *name = nullptr);
// Every shown pattern (item code and name) in item order; false with the
// engine's error text when they cannot be read.
[[nodiscard]] bool searchPatterns(QList<std::pair<int, QString>> *list, QString *error);

// --- Named conditions (the search store of TConditionKeeper, per function)
// A condition is kept as a block of keyed values (never a statement).
QByteArray pack(const Conditions &c);
// False (c untouched) when the block is not one pack() wrote: a field of the
// wrong type, a date that is neither 0 nor a day of the calendar, a pattern
// that is not a whole number from 0 to 999999999.
[[nodiscard]] bool unpack(const QByteArray &block, Conditions *c);
// The condition of that name; false with the error text ("0-0-Z000N_READ_EOF"
// when there is none, a YA10E_JKN_ code, or the engine's text).
[[nodiscard]] bool loadNamed(const QString &functionCode, const QString &name, Conditions *c, QString *error);
// Stores c under the name (a condition of the same name is replaced).
[[nodiscard]] bool saveNamed(const QString &functionCode, const QString &name, const Conditions &c, QString *error);

} // namespace ya10

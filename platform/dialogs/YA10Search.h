#pragma once
// The slip search of the search-and-copy dialog (TYA10DlgFrm).
//
// Conditions are structured: a date range, a slip-number range, the
// partner (customer, or supplier for purchase orders and purchase slips) by
// code, the staff by code and a text the slip's memo contains. terms()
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

#include <QList>
#include <QString>
#include <QVariant>

namespace ya10
{

constexpr int kMaxRows = 500;

enum class Op { Eq, Ne, Lt, Le, Gt, Ge, StartsWith, Contains };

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

    bool isEmpty() const
    {
        return !dateFrom && !dateTo && numberFrom.isEmpty() && numberTo.isEmpty() && partnerCode.isEmpty()
            && staffCode.isEmpty() && memo.isEmpty();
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

// The terms of the conditions for the kind. A code that names no master
// gives a term no slip meets (the EDP number -1), so an unknown customer
// finds nothing rather than everything. False with the error text on a
// read failure or an unknown kind.
[[nodiscard]] bool terms(int kind, const Conditions &c, QList<Term> *out, QString *error);

// The slips of the kind that meet the terms, newest first (date, number),
// at most kMaxRows. False with the error text.
[[nodiscard]] bool search(int kind, const QList<Term> &terms, QList<Row> *rows, QString *error);

} // namespace ya10

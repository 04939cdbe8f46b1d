#pragma once
// The lists of the reference window (TRefKen1): masters and slips by kind.
//
// A kind names a list: its table, key, code, name and reading columns and the
// filter it takes. The reference window shows at most kMaxRows rows of one
// list, searched by the start of the code or of the reading (索引カナ, also
// matched as typed in half-width or full-width katakana or hiragana), in
// code order. Every value is bound; no text of the operator reaches the
// statement, and a search text is taken without its control characters
// (SqlDialect::searchText).
//
// Kinds (the numbers the slip windows pass):
//   2   staff (Tntsh)                     11  warehouses (Souko)
//   3   fixed phrases of an item (Tky)    15  estimates (Mtsmr)
//   4   classes of an item (MstKbn)       16  orders received (JchDnpy)
//   6   customers and billing customers   18  sales slips (UrgDnpy)
//                                         19  deposit slips (NyknDnpy)
//   8   ship-to addresses (Hsssk), of one customer when a customer is given
//   105 products (Shhn)                 24  consumers (Kkyak)
//   25  products, the consumer edition's list (as 105)
//   13  the accounting product's accounts (KKmk; code "104.1" with its
//       sub-account), 14 its departments (KBmn), both in the product's order
// Kinds 3 and 4 take the item code as option; products bring their default
// warehouse (warehouse flag and code of the row).

#include <QList>
#include <QString>

namespace reflookup
{

constexpr int kMaxRows = 500;

struct Row {
    qint64 edp = 0;
    QString code;
    QString name;
    QString reading;
    QString extra; // date of a slip, address ...
    QString warehouseCode; // products: the default warehouse, empty when none
};

struct Query {
    int kind = 0;
    int option = 0; // item code of kinds 3 and 4
    int date = 0; // yyyymmdd of the slip (kept; the lists have no validity dates)
    qint64 customerEdp = 0; // kind 8: only this customer's ship-to addresses
    QString customerCode; // kind 8: the customer by code when no number is given
};

// True when the kind is one of the lists above.
bool isKnownKind(int kind);
// The title of the list ("得意先一覧" ...).
QString title(int kind);
// The column captions: code, name, reading, extra.
QStringList captions(int kind);

// Rows whose code or reading starts with text (all rows for an empty text).
[[nodiscard]] bool search(const Query &q, const QString &text, QList<Row> *rows, QString *error);
// Rows whose code is exactly text (formatted as the kind stores its codes).
[[nodiscard]] bool exact(const Query &q, const QString &text, QList<Row> *rows, QString *error);

} // namespace reflookup

// The slip engine: protocol, masters, reading and writing. The amount, tax
// and check rules are in TSlipEngineRules.cpp.

#include "platform/bizobj/TSlipEngine.h"

#include "platform/db/DbBackend.h"
#include "platform/db/DbError.h"
#include "platform/db/DbQuery.h"
#include "platform/db/SqlDialect.h"
#include "platform/managers/SlipCodes.h"
#include "platform/bizobj/SlipMarks.h"
#include "platform/bizobj/TSlipEngineImpl.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/DbValue.h"
#include "platform/db/TDbRegistry.h"
#include "platform/managers/TTaxMgr.h"
#include "platform/text/CConvYmd.h"
#include "base/Cp932.h"

#include <QDateTime>
#include <QMap>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>

#include <algorithm>
#include <optional>
#include <tuple>

using namespace slip;

namespace
{

qint64 pairKey(qint64 a, qint64 b)
{
    return (a << 32) ^ (b & 0xFFFFFFFF);
}

QString latin(const char *s)
{
    return QString::fromLatin1(s);
}

} // namespace

// Whole numbers as integers, the rest as floating values (SQLite keeps
// fractions as REAL anyway).
QVariant slip::moneyValue(const _CDecimal &v)
{
    if (v.fraction() == 0)
        return QVariant(qlonglong(slipmath::units(v) / 10000));
    return QVariant(double(slipmath::units(v)) / 10000.0);
}

// ---------------------------------------------------------------------------
// Construction

TSlipEngine::Impl::Impl(const Kind &kind)
    : k(kind)
    , rules(kind.rulesOf())
{
    QStringList missing;
    auto hp = [&](int code) {
        const int pos = code > 0 ? k.headPositionOf(code) : -1;
        if (code > 0 && pos < 0 && !Kind::listed(k.absentHead, k.absentHeadCount, code))
            missing << QStringLiteral("head %1").arg(code);
        return pos;
    };
    auto lp = [&](int code) {
        const int pos = code > 0 ? k.linePositionOf(code) : -1;
        if (code > 0 && pos < 0 && !Kind::listed(k.absentLine, k.absentLineCount, code))
            missing << QStringLiteral("line %1").arg(code);
        return pos;
    };
    h.no = hp(k.items.number);
    h.date = hp(k.items.date);
    for (int i = 0; i < k.headColumnCount; ++i) {
        if (k.headColumns[i].type == ColType::Key)
            h.edp = k.headColumns[i].pos;
        if (k.headColumns[i].type == ColType::NullDate && k.headColumns[i].pos == h.date)
            dateOptional = true;
    }
    h.trKind = hp(k.items.trKind);
    h.sellKind = hp(k.items.sellKind);
    h.taxTiming = hp(k.items.taxTiming);
    h.taxRounding = hp(1053);
    h.akaden = hp(k.items.akaden);
    h.redSource = rules.redSourcePos();
    h.redSourceNo = hp(k.items.redSourceNo);
    h.customer = hp(k.items.customer);
    h.customerName = hp(k.items.customerName);
    h.honorific = hp(k.items.honorific);
    h.taxClass = hp(1012);
    h.shipTo = hp(1062);
    h.shipToName = hp(1063);
    h.staff = hp(1009);
    h.billing = hp(1187);
    h.billingName = hp(1188);
    h.billingDay = hp(2008);
    h.invoiceDay = hp(2009);
    h.invoiceIssued = hp(k.items.invoiceIssued);
    h.adHoc = hp(2010);
    h.collectDay = hp(k.items.collectDay);
    h.shipDay = hp(2005);
    h.slipClass = hp(2032);
    h.t2016 = hp(2016);
    h.t2017 = hp(2017);
    h.t2037 = hp(2037);
    h.t2018 = hp(2018);
    h.t2019 = hp(2019);
    h.t2020 = hp(2020);
    h.t2021 = hp(2021);
    h.t2022 = hp(2022);
    h.t2036 = hp(2036);
    h.t2028 = hp(2028);
    h.updUser = hp(1007);
    h.updStamp = hp(1008);

    l.no = lp(k.items.lineNo);
    l.kind = lp(k.lineKindItem);
    l.warehouse = lp(1032);
    l.orderEdp = rules.orderRef().edpLinePos;
    l.orderNo = lp(19001);
    l.product = lp(1013);
    l.productName = lp(1014);
    l.kikk = lp(1018);
    l.color = lp(1019);
    l.size = lp(1020);
    l.formula = lp(1089);
    l.perPack = lp(1028);
    l.packs = lp(1086);
    l.qty = lp(1087);
    l.unit = lp(1021);
    l.price = lp(1088);
    l.cost = lp(10024);
    l.taxClass = lp(1012);
    l.taxKb = lp(1129);
    l.tax2023 = lp(2023);
    l.tax2024 = lp(2024);
    l.tax2025 = lp(2025);
    l.amount = lp(2026);
    l.margin = lp(2031);
    l.open = lp(rules.openItems().open);
    l.delivered = lp(rules.openItems().delivered);
    l.shipped = lp(rules.openItems().shipped);
    if (rules.orderRef().source && rules.orderRef().lineNoPos >= 0)
        orderKind = &rules.orderRef().source();
    l.billDue = lp(rules.billItems().dueDate);
    l.billNo = lp(rules.billItems().number);
    for (int code : kLineNumberCodes)
        (void)lp(code);
    for (int i = 0; i < k.headColumnCount; ++i) {
        if (slipmarks::owned(latin(k.headTable), latin(k.headColumns[i].name)))
            markPositions.insert(k.headColumns[i].pos);
    }
    customerRef = h.customer >= 0 ? headMaster(h.customer) : nullptr;
    consumers = customerRef && QLatin1StringView(customerRef->table) == QLatin1StringView("Kkyak");
    freeProducts = l.product >= 0 && !lineMaster(l.product) && !lineColumnName(l.product).isEmpty();
    if (!missing.isEmpty()) {
        missing.removeDuplicates();
        kindError = QStringLiteral("[INTERNAL]%1: item codes neither in the tables nor declared absent: %2")
                        .arg(latin(k.name), missing.join(QStringLiteral(", ")));
    }
}

TSlipEngine::TSlipEngine(const Kind &kind)
    : d(std::make_unique<Impl>(kind))
{
}

TSlipEngine::~TSlipEngine() = default;

const Kind &TSlipEngine::kind() const
{
    return d->k;
}

void TSlipEngine::setToday(int ymd)
{
    d->today = ymd;
}

void TSlipEngine::setOfferNumber(bool offer)
{
    d->offerNumber = offer;
}

void TSlipEngine::setCallerSavepoint(bool on)
{
    d->callerSavepoint = on;
}

bool TSlipEngine::setNewSlipColumns(const QList<std::pair<QString, QVariant>> &columns)
{
    for (const auto &c : columns) {
        if (!SqlDialect::isIdentifier(c.first))
            return false;
    }
    d->newSlipColumns = columns;
    return true;
}

void TSlipEngine::setAfterWrite(AfterWrite f)
{
    d->afterWrite = std::move(f);
}

void TSlipEngine::setAfterRemove(AfterRemove f)
{
    d->afterRemove = std::move(f);
}

// ---------------------------------------------------------------------------
// Protocol

void TSlipEngine::DoProc(
    long lCtrl, long lSubCtrl, long lRow, long lField, QStringList &struc, QString &sError, long &RetVal)
{
    sError.clear();
    RetVal = 0;
    while (struc.size() < d->k.slotCount())
        struc.append(QString());
    d->buf = &struc;
    d->msgs.clear();
    d->dbError.clear();
    // A check pass's warning of billing already done holds for the real pass
    // that directly follows it, and for nothing else.
    const bool realPass = (lCtrl == 3 || lCtrl == 4 || lCtrl == 5) && !(lSubCtrl & 128) && lRow <= 0;
    d->billedAccepted = realPass && d->billedWarned;
    d->billedWarned = false;
    if (!d->kindError.isEmpty()) {
        sError = d->kindError;
        RetVal = -1;
        d->buf = nullptr;
        return;
    }
    bool ok = true;
    try {
        switch (lCtrl) {
        case 6:
            d->dropDocument();
            break;
        case 0:
            ok = d->connect() && (lSubCtrl != 0 || d->read());
            break;
        case 1: {
            ok = d->connect() && d->loadFixed();
            if (!ok)
                break;
            const bool isNew = (lSubCtrl & 16) != 0;
            const bool copy = (lSubCtrl & 256) != 0;
            if (lSubCtrl == 273 && lRow == 0 && lField == 0) {
                ok = d->newSlip();
            } else if (lSubCtrl & 2) {
                const int row = int(lRow) - 1;
                if (row < 0 || row >= d->k.maxLines || lField < 0 || lField > d->k.lineItems) {
                    d->addMsg(0, -1, "E_ROWRANGE", true);
                    break;
                }
                ok = d->setLineItem(row, int(lField) - 1, copy, isNew);
            } else {
                if (lField < 0 || lField > d->k.headCount) {
                    d->addMsg(0, -1, "E_ROWRANGE", true);
                    break;
                }
                ok = d->setHeadItem(int(lField) - 1, copy, isNew);
            }
            break;
        }
        case 2:
            ok = d->connect() && d->loadFixed();
            if (ok)
                d->recalcAll();
            break;
        case 3:
        case 4:
            ok = d->connect() && d->loadFixed();
            if (!ok)
                break;
            if (lRow > 0) {
                if (lRow > d->k.maxLines) {
                    d->addMsg(0, -1, "E_ROWRANGE", true);
                    break;
                }
                ok = d->checkLine(int(lRow) - 1) && d->checkTexts(int(lRow))
                    && d->checkWarnings(lCtrl == 3, false);
                if (ok) {
                    // A line check reports the line's own messages only.
                    QList<Msg> own;
                    for (const Msg &m : std::as_const(d->msgs)) {
                        if (m.row == lRow)
                            own.append(m);
                    }
                    d->msgs = own;
                }
            } else {
                ok = d->save(lCtrl == 3, (lSubCtrl & 128) != 0);
                if (!(lSubCtrl & 128))
                    d->newSlipColumns.clear();
            }
            break;
        case 5:
            ok = d->connect() && d->loadFixed() && d->remove((lSubCtrl & 128) != 0);
            break;
        default:
            d->dbError = QStringLiteral("[INTERNAL]DOPROC");
            ok = false;
            break;
        }
    } catch (int) {
        d->msgs.clear();
        d->addMsg(0, -1, "E_OVERFLOW", true);
    }
    // A database failure inside a step that has no result of its own (the
    // tax handling of a line read from its customer or product) still fails
    // the call: it must not turn into a default value.
    if (ok && !d->dbError.isEmpty())
        ok = false;
    if (!ok) {
        sError = d->dbError.isEmpty() ? QStringLiteral("[SQLEXCEPT]") : d->dbError;
        RetVal = -1;
    } else {
        // Conflict texts stand alone; otherwise a real pass reports its errors only.
        sError = d->msgText(!(lCtrl == 3 || lCtrl == 4 || lCtrl == 5) || (lSubCtrl & 128) || lRow > 0);
        if (d->hasError())
            RetVal = -1;
    }
    d->buf = nullptr;
    d->db = QSqlDatabase();
}

// ---------------------------------------------------------------------------
// Connection, statements, fixed tables

bool TSlipEngine::Impl::connect()
{
    db = TDbRegistry::instance().current(&dbError);
    if (!db.isValid())
        return false;
    if (driver.data() != db.driver()) {
        // Another connection than the one the statements were prepared on.
        statements.clear();
        driver = db.driver();
        fixedLoaded = false;
        dropDocument();
        makeSql();
    }
    return true;
}

void TSlipEngine::Impl::makeSql()
{
    const QString headTable = latin(k.headTable), lineTable = latin(k.lineTable), key = latin(k.keyColumn);
    const QString forUpdate = SqlDialect::forConnection(db).forUpdate();
    // Which columns a new row may leave to their default: none when the
    // schema cannot be read.
    insertStatements.clear();
    const auto zeroDefaults = [this](const QString &table, const Column *cols, int count) {
        QList<bool> out(count, false);
        DbBackend::ZeroDefaults zd;
        if (!DbBackend::of(db).zeroDefaults(db, table, &zd))
            return out;
        for (int i = 0; i < count; ++i) {
            const QString name = latin(cols[i].name).toLower();
            switch (cols[i].type) {
            case ColType::Text:
                out[i] = zd.empties.contains(name);
                break;
            case ColType::Int:
            case ColType::Date:
            case ColType::Money:
            case ColType::Master:
                out[i] = zd.zeros.contains(name);
                break;
            default: // keys, line numbers, open dates and stamps are always written
                break;
            }
        }
        return out;
    };
    headZeroDefault = zeroDefaults(headTable, k.headColumns, k.headColumnCount);
    lineZeroDefault = zeroDefaults(lineTable, k.lineColumns, k.lineColumnCount);
    // The marks of the batches stay as they stored them; the save reads them
    // back for the buffer as its transaction leaves them.
    QStringList sets, marks;
    for (int i = 0; i < k.headColumnCount; ++i) {
        const Column &c = k.headColumns[i];
        if (batchOwned(c.pos))
            marks.append(latin(c.name));
        else if (c.type != ColType::Key)
            sets.append(latin(c.name) + QStringLiteral(" = ?"));
    }
    sql.updateHead = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                         .arg(headTable, sets.join(QStringLiteral(", ")), key);
    sql.readMarks = marks.isEmpty() ? QString()
                                    : QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                          .arg(marks.join(QStringLiteral(", ")), headTable, key);
    sql.deleteHead = QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(headTable, key);
    sql.deleteLines = QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(lineTable, key);
    QStringList stockColumns;
    for (int pos : { l.kind, l.product, l.warehouse, l.kikk, l.color, l.size, l.qty }) {
        QString name = pos >= 0 ? lineColumnName(pos) : QString();
        // A kind without the column reads a constant: no attribute, no quantity.
        if (name.isEmpty())
            name = pos == l.kikk || pos == l.color || pos == l.size ? QStringLiteral("''")
                                                                    : QStringLiteral("0");
        stockColumns.append(name);
    }
    // The line key is at position -1: a kind without transfers reads 0.
    const int toPos = rules.transferItems().toWarehouse;
    stockColumns.append(toPos >= 0 ? lineColumnName(toPos) : QStringLiteral("0"));
    sql.oldLines = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                       .arg(stockColumns.join(QStringLiteral(", ")), lineTable, key);
    const QString akadenColumn = headColumnName(h.akaden);
    const QString stampColumn = headColumnName(h.updStamp);
    // A kind that keeps no updating user reads 0: any change counts as another user's.
    const QString userColumn = headColumnName(h.updUser);
    // Inside the save's transaction the row stays locked until the commit, so
    // that a second editor waits and then sees the first one's stamp.
    sql.concurrency
        = QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = ?%6")
              .arg(stampColumn, userColumn.isEmpty() ? QStringLiteral("0") : userColumn,
                  akadenColumn.isEmpty() ? QStringLiteral("0") : akadenColumn, headTable, key, forUpdate);
    sql.billingOf
        = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(headColumnName(h.billing), headTable, key);
    sql.lockCustomer = latin(k.partnerOf().lock) + forUpdate;
    sql.markCancelled = QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE %4 = ? AND %2 <> ?")
                            .arg(headTable, akadenColumn, stampColumn, key);
    sql.unmarkCancelled = QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE %4 = ? AND %2 = ?")
                              .arg(headTable, akadenColumn, stampColumn, key);
    // A typed number: the counter row is locked until the commit (two saves
    // never take one number) and follows a higher plain number, and whether
    // another slip has the number comes back, in one statement.
    sql.followCounter.clear();
    if (const slipcode::Counter *counter = slipcode::counterOf(k.settingsNo)) {
        sql.numberUsed = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? AND %3 <> ?")
                             .arg(headTable, latin(counter->numberColumn), key);
        sql.followCounter
            = QStringLiteral("UPDATE Saiban SET iLstNo = CASE WHEN ? > iLstNo THEN ? ELSE iLstNo END "
                             "WHERE iSaibanKb = ? RETURNING CASE WHEN EXISTS (SELECT 1 FROM %1 WHERE %2 = ? "
                             "AND %3 <> ?) THEN 1 ELSE 0 END")
                  .arg(headTable, latin(counter->numberColumn), key);
    }
    sql.nextNumber
        = QStringLiteral("UPDATE Saiban SET iLstNo = iLstNo + 1 WHERE iSaibanKb = ? RETURNING iLstNo");
    // The next key and, in the same statement, whether a slip has it already.
    sql.nextEdp
        = QStringLiteral("UPDATE Saiban SET iLstNo = iLstNo + 1 WHERE iSaibanKb = ? RETURNING iLstNo, "
                         "CASE WHEN EXISTS (SELECT 1 FROM %1 WHERE %1.%2 = Saiban.iLstNo) THEN 1 ELSE 0 END")
              .arg(headTable, key);
    sql.edpPastMax = QStringLiteral("UPDATE Saiban SET iLstNo = (SELECT coalesce(max(%1), 0) + 1 FROM %2) "
                                    "WHERE iSaibanKb = ? RETURNING iLstNo")
                         .arg(key, headTable);
    sql.newEdpCounter = QStringLiteral("INSERT INTO Saiban (iSaibanKb, cSaibanNm, iLstNo) SELECT ?, ?, "
                                       "coalesce(max(%1), 0) + 1 FROM %2 RETURNING iLstNo")
                            .arg(key, headTable);
    makeOrderSql();
}

QSqlQuery &TSlipEngine::Impl::stmt(const QString &text)
{
    auto it = statements.find(text);
    if (it == statements.end()) {
        QSqlQuery q(db);
        dbquery::readForward(q);
        if (!q.prepare(text))
            dbError = dberror::sqlExcept(q);
        it = statements.emplace(text, q).first;
    }
    return it->second;
}

bool TSlipEngine::Impl::run(QSqlQuery &q, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec()) {
        dbError = dberror::sqlExcept(q);
        q.finish();
        return false;
    }
    return true;
}

bool TSlipEngine::Impl::insertRows(bool lineTable, const QList<QVariantList> &rows, const QStringList &extraNames)
{
    if (rows.isEmpty())
        return true;
    const Column *cols = lineTable ? k.lineColumns : k.headColumns;
    const int count = lineTable ? k.lineColumnCount : k.headColumnCount;
    const QList<bool> &zeroDefault = lineTable ? lineZeroDefault : headZeroDefault;
    // A mark per column: '1' written, '0' left to its default (in every row);
    // then the row count and the caller's own columns.
    QString key(count + 1, u'0');
    key[0] = lineTable ? u'L' : u'H';
    for (const QVariantList &values : rows) {
        for (int i = 0; i < count; ++i) {
            if (key.at(i + 1) == u'1')
                continue;
            const QVariant &v = values.at(i);
            bool zero = false;
            if (i < zeroDefault.size() && zeroDefault.at(i) && !v.isNull()) {
                if (cols[i].type == ColType::Text)
                    zero = v.typeId() == QMetaType::QString && v.toString().isEmpty();
                else
                    zero = (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) && v.toLongLong() == 0;
            }
            if (!zero)
                key[i + 1] = u'1';
        }
    }
    key += QString::number(rows.size());
    for (const QString &name : extraNames)
        key += QLatin1Char(',') + name;
    auto it = insertStatements.find(key);
    if (it == insertStatements.end()) {
        // Bounded: past 64 shapes the kept ones go and are made again as slips need them.
        if (insertStatements.size() >= 64)
            insertStatements.clear();
        QStringList names;
        for (int i = 0; i < count; ++i) {
            if (key.at(i + 1) == u'1')
                names.append(latin(cols[i].name));
        }
        names += extraNames;
        const QString one = QLatin1Char('(') + QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))
            + QLatin1Char(')');
        const QString text = QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                                 .arg(latin(lineTable ? k.lineTable : k.headTable), names.join(QStringLiteral(", ")),
                                     QStringList(int(rows.size()), one).join(QStringLiteral(", ")));
        std::unique_ptr<DbPreparedWrite> w = DbPreparedWrite::prepare(db, text, &dbError);
        if (!w)
            return false;
        it = insertStatements.emplace(key, std::move(w)).first;
    }
    DbPreparedWrite &q = *it->second;
    int n = 0;
    for (const QVariantList &values : rows) {
        for (int i = 0; i < values.size(); ++i) {
            if (i >= count || key.at(i + 1) == u'1')
                q.bind(n++, values.at(i));
        }
    }
    if (!q.exec()) {
        dbError = q.error();
        return false;
    }
    return true;
}

void TSlipEngine::Impl::dropDocument()
{
    fixedLoaded = false;
    customers.clear();
    customerCodes.clear();
    products.clear();
    productCodes.clear();
    masterCodes.clear();
    namedCodes.clear();
    specialPrices.clear();
}

bool TSlipEngine::Impl::loadFixed()
{
    if (fixedLoaded)
        return true;
    workOf.clear();
    valueOf.clear();
    kmkDecimals.clear();
    kmkDigits.clear();
    taxes.clear();
    company = Company();

    QSqlQuery q(db);
    dbquery::readForward(q);
    if (!q.exec(QStringLiteral("SELECT iKmkCd, iKoteiKbnCd, iSgyCd, iUseFlg FROM KoteiKbn ORDER BY iKmkCd, "
                               "iKoteiKbnCd"))) {
        dbError = dberror::sqlExcept(q);
        return false;
    }
    while (q.next()) {
        const qint64 item = q.value(0).toLongLong();
        const int value = q.value(1).toInt();
        const int sgy = q.value(2).toInt();
        workOf.insert(pairKey(item, value), sgy);
        // The used class with the lowest value stands for its work code.
        const qint64 key = pairKey(item, sgy);
        if (!valueOf.contains(key) || q.value(3).toInt() != 0)
            valueOf.insert(key, valueOf.value(key, value));
    }
    if (!q.exec(QStringLiteral("SELECT iKmkCd, iKetaSu, iDecKetaSu FROM Kmk"))) {
        dbError = dberror::sqlExcept(q);
        return false;
    }
    while (q.next()) {
        kmkDigits.insert(q.value(0).toInt(), q.value(1).toInt());
        kmkDecimals.insert(q.value(0).toInt(), qBound(0, q.value(2).toInt(), 4));
    }
    // Tax classes through the tax manager, read afresh for the document.
    TTaxMgr *taxMgr = TTaxMgr::Instance();
    if (!taxMgr->ReLoad()) {
        dbError = taxMgr->lastError();
        return false;
    }
    for (int i = 0; i < taxMgr->GetCount(); ++i) {
        StTAX t;
        if (taxMgr->GetTaxData(i, t) == 0)
            taxes.append(t);
    }
    if (!q.exec(QStringLiteral("SELECT iHnbHsSyr, iTnkHsShr, iSryHsShr, iTaxHsShr, iHnbTaxKsnHsShr, "
                               "iDnpyNoSaiShyKb, iDnpyKbn FROM JshInfo"))) {
        dbError = dberror::sqlExcept(q);
        return false;
    }
    if (q.next()) {
        company.amountRounding = q.value(0).toInt();
        company.priceRounding = q.value(1).toInt();
        company.qtyRounding = q.value(2).toInt();
        company.taxRounding = q.value(3).toInt();
        company.taxTiming = q.value(4).toInt();
        company.allowReuse = q.value(5).toInt() == 1;
        company.dnpyKbn = q.value(6).toInt();
    }
    fixedLoaded = true;
    return true;
}

int TSlipEngine::Impl::work(int item, const QString &value) const
{
    bool ok = false;
    const int v = value.trimmed().toInt(&ok);
    if (!ok)
        return 0;
    return workOf.value(pairKey(item, v), 0);
}

int TSlipEngine::Impl::valueOfWork(int item, int w) const
{
    return valueOf.value(pairKey(item, w), w);
}

bool TSlipEngine::Impl::isClass(int item, const QString &value) const
{
    bool ok = false;
    const int v = value.trimmed().toInt(&ok);
    return ok && workOf.contains(pairKey(item, v));
}

int TSlipEngine::Impl::decimals(int item) const
{
    return kmkDecimals.value(item, 0);
}

int TSlipEngine::Impl::digits(int item) const
{
    return kmkDigits.value(item, 0);
}

const StTAX *TSlipEngine::Impl::taxRow(int code) const
{
    for (const StTAX &t : taxes) {
        if (t.iTaxRateKbCd == code)
            return &t;
    }
    return nullptr;
}

bool TSlipEngine::Impl::classValidOn(int code, int date) const
{
    const StTAX *t = taxRow(code);
    return t && TTaxMgr::IsValidOn(*t, date);
}

// The standard and the reduced class of a day, as the tax manager tells them.
int TSlipEngine::Impl::standardClass(int date) const
{
    StTAX t;
    return TTaxMgr::Instance()->GetTaxDataEx(t, date, TTaxMgr::kStandard) == 0 ? t.iTaxRateKbCd : 0;
}

int TSlipEngine::Impl::reducedClass(int date) const
{
    StTAX t;
    return TTaxMgr::Instance()->GetTaxDataEx(t, date, TTaxMgr::kReduced) == 0 ? t.iTaxRateKbCd : 0;
}

// The class of a product line: the product's own class (a reduced-rate
// product names one) when it is valid on the day, the day's reduced class
// when it is not, and the slip's class for a product without one.
int TSlipEngine::Impl::classFor(int date, int productClass) const
{
    if (productClass == 0)
        return 0;
    return classValidOn(productClass, date) ? productClass : reducedClass(date);
}

// ---------------------------------------------------------------------------
// Masters

bool TSlipEngine::Impl::customer(const QString &code, Customer *out)
{
    *out = Customer();
    if (code.isEmpty())
        return true;
    auto it = customers.constFind(code);
    if (it != customers.constEnd()) {
        *out = it.value();
        return true;
    }
    Customer c;
    if (!(consumers ? consumer(code, &c) : customerRow(code, &c)))
        return false;
    customers.insert(code, c);
    if (c.found)
        customerCodes.insert(c.edp, c.code);
    *out = c;
    return true;
}

bool TSlipEngine::Impl::customerRow(const QString &code, Customer *c)
{
    QSqlQuery &q = stmt(latin(k.partnerOf().byCode));
    if (!run(q, { code }))
        return false;
    if (q.next()) {
        c->found = true;
        c->edp = q.value(0).toLongLong();
        c->code = q.value(1).toString();
        c->name = q.value(2).toString();
        c->honorific = q.value(3).toString();
        c->staffEdp = q.value(4).toLongLong();
        c->billingEdp = q.value(5).toLongLong();
        c->closing = q.value(6).toInt();
        c->sellKind = q.value(7).toInt();
        c->taxTiming = q.value(8).toInt();
        c->taxRounding = q.value(9).toInt();
        c->taxKb = q.value(10).toInt();
        c->baseDay = q.value(11).toInt();
        c->collectKb = q.value(12).toInt();
        c->collectDays = q.value(13).toInt();
        c->collectMonth = q.value(14).toInt();
        c->collectDay = q.value(15).toInt();
        c->priceKb = q.value(16).toInt();
        c->priceRate = _CDecimal(dbvalue::toText(q.value(17)));
        c->caution = q.value(18).toInt();
        c->creditLimit = _CDecimal(dbvalue::toText(q.value(19)));
        c->baseBalance = _CDecimal(dbvalue::toText(q.value(20)));
    }
    q.finish();
    return true;
}

bool TSlipEngine::Impl::customerByEdp(qint64 edp, Customer *out)
{
    *out = Customer();
    if (edp == 0)
        return true;
    auto it = customerCodes.constFind(edp);
    if (it != customerCodes.constEnd())
        return customer(it.value(), out);
    if (consumers) {
        QString code;
        return codeOf(*customerRef, edp, &code) && (code.isEmpty() || customer(code, out));
    }
    QSqlQuery &q = stmt(latin(k.partnerOf().codeOf));
    if (!run(q, { edp }))
        return false;
    const QString code = q.next() ? q.value(0).toString() : QString();
    q.finish();
    return code.isEmpty() || customer(code, out);
}

// A consumer has a name only: its tax is handled as the company's settings
// and the product say, and it is billed by nobody.
bool TSlipEngine::Impl::consumer(const QString &code, Customer *c)
{
    QSqlQuery &q
        = stmt(QStringLiteral("SELECT iKkyakEDPNo, cKkyakCd, cKkyakNm FROM Kkyak WHERE cKkyakCd = ?"));
    if (!run(q, { code }))
        return false;
    if (q.next()) {
        c->found = true;
        c->edp = q.value(0).toLongLong();
        c->code = q.value(1).toString();
        c->name = q.value(2).toString();
        c->taxTiming = company.taxTiming;
        c->taxRounding = company.taxRounding;
    }
    q.finish();
    return true;
}

bool TSlipEngine::Impl::product(const QString &code, Product *out)
{
    const Product *p = productOf(code);
    *out = p ? *p : Product();
    return p != nullptr;
}

const Product *TSlipEngine::Impl::productOf(const QString &code)
{
    static const Product none;
    if (code.isEmpty())
        return &none;
    auto it = products.find(code);
    if (it != products.end())
        return &it->second;
    QSqlQuery &q = stmt(QStringLiteral(
        "SELECT iShhnEDPNo, cShhnCd, cShhnNm, cTni, iShhnShbts, iHnbjTaxKb, iTaxRateKbCd, iHnbIriSu, "
        "iKsnshkCd, iKikkKtbnShyKb, iColorShyKb, iSizeShyKb, iZaikoKnrUm, mHyjnKouriTnk, mHnbTnk1, mHnbTnk2, "
        "mHnbTnk3, mHnbTnk4, mZkmHnbTnk1, mZkmHnbTnk2, mZkmHnbTnk3, mZkmHnbTnk4, mGnkTnk, iSoukoEDPNo "
        "FROM Shhn WHERE cShhnCd = ?"));
    if (!run(q, { code }))
        return nullptr;
    Product p;
    if (q.next()) {
        p.found = true;
        p.edp = q.value(0).toLongLong();
        p.code = q.value(1).toString();
        p.name = q.value(2).toString();
        p.unit = q.value(3).toString();
        p.productKind = q.value(4).toInt();
        p.taxKb = q.value(5).toInt();
        p.taxClass = q.value(6).toInt();
        p.perPack = q.value(7).toInt();
        p.formula = q.value(8).toInt();
        p.useKikk = q.value(9).toInt() != 0;
        p.useColor = q.value(10).toInt() != 0;
        p.useSize = q.value(11).toInt() != 0;
        p.stock = q.value(12).toInt() != 0;
        p.retail = _CDecimal(dbvalue::toText(q.value(13)));
        for (int i = 1; i <= 4; ++i) {
            p.excl[i] = _CDecimal(dbvalue::toText(q.value(13 + i)));
            p.incl[i] = _CDecimal(dbvalue::toText(q.value(17 + i)));
        }
        p.cost = _CDecimal(dbvalue::toText(q.value(22)));
        p.warehouseEdp = q.value(23).toLongLong();
    }
    q.finish();
    if (p.found)
        productCodes.insert(p.edp, p.code);
    return &products.insert_or_assign(code, std::move(p)).first->second;
}

bool TSlipEngine::Impl::productByEdp(qint64 edp, Product *out)
{
    *out = Product();
    if (edp == 0)
        return true;
    auto it = productCodes.constFind(edp);
    if (it != productCodes.constEnd())
        return product(it.value(), out);
    QSqlQuery &q = stmt(QStringLiteral("SELECT cShhnCd FROM Shhn WHERE iShhnEDPNo = ?"));
    if (!run(q, { edp }))
        return false;
    const QString code = q.next() ? q.value(0).toString() : QString();
    q.finish();
    return code.isEmpty() || product(code, out);
}

bool TSlipEngine::Impl::named(const MasterRef &ref, const QString &code, Named *out)
{
    *out = Named();
    if (code.isEmpty())
        return true;
    // One cache per master: a table, and for a shared table (MstKbn) its item.
    QString masterKey = latin(ref.table);
    if (ref.filterColumn)
        masterKey += QStringLiteral(":%1=%2").arg(latin(ref.filterColumn)).arg(ref.filterValue);
    QHash<QString, Named> &cache = namedCodes[masterKey];
    auto it = cache.constFind(code);
    if (it != cache.constEnd()) {
        *out = it.value();
        return true;
    }
    // The name is the column after the code in every master this serves.
    static const QHash<QString, QString> nameColumns = {
        { QStringLiteral("Souko"), QStringLiteral("cSoukoRNm") },
        { QStringLiteral("Tntsh"), QStringLiteral("cTntshNm") },
        { QStringLiteral("Hsssk"), QStringLiteral("cHssskNm") },
        { QStringLiteral("MstKbn"), QStringLiteral("cMstKbnNm") },
        { QStringLiteral("Tksk"), QStringLiteral("cTkskNm") },
        { QStringLiteral("Kkyak"), QStringLiteral("cKkyakNm") },
        { QStringLiteral("Shirsk"), QStringLiteral("cShirskNm") },
        { QStringLiteral("Shhn"), QStringLiteral("cShhnNm") },
    };
    const QString table = latin(ref.table);
    QString sql = QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?")
                      .arg(latin(ref.edpColumn), nameColumns.value(table, latin(ref.codeColumn)), table,
                          latin(ref.codeColumn));
    QVariantList values { code };
    if (ref.filterColumn) {
        sql += QStringLiteral(" AND %1 = ?").arg(latin(ref.filterColumn));
        values.append(ref.filterValue);
    }
    QSqlQuery &q = stmt(sql);
    if (!run(q, values))
        return false;
    Named n;
    if (q.next()) {
        n.found = true;
        n.edp = q.value(0).toLongLong();
        n.code = code;
        n.name = q.value(1).toString();
    }
    q.finish();
    cache.insert(code, n);
    *out = n;
    return true;
}

const char *TSlipEngine::Impl::namedMissing(const MasterRef &ref)
{
    const QLatin1StringView table(ref.table);
    if (table == QLatin1StringView("Tntsh"))
        return "E_TNTSH_NOTFOUND";
    if (table == QLatin1StringView("Hsssk"))
        return "E_HSSSK_NOTFOUND";
    if (table == QLatin1StringView("Tksk"))
        return "E_TKSK_NOTFOUND";
    if (table == QLatin1StringView("Shirsk"))
        return "E_SHIRSK_NOTFOUND";
    return "E_MSTKBN_NOTFOUND";
}

bool TSlipEngine::Impl::codeOf(const MasterRef &ref, qint64 edp, QString *code)
{
    code->clear();
    if (edp == 0)
        return true;
    const QString key = latin(ref.table) + QLatin1Char(':') + QString::number(edp);
    auto it = masterCodes.constFind(key);
    if (it != masterCodes.constEnd()) {
        *code = it.value();
        return true;
    }
    QSqlQuery &q = stmt(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                            .arg(latin(ref.codeColumn), latin(ref.table), latin(ref.edpColumn)));
    if (!run(q, { edp }))
        return false;
    if (q.next())
        *code = q.value(0).toString();
    q.finish();
    masterCodes.insert(key, *code);
    return true;
}

bool TSlipEngine::Impl::specialPrice(qint64 customerEdp, qint64 productEdp, _CDecimal *price, _CDecimal *rate)
{
    const qint64 key = pairKey(customerEdp, productEdp);
    auto it = specialPrices.constFind(key);
    if (it == specialPrices.constEnd()) {
        QSqlQuery &q = stmt(latin(k.partnerOf().price));
        if (!run(q, { customerEdp, productEdp }))
            return false;
        std::pair<_CDecimal, _CDecimal> v;
        if (q.next())
            v = { _CDecimal(dbvalue::toText(q.value(0))), _CDecimal(dbvalue::toText(q.value(1))) };
        q.finish();
        it = specialPrices.insert(key, v);
    }
    *price = it.value().first;
    *rate = it.value().second;
    return true;
}

const MasterRef *TSlipEngine::Impl::headMaster(int pos) const
{
    for (int i = 0; i < k.headColumnCount; ++i) {
        if (k.headColumns[i].pos == pos)
            return k.headColumns[i].master;
    }
    return nullptr;
}

QString TSlipEngine::Impl::headColumnName(int pos) const
{
    for (int i = 0; i < k.headColumnCount; ++i) {
        if (k.headColumns[i].pos == pos)
            return latin(k.headColumns[i].name);
    }
    return QString();
}

QString TSlipEngine::Impl::lineColumnName(int pos) const
{
    for (int i = 0; i < k.lineColumnCount; ++i) {
        if (k.lineColumns[i].pos == pos)
            return latin(k.lineColumns[i].name);
    }
    return QString();
}

const MasterRef *TSlipEngine::Impl::lineMaster(int pos) const
{
    for (int i = 0; i < k.lineColumnCount; ++i) {
        if (k.lineColumns[i].pos == pos)
            return k.lineColumns[i].master;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Buffer and messages

QString TSlipEngine::Impl::head(int pos) const
{
    return pos < 0 ? QString() : buf->at(pos);
}

void TSlipEngine::Impl::setHead(int pos, const QString &text)
{
    if (pos >= 0 && buf->at(pos) != text)
        (*buf)[pos] = text;
}

QString TSlipEngine::Impl::line(int row, int pos) const
{
    return pos < 0 ? QString() : buf->at(k.lineSlot(row, pos));
}

void TSlipEngine::Impl::setLine(int row, int pos, const QString &text)
{
    if (pos < 0)
        return;
    QString &slot = (*buf)[k.lineSlot(row, pos)];
    if (slot != text || slot.isNull() != text.isNull())
        slot = text;
}

_CDecimal TSlipEngine::Impl::headValue(int pos) const
{
    return slipmath::value(head(pos));
}

_CDecimal TSlipEngine::Impl::lineValue(int row, int pos) const
{
    return slipmath::value(line(row, pos));
}

int TSlipEngine::Impl::headInt(int pos) const
{
    return head(pos).trimmed().toInt();
}

int TSlipEngine::Impl::lineInt(int row, int pos) const
{
    return line(row, pos).trimmed().toInt();
}

void TSlipEngine::Impl::clearLine(int row)
{
    for (int p = 0; p < k.lineItems; ++p)
        (*buf)[k.lineSlot(row, p)] = QString();
}

void TSlipEngine::Impl::addMsg(int row, int pos, const char *name, bool error)
{
    const QString code = latin(k.msgScope) + latin(name);
    for (const Msg &m : std::as_const(msgs)) {
        if (m.row == row && m.item == pos + 1 && m.code == code)
            return;
    }
    msgs.append(Msg { row, pos + 1, code, error });
}

bool TSlipEngine::Impl::hasError() const
{
    for (const Msg &m : msgs) {
        if (m.error)
            return true;
    }
    return false;
}

QString TSlipEngine::Impl::msgText(bool withWarnings) const
{
    QStringList parts;
    for (const Msg &m : msgs) {
        if (m.error || withWarnings)
            parts.append(QStringLiteral("%1-%2-%3").arg(m.row).arg(m.item).arg(m.code));
    }
    return parts.join(QLatin1Char(';'));
}

// ---------------------------------------------------------------------------
// Reading

namespace
{

struct ReadColumn {
    const Column *column;
    int joinIndex; // -1: the table's own column
};

// "SELECT s.a, s.b, m0.code ... FROM table s LEFT JOIN master m0 ON ..." for a column list.
QString selectOf(const char *table, const Column *cols, int count, const QString &where, const QString &order)
{
    QStringList select;
    QStringList joins;
    for (int i = 0; i < count; ++i) {
        const Column &c = cols[i];
        if (c.type == ColType::Master) {
            const QString alias = QStringLiteral("m%1").arg(joins.size());
            select.append(alias + QLatin1Char('.') + latin(c.master->codeColumn));
            QString join = QStringLiteral(" LEFT JOIN %1 %2 ON %2.%3 = s.%4")
                               .arg(latin(c.master->table), alias, latin(c.master->edpColumn), latin(c.name));
            if (c.master->filterColumn) {
                join += QStringLiteral(" AND %1.%2 = %3")
                            .arg(alias, latin(c.master->filterColumn))
                            .arg(c.master->filterValue);
            }
            joins.append(join);
        } else {
            select.append(QStringLiteral("s.") + latin(c.name));
        }
    }
    return QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
        + latin(table) + QStringLiteral(" s") + joins.join(QString()) + QStringLiteral(" WHERE ") + where
        + order;
}

QString textOf(const Column &c, const QVariant &v)
{
    if (c.type == ColType::Date || c.type == ColType::NullDate)
        return v.toLongLong() == 0 ? QString() : QString::number(v.toLongLong());
    if (c.type == ColType::Master)
        return v.isNull() ? QString() : v.toString();
    return dbvalue::toText(v);
}

} // namespace

bool TSlipEngine::Impl::read()
{
    static const QRegularExpression keyPattern(QStringLiteral("^\\[=(-?\\d+)\\]$"));
    const QRegularExpressionMatch m = keyPattern.match(buf->at(0).trimmed());
    const qint64 edp = m.hasMatch() ? m.captured(1).toLongLong() : -1;
    for (QString &s : *buf)
        s = QString();
    if (edp <= 0) {
        msgs.append(Msg { 0, 0, QStringLiteral("Z000N_READ_EOF"), true });
        return true;
    }
    // Header and lines in one snapshot: a save of another program between the
    // two statements must not give the header of one version and the lines of
    // the next.
    DbTransaction snapshot(db, DbTransaction::ReadSnapshot);
    if (!snapshot.isActive()) {
        dbError = snapshot.errorText();
        return false;
    }
    if (!readVersion(edp))
        return false;
    if (!snapshot.commit()) {
        dbError = snapshot.errorText();
        return false;
    }
    return true;
}

bool TSlipEngine::Impl::readVersion(qint64 edp)
{
    QString keyColumn = latin(k.keyColumn);
    QSqlQuery &hq = stmt(selectOf(
        k.headTable, k.headColumns, k.headColumnCount, QStringLiteral("s.%1 = ?").arg(keyColumn), QString()));
    if (!run(hq, { edp }))
        return false;
    if (!hq.next()) {
        hq.finish();
        msgs.append(Msg { 0, 0, QStringLiteral("Z000N_READ_EOF"), true });
        return true;
    }
    for (int i = 0; i < k.headColumnCount; ++i)
        (*buf)[k.headColumns[i].pos] = textOf(k.headColumns[i], hq.value(i));
    hq.finish();

    int lineNoIndex = -1;
    for (int i = 0; i < k.lineColumnCount; ++i) {
        if (k.lineColumns[i].type == ColType::LineNo)
            lineNoIndex = i;
    }
    QSqlQuery &lq = stmt(
        selectOf(k.lineTable, k.lineColumns, k.lineColumnCount, QStringLiteral("s.%1 = ?").arg(keyColumn),
            QStringLiteral(" ORDER BY s.%1").arg(latin(k.lineNoColumn))));
    if (!run(lq, { edp }))
        return false;
    while (lq.next()) {
        const int row = lq.value(lineNoIndex).toInt() - 1;
        if (row < 0 || row >= k.maxLines)
            continue;
        for (int i = 0; i < k.lineColumnCount; ++i) {
            const Column &c = k.lineColumns[i];
            if (c.type == ColType::Key)
                continue;
            (*buf)[k.lineSlot(row, c.pos)] = textOf(c, lq.value(i));
        }
    }
    lq.finish();
    return true;
}

// ---------------------------------------------------------------------------
// Saving and deleting

bool TSlipEngine::Impl::concurrency(QString *conflict, int *storedAkaden)
{
    conflict->clear();
    *storedAkaden = 0;
    const qint64 edp = head(h.edp).trimmed().toLongLong();
    QSqlQuery &q = stmt(sql.concurrency);
    if (!run(q, { edp }))
        return false;
    if (!q.next()) {
        q.finish();
        *conflict = QStringLiteral("0-0-Z000E_DELETE_ANOTHERUSER");
        return true;
    }
    const QString stored = dbvalue::toText(q.value(0));
    const int user = q.value(1).toInt();
    *storedAkaden = q.value(2).toInt();
    q.finish();
    if (stored != head(h.updStamp).trimmed()) {
        *conflict = user == TDbRegistry::instance().login().userCode
            ? QStringLiteral("0-0-Z000E_CHANGE_ANOTHERPROC")
            : QStringLiteral("0-0-Z000E_CHANGE_ANOTHERUSER");
    }
    return true;
}

// Saves and cutoffs of one billing customer take turns: a save locks the
// rows of its billing customers (the stored one and the new one, in EDP
// order) before it locks the slip and checks the billed state, as the cutoff
// locks the customer before it sums and marks. So a save lands wholly before
// a cutoff reads, or after it commits and sees its row. SQLite's write lock
// serialises writers already; there the statement only reads.
bool TSlipEngine::Impl::lockBilling(bool isNew)
{
    if (h.billing < 0)
        return true;
    QList<qint64> edps;
    Customer b;
    if (!billingCustomer(&b))
        return false;
    if (b.found)
        edps.append(b.edp);
    if (!isNew) {
        QSqlQuery &q = stmt(sql.billingOf);
        if (!run(q, { head(h.edp).trimmed().toLongLong() }))
            return false;
        if (q.next())
            edps.append(q.value(0).toLongLong());
        q.finish();
    }
    std::sort(edps.begin(), edps.end());
    edps.erase(std::unique(edps.begin(), edps.end()), edps.end());
    QSqlQuery &lock = stmt(sql.lockCustomer);
    for (qint64 edp : std::as_const(edps)) {
        if (edp == 0)
            continue;
        if (!run(lock, { edp }))
            return false;
        lock.finish();
    }
    return true;
}

// Under the billing lock: a slip that has fallen into billing done since its
// check pass (a cutoff or a billing run committed in between) is refused,
// unless that check pass warned of it and the caller went on.
bool TSlipEngine::Impl::billedSinceCheck(bool isNew, bool *refused)
{
    *refused = false;
    if (billedAccepted)
        return true;
    bool billed = false;
    if (!billedState(isNew, &billed))
        return false;
    if (billed) {
        addMsg(0, -1, "E_SEIKYU_SHIMEKIRI", true);
        *refused = true;
    }
    return true;
}

bool TSlipEngine::Impl::batchOwned(int pos) const
{
    return markPositions.contains(pos);
}

bool TSlipEngine::Impl::numberTaken(const QString &number, qint64 exceptEdp, bool *taken)
{
    *taken = false;
    const slipcode::Counter *counter = slipcode::counterOf(k.settingsNo);
    if (!counter || number.isEmpty())
        return true;
    QSqlQuery &q = stmt(sql.numberUsed);
    if (!run(q, { number, exceptEdp }))
        return false;
    *taken = q.next();
    q.finish();
    return true;
}

bool TSlipEngine::Impl::save(bool isNew, bool check)
{
    if (!isNew) {
        QString conflict;
        int storedAkaden = 0;
        if (!concurrency(&conflict, &storedAkaden))
            return false;
        if (!conflict.isEmpty()) {
            msgs = { Msg { 0, 0, conflict.mid(4), true } };
            return true;
        }
        if (h.akaden >= 0 && storedAkaden == valueOfWork(k.items.akaden, 3))
            addMsg(0, h.akaden, "E_AKADEN_ZUMI", true);
    }
    if (!keepBacklog(isNew, false))
        return false;
    recalcAll();
    if (!checkHead(isNew) || !checkTexts(0))
        return false;
    for (int row = 0, n = lineCount(); row < n; ++row) {
        if (!line(row, l.kind).trimmed().isEmpty() && (!checkLine(row) || !checkTexts(row + 1)))
            return false;
    }
    if (check)
        return checkOrders(isNew) && checkWarnings(isNew, true);
    if (hasError())
        return true;

    qint64 edp = 0;
    QString number, stamp;
    if (!writeSlip(isNew, &edp, &number, &stamp))
        return false;
    if (!hasError()) {
        // Written: the buffer takes the slip's key and stamp.
        setHead(h.edp, QString::number(edp));
        setHead(h.no, number);
        setHead(h.updUser, QString::number(TDbRegistry::instance().login().userCode));
        setHead(h.updStamp, stamp);
        previewNumber.clear();
        // The batch runs' marks as stored, not as the buffer held them.
        for (const auto &[pos, text] : std::as_const(storedMarks))
            setHead(pos, text);
    }
    return true;
}

bool TSlipEngine::Impl::remove(bool check)
{
    QString conflict;
    int storedAkaden = 0;
    if (!concurrency(&conflict, &storedAkaden))
        return false;
    if (!conflict.isEmpty()) {
        msgs = { Msg { 0, 0, conflict.mid(4), true } };
        return true;
    }
    if (h.akaden >= 0 && storedAkaden == valueOfWork(k.items.akaden, 3)) {
        addMsg(0, h.akaden, "E_AKADEN_ZUMI", true);
        return true;
    }
    if (!keepBacklog(false, true))
        return false;
    if (hasError())
        return true;
    if (check) {
        bool billed = false;
        if (!billedState(false, &billed))
            return false;
        if (billed)
            msgs.append(Msg { 0, 0, latin(k.msgScope) + QStringLiteral("W_CHANGE_SEIKYUJYOUTAI"), false });
        billedWarned = billed;
        return true;
    }
    const qint64 edp = head(h.edp).trimmed().toLongLong();
    DbTransaction tx(db);
    if (!tx.isActive()) {
        dbError = tx.errorText();
        return false;
    }
    // Checked again under the write lock: nobody changes the slip in between.
    if (!lockBilling(false) || !concurrency(&conflict, &storedAkaden))
        return false;
    if (!conflict.isEmpty()) {
        msgs = { Msg { 0, 0, conflict.mid(4), true } };
        return true;
    }
    bool refused = false;
    if (!billedSinceCheck(false, &refused))
        return false;
    if (refused)
        return true;
    if (!keepBacklog(false, true))
        return false;
    if (hasError())
        return true; // the guard rolls back
    if (!moveStock(edp, true, false)
        || !drawOrders(edp, true, false, dbvalue::storedDateTime(CConvYmd::Now())))
        return false;
    if (hasError())
        return true; // the guard rolls back
    QSqlQuery &dl = stmt(sql.deleteLines);
    QSqlQuery &dh = stmt(sql.deleteHead);
    if (!run(dl, { edp }) || !run(dh, { edp }))
        return false;
    // A red slip that goes away gives its cancelled slip back.
    if (redSlip() && h.redSource >= 0) {
        const qint64 source = head(h.redSource).trimmed().toLongLong();
        if (source > 0) {
            QSqlQuery &u = stmt(sql.unmarkCancelled);
            if (!run(u,
                    { valueOfWork(k.items.akaden, 1), dbvalue::storedDateTime(CConvYmd::Now()),
                        source, valueOfWork(k.items.akaden, 3) }))
                return false;
        }
    }
    if (afterRemove) {
        QString code;
        if (!afterRemove(db, edp, &code, &dbError)) {
            if (code.isEmpty())
                return false;
            msgs = { Msg { 0, 0, code, true } };
            return true; // the guard rolls back
        }
    }
    if (!tx.commit()) {
        dbError = tx.errorText();
        return false;
    }
    return true;
}

QVariant TSlipEngine::Impl::columnValue(const Column &c, const QString &text, bool *ok)
{
    *ok = true;
    switch (c.type) {
    case ColType::Text:
        return text.isNull() ? QString(QLatin1String("")) : text;
    case ColType::NullDate:
        // No date is NULL, not 0: the navigation orders it before every date.
        if (text.trimmed().isEmpty() || text.trimmed() == QLatin1StringView("0"))
            return QVariant(QMetaType::fromType<qlonglong>());
        return QVariant(text.trimmed().toLongLong());
    case ColType::Int:
    case ColType::Date:
    case ColType::LineNo:
    case ColType::Key:
        return QVariant(text.trimmed().toLongLong());
    case ColType::Money: {
        // Empty or a whole number of up to nine digits: bound as it stands.
        const qsizetype n = text.size();
        qsizetype i = n > 0 && text.at(0) == u'-' ? 1 : 0;
        if (n - i <= 9) {
            while (i < n && text.at(i).unicode() >= u'0' && text.at(i).unicode() <= u'9')
                ++i;
            if (i == n)
                return QVariant(n == 1 && text.at(0) == u'-' ? 0 : text.toLongLong());
        }
        return moneyValue(slipmath::value(text));
    }
    case ColType::DateTime:
        return QVariant(text);
    case ColType::Master: {
        const QString code = text.trimmed();
        if (code.isEmpty())
            return QVariant(0);
        const MasterRef &ref = *c.master;
        if (QLatin1StringView(ref.table) == QLatin1StringView(k.partnerOf().table)) {
            Customer cu;
            *ok = customer(code, &cu);
            return QVariant(cu.edp);
        }
        if (QLatin1StringView(ref.table) == QLatin1StringView("Shhn")) {
            const Product *p = productOf(code);
            *ok = p != nullptr;
            return QVariant(p ? p->edp : 0);
        }
        Named n;
        *ok = named(ref, code, &n);
        return QVariant(n.edp);
    }
    }
    return QVariant();
}

// The key of a new slip: the counter moves on by one. A database without
// the counter starts after the highest key in use; a counter that fell
// behind the table (rows copied in) goes past the highest key.
bool TSlipEngine::Impl::takeEdp(qint64 *edp)
{
    QSqlQuery &next = stmt(sql.nextEdp);
    if (!run(next, { k.edpCounter }))
        return false;
    const bool counted = next.next();
    *edp = counted ? next.value(0).toLongLong() : 0;
    const bool taken = counted && next.value(1).toInt() != 0;
    next.finish();
    if (counted && !taken)
        return true;
    QSqlQuery &fix = stmt(counted ? sql.edpPastMax : sql.newEdpCounter);
    const QVariantList values = counted
        ? QVariantList { k.edpCounter }
        : QVariantList { k.edpCounter, latin(k.headTable) + QLatin1Char('.') + latin(k.keyColumn) };
    if (!run(fix, values))
        return false;
    if (!fix.next()) {
        fix.finish();
        dbError = QStringLiteral("[INTERNAL]NUMBERING");
        return false;
    }
    *edp = fix.value(0).toLongLong();
    fix.finish();
    return true;
}

// The slip number of a save. A new slip whose number is empty or still the
// one it was offered takes the next number of the counter (passing over
// numbers in use unless the company allows them twice) and the counter moves
// on; a number typed by hand is kept, and the counter follows it when it is
// a higher plain number. Where numbers may not repeat, a typed number in use
// is refused.
bool TSlipEngine::Impl::takeNumber(bool isNew, QString *number)
{
    const QString typed = head(h.no).trimmed();
    *number = typed;
    const slipcode::Counter *counter = slipcode::counterOf(k.settingsNo);
    if (!counter || h.no < 0)
        return true;
    if (isNew && (typed.isEmpty() || typed == previewNumber))
        return nextNumber(*counter, number);
    const qint64 edp = isNew ? 0 : head(h.edp).trimmed().toLongLong();
    bool plain = !typed.isEmpty();
    for (const QChar c : typed)
        plain = plain && c.unicode() >= '0' && c.unicode() <= '9';
    const qint64 typedValue = plain && typed.size() < 16 ? typed.toLongLong() : 0;
    // The counter row stays locked until the commit (two saves never take one
    // number) and follows a higher plain number; a number in use is refused
    // below, and the refused save's rollback puts the counter back.
    QSqlQuery &follow = stmt(sql.followCounter);
    if (!run(follow, { typedValue, typedValue, counter->counterKind, typed, edp }))
        return false;
    const bool hasCounter = follow.next();
    bool taken = hasCounter && follow.value(0).toInt() != 0;
    follow.finish();
    if (!hasCounter) {
        QSqlQuery &ins
            = stmt(QStringLiteral("INSERT INTO Saiban (iSaibanKb, cSaibanNm, iLstNo) VALUES (?, ?, ?)"));
        if (!run(ins,
                { counter->counterKind, latin(counter->table) + QLatin1Char('.') + latin(counter->numberColumn),
                    qMax<qint64>(typedValue, 0) })
            || !numberTaken(typed, edp, &taken))
            return false;
    }
    // An empty number is no number in use.
    if (!company.allowReuse && !typed.isEmpty() && taken)
        addMsg(0, h.no, "E_DNPYNO_DUPLICATE", true);
    return true;
}

// The number of a new slip that takes the counter's next one: the counter
// moves on by one (its row stays locked until the commit, so two saves never
// take one number), and on past numbers in use unless the company allows
// them twice. A database without the counter starts it at 0.
bool TSlipEngine::Impl::nextNumber(const slipcode::Counter &counter, QString *number)
{
    QSqlQuery &next = stmt(sql.nextNumber);
    bool made = false;
    for (int skipped = 0;;) {
        if (!run(next, { counter.counterKind }))
            return false;
        if (!next.next()) {
            next.finish();
            QSqlQuery &ins
                = stmt(QStringLiteral("INSERT INTO Saiban (iSaibanKb, cSaibanNm, iLstNo) VALUES (?, ?, 0)"));
            if (made
                || !run(ins,
                    { counter.counterKind,
                        latin(counter.table) + QLatin1Char('.') + latin(counter.numberColumn) })) {
                if (dbError.isEmpty())
                    dbError = QStringLiteral("[INTERNAL]NUMBERING");
                return false;
            }
            made = true;
            continue;
        }
        *number = slipcode::numberText(next.value(0).toLongLong());
        next.finish();
        if (number->isEmpty()) {
            // The counter has outgrown the slip-number column.
            dbError = QStringLiteral("[INTERNAL]NUMBERING");
            return false;
        }
        if (company.allowReuse)
            return true;
        bool taken = false;
        if (!numberTaken(*number, 0, &taken))
            return false;
        if (!taken)
            return true;
        if (++skipped > slipcode::kMaxNumberSkip) {
            dbError = QStringLiteral("[INTERNAL]NUMBERING");
            return false;
        }
    }
}

// The warehouse of a line: its own, else the product's (a stock line that
// left it empty is stored and moved with the product's warehouse).
bool TSlipEngine::Impl::lineWarehouse(int row, const Product &p, qint64 *edp)
{
    *edp = 0;
    const QString code = line(row, l.warehouse).trimmed();
    if (code.isEmpty()) {
        *edp = p.found && p.stock ? p.warehouseEdp : 0;
        return true;
    }
    Named n;
    if (!named(*lineMaster(l.warehouse), code, &n))
        return false;
    *edp = n.edp;
    return true;
}

// The warehouse a transfer line's quantity goes to (0: none, or the kind transfers nothing).
bool TSlipEngine::Impl::transferWarehouse(int row, qint64 *edp)
{
    *edp = 0;
    const int pos = rules.transferItems().toWarehouse;
    const QString code = pos >= 0 ? line(row, pos).trimmed() : QString();
    if (code.isEmpty())
        return true;
    Named n;
    if (!named(*lineMaster(pos), code, &n))
        return false;
    *edp = n.edp;
    return true;
}

// Stock of stock-managed products moves by warehouse: a sale takes its
// quantity out (a return, with its negative quantity, puts it back). A save
// first puts back what the slip's stored lines took and then takes what the
// new lines take, netted per product, warehouse and attributes, so that an
// unchanged line writes nothing.
bool TSlipEngine::Impl::moveStock(qint64 edp, bool oldLines, bool newLines)
{
    if (rules.stockSign() == 0 || l.product < 0 || l.qty < 0)
        return true;
    using Key = std::tuple<qint64, qint64, QString, QString, QString>;
    QMap<Key, qint64> delta; // in ten-thousandths

    auto add = [&](const Product &p, qint64 warehouse, const QString &kikk, const QString &color,
                   const QString &size, qint64 qtyUnits, int sign) {
        if (!p.found || !p.stock || warehouse == 0 || qtyUnits == 0)
            return;
        const Key key { p.edp, warehouse, p.useKikk ? kikk.trimmed() : QString(QLatin1String("")),
            p.useColor ? color.trimmed() : QString(QLatin1String("")),
            p.useSize ? size.trimmed() : QString(QLatin1String("")) };
        delta[key] += sign * rules.stockSign() * qtyUnits;
    };

    if (oldLines) {
        QSqlQuery &q = stmt(sql.oldLines);
        if (!run(q, { edp }))
            return false;
        struct Old {
            int kind;
            qint64 product, warehouse;
            QString kikk, color, size;
            qint64 qty;
            qint64 toWarehouse;
        };
        QList<Old> old;
        while (q.next()) {
            old.append(Old { q.value(0).toInt(), q.value(1).toLongLong(), q.value(2).toLongLong(),
                q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                slipmath::units(_CDecimal(dbvalue::toText(q.value(6)))), q.value(7).toLongLong() });
        }
        q.finish();
        for (const Old &o : std::as_const(old)) {
            const LineRole role = k.roleOf(workOf.value(pairKey(k.lineKindItem, o.kind), 0));
            if (role != LineRole::Product && role != LineRole::Return)
                continue;
            Product p;
            if (!productByEdp(o.product, &p))
                return false;
            add(p, o.warehouse != 0 ? o.warehouse : p.warehouseEdp, o.kikk, o.color, o.size, o.qty, -1);
            if (o.toWarehouse != 0)
                add(p, o.toWarehouse, o.kikk, o.color, o.size, o.qty, 1);
        }
    }
    if (newLines) {
        for (int row = 0, n = lineCount(); row < n; ++row) {
            const LineRole role = roleOf(row);
            if (role != LineRole::Product && role != LineRole::Return)
                continue;
            const Product *p = productOf(line(row, l.product).trimmed());
            if (!p)
                return false;
            qint64 warehouse = 0;
            if (!lineWarehouse(row, *p, &warehouse))
                return false;
            const qint64 units = slipmath::units(lineValue(row, l.qty));
            add(*p, warehouse, line(row, l.kikk), line(row, l.color), line(row, l.size), units, 1);
            // A transfer puts what left one warehouse into the other.
            qint64 to = 0;
            if (!transferWarehouse(row, &to))
                return false;
            if (to != 0)
                add(*p, to, line(row, l.kikk), line(row, l.color), line(row, l.size), units, -1);
        }
    }
    if (delta.isEmpty())
        return true;
    QSqlQuery &up
        = stmt(QStringLiteral("INSERT INTO SkbtsShhnZaiko (iShhnEDPNo, iSoukoEDPNo, cKikk, cColor, cSize, "
                              "mZaikoSu) VALUES (?, ?, ?, ?, ?, ?) "
                              "ON CONFLICT (iShhnEDPNo, iSoukoEDPNo, cKikk, cColor, cSize) "
                              "DO UPDATE SET mZaikoSu = SkbtsShhnZaiko.mZaikoSu + excluded.mZaikoSu"));
    for (auto it = delta.constBegin(); it != delta.constEnd(); ++it) {
        if (it.value() == 0)
            continue;
        const Key &key = it.key();
        if (!run(up,
                { std::get<0>(key), std::get<1>(key), std::get<2>(key), std::get<3>(key), std::get<4>(key),
                    moneyValue(slipmath::fromUnits(it.value())) }))
            return false;
    }
    return true;
}

// Writes the whole slip in one transaction: counters, stock, header, lines
// and the mark of a cancelled slip. Any failure rolls everything back, and
// the buffer is left as it was (its new key and stamp are set by the caller
// only after the commit).
bool TSlipEngine::Impl::writeSlip(bool isNew, qint64 *edp, QString *number, QString *stamp)
{
    // Inside the caller's savepoint for the save (setCallerSavepoint) the
    // caller undoes a refused save; otherwise a level of our own does.
    std::optional<DbTransaction> tx;
    if (!callerSavepoint || TDbRegistry::instance().transactionDepth(db) == 0) {
        tx.emplace(db);
        if (!tx->isActive()) {
            dbError = tx->errorText();
            return false;
        }
    }
    if (!lockBilling(isNew))
        return false;
    if (!isNew) {
        // Checked again under the write lock: nobody changes the slip in between.
        QString conflict;
        int storedAkaden = 0;
        if (!concurrency(&conflict, &storedAkaden))
            return false;
        if (!conflict.isEmpty()) {
            msgs = { Msg { 0, 0, conflict.mid(4), true } };
            return true;
        }
    }
    bool refused = false;
    if (!billedSinceCheck(isNew, &refused))
        return false;
    if (refused)
        return true;
    if (!takeNumber(isNew, number))
        return false;
    if (hasError())
        return true;
    if (isNew) {
        if (!takeEdp(edp))
            return false;
    } else {
        *edp = head(h.edp).trimmed().toLongLong();
    }

    // The new stamp differs from the one read even within one millisecond.
    QDateTime now = CConvYmd::Now();
    if (!isNew && dbvalue::dateTimeText(now) == head(h.updStamp).trimmed())
        now = now.addMSecs(1);
    *stamp = dbvalue::dateTimeText(now);
    const QString stored = dbvalue::storedDateTime(now);
    const int user = TDbRegistry::instance().login().userCode;

    if (!moveStock(*edp, !isNew, true) || !drawOrders(*edp, !isNew, true, stored))
        return false;
    if (hasError())
        return true; // the guard rolls back

    // Header.
    QVariantList values;
    values.reserve(k.headColumnCount + newSlipColumns.size());
    for (int i = 0; i < k.headColumnCount; ++i) {
        const Column &c = k.headColumns[i];
        QVariant v;
        bool ok = true;
        if (c.type == ColType::Key)
            v = *edp;
        else if (c.pos == h.no)
            v = *number;
        else if (c.pos == h.updUser)
            v = user;
        else if (c.type == ColType::DateTime)
            v = stored;
        else if (batchOwned(c.pos))
            v = columnValue(c, QString(), &ok); // a new slip is marked by no run yet
        else
            v = columnValue(c, head(c.pos), &ok);
        if (!ok)
            return false;
        // An update leaves the key and the marks of the batches out (the order of sql.updateHead).
        if (isNew || (c.type != ColType::Key && !batchOwned(c.pos)))
            values.append(v);
    }
    if (isNew) {
        // The caller's own columns: in place of the kind's value of that column, or added.
        QStringList extraNames;
        for (const auto &[name, value] : std::as_const(newSlipColumns)) {
            int i = 0;
            while (i < k.headColumnCount && name.compare(latin(k.headColumns[i].name), Qt::CaseInsensitive) != 0)
                ++i;
            if (i < k.headColumnCount) {
                values[i] = value;
            } else {
                extraNames.append(name);
                values.append(value);
            }
        }
        if (!insertRows(false, { values }, extraNames))
            return false;
    } else {
        values.append(*edp);
        if (!run(stmt(sql.updateHead), values) || !run(stmt(sql.deleteLines), { *edp }))
            return false;
    }

    // Lines: every row up to the line count that has a line kind, numbered by
    // its row, all in one statement.
    const int lines = lineCount();
    QList<QVariantList> lineRows;
    lineRows.reserve(lines);
    for (int row = 0; row < lines; ++row) {
        if (roleOf(row) == LineRole::None)
            continue;
        QVariantList &lv = lineRows.emplaceBack();
        lv.reserve(k.lineColumnCount);
        const LineTax tax = lineTax(row);
        for (int i = 0; i < k.lineColumnCount; ++i) {
            const Column &c = k.lineColumns[i];
            bool ok = true;
            if (c.type == ColType::Key)
                lv.append(*edp);
            else if (c.type == ColType::LineNo)
                lv.append(row + 1);
            else if (c.pos == l.taxKb)
                lv.append(tax.handling == 0 ? 0 : valueOfWork(1129, tax.handling));
            else if (c.pos == l.taxClass)
                lv.append(tax.taxClass);
            else if (c.pos == l.warehouse) {
                const Product *p = productOf(line(row, l.product).trimmed());
                qint64 warehouse = 0;
                ok = p && lineWarehouse(row, *p, &warehouse);
                lv.append(warehouse);
            } else
                lv.append(columnValue(c, line(row, c.pos), &ok));
            if (!ok)
                return false;
        }
    }
    if (!insertRows(true, lineRows))
        return false;
    if (ownBacklog() && !renewBacklog(sql.renewOrder, *edp, stored))
        return false;

    // A red slip marks the slip it cancels: that one can no longer be changed.
    if (redSlip() && h.redSource >= 0) {
        const qint64 source = head(h.redSource).trimmed().toLongLong();
        if (source > 0) {
            const int locked = valueOfWork(k.items.akaden, 3);
            QSqlQuery &u = stmt(sql.markCancelled);
            if (!run(u, { locked, stored, source, locked }))
                return false;
            if (isNew && u.numRowsAffected() == 0) {
                addMsg(0, h.redSource, "E_AKADEN_ZUMI", true);
                return true; // the guard rolls back
            }
        }
    }

    if (afterWrite) {
        QString code;
        if (!afterWrite(db, *edp, isNew, &code, &dbError)) {
            if (code.isEmpty())
                return false;
            msgs = { Msg { 0, 0, code, true } };
            return true; // the guard rolls back
        }
    }

    // The marks as this save leaves them (the owner's writes may have changed them).
    storedMarks.clear();
    if (!sql.readMarks.isEmpty()) {
        QSqlQuery &m = stmt(sql.readMarks);
        if (!run(m, { *edp }))
            return false;
        if (m.next()) {
            int at = 0;
            for (int i = 0; i < k.headColumnCount; ++i) {
                const Column &c = k.headColumns[i];
                if (batchOwned(c.pos))
                    storedMarks.append({ c.pos, textOf(c, m.value(at++)) });
            }
        }
        m.finish();
    }

    if (tx && !tx->commit()) {
        dbError = tx->errorText();
        return false;
    }
    return true;
}

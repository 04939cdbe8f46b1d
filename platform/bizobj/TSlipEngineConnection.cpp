// The slip engine's connection: its statements prepared once per connection,
// the inserts of new rows, and the fixed tables read once per document
// (work codes, decimals, tax classes).

#include "platform/bizobj/TSlipEngineImpl.h"
#include "platform/db/DbBackend.h"
#include "platform/db/DbError.h"
#include "platform/db/DbQuery.h"
#include "platform/db/SqlDialect.h"
#include "platform/managers/SlipCodes.h"
#include "platform/db/TDbRegistry.h"
#include "platform/managers/TTaxMgr.h"

#include <QSqlError>
#include <QThread>

using namespace slip;

// ---------------------------------------------------------------------------
// Values bound

// Whole numbers as integers, the rest as floating values (SQLite keeps
// fractions as REAL anyway).
QVariant slip::moneyValue(const _CDecimal &v)
{
    if (v.fraction() == 0)
        return QVariant(qlonglong(slipmath::units(v) / 10000));
    return QVariant(double(slipmath::units(v)) / 10000.0);
}

// ---------------------------------------------------------------------------
// Connection, statements, fixed tables

bool TSlipEngine::Impl::connect()
{
    TDbRegistry &registry = TDbRegistry::instance();
    const quint64 epoch = registry.connectionEpoch();
    const Qt::HANDLE thread = QThread::currentThreadId();
    if (epoch == kept.epoch && thread == kept.thread && kept.db.isOpen()) {
        db = kept.db;
    } else {
        db = registry.current(&dbError);
        if (!db.isValid())
            return false;
        if (kept.thread)
            registry.removeStatementHolder(&kept);
        kept.db = db;
        kept.epoch = epoch;
        kept.thread = thread;
        registry.addStatementHolder(db, &kept);
    }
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
    returningStatements.clear();
    stockWrites.clear();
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
    sql.drawBoth.clear();
    sql.peekNumber.clear();
    sql.nextNumber
        = QStringLiteral("UPDATE Saiban SET iLstNo = iLstNo + 1 WHERE iSaibanKb = ? RETURNING iLstNo");
    if (const slipcode::Counter *counter = slipcode::counterOf(k.settingsNo)) {
        sql.numberUsed = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? AND %3 <> ?")
                             .arg(headTable, latin(counter->numberColumn), key);
        sql.followCounter
            = QStringLiteral("UPDATE Saiban SET iLstNo = CASE WHEN ? > iLstNo THEN ? ELSE iLstNo END "
                             "WHERE iSaibanKb = ? RETURNING CASE WHEN EXISTS (SELECT 1 FROM %1 WHERE %2 = ? "
                             "AND %3 <> ?) THEN 1 ELSE 0 END")
                  .arg(headTable, latin(counter->numberColumn), key);
        // The next number and, in the same statement, whether a slip has it
        // already: the number as slipcode::numberText writes it, zero-padded
        // to its width.
        const qsizetype width = slipcode::numberText(0).size();
        qint64 past = 1;
        for (qsizetype i = 0; i < width; ++i)
            past *= 10;
        const auto numberOf = [&](const QString &value) {
            return width > 1 ? QStringLiteral("CASE WHEN %1 BETWEEN 0 AND %2 THEN substr(CAST(%1 + %3 AS "
                                              "TEXT), 2) ELSE CAST(%1 AS TEXT) END")
                                   .arg(value)
                                   .arg(past - 1)
                                   .arg(past)
                             : QStringLiteral("CAST(%1 AS TEXT)").arg(value);
        };
        const QString text = numberOf(QStringLiteral("Saiban.iLstNo"));
        // A new slip's offered number: the user's numbering setting, the
        // counter's last number and whether a slip has the number after it,
        // in one read (a company without the counter reads no number).
        sql.peekNumber
            = QStringLiteral(
                  "SELECT (SELECT cSttAtai FROM UserKinouStt WHERE iUserCd = ? AND iKinouSttNo = ? AND iSlotNo = 2 "
                  "LIMIT 1), Saiban.iLstNo, CASE WHEN EXISTS (SELECT 1 FROM %1 WHERE %2 = %3) THEN 1 ELSE 0 END "
                  "FROM (SELECT 1 AS one) AS fdk_one LEFT JOIN Saiban ON Saiban.iSaibanKb = ?")
                  .arg(headTable, latin(counter->numberColumn), numberOf(QStringLiteral("(Saiban.iLstNo + 1)")));
        sql.nextNumber
            += QStringLiteral(", CASE WHEN EXISTS (SELECT 1 FROM %1 WHERE %2 = %3) THEN 1 ELSE 0 END")
                   .arg(headTable, latin(counter->numberColumn), text);
        // A new slip's number and key in one statement, each with how many
        // slips have it already. The rows are locked number first (the lower
        // kind), the order the separate statements keep. Counts, not EXISTS:
        // the server may answer an EXISTS asked for two rows by reading the
        // whole slip table into a hash.
        if (counter->counterKind < k.edpCounter)
            sql.drawBoth
                = QStringLiteral(
                      "UPDATE Saiban SET iLstNo = iLstNo + 1 WHERE iSaibanKb IN (SELECT iSaibanKb FROM Saiban "
                      "WHERE iSaibanKb IN (?, ?) ORDER BY iSaibanKb%1) RETURNING iSaibanKb, iLstNo, CASE WHEN "
                      "iSaibanKb = ? THEN (SELECT count(*) FROM %2 WHERE %2.%3 = Saiban.iLstNo) ELSE (SELECT "
                      "count(*) FROM %2 WHERE %4 = %5) END")
                      .arg(forUpdate, headTable, key, latin(counter->numberColumn), text);
    }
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

bool TSlipEngine::Impl::runReturning(const QString &text, const QVariantList &values, QList<QVariantList> *rows)
{
    auto it = returningStatements.find(text);
    if (it == returningStatements.end()) {
        std::unique_ptr<DbPreparedWrite> w = DbPreparedWrite::prepare(db, text, &dbError);
        if (!w)
            return false;
        it = returningStatements.emplace(text, std::move(w)).first;
    }
    DbPreparedWrite &q = *it->second;
    for (int i = 0; i < values.size(); ++i)
        q.bind(i, values.at(i));
    if (!q.exec(rows)) {
        dbError = q.error();
        return false;
    }
    return true;
}

bool TSlipEngine::Impl::insertRows(
    bool lineTable, const QList<QVariantList> &rows, const QStringList &extraNames, const QByteArray *defaults)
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
    const char *left = defaults ? defaults->constData() : nullptr;
    for (const QVariantList &values : rows) {
        for (int i = 0; i < count; ++i, left += left ? 1 : 0) {
            if (key.at(i + 1) == u'1' || (left && *left))
                continue;
            bool zero = false;
            if (i < zeroDefault.size() && zeroDefault.at(i)) {
                // The value read in place; a null one (no date) is written.
                const QVariant &v = values.at(i);
                const int type = v.typeId();
                if (cols[i].type == ColType::Text)
                    zero = type == QMetaType::QString && static_cast<const QString *>(v.constData())->isEmpty();
                else if (type == QMetaType::LongLong)
                    zero = *static_cast<const qlonglong *>(v.constData()) == 0;
                else if (type == QMetaType::Int)
                    zero = *static_cast<const int *>(v.constData()) == 0;
                zero = zero && !v.isNull();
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
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QVariantList &values = rows.at(r);
        const char *leftOut = defaults ? defaults->constData() + r * count : nullptr;
        for (int i = 0; i < values.size(); ++i) {
            if (i >= count)
                q.bind(n++, values.at(i));
            else if (key.at(i + 1) == u'1')
                // A value left to its default in this row, written for another's.
                q.bind(n++, leftOut && leftOut[i] ? defaultZero(cols[i]) : values.at(i));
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
    const int v = intOf(value, &ok);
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
    const int v = intOf(value, &ok);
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

// The slip engine: masters by code and EDP number (the partner, products,
// named masters, special prices), read on demand and kept for the document.

#include "platform/bizobj/TSlipEngineImpl.h"
#include "platform/db/DbValue.h"

using namespace slip;

// ---------------------------------------------------------------------------
// Masters

bool TSlipEngine::Impl::customer(const QString &code, Customer *out)
{
    // The entry is copied out, so the caller's Customer stays as it is when the cache changes
    // later.
    const Customer *c = customerEntry(code);
    *out = c ? *c : Customer();
    // False means only that the read failed. An empty code or one without a row gives true, and
    // the caller tells these by found.
    return c != nullptr;
}

// Finds the customer in the cache or reads it once, from the consumers or from the partner table
// as the document's kind needs. The result points into the cache and belongs to it; null stands
// for a failed read alone.
const Customer *TSlipEngine::Impl::customerEntry(const QString &code)
{
    // One blank entry serves every empty code, so that an empty code is neither a query nor a null
    // that callers would take for a database error.
    static const Customer none;
    if (code.isEmpty())
        return &none;
    auto it = customers.constFind(code);
    if (it != customers.constEnd())
        return &it.value();
    Customer c;
    // A failed read leaves before the insert below, so it is not remembered and the next call
    // tries again.
    if (!(consumers ? consumer(code, &c) : customerRow(code, &c)))
        return nullptr;
    // Only a found row has an EDP number worth mapping back. The map holds the code as the row has
    // it, which is what customerByEdp() looks up.
    if (c.found)
        customerCodes.insert(c.edp, c.code);
    // A code without a row is cached too, with found unset, so a wrong code asks the database
    // once.
    return &customers.insert(code, c).value();
}

// Fills the customer by column position: the partner's byCode statement must return these 21
// columns in this order, whichever partner table it reads. Without a row the customer stays as it
// was passed in and the result is still true.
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
    // Closes the result but keeps the statement ready to be run again.
    q.finish();
    return true;
}

// Turns the EDP number into a code and goes on through customer(), so both ways in share one
// cached entry. Zero means no customer and is a success with a blank result.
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
        // codeOf() remembers its answers, even empty ones. The partner query below does not, so an
        // EDP number without a row is asked again each time.
        return codeOf(*customerRef, edp, &code) && (code.isEmpty() || customer(code, out));
    }
    QSqlQuery &q = stmt(latin(k.partnerOf().codeOf));
    if (!run(q, { edp }))
        return false;
    // The code is copied before finish(), as the row's values are gone after it.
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
        // The settings are copied into the cached entry, so a later change of the company's
        // settings does not reach consumers already read.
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

// Works as customerEntry() does: a pointer into the cache, a blank entry for an empty code, null
// only for a failed read, and unknown codes remembered with found unset.
const Product *TSlipEngine::Impl::productOf(const QString &code)
{
    static const Product none;
    if (code.isEmpty())
        return &none;
    auto it = products.find(code);
    if (it != products.end())
        return &it->second;
    // The columns are read by position below, so a column added in the middle shifts every index
    // after it.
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
        // Price slots count from 1 and slot 0 is not filled here. For i = 1 the columns are 14 and
        // 18, for i = 4 they are 17 and 21; cost follows at 22.
        for (int i = 1; i <= 4; ++i) {
            p.excl[i] = _CDecimal(dbvalue::toText(q.value(13 + i)));
            p.incl[i] = _CDecimal(dbvalue::toText(q.value(17 + i)));
        }
        p.cost = _CDecimal(dbvalue::toText(q.value(22)));
        p.warehouseEdp = q.value(23).toLongLong();
    }
    q.finish();
    // This must come before the insert below, which moves p away.
    if (p.found)
        productCodes.insert(p.edp, p.code);
    return &products.insert_or_assign(code, std::move(p)).first->second;
}

// Goes by way of the code, as customerByEdp() does, so the product is cached once under its code.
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

// Looks up the EDP number and name for a code in any master a MasterRef describes. True with found
// unset means no such row; false means the read failed.
bool TSlipEngine::Impl::named(const MasterRef &ref, const QString &code, Named *out)
{
    *out = Named();
    if (code.isEmpty())
        return true;
    // One cache per master: a table, and for a shared table (MstKbn) its item.
    QString masterKey = latin(ref.table);
    // The item is part of the key, as table:column=value, because two items of a shared table may
    // use the same code for different rows.
    if (ref.filterColumn)
        masterKey += QStringLiteral(":%1=%2").arg(latin(ref.filterColumn)).arg(ref.filterValue);
    // The reference is used again for the insert at the end, so nothing in between may add to
    // namedCodes.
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
    // A table not listed above falls back to its code column, so its name is then the code itself.
    // Table and column names go into the text, while the code is bound.
    QString sql = QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?")
                      .arg(latin(ref.edpColumn), nameColumns.value(table, latin(ref.codeColumn)), table,
                          latin(ref.codeColumn));
    QVariantList values { code };
    if (ref.filterColumn) {
        sql += QStringLiteral(" AND %1 = ?").arg(latin(ref.filterColumn));
        // Bound after the code, in the order of the two placeholders.
        values.append(ref.filterValue);
    }
    QSqlQuery &q = stmt(sql);
    if (!run(q, values))
        return false;
    Named n;
    if (q.next()) {
        n.found = true;
        n.edp = q.value(0).toLongLong();
        // The code is kept as it was asked for, not as the row spells it.
        n.code = code;
        n.name = q.value(1).toString();
    }
    q.finish();
    // Missing codes are cached as well.
    cache.insert(code, n);
    *out = n;
    return true;
}

// Picks the message for a code that named() did not find.
const char *TSlipEngine::Impl::namedMissing(const MasterRef &ref)
{
    // The view makes the comparisons below go by text; bare char pointers would compare addresses.
    const QLatin1StringView table(ref.table);
    if (table == QLatin1StringView("Tntsh"))
        return "E_TNTSH_NOTFOUND";
    if (table == QLatin1StringView("Hsssk"))
        return "E_HSSSK_NOTFOUND";
    if (table == QLatin1StringView("Tksk"))
        return "E_TKSK_NOTFOUND";
    if (table == QLatin1StringView("Shirsk"))
        return "E_SHIRSK_NOTFOUND";
    // Every table not named above shares this message.
    return "E_MSTKBN_NOTFOUND";
}

// The way back from named(): EDP number to code. Zero or a missing row gives an empty code and
// true.
bool TSlipEngine::Impl::codeOf(const MasterRef &ref, qint64 edp, QString *code)
{
    code->clear();
    if (edp == 0)
        return true;
    // For example Souko:12. Unlike in named(), neither the key nor the query uses the filter, so
    // an EDP number must be unique within the whole table.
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
    // An empty code is stored too, so a missing row is not asked for again.
    masterCodes.insert(key, *code);
    return true;
}

// Gives the price and rate agreed for one customer and product, read once for each pair.
bool TSlipEngine::Impl::specialPrice(qint64 customerEdp, qint64 productEdp, _CDecimal *price, _CDecimal *rate)
{
    const qint64 key = pairKey(customerEdp, productEdp);
    auto it = specialPrices.constFind(key);
    if (it == specialPrices.constEnd()) {
        QSqlQuery &q = stmt(latin(k.partnerOf().price));
        if (!run(q, { customerEdp, productEdp }))
            return false;
        // Without a row this default pair is cached and returned with true, so the caller judges
        // by the values whether there is a special price.
        std::pair<_CDecimal, _CDecimal> v;
        if (q.next())
            v = { _CDecimal(dbvalue::toText(q.value(0))), _CDecimal(dbvalue::toText(q.value(1))) };
        q.finish();
        // Taking the new entry's iterator lets the lines below serve both a cached and a fresh
        // pair.
        it = specialPrices.insert(key, v);
    }
    *price = it.value().first;
    *rate = it.value().second;
    return true;
}

// A position is matched against each column's pos and is not an index into the array. Null comes
// back for an unknown position.
const MasterRef *TSlipEngine::Impl::headMaster(int pos) const
{
    for (int i = 0; i < k.headColumnCount; ++i) {
        if (k.headColumns[i].pos == pos)
            return k.headColumns[i].master;
    }
    return nullptr;
}

// An unknown position gives an empty name and no error, so SQL built from it would lack a column.
QString TSlipEngine::Impl::headColumnName(int pos) const
{
    for (int i = 0; i < k.headColumnCount; ++i) {
        if (k.headColumns[i].pos == pos)
            return latin(k.headColumns[i].name);
    }
    return QString();
}

// makeOrderSql() builds its statements from these names, so the positions it passes must exist
// among the kind's line columns.
QString TSlipEngine::Impl::lineColumnName(int pos) const
{
    for (int i = 0; i < k.lineColumnCount; ++i) {
        if (k.lineColumns[i].pos == pos)
            return latin(k.lineColumns[i].name);
    }
    return QString();
}

// The counterpart of headMaster() for the line columns, with the same null for an unknown
// position.
const MasterRef *TSlipEngine::Impl::lineMaster(int pos) const
{
    for (int i = 0; i < k.lineColumnCount; ++i) {
        if (k.lineColumns[i].pos == pos)
            return k.lineColumns[i].master;
    }
    return nullptr;
}

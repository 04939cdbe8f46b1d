// The slip engine: construction, the DoProc protocol, and the item buffer
// with its messages. Its other jobs, each in a file of its own:
//   TSlipEngineConnection.cpp  statements, inserts of new rows, fixed tables
//   TSlipEngineMasters.cpp     masters by code and EDP number
//   TSlipEngineRead.cpp        reading a slip
//   TSlipEngineSave.cpp        saving and deleting
//   TSlipEngineNumbers.cpp     EDP keys and slip numbers
//   TSlipEngineStock.cpp       stock by warehouse
//   TSlipEngineOrders.cpp      orders' open quantities and backlog
//   TSlipEngineRules.cpp       line amounts, tax and totals
//   TSlipEngineItems.cpp       defaults and changed items
//   TSlipEngineChecks.cpp      checks and warnings of a save

#include "platform/bizobj/TSlipEngine.h"

#include "platform/bizobj/TSlipEngineImpl.h"
#include "platform/db/DbError.h"
#include "platform/db/DbLog.h"
#include "platform/db/SqlDialect.h"
#include "platform/bizobj/SlipMarks.h"

#include <QSqlError>

#include <algorithm>

using namespace slip;

// ---------------------------------------------------------------------------
// Construction

TSlipEngine::Impl::Impl(const Kind &kind)
    : k(kind)
    , rules(kind.rulesOf())
{
    // Collects the codes that cannot be placed, so that one message names them together instead of
    // stopping at the first.
    QStringList missing;
    // A code of 0 gives -1 silently, since the kind does not have that item. A positive code gives
    // its position, or -1, and is then noted as missing unless declared absent. For the estimate,
    // 1041 gives 11, while 1053 gives -1 without a note because kAbsentHead lists it.
    auto hp = [&](int code) {
        const int pos = code > 0 ? k.headPositionOf(code) : -1;
        if (code > 0 && pos < 0 && !Kind::listed(k.absentHead, k.absentHeadCount, code))
            missing << QStringLiteral("head %1").arg(code);
        return pos;
    };
    // The same rule for line items, with the line's own tables: a code declared absent in the
    // header must be declared again here.
    auto lp = [&](int code) {
        const int pos = code > 0 ? k.linePositionOf(code) : -1;
        if (code > 0 && pos < 0 && !Kind::listed(k.absentLine, k.absentLineCount, code))
            missing << QStringLiteral("line %1").arg(code);
        return pos;
    };
    h.no = hp(k.items.number);
    h.date = hp(k.items.date);
    // The key is found by its column type, as its slot has no item code to look up. The date may
    // stay open only when the NullDate column is the slip date itself, so h.date must be set
    // before this loop. For the estimate both are position 2.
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
    // The rules give a position here, not an item code, so it does not pass through hp; the same
    // holds for l.orderEdp below.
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
    // The order's own description is fetched only when the rules name both a source and a position
    // for the order's line number; otherwise orderKind is not set here.
    if (rules.orderRef().source && rules.orderRef().lineNoPos >= 0)
        orderKind = &rules.orderRef().source();
    l.billDue = lp(rules.billItems().dueDate);
    l.billNo = lp(rules.billItems().number);
    for (size_t i = 0; i < std::size(kLineNumberCodes); ++i)
        lineNumberPos[i] = lp(kLineNumberCodes[i]);
    for (int i = 0; i < k.headColumnCount; ++i) {
        if (slipmarks::owned(latin(k.headTable), latin(k.headColumns[i].name)))
            markPositions.insert(k.headColumns[i].pos);
    }
    // The edition is derived from the column tables rather than passed in: a customer whose master
    // table is Kkyak means consumers, and a product column without a master means free-text
    // products.
    customerRef = h.customer >= 0 ? headMaster(h.customer) : nullptr;
    consumers = customerRef && QLatin1StringView(customerRef->table) == QLatin1StringView("Kkyak");
    freeProducts = l.product >= 0 && !lineMaster(l.product) && !lineColumnName(l.product).isEmpty();
    // A constructor has no result, so the mistake is stored and DoProc returns it on every call
    // before any work is done. Duplicates are removed because one code may be looked up more than
    // once.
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

// Defined here, where Impl is a complete type, as the unique_ptr needs that to delete it.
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

void TSlipEngine::setRowsWritten(int rows)
{
    d->rowsWritten = rows;
}

// Column names cannot be bound as values, so each must be a plain identifier. They are tested
// before anything is stored: one bad name returns false and leaves the earlier columns in place.
// DoProc drops the columns once a real save of the whole slip has returned, successful or not; a
// check pass keeps them.
bool TSlipEngine::setNewSlipColumns(const QList<std::pair<QString, QVariant>> &columns)
{
    for (const auto &c : columns) {
        if (!SqlDialect::isIdentifier(c.first))
            return false;
    }
    d->newSlipColumns = columns;
    return true;
}

// Works outside DoProc, so it clears the old error itself and lets go of the connection handle
// afterwards.
bool TSlipEngine::holdCounters(QString *error)
{
    d->dbError.clear();
    const bool ok = d->holdCounters();
    *error = ok ? QString() : d->dbError;
    d->db = QSqlDatabase(); // as after DoProc
    return ok;
}

bool TSlipEngine::endHeldCounters(QString *error)
{
    d->dbError.clear();
    const bool ok = d->endHeldCounters();
    *error = ok ? QString() : d->dbError;
    d->db = QSqlDatabase(); // as after DoProc
    return ok;
}

void TSlipEngine::setAfterWrite(AfterWrite f)
{
    d->afterWrite = std::move(f);
}

void TSlipEngine::setNewRows(NewRowsOf f)
{
    d->newRowsOf = std::move(f);
}

void TSlipEngine::setAfterRemove(AfterRemove f)
{
    d->afterRemove = std::move(f);
}

// Usable only while the engine holds a connection, which DoProc gives up at its end; a call after
// that fails with the RUNKEPT text. The returned query belongs to the engine, so the caller must
// not delete it. Values are bound by position in list order.
QSqlQuery *TSlipEngine::runKept(
    const QString &sql, const QVariantList &values, QString *dbError, QSqlError *failure)
{
    if (!d->db.isValid()) {
        *dbError = QStringLiteral("[INTERNAL]RUNKEPT");
        return nullptr;
    }
    qCDebug(lcDbRun).noquote() << sql;
    QSqlQuery &q = d->stmt(sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (q.exec())
        return &q;
    // The error is read before finish(), which can reset it.
    if (failure)
        *failure = q.lastError();
    *dbError = dberror::sqlExcept(q);
    q.finish();
    return nullptr;
}

// Needs a held connection just as runKept does, but hands the rows over in the caller's list, so
// no query stays with the caller.
bool TSlipEngine::runReturning(
    const QString &sql, const QVariantList &values, QList<QVariantList> *rows, QString *dbError)
{
    if (!d->db.isValid()) {
        *dbError = QStringLiteral("[INTERNAL]RUNKEPT");
        return false;
    }
    qCDebug(lcDbRun).noquote() << sql;
    if (d->runReturning(sql, values, rows))
        return true;
    *dbError = d->dbError;
    return false;
}

// ---------------------------------------------------------------------------
// Protocol

void TSlipEngine::DoProc(
    long lCtrl, long lSubCtrl, long lRow, long lField, QStringList &struc, QString &sError, long &RetVal)
{
    sError.clear();
    RetVal = 0;
    if (struc.size() < d->k.slotCount())
        struc.resize(d->k.slotCount()); // one allocation, not one a slot
    // The engine works directly in the caller's list, so each way out of this function sets the
    // pointer back to null.
    d->buf = &struc;
    d->knownLineCount = -1;
    d->msgs.clear();
    d->dbError.clear();
    // A check pass's warning of billing already done holds for the real pass
    // that directly follows it, and for nothing else.
    const bool realPass = (lCtrl == 3 || lCtrl == 4 || lCtrl == 5) && !(lSubCtrl & 128) && lRow <= 0;
    // The old warning must be read before it is cleared in the next line. A check pass that warned
    // followed by the real pass gives true; an item change in between, or a second real pass,
    // finds the flag cleared.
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
        // With a sub-control other than 0 this merely tests the connection; 0 also reads the slip.
        case 0:
            ok = d->connect() && (lSubCtrl != 0 || d->read());
            break;
        case 1: {
            ok = d->connect() && d->loadFixed();
            if (!ok)
                break;
            const bool isNew = (lSubCtrl & 16) != 0;
            const bool copy = (lSubCtrl & 256) != 0;
            // 273 is 256 + 16 + 1, so the copy and new bits are set as well. It starts a new slip
            // only with row and field 0; with another row or field it goes on as a header item,
            // because bit 2 is not in it.
            if (lSubCtrl == 273 && lRow == 0 && lField == 0) {
                ok = d->newSlip();
            } else if (lSubCtrl & 2) {
                const int row = int(lRow) - 1;
                // Rows and fields count from 1 in the call and from 0 inside. For the estimate,
                // field 38 becomes position 37, the last one, and 39 is refused; field 0 is let
                // through as position -1. A bad range is a message and not a database failure, so
                // ok stays true and hasError() below sets RetVal.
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
            // A positive row asks for the check of that single line and does not reach save(),
            // whatever the check bit says.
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
                        // The warnings are worked out for more than this line, so the others are
                        // filtered out. Message rows count from 1, with 0 for the header, and so
                        // compare directly with lRow.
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
        // An int thrown during the calculation is reported as an overflow. Messages gathered
        // before it are dropped, as they may rest on half-calculated values.
        d->msgs.clear();
        d->addMsg(0, -1, "E_OVERFLOW", true);
    }
    // A database failure inside a step that has no result of its own (the
    // tax handling of a line read from its customer or product) still fails
    // the call: it must not turn into a default value.
    if (ok && !d->dbError.isEmpty())
        ok = false;
    if (!ok) {
        // A step can fail without leaving a text; the caller still gets a non-empty error.
        sError = d->dbError.isEmpty() ? QStringLiteral("[SQLEXCEPT]") : d->dbError;
        RetVal = -1;
    } else {
        // Conflict texts stand alone; otherwise a real pass reports its errors only.
        sError = d->msgText(!(lCtrl == 3 || lCtrl == 4 || lCtrl == 5) || (lSubCtrl & 128) || lRow > 0);
        // Warnings alone leave RetVal at 0, even when sError carries their text.
        if (d->hasError())
            RetVal = -1;
    }
    d->buf = nullptr;
    d->db = QSqlDatabase();
}

// ---------------------------------------------------------------------------
// Buffer and messages

const QString &TSlipEngine::Impl::head(int pos) const
{
    // Position -1 stands for an item this kind does not have and reads as an empty text, so the
    // rules can ask for it without testing first.
    return pos < 0 ? kNoText : buf->at(pos);
}

void TSlipEngine::Impl::setHead(int pos, const QString &text)
{
    // Writing through the non-const operator may detach the shared list, so an equal text is not
    // written.
    if (pos >= 0 && buf->at(pos) != text)
        (*buf)[pos] = text;
}

const QString &TSlipEngine::Impl::line(int row, int pos) const
{
    return pos < 0 ? kNoText : buf->at(k.lineSlot(row, pos));
}

void TSlipEngine::Impl::setLine(int row, int pos, const QString &text)
{
    if (pos < 0)
        return;
    QString &slot = (*buf)[k.lineSlot(row, pos)];
    // A null and an empty QString compare as equal, so the null state is compared on its own; a
    // change from one to the other counts as a change of the line.
    if (slot != text || slot.isNull() != text.isNull()) {
        slot = text;
        // Holds a count, not an index: touching row 4 raises it to at least 5.
        rowsTouched = std::max(rowsTouched, row + 1);
        // The cached line count depends on the line kinds, so a changed kind forces a new count.
        if (pos == l.kind)
            knownLineCount = -1;
    }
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
    // An absent item counts as 0, the same as in lineInt.
    return pos < 0 ? 0 : intOf(buf->at(pos));
}

int TSlipEngine::Impl::lineInt(int row, int pos) const
{
    return pos < 0 ? 0 : intOf(buf->at(k.lineSlot(row, pos)));
}

void TSlipEngine::Impl::clearLine(int row)
{
    for (int p = 0; p < k.lineItems; ++p)
        (*buf)[k.lineSlot(row, p)] = QString();
    // Clearing removes the line's kind as well, so the cached count no longer holds.
    knownLineCount = -1;
}

// pos counts from 0 and the message's item from 1, so -1 gives item 0, meaning no particular item.
// With the estimate's scope, row 0, pos -1 and "E_ROWRANGE" end up as "0-0-Z301E_ROWRANGE". A
// repeat of the same row, item and code is ignored, and the first entry keeps its error flag.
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

// Joins row, item and code in the order the messages were added, separated by semicolons. Without
// warnings the text can be empty although messages exist.
QString TSlipEngine::Impl::msgText(bool withWarnings) const
{
    QStringList parts;
    for (const Msg &m : msgs) {
        if (m.error || withWarnings)
            parts.append(QStringLiteral("%1-%2-%3").arg(m.row).arg(m.item).arg(m.code));
    }
    return parts.join(QLatin1Char(';'));
}

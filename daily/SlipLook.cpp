// TSlipProc: the master, tax and own-company readers every slip logic
// object uses (customers, ship-to addresses, staff, products and their
// packs, tax classes and rates, the company record, warehouses, accounts).
// Each reader binds the code it looks up; a reader that finds nothing gives
// its neutral value (the empty text, 0, false) as its comment says.

#include "daily/SlipProc.h"

#include "base/CDecimal.h"
#include "base/StdFunc.h"
#include "daily/DailyLog.h"
#include "platform/bizobj/SlipKind.h"
#include "platform/bizobj/SlipMath.h"
#include "platform/bizobj/TqcomShhn.h"
#include "platform/db/TQcomConn.h"
#include "platform/db/TqcomGeneralHelper.h"
#include "platform/managers/SlipCodes.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TDBCommon.h"
#include "platform/text/CConv.h"

#include <iterator>

namespace
{

// The error text of a fetch that found no row. Readers that compare with it empty the text, so
// their caller can tell a missing row (no text) from a failed read (text set).
const QString kLookReadEof = QStringLiteral("0-0-Z000N_READ_EOF");

QString lookEmptyText()
{
    return QStringLiteral("");
}

// Columns of the one-column master readers.
// clang-format off
const char *const kTkskColumns[] = {"iTkskEDPNo", "cTkskCd", "cPostNo", "cAddress1", "cAddress2", "cTkskTntshNm",
    "cShzkNm", "cKsh", "cTkskFChr1", "cTkskFChr2", "cTtsDnpyKgyCd", "iTaxKsnTmng", "iTkskNInt1", "iUrikkKjnDay"};
// An entry's position is the column number callers pass to readMaster, so new names belong at the
// end. Entries 0 and 1 must stay the EDP number and the code, because readMaster builds its
// condition from them. GetTaxKb relies on number 12 of the customer list, iTkskNInt1.
const char *const kHssskColumns[] = {"iHssskEDPNo", "cHssskCd", "cPostNo", "cAddress1", "cAddress2", "cHssskTntshNm",
    "cShzkNm", "cKsh", "cHssskFChr1", "cHssskFChr2"};
const char *const kTntshColumns[] = {"iJshTntshEDPNo", "cJshTntshCd", "cTntshNm"};
const char *const kShhnColumns[] = {"iShhnEDPNo", "cShhnCd", "mHyjnKouriTnk", "mShhnNMny1"};
// clang-format on

// The code kind of a code item.
int lookCodeKind(long item)
{
    // The kind selects how TDBCommon formats the code; an item not listed gets 0. FormatSqlCd
    // overrides the 13 of item 1041 in the consumer edition.
    switch (item) {
    case 1009:
    case 2032:
        return 4;
    case 1013:
        return 33;
    case 1032:
        return 3;
    case 1041:
    case 1062:
    case 1187:
    case 20001:
        return 13;
    default:
        return 0;
    }
}

// One look-up of a column of a table by one bound key.
QString lookColumn(const char *table, const char *column, const char *keyColumn, const QVariant &key)
{
    // The helper is local, so the column and condition of one look-up cannot leak into the next.
    // The call with 6 names the column, the one with 0 sets the condition and the last one fills
    // the blank slot. A failure at any step gives an empty text, which callers turn into 0 with
    // toLong.
    TqcomGeneralHelper g;
    const QString t = QString::fromLatin1(table);
    QString err;
    QStringList data = { QString::fromLatin1(column) };
    if (g.DoProcAlter(t, 0, 6, &data, 1, err) < 0)
        return QString();
    // The key is bound and not written into the condition: for cShhnCd the text is "cShhnCd = ?".
    data = QStringList { QStringLiteral("%1 = ?").arg(QLatin1String(keyColumn)) };
    if (g.DoProcAlter(t, 0, 0, &data, 1, QVariantList { key }, err) < 0)
        return QString();
    data = QStringList(1, QString());
    if (g.DoProcAlter(t, 0, 4, &data, 1, err) < 0)
        return QString();
    return data.value(0);
}

QString lookProductCode(const QString &code)
{
    QString formatted;
    (void)slipcode::format(33, code, &formatted);
    return formatted;
}

// One column of a master row by its EDP number (key kind 0) or code (1).
bool readMaster(const char *table, const char *const *columns, int columnCount, short keyKind,
    const QString &key, short column, int codeKind, QString &value, QString &errText)
{
    // Both outputs are emptied first, so an early return cannot leave a value from a previous
    // look-up.
    value.clear();
    errText.clear();
    TqcomGeneralHelper g;
    const QString t = QString::fromLatin1(table);
    QStringList data;
    QVariantList values;
    // An EDP number is bound as a number, and text that is not a number becomes 0. A code is first
    // brought into the stored form of its kind, since the comparison is for equality.
    if (keyKind == 0) {
        data = { QString::fromLatin1(columns[0]) + QStringLiteral(" = ?") };
        values = { key.trimmed().toLongLong() };
    } else if (keyKind == 1) {
        QString formatted;
        (void)slipcode::format(codeKind, key, &formatted);
        data = { QString::fromLatin1(columns[1]) + QStringLiteral(" = ?") };
        values = { formatted };
    } else {
        // With another key kind the condition is blank and nothing is bound, so the key plays no
        // part in the read.
        data = { QString() };
    }
    if (g.DoProcAlter(t, 0, 0, &data, 1, values, errText) < 0)
        return false;
    // A column number outside the list gives an empty column list with count 0 instead of reading
    // past the array.
    data = column >= 0 && column < columnCount ? QStringList { QString::fromLatin1(columns[column]) }
                                               : QStringList();
    if (g.DoProcAlter(t, 0, 6, &data, data.size(), errText) < 0)
        return false;
    data = QStringList(1, QString());
    if (g.DoProcAlter(t, 0, 3, &data, 1, errText) < 0) {
        // No matching row is not an error: the result is false with an empty errText. Other
        // failures keep their text.
        if (errText == kLookReadEof)
            errText.clear();
        return false;
    }
    value = data.at(0);
    return true;
}

// A key typed as text: a whole number, or nothing.
bool wholeNumber(const QString &text, long &value)
{
    // "12" and " 12 " are accepted; an empty text or "12.5" is refused and leaves value at 0.
    bool ok = false;
    value = text.trimmed().toLong(&ok);
    return ok;
}

} // namespace

// Loads a product through the TqcomShhn object, which is kept with its block for later calls.
// Returns 1 with the line count, or 0 with errText set and lineCount 0.
short TSlipProc::ReadShhnObj(const QString &code, long &lineCount, QString &errText)
{
    lineCount = 0;
    errText.clear();
    QString sError;
    long ret = 0;
    // Step 50 runs only on an object left from an earlier call; a new one starts directly with
    // step 49.
    if (m_shhn)
        m_shhn->DoProc(6, 50, 0, 0, m_shhnBlock, sError, ret);
    else
        m_shhn = std::make_unique<TqcomShhn>();
    m_shhn->DoProc(6, 49, 0, 0, m_shhnBlock, sError, ret);
    // The block is indexed by fixed slots below, so it must have its full size before slot 0 is
    // written.
    if (m_shhnBlock.size() < TqcomShhn::kSlotCount)
        m_shhnBlock = QStringList(TqcomShhn::kSlotCount, QString());
    QString formatted;
    (void)slipcode::format(33, code, &formatted);
    // Slot 0 takes the search condition for exactly this code, in the form "[=code]".
    m_shhnBlock[0] = QStringLiteral("[=%1]").arg(formatted);
    for (int sub : { 0, 3 }) {
        // Emptied before each step, so that a text left by an earlier step is not taken for a
        // failure of this one.
        sError.clear();
        m_shhn->DoProc(0, sub, 0, 0, m_shhnBlock, sError, ret);
        if (HasErrMsg(sError)) {
            errText = sError;
            return 0;
        }
    }
    lineCount = m_shhnBlock.at(TqcomShhn::kCountSlot).toLong();
    return 1;
}

QString TSlipProc::FormatSqlCd(const QString &code, long itemCode, QString &out, bool quote)
{
    // A blank code becomes a single blank, without quotes even when quote is set; GetFormatedCd
    // gives the empty text instead.
    if (code.trimmed().isEmpty()) {
        out = QStringLiteral(" ");
        return out;
    }
    QString formatted;
    // Item 1041 is formatted as kind 14 in the consumer edition and as 13 otherwise, the same
    // split GetTkskEDPNo makes between Kkyak and Tksk.
    const int kind = itemCode == 1041 && ConsumerEdition() ? 14 : lookCodeKind(itemCode);
    (void)TDBCommon::Instance()->GetFormatedCd(kind, code, formatted);
    out = quote ? TStdFunc::SqlQuote(formatted, 1) : formatted;
    return out;
}

short TSlipProc::GetShhnShbts(const QString &code)
{
    QString value, err;
    if (code.trimmed().isEmpty())
        return 0;
    TqcomGeneralHelper g;
    const QString shhn = QStringLiteral("Shhn");
    QString formatted;
    (void)slipcode::format(33, code, &formatted);
    QStringList data = { QStringLiteral("iShhnShbts") };
    if (g.DoProcAlter(shhn, 0, 6, &data, 1, err) < 0)
        return 0;
    data = QStringList { QStringLiteral("cShhnCd = ?") };
    if (g.DoProcAlter(shhn, 0, 0, &data, 1, QVariantList { formatted }, err) < 0)
        return 0;
    data = QStringList(1, QString());
    if (g.DoProcAlter(shhn, 0, 4, &data, 1, err) < 0)
        return 0;
    // Only the stored value 2 answers 1. Other values, a blank code and a failed read all answer
    // 0, so the caller cannot tell them apart.
    return data.at(0).toInt() == 2 ? 1 : 0;
}

bool TSlipProc::ReadTksk(short keyKind, const QString &key, short column, QString &value, QString &errText)
{
    // The code is formatted as kind 13, which applies only when keyKind is 1; for keyKind 0 the
    // key is the EDP number.
    return readMaster(
        "Tksk", kTkskColumns, int(std::size(kTkskColumns)), keyKind, key, column, 13, value, errText);
}

bool TSlipProc::ReadHsssk(short keyKind, const QString &key, short column, QString &value, QString &errText)
{
    // Ship-to codes share the customers' code kind 13.
    return readMaster(
        "Hsssk", kHssskColumns, int(std::size(kHssskColumns)), keyKind, key, column, 13, value, errText);
}

bool TSlipProc::ReadTntsh(short keyKind, const QString &key, short column, QString &value, QString &errText)
{
    return readMaster(
        "Tntsh", kTntshColumns, int(std::size(kTntshColumns)), keyKind, key, column, 4, value, errText);
}

bool TSlipProc::ReadShhn(short keyKind, const QString &key, short column, QString &value, QString &errText)
{
    return readMaster(
        "Shhn", kShhnColumns, int(std::size(kShhnColumns)), keyKind, key, column, 33, value, errText);
}

QString TSlipProc::GetFormatedCd(const QString &code, int kind, bool quote)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return lookEmptyText();
    QString formatted;
    if (!TDBCommon::Instance()->GetFormatedCd(kind, trimmed, formatted))
        return trimmed;
    return quote ? TStdFunc::SqlQuote(formatted, 1) : formatted;
}

bool TSlipProc::ChkKoteiKbn(short kind, const QString &value, short subKind, QString &name, QString &message)
{
    // With kind 0 the value itself is the item number, so "2003" is checked as a value of item
    // 2003. With kind 1 the item comes from subKind: 0 gives 2003, 1 gives 1129. Any other
    // combination asks with item 0.
    long item = 0;
    if (kind == 0)
        item = value.trimmed().toLong();
    else if (kind == 1)
        item = subKind == 0 ? 2003 : subKind == 1 ? 1129 : 0;
    QString work;
    // Only the answer 1 is a success; otherwise both texts are emptied, so the caller sees no
    // partly filled name or message.
    if (TDBCommon::Instance()->ChkKoteiKbn(item, value, work, name, message) == 1)
        return true;
    name.clear();
    message.clear();
    return false;
}

// Gives the rate of a tax class in whole percent. A result of 0 may be a real zero rate, a missing
// class or a failure; only a failure leaves a text in errText.
short TSlipProc::ReadTaxRate(short taxClass, QString &errText)
{
    errText.clear();
    TqcomGeneralHelper g;
    const QString tax = QStringLiteral("Tax");
    QStringList data = { QStringLiteral("iTaxRateKbCd = ?") };
    if (g.DoProcAlter(tax, 0, 0, &data, 1, QVariantList { int(taxClass) }, errText) < 0)
        return 0;
    data = QStringList { QStringLiteral("mTaxRate") };
    if (g.DoProcAlter(tax, 0, 6, &data, 1, errText) < 0)
        return 0;
    data = QStringList(1, QString());
    if (g.DoProcAlter(tax, 0, 3, &data, 1, errText) < 0) {
        if (errText == kLookReadEof)
            errText.clear();
        return 0;
    }
    // The table keeps a fraction: the whole percent of rate x 100, with its sign.
    const _CDecimal pct = _CDecimal(data.at(0)) * _CDecimal(100);
    // A stored 0.08 gives 8; a part of a percent is cut, so 0.105 gives 10.
    return short(qint64(pct.integerPart()) * pct.sign());
}

// Walks the own accounts one row per call. The first call with a positive kind opens m_kouza and
// sets condition, order and columns; later calls just fetch from it. A kind of 0 or less closes
// it, and so does a failed fetch, so the call after that starts again from the beginning.
QString TSlipProc::ReadJshKouza(short kind, long &accountEdp, QString &errText)
{
    if (kind <= 0) {
        m_kouza.reset();
        return lookEmptyText();
    }
    const QString table = QStringLiteral("JshKouza");
    QStringList data;
    if (!m_kouza) {
        m_kouza = std::make_unique<TqcomGeneralHelper>();
        // The number limits the read only while the reader is being opened. It is overwritten with
        // each row's number below, so a caller that wants the whole list passes 0 at the start.
        if (accountEdp != 0) {
            data = { QStringLiteral("iJshKouzaEDPNo = ?") };
            if (m_kouza->DoProcAlter(table, 0, 0, &data, 1, QVariantList { qlonglong(accountEdp) }, errText)
                < 0) {
                m_kouza.reset();
                return lookEmptyText();
            }
        }
        data = { QStringLiteral("iJshKouzaCd") };
        if (m_kouza->DoProcAlter(table, 0, 2, &data, 1, errText) < 0) {
            m_kouza.reset();
            return lookEmptyText();
        }
        // The second column is fixed when the reader is opened. Another kind on a later call has
        // no effect until the reader was closed.
        const char *second = kind == 1 ? "cKouzaNm" : kind == 2 ? "iBankShtnEDPNo" : "iJshKouzaCd";
        data = { QStringLiteral("iJshKouzaEDPNo"), QString::fromLatin1(second) };
        if (m_kouza->DoProcAlter(table, 0, 6, &data, 2, errText) < 0) {
            m_kouza.reset();
            return lookEmptyText();
        }
    }
    data = QStringList(2, QString());
    if (m_kouza->DoProcAlter(table, 0, 4, &data, 2, errText) < 0) {
        m_kouza.reset();
        return lookEmptyText();
    }
    accountEdp = data.at(0).trimmed().toLong();
    return data.at(1);
}

// TCmpMgr reports success as 0, which becomes true here.
bool TSlipProc::GetCmpData(StCMP &rec)
{
    // The record could not be read: the caller must not go on with an empty one.
    return TCmpMgr::Instance()->GetCmpData(rec) == 0;
}

long TSlipProc::ReadHnbHsSyr(QString *errText)
{
    QString err;
    // A caller may pass null for errText; e then refers to the local text, and the steps below
    // need no check of their own.
    QString &e = errText ? *errText : err;
    e.clear();
    if (!m_general) {
        e = QStringLiteral("[INTERNAL]READHNBHSSYR");
        return -1;
    }
    // A failed read is -1 with the error text, never a rounding code the
    // slips would then be computed with.
    const QString table = QStringLiteral("JshInfo");
    QStringList data = { QStringLiteral("iHnbHsSyr") };
    if (m_general->DoProcAlter(table, 0, 6, &data, 1, e) < 0)
        return -1;
    // The blank condition is deliberate in form: JshInfo is read without a key, and the first row
    // fetched is used.
    data = QStringList { QString() };
    if (m_general->DoProcAlter(table, 0, 0, &data, 1, e) < 0)
        return -1;
    data = QStringList(1, QString());
    if (m_general->DoProcAlter(table, 0, 3, &data, 1, e) < 0)
        return -1;
    return data.at(0).toLong();
}

// Finds the tax class of a product, for sales with kind 0 (iHnbjTaxKb) and otherwise from
// iShirjTaxKb. Every failure gives an empty text, and no error is reported to the caller.
QString TSlipProc::GetTaxKb(short kind, const QString &lookProductCode, const QString &customerCode)
{
    QString result;
    QString product;
    (void)slipcode::format(33, lookProductCode, &product);
    // Without a product code there is no answer, not even the customer's own class.
    if (product.isEmpty())
        return result;
    QString err;
    // For sales the customer's class comes first, unless it is blank or 6. A customer value of 3
    // is returned without reading the product; 6 or a failed customer read goes on to the
    // product's class.
    if (kind == 0 && !ConsumerEdition()) {
        QString value;
        if (ReadTksk(1, customerCode, 12, value, err) && !value.trimmed().isEmpty()
            && value.trimmed().toInt() != 6)
            return value.trimmed();
    }
    QString value;
    TqcomGeneralHelper g;
    const QString shhn = QStringLiteral("Shhn");
    QStringList data = { QString::fromLatin1(kind == 0 ? "iHnbjTaxKb" : "iShirjTaxKb") };
    if (g.DoProcAlter(shhn, 0, 6, &data, 1, err) < 0)
        return result;
    data = QStringList { QStringLiteral("cShhnCd = ?") };
    if (g.DoProcAlter(shhn, 0, 0, &data, 1, QVariantList { product }, err) < 0)
        return result;
    data = QStringList(1, QString());
    if (g.DoProcAlter(shhn, 0, 3, &data, 1, err) >= 0)
        result = data.at(0);
    return result;
}

bool TSlipProc::ReadSoukoZaikoFlag()
{
    if (!m_general)
        return false;
    QString err;
    const QString table = QStringLiteral("JshInfo");
    QStringList data = { QStringLiteral("iJshInfoNInt5") };
    if (m_general->DoProcAlter(table, 0, 6, &data, 1, err) < 0)
        return false;
    data = QStringList { QString() };
    if (m_general->DoProcAlter(table, 0, 0, &data, 1, err) < 0)
        return false;
    data = QStringList(1, QString());
    if (m_general->DoProcAlter(table, 0, 3, &data, 1, err) < 0)
        return false;
    const QString v = data.at(0).trimmed();
    _CDecimal d;
    // The text must be a nonzero number and also the whole number 1: "1" gives true, while "",
    // "0", "2" and "1.0" give false.
    return !v.isEmpty() && slipmath::parse(v, &d) && !d.isZero() && v.toInt() == 1;
}

// Gives 0 for a blank code, an unknown warehouse and a failed read alike. The shared m_general
// gets its column and condition set anew here, so nothing from an earlier reader is relied on.
long TSlipProc::GetSoukoEDPNo(const QString &code)
{
    if (code.trimmed().isEmpty() || !m_general)
        return 0;
    QString formatted, err;
    (void)slipcode::format(3, code, &formatted);
    const QString table = QStringLiteral("Souko");
    QStringList data = { QStringLiteral("iSoukoEDPNo") };
    if (m_general->DoProcAlter(table, 0, 6, &data, 1, err) < 0)
        return 0;
    data = QStringList { QStringLiteral("cSoukoCd = ?") };
    if (m_general->DoProcAlter(table, 0, 0, &data, 1, QVariantList { formatted }, err) < 0)
        return 0;
    data = QStringList(1, QString());
    if (m_general->DoProcAlter(table, 0, 3, &data, 1, err) < 0)
        return 0;
    return data.at(0).toLong();
}

bool TSlipProc::CanGetNewCode()
{
    TDBCommon *common = TDBCommon::Instance();
    if (!common)
        return false;
    TQcomConn conn;
    if (!conn.isConnected())
        return false;
    QStringList settings;
    // When no settings can be read for this user and slip kind, the answer is true without trying
    // to get a code.
    if (!common->ReadUserKinouStt(conn.GetUserCd(), m_kind.settingsNo, settings))
        return true;
    QString code;
    // A new code is actually requested and then dropped; what counts is that the call succeeded
    // and the code is not empty.
    return common->GetNewCode(m_kind.settingsNo, code, settings) && !code.isEmpty();
}

long TSlipProc::ReadVisitorFlag()
{
    // Any failure, a missing user row included, answers -1: printing is refused.
    TqcomGeneralHelper g;
    QString err;
    const QString table = QStringLiteral("Visitor");
    QStringList data = { QStringLiteral("iVisitorNInt1") };
    if (g.DoProcAlter(table, 0, 6, &data, 1, err) < 0)
        return -1;
    TQcomConn conn;
    // The row is that of the user of the current connection.
    data = QStringList { QStringLiteral("iUserCd = ?") };
    if (g.DoProcAlter(table, 0, 0, &data, 1, QVariantList { int(conn.GetUserCd()) }, err) < 0)
        return -1;
    data = QStringList(1, QString());
    if (g.DoProcAlter(table, 0, 3, &data, 1, err) < 0)
        return -1;
    // A blank column converts to 0, so it differs from the -1 of a failed read.
    return data.at(0).toLong();
}

// Gives the number of decimals of an item. The answer is kept per item in m_itemDecimals, so a
// later change of the setting is not seen while the entry is there.
int TSlipProc::GetItemDecKetaSu(long code)
{
    auto it = m_itemDecimals.constFind(code);
    if (it != m_itemDecimals.constEnd())
        return it.value();
    long user = 0;
    QString name, err;
    // A failed user read is logged but does not stop the look-up, since the callers need some
    // number of decimals.
    if (!GetUserInfo(user, name, err))
        qCWarning(lcDaily) << "user not read for the decimals of item" << code << ":" << err;
    const int d = TDBCommon::Instance()->GetDecKetaSu(code, qint16(user));
    m_itemDecimals.insert(code, d);
    return d;
}

bool TSlipProc::IsSameNumber(long code, const QString &a, const QString &b)
{
    // Both texts are compared as numbers written with the item's decimals: with 2 decimals, "1.5"
    // and "1.50" are the same.
    const int d = GetItemDecKetaSu(code);
    return CConv::NotCommaStr(slipmath::value(a), d) == CConv::NotCommaStr(slipmath::value(b), d);
}

void TSlipProc::GetShhnIrisu(const QString &code, long &salesPack, long &formula, long &purchasePack)
{
    // The outputs are zeroed first, so a blank code leaves no old pack sizes. Each column then has
    // its own look-up, and a failure in one gives 0 for that one alone.
    salesPack = formula = purchasePack = 0;
    if (code.trimmed().isEmpty())
        return;
    const QString c = lookProductCode(code);
    salesPack = lookColumn("Shhn", "iHnbIriSu", "cShhnCd", c).toLong();
    // This is the formula code that GetKsnshkKb takes as its key.
    formula = lookColumn("Shhn", "iKsnshkCd", "cShhnCd", c).toLong();
    purchasePack = lookColumn("Shhn", "iShirIrisu", "cShhnCd", c).toLong();
}

long TSlipProc::GetShhnEDPNo(const QString &code)
{
    // A product that is not found gives an empty text and so 0, the same as a blank code.
    return code.trimmed().isEmpty()
        ? 0
        : lookColumn("Shhn", "iShhnEDPNo", "cShhnCd", lookProductCode(code)).toLong();
}

long TSlipProc::GetTkskEDPNo(const QString &code)
{
    if (code.trimmed().isEmpty())
        return 0;
    QString formatted;
    // The consumer edition keeps its customers in Kkyak with code kind 14, so the numbers returned
    // belong to a different table than those of Tksk.
    if (ConsumerEdition()) {
        (void)slipcode::format(14, code, &formatted);
        return lookColumn("Kkyak", "iKkyakEDPNo", "cKkyakCd", formatted).toLong();
    }
    (void)slipcode::format(13, code, &formatted);
    return lookColumn("Tksk", "iTkskEDPNo", "cTkskCd", formatted).toLong();
}

QString TSlipProc::GetShhnNm(const QString &code)
{
    // Emptied first, so that a blank or unknown code does not leave the previous product's name in
    // the member.
    m_shhnNm.clear();
    if (!code.trimmed().isEmpty())
        m_shhnNm = lookColumn("Shhn", "cShhnNm", "cShhnCd", lookProductCode(code));
    return m_shhnNm;
}

long TSlipProc::GetKsnshkKb(long formula)
{
    // Formula 0 means none and is answered without a read. The cast is needed because QVariant has
    // no constructor for long, and the call would be ambiguous.
    return formula == 0 ? 0
                        : lookColumn("IriSuKsnshk", "iKsnshkKb", "iKsnshkCd", qlonglong(formula)).toLong();
}

// Reads one value kept for a pair of customer and product. Both keys are EDP numbers given as
// text, not codes; kind picks the column, 2 to 4.
bool TSlipProc::ReadTkskbtsShhnTnk(
    const QString &tksk, const QString &shhn, QString &errText, QString &value, short kind)
{
    value.clear();
    const char *col = kind == 2 ? "cTkskInstsShhnCd" : kind == 3 ? "mUrn" : kind == 4 ? "mKkrts" : nullptr;
    long nTksk = 0, nShhn = 0;
    // An unknown kind or a key that is not a whole number ends here, before any read, and errText
    // stays as the caller passed it.
    if (!col || !wholeNumber(tksk, nTksk) || !wholeNumber(shhn, nShhn))
        return false;
    TqcomGeneralHelper g;
    const QString table = QStringLiteral("TkskbtsShhnTnk");
    QStringList w = { QStringLiteral("iTkskEDPNo = ? and  iShhnEDPNo = ?") };
    QStringList c = { QString::fromLatin1(col) };
    if (g.DoProcAlter(table, 0, 0, &w, 1, QVariantList { qlonglong(nTksk), qlonglong(nShhn) }, errText) < 0
        || g.DoProcAlter(table, 0, 6, &c, 1, errText) < 0)
        return false;
    QStringList r(1, QString());
    if (g.DoProcAlter(table, 0, 3, &r, 1, errText) < 0) {
        // A pair without a row is normal: false with an empty errText, as in readMaster.
        if (TqcomGeneral::IsReadEof(errText))
            errText.clear();
        return false;
    }
    value = r.at(0);
    return true;
}

#include "daily/D040/D040proc.h"

#include "base/CDecimal.h"
#include "base/StdFunc.h"
#include "platform/managers/SlipCodes.h"
#include "platform/bizobj/SlipMath.h"
#include "platform/bizobj/TQcomMtsmr.h"
#include "platform/bizobj/TqcomHtchDnpy.h"
#include "platform/bizobj/TqcomJchDnpy.h"
#include "platform/bizobj/TqcomShhn.h"
#include "platform/bizobj/TqcomShirDnpy.h"
#include "platform/bizobj/TqcomUserKinouStt.h"
#include "platform/db/TQcomConn.h"
#include "platform/db/TqcomGeneral.h"
#include "platform/db/TqcomGeneralHelper.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TDBCommon.h"
#include "platform/managers/TNameMgr.h"
#include "platform/managers/TProcHpr.h"
#include "platform/text/CConv.h"
#include "base/Cp932.h"
#include "daily/DailyLog.h"
#include "platform/managers/TDateHpr.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace
{

const QString kReadEof = QStringLiteral("0-0-Z000N_READ_EOF");

QString emptyText()
{
    return QStringLiteral("");
}

constexpr int kSettingsNo = 8;

// Columns of the one-column master readers.
// clang-format off
const char *const kTkskColumns[] = {"iTkskEDPNo", "cTkskCd", "cPostNo", "cAddress1", "cAddress2", "cTkskTntshNm",
    "cShzkNm", "cKsh", "cTkskFChr1", "cTkskFChr2", "cTtsDnpyKgyCd", "iTaxKsnTmng", "iTkskNInt1", "iUrikkKjnDay"};
const char *const kHssskColumns[] = {"iHssskEDPNo", "cHssskCd", "cPostNo", "cAddress1", "cAddress2", "cHssskTntshNm",
    "cShzkNm", "cKsh", "cHssskFChr1", "cHssskFChr2"};
const char *const kTntshColumns[] = {"iJshTntshEDPNo", "cJshTntshCd", "cTntshNm"};
const char *const kShhnColumns[] = {"iShhnEDPNo", "cShhnCd", "mHyjnKouriTnk", "mShhnNMny1"};
// clang-format on

// The code kind of a code item.
int codeKindOf(long item)
{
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

QStringList emptyBuffer(int slots)
{
    return QStringList(slots, QString());
}

} // namespace

TD040Proc::TD040Proc(HWND owner)
    : TSlipProc(TqcomUrgDnpy::kind(), owner)
{
}

TD040Proc::~TD040Proc()
{
    releaseCopySources();
    m_kouza.reset();
    m_general.reset();
    if (m_urgDnpy) {
        QString err;
        long ret = 0;
        for (UrgDnpyItemBuffer *b : { &m_work, &m_second, &m_backup })
            m_urgDnpy->DoProc(6, 50, 0, 0, *b, err, ret);
    }
    if (m_shhn) {
        QString err;
        long ret = 0;
        m_shhn->DoProc(6, 50, 0, 0, m_shhnBlock, err, ret);
    }
}

short TD040Proc::Init()
{
    m_general = std::make_unique<TqcomGeneralHelper>();
    m_urgDnpy = std::make_unique<TqcomUrgDnpy>();
    initBase(&m_urgDnpy->engine());
    m_shhnBlock = emptyBuffer(TqcomShhn::kSlotCount);
    m_mtsmrBlock = emptyBuffer(TQcomMtsmr::kSlotCount);
    m_jchBlock = emptyBuffer(TqcomJchDnpy::kSlotCount);
    m_urgSrcBlock = emptyBuffer(kSlotCount);
    m_htchBlock = emptyBuffer(TqcomHtchDnpy::kSlotCount);
    m_shirBlock = emptyBuffer(TqcomShirDnpy::kSlotCount);
    m_itemDecimals.clear();
    return 1;
}

// ---------------------------------------------------------------------------
// Item buffer

// The sales slip's tables are the kind's (TqcomUrgDnpy::kind()).
long TD040Proc::GetHeadKmkCd(int index)
{
    return index >= 0 && index < kHeadCount ? TqcomUrgDnpy::kind().headCodes[index] : -1;
}

long TD040Proc::GetMeisaiKmkCd(int index)
{
    return index >= 0 && index < kMeisaiCount ? TqcomUrgDnpy::kind().lineCodes[index] : -1;
}

int TD040Proc::GetHeadIndex(long code)
{
    return TqcomUrgDnpy::kind().headPositionOf(int(code)) + 1;
}

int TD040Proc::GetMeisaiIndex(long code)
{
    return TqcomUrgDnpy::kind().linePositionOf(int(code)) + 1;
}

// ---------------------------------------------------------------------------
// Business-object calls

// ---------------------------------------------------------------------------
// Settings, user, tax table

short TD040Proc::ReadShhnObj(const QString &code, long &lineCount, QString &errText)
{
    lineCount = 0;
    errText.clear();
    QString sError;
    long ret = 0;
    if (m_shhn)
        m_shhn->DoProc(6, 50, 0, 0, m_shhnBlock, sError, ret);
    else
        m_shhn = std::make_unique<TqcomShhn>();
    m_shhn->DoProc(6, 49, 0, 0, m_shhnBlock, sError, ret);
    if (m_shhnBlock.size() < TqcomShhn::kSlotCount)
        m_shhnBlock = emptyBuffer(TqcomShhn::kSlotCount);
    QString formatted;
    (void)slipcode::format(33, code, &formatted);
    m_shhnBlock[0] = QStringLiteral("[=%1]").arg(formatted);
    for (int sub : { 0, 3 }) {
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

QString TD040Proc::FormatSqlCd(const QString &code, long itemCode, QString &out, bool quote)
{
    if (code.trimmed().isEmpty()) {
        out = QStringLiteral(" ");
        return out;
    }
    QString formatted;
    (void)TDBCommon::Instance()->GetFormatedCd(codeKindOf(itemCode), code, formatted);
    out = quote ? TStdFunc::SqlQuote(formatted, 1) : formatted;
    return out;
}

short TD040Proc::GetShhnShbts(const QString &code)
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
    return data.at(0).toInt() == 2 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Master, tax and own-company readers

bool TD040Proc::readMaster(const char *table, const char *const *columns, int columnCount, short keyKind,
    const QString &key, short column, int codeKind, QString &value, QString &errText)
{
    value.clear();
    errText.clear();
    TqcomGeneralHelper g;
    const QString t = QString::fromLatin1(table);
    QStringList data;
    QVariantList values;
    if (keyKind == 0) {
        data = { QString::fromLatin1(columns[0]) + QStringLiteral(" = ?") };
        values = { key.trimmed().toLongLong() };
    } else if (keyKind == 1) {
        QString formatted;
        (void)slipcode::format(codeKind, key, &formatted);
        data = { QString::fromLatin1(columns[1]) + QStringLiteral(" = ?") };
        values = { formatted };
    } else {
        data = { QString() };
    }
    if (g.DoProcAlter(t, 0, 0, &data, 1, values, errText) < 0)
        return false;
    data = column >= 0 && column < columnCount ? QStringList { QString::fromLatin1(columns[column]) }
                                               : QStringList();
    if (g.DoProcAlter(t, 0, 6, &data, data.size(), errText) < 0)
        return false;
    data = QStringList(1, QString());
    if (g.DoProcAlter(t, 0, 3, &data, 1, errText) < 0) {
        if (errText == kReadEof)
            errText.clear();
        return false;
    }
    value = data.at(0);
    return true;
}

bool TD040Proc::ReadTksk(short keyKind, const QString &key, short column, QString &value, QString &errText)
{
    return readMaster(
        "Tksk", kTkskColumns, int(std::size(kTkskColumns)), keyKind, key, column, 13, value, errText);
}

bool TD040Proc::ReadHsssk(short keyKind, const QString &key, short column, QString &value, QString &errText)
{
    return readMaster(
        "Hsssk", kHssskColumns, int(std::size(kHssskColumns)), keyKind, key, column, 13, value, errText);
}

bool TD040Proc::ReadTntsh(short keyKind, const QString &key, short column, QString &value, QString &errText)
{
    return readMaster(
        "Tntsh", kTntshColumns, int(std::size(kTntshColumns)), keyKind, key, column, 4, value, errText);
}

bool TD040Proc::ReadShhn(short keyKind, const QString &key, short column, QString &value, QString &errText)
{
    return readMaster(
        "Shhn", kShhnColumns, int(std::size(kShhnColumns)), keyKind, key, column, 33, value, errText);
}

QString TD040Proc::GetFormatedCd(const QString &code, int kind, bool quote)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return emptyText();
    QString formatted;
    if (!TDBCommon::Instance()->GetFormatedCd(kind, trimmed, formatted))
        return trimmed;
    return quote ? TStdFunc::SqlQuote(formatted, 1) : formatted;
}

bool TD040Proc::ChkKoteiKbn(short kind, const QString &value, short subKind, QString &name, QString &message)
{
    long item = 0;
    if (kind == 0)
        item = value.trimmed().toLong();
    else if (kind == 1)
        item = subKind == 0 ? 2003 : subKind == 1 ? 1129 : 0;
    QString work;
    if (TDBCommon::Instance()->ChkKoteiKbn(item, value, work, name, message) == 1)
        return true;
    name.clear();
    message.clear();
    return false;
}

short TD040Proc::ReadTaxRate(short taxClass, QString &errText)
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
        if (errText == kReadEof)
            errText.clear();
        return 0;
    }
    // The table keeps a fraction: the whole percent of rate x 100, with its sign.
    const _CDecimal pct = _CDecimal(data.at(0)) * _CDecimal(100);
    return short(qint64(pct.integerPart()) * pct.sign());
}

QString TD040Proc::ReadJshKouza(short kind, long &accountEdp, QString &errText)
{
    if (kind <= 0) {
        m_kouza.reset();
        return emptyText();
    }
    const QString table = QStringLiteral("JshKouza");
    QStringList data;
    if (!m_kouza) {
        m_kouza = std::make_unique<TqcomGeneralHelper>();
        if (accountEdp != 0) {
            data = { QStringLiteral("iJshKouzaEDPNo = ?") };
            if (m_kouza->DoProcAlter(table, 0, 0, &data, 1, QVariantList { qlonglong(accountEdp) }, errText)
                < 0) {
                m_kouza.reset();
                return emptyText();
            }
        }
        data = { QStringLiteral("iJshKouzaCd") };
        if (m_kouza->DoProcAlter(table, 0, 2, &data, 1, errText) < 0) {
            m_kouza.reset();
            return emptyText();
        }
        const char *second = kind == 1 ? "cKouzaNm" : kind == 2 ? "iBankShtnEDPNo" : "iJshKouzaCd";
        data = { QStringLiteral("iJshKouzaEDPNo"), QString::fromLatin1(second) };
        if (m_kouza->DoProcAlter(table, 0, 6, &data, 2, errText) < 0) {
            m_kouza.reset();
            return emptyText();
        }
    }
    data = QStringList(2, QString());
    if (m_kouza->DoProcAlter(table, 0, 4, &data, 2, errText) < 0) {
        m_kouza.reset();
        return emptyText();
    }
    accountEdp = data.at(0).trimmed().toLong();
    return data.at(1);
}

bool TD040Proc::GetCmpData(StCMP &rec)
{
    // The record could not be read: the caller must not go on with an empty one.
    return TCmpMgr::Instance()->GetCmpData(rec) == 0;
}

long TD040Proc::ReadHnbHsSyr(QString *errText)
{
    QString err;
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
    data = QStringList { QString() };
    if (m_general->DoProcAlter(table, 0, 0, &data, 1, e) < 0)
        return -1;
    data = QStringList(1, QString());
    if (m_general->DoProcAlter(table, 0, 3, &data, 1, e) < 0)
        return -1;
    return data.at(0).toLong();
}

QString TD040Proc::GetTaxKb(short kind, const QString &productCode, const QString &customerCode)
{
    QString result;
    QString product;
    (void)slipcode::format(33, productCode, &product);
    if (product.isEmpty())
        return result;
    QString err;
    if (kind == 0) {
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

// ---------------------------------------------------------------------------
// Blank lines and slip key

// ---------------------------------------------------------------------------
// Small look-ups

bool TD040Proc::ReadSoukoZaikoFlag()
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
    return !v.isEmpty() && slipmath::parse(v, &d) && !d.isZero() && v.toInt() == 1;
}

long TD040Proc::GetSoukoEDPNo(const QString &code)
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

bool TD040Proc::CanGetNewCode()
{
    TDBCommon *common = TDBCommon::Instance();
    if (!common)
        return false;
    TQcomConn conn;
    if (!conn.isConnected())
        return false;
    QStringList settings;
    if (!common->ReadUserKinouStt(conn.GetUserCd(), kSettingsNo, settings))
        return true;
    QString code;
    return common->GetNewCode(kSettingsNo, code, settings) && !code.isEmpty();
}

long TD040Proc::ReadVisitorFlag()
{
    // Any failure, a missing user row included, answers -1: printing is refused.
    TqcomGeneralHelper g;
    QString err;
    const QString table = QStringLiteral("Visitor");
    QStringList data = { QStringLiteral("iVisitorNInt1") };
    if (g.DoProcAlter(table, 0, 6, &data, 1, err) < 0)
        return -1;
    TQcomConn conn;
    data = QStringList { QStringLiteral("iUserCd = ?") };
    if (g.DoProcAlter(table, 0, 0, &data, 1, QVariantList { int(conn.GetUserCd()) }, err) < 0)
        return -1;
    data = QStringList(1, QString());
    if (g.DoProcAlter(table, 0, 3, &data, 1, err) < 0)
        return -1;
    return data.at(0).toLong();
}

void TD040Proc::WriteEanSetting(int moduleWidth, int adjustment)
{
    QString folder;
    if (!TNameMgr::Instance()->GetName(35, folder) || folder.isEmpty())
        return;
    const QString path = QDir(folder).filePath(QStringLiteral("EanSetting.ini"));
    // The two keys of the section are replaced or added; every other line stays.
    QStringList lines;
    {
        QFile in(path);
        if (in.open(QIODevice::ReadOnly))
            lines = cp932::decode(in.readAll()).split(QStringLiteral("\r\n"));
    }
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QString section = QStringLiteral("[EANMODSETTING]");
    qsizetype start = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines.at(i).trimmed().compare(section, Qt::CaseInsensitive) == 0)
            start = i;
    if (start < 0) {
        lines << section;
        start = lines.size() - 1;
    }
    qsizetype end = start + 1;
    while (end < lines.size() && !lines.at(end).trimmed().startsWith(QLatin1Char('[')))
        ++end;
    const struct {
        const char *key;
        int value;
    } keys[] = { { "MODWIDTH", moduleWidth }, { "MODADJ", adjustment } };
    for (const auto &k : keys) {
        const QString key = QString::fromLatin1(k.key);
        bool done = false;
        for (qsizetype i = start + 1; i < end; ++i) {
            if (lines.at(i).section(QLatin1Char('='), 0, 0).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
                lines[i] = key + QLatin1Char('=') + QString::number(k.value);
                done = true;
            }
        }
        if (!done) {
            lines.insert(end, key + QLatin1Char('=') + QString::number(k.value));
            ++end;
        }
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(cp932::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    if (!file.commit())
        qCWarning(lcDaily) << "EanSetting.ini not written:" << file.errorString();
}

// ---------------------------------------------------------------------------
// Numbers with the item's decimals

int TD040Proc::GetItemDecKetaSu(long code)
{
    auto it = m_itemDecimals.constFind(code);
    if (it != m_itemDecimals.constEnd())
        return it.value();
    long user = 0;
    QString name, err;
    if (!GetUserInfo(user, name, err))
        qCWarning(lcDaily) << "user not read for the decimals of item" << code << ":" << err;
    const int d = TDBCommon::Instance()->GetDecKetaSu(code, qint16(user));
    m_itemDecimals.insert(code, d);
    return d;
}

bool TD040Proc::IsSameNumber(long code, const QString &a, const QString &b)
{
    const int d = GetItemDecKetaSu(code);
    return CConv::NotCommaStr(slipmath::value(a), d) == CConv::NotCommaStr(slipmath::value(b), d);
}

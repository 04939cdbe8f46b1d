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
#include "platform/managers/TDateHpr.h"

#include <QDir>
#include <QSaveFile>

namespace
{

const QString kReadEof = QStringLiteral("0-0-Z000N_READ_EOF");

QString emptyText()
{
    return QStringLiteral("");
}

// Header positions (0-based) the logic object reads itself.
constexpr int kHeadEdp = 0;
constexpr int kHeadNo = 1;
constexpr int kHeadDate = 2;

// Fields of the user-settings block.
struct KinouField {
    long code;
    int field;
};
// clang-format off
const KinouField kKinouFields[] = {
    {1094, 2}, {1095, 3},
    {4025, 6}, {4026, 7}, {4027, 8}, {4028, 9}, {4029, 10}, {4030, 11}, {4031, 12}, {4032, 13},
    {4033, 14}, {4034, 15}, {4035, 16},
};
// clang-format on
constexpr int kKinouLastDate = 5;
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
    : m_owner(owner)
    , m_clipLine(kMeisaiCount, emptyText())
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
    if (m_kinouSttObj) {
        QString err;
        long ret = 0;
        m_kinouSttObj->DoProc(6, 50, 0, 0, m_kinouSttBlock, err, ret);
    }
    if (m_shhn) {
        QString err;
        long ret = 0;
        m_shhn->DoProc(6, 50, 0, 0, m_shhnBlock, err, ret);
    }
}

short TD040Proc::Init()
{
    m_stdFunc = std::make_unique<TStdFunc>();
    m_general = std::make_unique<TqcomGeneralHelper>();
    m_urgDnpy = std::make_unique<TqcomUrgDnpy>();
    long user = 0;
    QString name, err;
    if (GetUserInfo(user, name, err)) {
        TDBCommon *common = TDBCommon::Instance();
        m_decKeta2031 = common->GetDecKetaSu(2031, qint16(user));
        m_decKeta2014 = common->GetDecKetaSu(2014, qint16(user));
    } else {
        m_decKeta2031 = 0;
        m_decKeta2014 = 0;
    }
    m_work = emptyBuffer(kSlotCount);
    m_second = emptyBuffer(kSlotCount);
    m_backup = emptyBuffer(kSlotCount);
    m_kinouSttBlock = emptyBuffer(kKinouSttSlots);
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

long TD040Proc::GetHeadKmkCd(int index)
{
    return index >= 0 && index < kHeadCount ? TqcomUrgDnpy::kHeadKmkTbl[index].code : -1;
}

long TD040Proc::GetMeisaiKmkCd(int index)
{
    return index >= 0 && index < kMeisaiCount ? TqcomUrgDnpy::kMeisaiKmkTbl[index].code : -1;
}

int TD040Proc::GetHeadIndex(long code)
{
    for (int i = 0; i < kHeadCount; ++i) {
        if (TqcomUrgDnpy::kHeadKmkTbl[i].code == code)
            return i + 1;
    }
    return 0;
}

int TD040Proc::GetMeisaiIndex(long code)
{
    for (int i = 0; i < kMeisaiCount; ++i) {
        if (TqcomUrgDnpy::kMeisaiKmkTbl[i].code == code)
            return i + 1;
    }
    return 0;
}

QString TD040Proc::GetHeadData(int index) const
{
    const QString &s = m_work.at(index);
    return s.isNull() ? emptyText() : s;
}

void TD040Proc::SetHeadData(int index, const QString &text)
{
    m_stdFunc->SetBStrW(m_work[index], text.isNull() ? emptyText() : text);
}

QString TD040Proc::GetMeisaiData(int row, int index) const
{
    const QString &s = m_work.at(kHeadCount + row * kMeisaiCount + index);
    return s.isNull() ? emptyText() : s;
}

void TD040Proc::SetMeisaiData(int row, int index, const QString &text)
{
    m_stdFunc->SetBStrW(m_work[kHeadCount + row * kMeisaiCount + index], text.isNull() ? emptyText() : text);
}

QString TD040Proc::GetData(long code, short flag, long row) const
{
    if (flag == 0) {
        const int pos = GetHeadIndex(code);
        return pos == 0 ? emptyText() : GetHeadData(pos - 1);
    }
    const int pos = GetMeisaiIndex(code);
    return pos == 0 ? emptyText() : GetMeisaiData(int(row), pos - 1);
}

void TD040Proc::SetData(long code, short flag, long row, const QString &text)
{
    if (flag == 0) {
        const int pos = GetHeadIndex(code);
        if (pos != 0)
            SetHeadData(pos - 1, text);
        return;
    }
    const int pos = GetMeisaiIndex(code);
    if (pos != 0)
        SetMeisaiData(int(row), pos - 1, text);
}

void TD040Proc::CopyData(UrgDnpyItemBuffer &dst, const UrgDnpyItemBuffer &src)
{
    if (dst.size() < kSlotCount)
        dst = emptyBuffer(kSlotCount);
    TStdFunc f;
    for (int i = 0; i < kSlotCount; ++i)
        f.SetBStrW(dst[i], i < src.size() ? src.at(i) : QString());
}

void TD040Proc::SetMeisaiGyouNo(int count)
{
    if (count == -1)
        count = GetData(2036, 0, 0).trimmed().toInt();
    if (count >= 100)
        count = 99;
    const int pos = GetMeisaiIndex(20052) - 1;
    for (int i = 0; i < count; ++i)
        SetMeisaiData(i, pos, QString::asprintf("%d", i + 1));
}

// ---------------------------------------------------------------------------
// Business-object calls

bool TD040Proc::HasErrMsg(const QString &sError)
{
    return !TStdFunc::BStrToAnsi(sError).isEmpty();
}

short TD040Proc::businessCall(long ctrl, long sub, long row, long field, QString &errText)
{
    errText.clear();
    if (!m_urgDnpy) {
        errText = QStringLiteral("0000E_OUTOFMEMORY");
        return 0;
    }
    QString sError;
    long ret = 0;
    try {
        m_urgDnpy->DoProc(ctrl, sub, row, field, m_work, sError, ret);
    } catch (const std::exception &e) {
        errText = QStringLiteral("[SQLEXCEPT]") + QString::fromLocal8Bit(e.what());
        return 0;
    }
    if (HasErrMsg(sError)) {
        errText = sError;
        return 0;
    }
    return 1;
}

long TD040Proc::SetField(
    long code, short flag, QString &errText, short copyFlag, long row, const QString &text, long slipMode)
{
    errText.clear();
    const int pos = flag == 0 ? GetHeadIndex(code) : GetMeisaiIndex(code);
    if (pos == 0)
        return 0;
    if (!text.isEmpty()) {
        if (GetData(code, flag, row).trimmed() == text.trimmed())
            return -1;
        SetData(code, flag, flag == 0 ? 0 : row, text);
    }
    long sub = (flag == 0 ? 1 : 2) | (slipMode != 0 ? 16 : 32);
    if (copyFlag)
        sub |= 256;
    return businessCall(1, sub, flag == 0 ? 0 : row + 1, pos, errText) ? 0 : -1;
}

short TD040Proc::CheckMeisaiRow(long slipMode, long line, QString &errText)
{
    return businessCall(slipMode == 1 ? 3 : 4, 128, line + 1, 0, errText);
}

short TD040Proc::SetAllData(long newFlag, QString &errText)
{
    return businessCall(2, newFlag == 1 ? 17 : 33, 0, 0, errText);
}

short TD040Proc::NewDnpy(QString &errText)
{
    QString ignored;
    (void)businessCall(6, 50, 0, 0, ignored);
    (void)businessCall(6, 49, 0, 0, ignored);
    return businessCall(1, 273, 0, 0, errText);
}

short TD040Proc::ReadDnpy(long edp, QString &errText)
{
    if (edp < 0)
        return NewDnpy(errText);
    QString ignored;
    (void)businessCall(6, 50, 0, 0, ignored);
    (void)businessCall(6, 49, 0, 0, ignored);
    m_work[0] = QString::asprintf("[=%ld]", edp);
    if (!businessCall(0, 0, 0, 0, errText))
        return 0;
    return businessCall(0, 3, 0, 0, errText);
}

short TD040Proc::HozonNew(short checkPass, QString &errText)
{
    DropEmptyLastRow();
    return businessCall(3, checkPass == 1 ? 128 : 0, 0, 0, errText);
}

short TD040Proc::HozonUpd(short checkPass, QString &errText)
{
    DropEmptyLastRow();
    const short ok = businessCall(4, checkPass == 1 ? 128 : 0, 0, 0, errText);
    if (checkPass != 1)
        SetLastSavedDate(GetData(20002, 0, 0));
    return ok;
}

short TD040Proc::DeleteDnpy(short checkPass, QString &errText)
{
    return businessCall(5, checkPass == 1 ? 128 : 0, 0, 0, errText);
}

void TD040Proc::BackupData()
{
    CopyData(m_backup, m_work);
}

void TD040Proc::RestoreData(long mode)
{
    CopyData(m_work, m_backup);
    QString dropped;
    (void)SetAllData(mode, dropped);
}

// ---------------------------------------------------------------------------
// Settings, user, tax table

short TD040Proc::ReadTaxTable(QStringList *names, QList<StTaxTable> &table, QString &errText)
{
    errText.clear();
    table.clear();
    if (names)
        names->clear();
    TqcomGeneralHelper g;
    QStringList data = { QStringLiteral("iTaxRateKbCd"), QStringLiteral("cTaxKbNm"),
        QStringLiteral("iTaxRateKaiseiKshDay"), QStringLiteral("iTaxRateKaiseiShryDay"),
        QStringLiteral("mTaxRate") };
    const QString tax = QStringLiteral("Tax");
    if (g.DoProcAlter(tax, 0, 6, &data, 5, errText) < 0)
        return 0;
    data = QStringList { QStringLiteral("iTaxGrpCd = ?") };
    if (g.DoProcAlter(tax, 0, 0, &data, 1, QVariantList { 1 }, errText) < 0)
        return 0;
    data = QStringList { QStringLiteral("iTaxRateKaiseiKshDay"), QStringLiteral("iTaxRateKaiseiShryDay") };
    if (g.DoProcAlter(tax, 0, 2, &data, 2, errText) < 0)
        return 0;
    data = QStringList(5, QString());
    const long rows = g.DoProcAlter(tax, 0, 5, &data, 5, errText);
    if (rows < 0)
        return 0;
    // The window's table holds ten rows; further rows are not taken.
    for (long i = 0; i < rows && table.size() < kTaxTableRows; ++i) {
        data = QStringList(5, QString());
        if (g.DoProcAlter(tax, 0, 4, &data, 5, errText) < 0)
            return 0;
        StTaxTable t;
        t.iTaxRateKbCd = data.at(0).toInt();
        t.cTaxKbNm = data.at(1);
        t.iTaxRateKaiseiKshDay = data.at(2).toInt();
        t.iTaxRateKaiseiShryDay = data.at(3).toInt() == 0 ? 21001231 : data.at(3).toInt();
        t.mTaxRate = data.at(4).toDouble();
        table.append(t);
        if (names)
            names->append(t.cTaxKbNm);
    }
    errText.clear();
    return 1;
}

short TD040Proc::GetUserInfo(long &number, QString &name, QString &errText)
{
    if (!m_procHpr)
        m_procHpr = std::make_unique<TProcHpr>();
    if (!m_procHpr->GetLoginUser(number, name, errText)) {
        number = 0;
        name.clear();
        errText = QStringLiteral("0000E_CANT_READ_USERINFO");
        return 0;
    }
    return 1;
}

short TD040Proc::ReadKinouStt(QString &errText)
{
    long user = 0;
    QString name;
    if (!GetUserInfo(user, name, errText))
        return 0;
    QString sError;
    long ret = 0;
    if (m_kinouSttObj) {
        m_kinouSttObj->DoProc(6, 50, 0, 0, m_kinouSttBlock, sError, ret);
    } else {
        m_kinouSttObj = std::make_unique<TqcomUserKinouStt>();
    }
    m_kinouSttObj->DoProc(6, 49, 0, 0, m_kinouSttBlock, sError, ret);
    if (m_kinouSttBlock.size() < kKinouSttSlots)
        m_kinouSttBlock = emptyBuffer(kKinouSttSlots);
    m_kinouSttBlock[0] = QString::asprintf("[=%ld]", user);
    m_kinouSttBlock[1] = QString::asprintf("[=%d]", kSettingsNo);
    for (int sub : { 0, 3 }) {
        sError.clear();
        m_kinouSttObj->DoProc(0, sub, 0, 0, m_kinouSttBlock, sError, ret);
        if (HasErrMsg(sError)) {
            errText = sError;
            return 0;
        }
    }
    errText.clear();
    return 1;
}

short TD040Proc::HozonKinouStt(short checkFlag, QString &errText)
{
    errText.clear();
    if (!m_kinouSttObj) {
        errText = QStringLiteral("0000E_OUTOFMEMORY");
        return 0;
    }
    QString sError;
    long ret = 0;
    m_kinouSttObj->DoProc(4, checkFlag == 1 ? 128 : 0, 0, 0, m_kinouSttBlock, sError, ret);
    if (HasErrMsg(sError)) {
        errText = sError;
        return 0;
    }
    return 1;
}

void TD040Proc::GetKinouStt(long code, QString &text) const
{
    text.clear();
    for (const KinouField &f : kKinouFields) {
        if (f.code == code && f.field < m_kinouSttBlock.size())
            text = m_kinouSttBlock.at(f.field);
    }
}

void TD040Proc::SetKinouStt(long code, const QString &text)
{
    if (m_kinouSttBlock.size() < kKinouSttSlots)
        m_kinouSttBlock = emptyBuffer(kKinouSttSlots);
    for (const KinouField &f : kKinouFields) {
        if (f.code == code)
            m_kinouSttBlock[f.field] = text;
    }
}

void TD040Proc::SetLastSavedDate(const QString &ymd)
{
    if (m_kinouSttBlock.size() < kKinouSttSlots)
        m_kinouSttBlock = emptyBuffer(kKinouSttSlots);
    m_kinouSttBlock[kKinouLastDate] = ymd;
}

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

int TD040Proc::GetKetaSu(long code, int &digits, int &decimals)
{
    digits = 0;
    decimals = 0;
    TqcomGeneralHelper g;
    QString err;
    const QString kmk = QStringLiteral("Kmk");
    QStringList data = { QStringLiteral("iKetaSu"), QStringLiteral("iDecKetaSu") };
    if (g.DoProcAlter(kmk, 0, 6, &data, 2, err) < 0)
        return -1;
    data = QStringList { QStringLiteral("iKmkCd = ?") };
    if (g.DoProcAlter(kmk, 0, 0, &data, 1, QVariantList { qlonglong(code) }, err) < 0)
        return -1;
    data = QStringList(2, QString());
    if (g.DoProcAlter(kmk, 0, 4, &data, 2, err) < 0)
        return -1;
    const int k = data.at(0).toInt();
    const int d = data.at(1).toInt();
    digits = k;
    decimals = d;
    return k + (k - 1) / 3 + (d != 0 ? d + 1 : 0);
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

short TD040Proc::GetSgyCd(long itemCode, const QString &value)
{
    return short(TDBCommon::Instance()->GetSgyCd(itemCode, value.trimmed().toLong()));
}

short TD040Proc::GetKoteiKbnCd(long itemCode, long work)
{
    return short(TDBCommon::Instance()->GetKoteiKbnCd(itemCode, work));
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
    // The table keeps percent: the whole percent is the integer part.
    const _CDecimal rate(data.at(0));
    return short(qint64(rate.integerPart()) * rate.sign());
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
    (void)TCmpMgr::Instance()->GetCmpData(rec);
    return true;
}

long TD040Proc::ReadHnbHsSyr()
{
    if (!m_general)
        return 1;
    QString err;
    const QString table = QStringLiteral("JshInfo");
    QStringList data = { QStringLiteral("iHnbHsSyr") };
    if (m_general->DoProcAlter(table, 0, 6, &data, 1, err) < 0)
        return 1;
    data = QStringList { QString() };
    if (m_general->DoProcAlter(table, 0, 0, &data, 1, err) < 0)
        return 1;
    data = QStringList(1, QString());
    if (m_general->DoProcAlter(table, 0, 3, &data, 1, err) < 0)
        return 1;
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

// The customer's tax handling (iTkskNInt1) of the slip; 6 when it has none.
int TD040Proc::customerTaxKb()
{
    QString value, err;
    if (ReadTksk(1, GetData(1041, 0, 0), 12, value, err))
        return value.trimmed().toInt();
    return 6;
}

// A line that holds nothing but what a new line gets: its kind, the
// customer's tax handling, the tax class, and zero amounts.
int TD040Proc::IsEmptyRow(int row)
{
    const int customerKb = customerTaxKb();
    if (TDBCommon::IsEmptyVal(GetMeisaiData(row, 1), 1))
        return 0;
    const QString kb = GetMeisaiData(row, 24);
    if (!(TDBCommon::IsEmptyVal(kb, 1) || (customerKb != 6 && kb.trimmed().toInt() == customerKb)))
        return 0;
    for (int pos = 2; pos < kMeisaiCount; ++pos) {
        if (pos == 23 || pos == 24 || pos == 25 || pos == 33)
            continue;
        if (pos == 28 || pos == 29 || pos == 32) {
            if (TStdFunc::WtoF(GetMeisaiData(row, pos)) != 0.0)
                return 0;
        } else if (!TDBCommon::IsEmptyVal(GetMeisaiData(row, pos), 0)) {
            return 0;
        }
    }
    return 1;
}

void TD040Proc::DropEmptyLastRow()
{
    const int count = GetData(2036, 0, 0).trimmed().toInt();
    if (count <= 0 || count > kMaxGyou)
        return;
    if (IsEmptyRow(count - 1) != 1)
        return;
    for (int pos = 0; pos < kMeisaiCount; ++pos)
        SetMeisaiData(count - 1, pos, emptyText());
    SetData(2036, 0, 0, QString::number(count - 1));
}

int TD040Proc::IsNextRowNebiki(int row)
{
    const int count = GetData(2036, 0, 0).trimmed().toInt();
    if (row + 1 >= count || row + 1 >= kMaxGyou)
        return 0;
    return GetSgyCd(20014, GetData(20014, 1, row + 1)) == 3 ? 1 : 0;
}

bool TD040Proc::GetHozonKey(long &edp, long &day, QString &number) const
{
    const QString e = GetHeadData(kHeadEdp);
    const QString n = GetHeadData(kHeadNo);
    const QString d = GetHeadData(kHeadDate);
    if (e.isEmpty() || n.isEmpty() || d.isEmpty())
        return false;
    if (edp != 0)
        edp = e.trimmed().toLong();
    if (day != 0)
        day = d.trimmed().toLong();
    if (number != QLatin1StringView("0"))
        number = n;
    return true;
}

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

QString TD040Proc::GetKmkNm(long code)
{
    TqcomGeneralHelper g;
    QString err;
    const QString table = QStringLiteral("Kmk");
    QStringList data = { QStringLiteral("cKmkNm") };
    if (g.DoProcAlter(table, 0, 6, &data, 1, err) < 0)
        return emptyText();
    data = QStringList { QStringLiteral("iKmkCd = ?") };
    if (g.DoProcAlter(table, 0, 0, &data, 1, QVariantList { qlonglong(code) }, err) < 0)
        return emptyText();
    data = QStringList(1, QString());
    if (g.DoProcAlter(table, 0, 3, &data, 1, err) < 0)
        return emptyText();
    // The name as the 128-byte buffer holds it.
    return cp932::cut(data.at(0), 127);
}

void TD040Proc::FormatDate(const QString &ymd, QString &out)
{
    out.clear();
    const QString d = ymd.trimmed();
    if (d.isEmpty() || d.startsWith(QLatin1StringView("9999")) || d.toLongLong() == 0)
        return;
    StCMP rec;
    const bool era = TCmpMgr::Instance()->GetCmpData(rec) == 0 && rec.iWarekiFlg == 1;
    if (era) {
        TDateHpr hpr;
        (void)hpr.ConvWareki(out, d, 0);
        return;
    }
    out = d.mid(0, 4) + QLatin1Char('/') + d.mid(4, 2) + QLatin1Char('/') + d.mid(6, 2);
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
    TqcomGeneralHelper g;
    QString err;
    const QString table = QStringLiteral("Visitor");
    QStringList data = { QStringLiteral("iVisitorNInt1") };
    if (g.DoProcAlter(table, 0, 6, &data, 1, err) < 0)
        return 0;
    TQcomConn conn;
    data = QStringList { QStringLiteral("iUserCd = ?") };
    if (g.DoProcAlter(table, 0, 0, &data, 1, QVariantList { int(conn.GetUserCd()) }, err) < 0)
        return 0;
    data = QStringList(1, QString());
    if (g.DoProcAlter(table, 0, 3, &data, 1, err) < 0)
        return 0;
    return data.at(0).toLong();
}

void TD040Proc::WriteEanSetting(int moduleWidth, int adjustment)
{
    QString folder;
    if (!TNameMgr::Instance()->GetName(35, folder) || folder.isEmpty())
        return;
    QSaveFile file(QDir(folder).filePath(QStringLiteral("EanSetting.ini")));
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QString text
        = QStringLiteral("[EANMODSETTING]\r\nMODWIDTH=%1\r\nMODADJ=%2\r\n").arg(moduleWidth).arg(adjustment);
    file.write(cp932::encode(text));
    (void)file.commit();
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
    (void)GetUserInfo(user, name, err);
    const int d = TDBCommon::Instance()->GetDecKetaSu(code, qint16(user));
    m_itemDecimals.insert(code, d);
    return d;
}

bool TD040Proc::IsSameNumber(long code, const QString &a, const QString &b)
{
    const int d = GetItemDecKetaSu(code);
    return CConv::NotCommaStr(slipmath::value(a), d) == CConv::NotCommaStr(slipmath::value(b), d);
}

QString TD040Proc::ApplySignRule(long code, const QString &text, bool redSlip)
{
    if (text.trimmed().isEmpty())
        return text;
    _CDecimal v = slipmath::value(text);
    if ((!redSlip && v > _CDecimal()) || (redSlip && v < _CDecimal()))
        v = v * -1;
    return CConv::NotCommaStr(v, GetItemDecKetaSu(code));
}

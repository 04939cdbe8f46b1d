/*
 * Sets up and rebuilds the estimate's business object, which the slip base works on through its
 * engine, and answers questions about the item buffer and the search-pattern table. Init reads the
 * edition first, because the edition decides which estimate object is made. The line and key
 * queries read the base's buffer and change nothing. The search-pattern list is a small state
 * machine held in one pointer: open creates the helper, read fetches a row from it, close drops
 * it.
 */
#include "daily/D010/D010proc.h"

#include "platform/db/TqcomGeneralHelper.h"
#include "platform/managers/TNameMgr.h"

#include <new>

TD010Proc::TD010Proc(HWND owner)
    : TSlipProc(TQcomMtsmr::kind(), owner)
{
}

TD010Proc::~TD010Proc()
{
    // Both releases run while m_mtsmr still exists; by the time the base destructor runs, this
    // class's members are already gone.
    releaseCopySources();
    releaseDocuments();
}

short TD010Proc::Init()
{
    // The edition decides the customer, staff and product masters; none read
    // is the ordinary edition.
    if (!TNameMgr::Instance()->GetName(0, m_edition))
        m_edition.clear();
    return makeEstimateObject() ? 1 : 0;
}

bool TD010Proc::makeEstimateObject()
{
    try {
        m_mtsmr = std::make_unique<TQcomMtsmr>(ConsumerEdition());
    } catch (const std::bad_alloc &) {
        return false;
    }
    // The base works on the engine inside m_mtsmr, so it must be handed the new one each time the
    // object is replaced. When the allocation throws, the assignment never happens and the old
    // object stays in use.
    initBase(&m_mtsmr->engine());
    return true;
}

void TD010Proc::SetEditionCd(const QString &edition)
{
    // Taken before m_edition changes, since ConsumerEdition reads that field. Going from "1" to
    // "2" keeps the object and its buffer; "1" to "4" replaces them.
    const bool was = ConsumerEdition();
    m_edition = edition;
    if (m_mtsmr && was != ConsumerEdition())
        (void)makeEstimateObject();
}

bool TD010Proc::ConsumerEdition() const
{
    return m_edition.trimmed().compare(QLatin1String("4"), Qt::CaseInsensitive) == 0;
}

bool TD010Proc::GetDnpyKey(long &edp, long &day, QString &number) const
{
    // An estimate may have no date, unlike the slips GetHozonKey serves.
    const long e = GetHeadData(0).trimmed().toLong();
    // Empty or non-numeric text converts to 0 and ends here, leaving the caller's three variables
    // untouched.
    if (e <= 0)
        return false;
    edp = e;
    day = GetData(18002, 0, 0).trimmed().toLong();
    number = GetData(18001, 0, 0);
    return true;
}

// ---------------------------------------------------------------------------
// Lines

bool TD010Proc::IsKbnOver8After(long row)
{
    // With row 3 and 6 lines in use, rows 4 and 5 are tested.
    const int count = qMin(LineCount(), int(kMaxGyou));
    for (int r = int(row) + 1; r < count; ++r) {
        if (GetData(18022, 1, r).trimmed().toInt() > 8)
            return true;
    }
    return false;
}

bool TD010Proc::IsNextKbn2(long row)
{
    const int next = int(row) + 1;
    return next < qMin(LineCount(), int(kMaxGyou)) && GetData(18022, 1, next).trimmed().toInt() == 2;
}

QList<long> TD010Proc::OkmrFreeItems() const
{
    return { 18056, 18057, 18058, 18059, 18044, 18045, 18046, 18047, 18048, 18049, 18050, 18051 };
}

// ---------------------------------------------------------------------------
// Product search patterns

namespace
{

const QString kSequence = QStringLiteral("sequence");

} // namespace

bool TD010Proc::OpenKensakuPtn(QString &errText)
{
    if (m_kmkList) {
        errText = kSequence;
        return false;
    }
    try {
        m_kmkList = std::make_unique<TqcomGeneralHelper>();
    } catch (const std::bad_alloc &) {
        errText = QStringLiteral("汎用オブジェクトが生成できません。");
        return false;
    }
    const QString kmk = QStringLiteral("Kmk");
    QStringList cond = { QStringLiteral("iKmkKb = ?"), QStringLiteral("iHyj = ?") };
    QStringList order = { QStringLiteral("iKmkCd") };
    QStringList cols = { QStringLiteral("iKmkCd"), QStringLiteral("cKmkNm") };
    if (m_kmkList->DoProcAlter(kmk, 0, 0, &cond, 2, QVariantList { 20, 1 }, errText) < 0
        || m_kmkList->DoProcAlter(kmk, 0, 2, &order, 1, errText) < 0
        || m_kmkList->DoProcAlter(kmk, 0, 6, &cols, 2, errText) < 0) {
        // Dropping the half-prepared helper lets a later open start again instead of being refused
        // with "sequence".
        m_kmkList.reset();
        return false;
    }
    errText.clear();
    return true;
}

bool TD010Proc::ReadKensakuPtn(long &code, QString &name, QString &errText)
{
    // Reset first, so a failed read or the end of the rows never leaves the previous pattern in
    // the caller's variables.
    code = -1;
    name.clear();
    if (!m_kmkList) {
        errText = kSequence;
        return false;
    }
    QStringList row(2, QString());
    if (m_kmkList->DoProcAlter(QStringLiteral("Kmk"), 0, 4, &row, 2, errText) < 0)
        return false;
    code = row.at(0).trimmed().toLong();
    name = row.at(1);
    errText.clear();
    return true;
}

bool TD010Proc::CloseKensakuPtn(QString &errText)
{
    if (!m_kmkList) {
        errText = kSequence;
        return false;
    }
    m_kmkList.reset();
    errText.clear();
    return true;
}

bool TD010Proc::ExistKmkCd(long kmkCd)
{
    // A helper of its own, so the check can run while a pattern list is open without moving its
    // cursor.
    TqcomGeneralHelper g;
    QString err;
    const QString kmk = QStringLiteral("Kmk");
    QStringList cond
        = { QStringLiteral("iKmkKb = ?"), QStringLiteral("iHyj = ?"), QStringLiteral("iKmkCd = ?") };
    QStringList cols = { QStringLiteral("iKmkCd") };
    if (g.DoProcAlter(kmk, 0, 6, &cols, 1, err) < 0
        || g.DoProcAlter(kmk, 0, 0, &cond, 3, QVariantList { 20, 1, qlonglong(kmkCd) }, err) < 0)
        return false;
    QStringList none;
    // No match (0) and a failure (negative) both give false; the error text is dropped.
    return g.DoProcAlter(kmk, 0, 5, &none, 0, err) > 0;
}

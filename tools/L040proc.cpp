/*
 * Gives the dialog and its printing their stored settings, company data and print right, and
 * aligns text for the digit boxes. Failures come back as false or, for the print right, as -1.
 */
#include "tools/L040proc.h"

#include "platform/db/TQcomConn.h"
#include "platform/db/TqcomGeneralHelper.h"
#include "platform/managers/TCmpMgr.h"
#include "tools/ToolsLog.h"

#include <exception>

bool TL040Proc::SavePrnSetting(const QByteArray &block)
{
    return payform::Save(block);
}

bool TL040Proc::LoadPrnSetting(QByteArray &block)
{
    return payform::Load(block);
}

bool TL040Proc::GetCmpData(StCMP &cmp)
{
    cmp = StCMP();
    return TCmpMgr::Instance()->GetCmpData(cmp) == 0;
}

// "12" at width 5 becomes three blanks and "12". Blank text comes back unpadded and long text
// uncut, so callers must check the size themselves.
QString TL040Proc::AlignRight(const QString &text, int width)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return text;
    const QString upper = t.toUpper();
    return upper.size() >= width ? upper : QString(width - upper.size(), QLatin1Char(' ')) + upper;
}

bool TL040Proc::GetUserCd(int &code)
{
    TQcomConn conn;
    if (!conn.isConnected())
        return false;
    code = conn.GetUserCd();
    return true;
}

long TL040Proc::ReadVisitorFlag()
{
    // Every failure answers -1, which refuses printing.
    try {
        int user = 0;
        if (!GetUserCd(user))
            return -1;
        // The three calls build on the same helper, so their order matters: column name, condition
        // with the user code bound, then the read into data.
        TqcomGeneralHelper g;
        QString err;
        const QString table = QStringLiteral("Visitor");
        QStringList data { QStringLiteral("iVisitorNInt1") };
        if (g.DoProcAlter(table, 0, 6, &data, 1, err) < 0)
            return -1;
        data = QStringList { QStringLiteral("iUserCd = ?") };
        if (g.DoProcAlter(table, 0, 0, &data, 1, QVariantList { user }, err) < 0)
            return -1;
        data = QStringList(1, QString());
        if (g.DoProcAlter(table, 0, 3, &data, 1, err) < 0) {
            qCDebug(lcTools) << "L040 print right:" << err;
            return -1;
        }
        bool ok = false;
        const long v = data.at(0).trimmed().toLong(&ok);
        // Empty or non-numeric text must not count as 0, whose clear bit 0 would grant printing;
        // -1 has that bit set.
        return ok ? v : -1;
    } catch (const std::exception &) {
        return -1;
    }
}

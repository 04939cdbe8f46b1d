// TD040Proc: the red slip that cancels a saved sales slip.

#include "daily/D040/D040proc.h"

#include "platform/bizobj/SlipMath.h"
#include "platform/text/CConv.h"

namespace
{

// Header positions without an item code.
constexpr int kHeadEdp = 0; // the slip's own EDP number
constexpr int kHeadRedSource = 10; // EDP number of the cancelled slip
constexpr int kHeadMtsmrEdp = 12; // the estimate the slip was made from

// Header items a red slip starts without.
const long kRedEmptied[] = { 20003, 18001, 20009, 2006, 1048, 1049, 2012, 20011, 20010, 2008, 2005, 2009 };

// The value with the opposite sign, written plain with two places ("-24.00");
// an empty value stays empty.
QString negated(const QString &text)
{
    if (text.trimmed().isEmpty())
        return text;
    return CConv::NotCommaStr(slipmath::value(text) * -1, 2);
}

// The whole value with the opposite sign (the tax of a kind-9 line).
QString negatedWhole(const QString &text)
{
    if (text.trimmed().isEmpty())
        return text;
    return slipmath::text(slipmath::round(slipmath::value(text), 0, slipmath::Rounding::Down) * -1);
}

} // namespace

void TD040Proc::commitRed(long code, short flag, long row, int mode, QString &errText)
{
    // A refusal joins errText, which the window shows after the step.
    QString err;
    if (SetField(code, flag, err, 1, row, QString(), mode) != 0 && !err.isEmpty())
        errText = errText.isEmpty() ? err : errText + QLatin1Char(';') + err;
}

int TD040Proc::MakeAkaden(int mode, long edp, int step, QString &errText, const QString &number)
{
    errText.clear();
    const QStringList &src = m_second;
    auto fromSecond = [&](long code, short flag, long row) {
        const int pos = flag == 0 ? GetHeadIndex(code) - 1 : GetMeisaiIndex(code) - 1;
        if (pos < 0)
            return QString();
        return src.value(flag == 0 ? pos : kHeadCount + int(row) * kMeisaiCount + pos);
    };
    switch (step) {
    case 0: {
        m_redTrKind = GetData(20003, 0, 0);
        for (long code : kRedEmptied)
            SetData(code, 0, 0, QString());
        SetHeadData(kHeadMtsmrEdp, QString());
        SetData(20007, 0, 0, QStringLiteral("2"));
        SetHeadData(kHeadRedSource, QString::number(edp));
        SetHeadData(kHeadEdp, QString());
        SetData(20060, 0, 0, number);
        CopyData(m_second, m_work);
        closeCursors();
        // A refusal stays in errText, which the window shows after the step.
        (void)businessCall(1, 273, 0, 0, errText);
        return 1;
    }
    case 1: {
        const QString no = GetData(20001, 0, 0);
        const QString day = GetData(20002, 0, 0);
        const QString ship = GetData(2005, 0, 0);
        CopyData(m_work, m_second);
        SetData(20001, 0, 0, no);
        SetData(20002, 0, 0, day);
        SetData(2005, 0, 0, ship);
        const int count = LineCount();
        for (int row = 0; row < count; ++row) {
            if (GetSgyCd(20014, GetData(20014, 1, row)) == 9)
                SetData(2025, 1, row, negatedWhole(GetData(2025, 1, row)));
            for (long code : { 1086L, 1087L, 2026L })
                SetData(code, 1, row, negated(GetData(code, 1, row)));
        }
        (void)SetAllData(mode, errText); // a refusal stays in errText
        return 2;
    }
    case 2:
    case 3: {
        const long code = step == 2 ? 1041 : 1187;
        const QString kept = GetData(20006, 0, 0);
        SetData(code, 0, 0, fromSecond(code, 0, 0));
        commitRed(code, 0, 0, mode, errText);
        SetData(20006, 0, 0, kept);
        return step + 1;
    }
    case 4: {
        SetData(2036, 0, 0, fromSecond(2036, 0, 0));
        const int count = LineCount();
        for (int row = 0; row < count; ++row) {
            SetData(1129, 1, row, fromSecond(1129, 1, row));
            commitRed(1129, 1, row, mode, errText);
            SetData(1088, 1, row, fromSecond(1088, 1, row));
            commitRed(1088, 1, row, mode, errText);
            SetData(2003, 1, row, fromSecond(2003, 1, row));
        }
        const QString tr = fromSecond(20003, 0, 0);
        SetData(20003, 0, 0, tr.trimmed().isEmpty() ? m_redTrKind : tr);
        QString handOver;
        if (!SetAllData(mode, handOver))
            errText = errText.isEmpty() ? handOver : errText + QLatin1Char(';') + handOver;
        for (long code : { 1042L, 1188L }) {
            SetData(code, 0, 0, fromSecond(code, 0, 0));
            commitRed(code, 0, 0, mode, errText);
        }
        if (!m_redTrKind.trimmed().isEmpty()) {
            if (GetSgyCd(20003, m_redTrKind) == 1) {
                for (long code : { 2010L, 2008L, 20010L, 2009L, 20009L }) {
                    SetData(code, 0, 0, QString());
                    commitRed(code, 0, 0, mode, errText);
                }
            }
            SetData(20003, 0, 0, m_redTrKind);
        }
        commitRed(20003, 0, 0, mode, errText);
        SetData(1009, 0, 0, fromSecond(1009, 0, 0));
        commitRed(1009, 0, 0, mode, errText);
        for (int row = 0; row < count; ++row) {
            SetData(2026, 1, row, negated(fromSecond(2026, 1, row)));
            commitRed(2026, 1, row, mode, errText);
        }
        return 0;
    }
    default:
        return 0;
    }
}

/*
 * Counts the refusals of a conversion run, writes them as CP932 lines to a log file and gathers
 * two summary texts. BeginStep opens a step, WriteErrLog takes one refusal with its elements, and
 * WriteCountLog adds the step's totals to the summaries. The counters grow before a line is built,
 * so a log that cannot be written sets the incomplete flag and leaves the counts right.
 */
#include "tools/L010/L010log.h"

#include "base/Cp932.h"
#include "platform/msg/TMsgMgr.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>

namespace
{

int numberOr(const QString &text, int fallback)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : fallback;
}

QString summaryLine(const QString &label, int n)
{
    return QStringLiteral("\n  %1 %2件").arg(label, -24).arg(n);
}

} // namespace

TL010Log::TL010Log(
    const QString &logPath, const QString &companyName1, const QString &companyName2, qint16 fiscalYear)
    : m_path(logPath)
    , m_header(QStringLiteral("%1 %2%3年度  処理日付 ").arg(companyName1, companyName2).arg(fiscalYear))
{
}

QString TL010Log::Stamp(const QDateTime &at, const QLocale &locale)
{
    // The long time format names the zone ("t"): the stamp is local time without it.
    QString time = locale.timeFormat(QLocale::LongFormat);
    time.remove(QLatin1Char('t'));
    return locale.toString(at.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(at.time(), time.trimmed());
}

void TL010Log::BeginStep()
{
    // The run-wide total and both summaries are left alone, because they add up over the steps.
    m_recordCount = 0;
    m_errorCount = 0;
}

bool TL010Log::Append(const QByteArray &bytes)
{
    QFile f(m_path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const bool ok = f.write(bytes) == bytes.size();
    f.close();
    return ok && f.error() == QFileDevice::NoError;
}

void TL010Log::WriteErrLog(const QString &label, const QString &key, const QString &errorText)
{
    ++m_errorCount;
    ++m_totalErrors;
    QString lines;
    const QStringList elements = errorText.split(QLatin1Char(';'));
    for (const QString &raw : elements) {
        QString rest = raw.trimmed();
        if (rest.isEmpty())
            continue;
        int row = -1;
        int field = -1;
        const QStringList parts = rest.split(QLatin1Char('-'));
        // An element "3-12-0045E-x" gives row 3, field 12 and the rest "0045E-x", since later
        // hyphens are joined back. With fewer than three parts the whole element is looked up, and
        // row and field are logged as -1.
        if (parts.size() >= 3) {
            row = numberOr(parts.at(0), -1);
            field = numberOr(parts.at(1), -1);
            rest = parts.mid(2).join(QLatin1Char('-'));
        }
        if (rest.size() >= 5 && rest.at(4) == QLatin1Char('W'))
            continue;
        int kind = 0;
        int buttons = 0;
        QString text;
        if (!TMsgMgr::Instance()->GetMsgData(rest, &kind, &buttons, &text))
            text = rest; // a code outside the catalogue, or "[SQLEXCEPT]..." as it came
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        lines += QStringLiteral("%1\t%2\t%3\t%4\t%5\r\n").arg(label, key).arg(row).arg(field).arg(text);
    }
    // A refusal made only of warnings or blank elements is already counted above, but it leaves no
    // line and no header.
    if (lines.isEmpty())
        return;
    QString out;
    if (!m_headerWritten) {
        const QString now = m_now.isEmpty() ? Stamp(QDateTime::currentDateTime(), QLocale::system()) : m_now;
        out = m_header + now + QStringLiteral("\r\n");
    }
    out += lines;
    // The flag is set only after a successful write, so after a failure the next refusal tries the
    // header again.
    if (Append(cp932::encode(out)))
        m_headerWritten = true;
    else
        m_logIncomplete = true;
}

void TL010Log::WriteCountLog(const QString &label, int converted, int errors)
{
    if (errors == 0)
        return;
    m_errorSummary += summaryLine(label, errors);
    m_convertedSummary += summaryLine(label, converted);
}

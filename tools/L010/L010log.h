#pragma once
// Error log and counts of a conversion run.
//
// A record refused by its business object is counted at once, whether or not
// its line reaches the log: the run's result ("some records not converted")
// and the summary texts rest on the count, never on the log file. The log
// "CONVERR.TXT" (CP932, CR LF) in the user folder gets a header line once per
// run before its first error line, then one line per message element of a
// refusal ("label<TAB>key<TAB>row<TAB>field<TAB>message text"); warnings
// ("....W...") are not written. The log is appended to, never emptied.
//
// Summary lines: "\n  " then the label left-aligned in 24 characters, a
// blank, the number and 件; one line per step (or pass) that refused records.

#include <QString>

class QDateTime;
class QLocale;

class TL010Log
{
public:
    TL010Log(
        const QString &logPath, const QString &companyName1, const QString &companyName2, qint16 fiscalYear);

    // Counts of the step about to run start at 0.
    void BeginStep();
    void CountRecord() { ++m_recordCount; }
    int RecordCount() const { return m_recordCount; }
    int ErrorCount() const { return m_errorCount; }

    // One refused record: counted, then logged as far as the log can be written.
    void WriteErrLog(const QString &label, const QString &key, const QString &errorText);
    // The step's totals into the summary texts (nothing when errors is 0).
    void WriteCountLog(const QString &label, int converted, int errors);
    // WriteCountLog with the step's own counts.
    void EndStep(const QString &label) { WriteCountLog(label, m_recordCount - m_errorCount, m_errorCount); }

    QString ErrorSummary() const { return m_errorSummary; }
    QString ConvertedSummary() const { return m_convertedSummary; }
    // Refusals counted over the whole run.
    int TotalErrors() const { return m_totalErrors; }
    // True when some error line could not be written.
    bool LogIncomplete() const { return m_logIncomplete; }
    QString LogPath() const { return m_path; }

    // The header line's date and time (test seam).
    void SetNow(const QString &now) { m_now = now; }
    // A date and time as the header line shows it: the locale's short date
    // and its long time (with seconds, without a time zone).
    static QString Stamp(const QDateTime &at, const QLocale &locale);

private:
    bool Append(const QByteArray &bytes);

    QString m_path;
    QString m_header;
    QString m_now;
    bool m_headerWritten = false;
    bool m_logIncomplete = false;
    int m_recordCount = 0;
    int m_errorCount = 0;
    int m_totalErrors = 0;
    QString m_errorSummary;
    QString m_convertedSummary;
};

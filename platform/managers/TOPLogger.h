#pragma once
// Operation log: one OpeLog row of the current company database per logged
// operation, with the time, the logged-in user and the host name.
//   Collection_Start (code)  start of a function, or of the program ("0010"):
//                            cOpeCd "0010"
//   Collection_End (code)    its end ("0011" for the program): cOpeCd "0011"
//   Collection_Print         a print (kind 1) or a PDF output (kind 3): the
//                            function code, a text, the job number and a
//                            second text (the PDF file for kind 3)
//   Collection               any other entry: kind, function code, text and
//                            the action ("締め開始", "取込終了" …)
// The log is a side record: a row that cannot be written (no login, a
// database failure) is reported by a false result and lastError, and the
// operation it describes goes on. Texts are cut to the column widths, by
// CP932 bytes, never inside a character.
//
// ReadLog reads the rows back for the log viewer, newest first.
//
// Process-wide through Instance; Release empties the instance in place, so
// a pointer taken from Instance never dangles (relogin, test seam).

#include <QList>
#include <QString>

// One row as the log viewer shows it.
struct TOPLogEntry {
    QString when; // "yyyy/mm/dd hh:nn:ss"
    int userCd = 0;
    QString userName; // Visitor.cName, empty when the user is gone
    QString code; // function code
    QString codeName; // SyoriMst.cSyoriName, empty when the master has no row
    QString action; // "開始", "印刷", "締め開始" ...
    QString text; // text 1 and text 2, joined by " / " when both are set
};

// Days are yyyymmdd and both ends count; 0 leaves that end open. A limit
// below 1 takes kDefaultLimit.
struct TOPLogFilter {
    static constexpr int kDefaultLimit = 1000;

    int fromDay = 0;
    int toDay = 0;
    int limit = kDefaultLimit;

    // From the first to the last day of the month of today (yyyymmdd).
    static TOPLogFilter ThisMonth(int today);
};

struct TOPLogPage {
    QList<TOPLogEntry> rows; // newest first, at most the limit
    bool more = false; // rows beyond the limit were left out
};

class TOPLogger
{
public:
    static constexpr int kPrint = 1;
    static constexpr int kPdf = 3;

    static TOPLogger *Instance();
    static void Release();

    bool Collection_Start(const QString &code);
    bool Collection_End(const QString &code);
    bool Collection_Print(
        int kind, const QString &code, const QString &text1, int jobNo, const QString &text2);
    bool Collection(int kind, const QString &code, const QString &text, const QString &action);

    // The rows of the current company database within the filter. False
    // with an error text when a day is not a date or the read fails.
    [[nodiscard]] static bool ReadLog(const TOPLogFilter &filter, TOPLogPage *page, QString *error);

    QString lastError() const { return m_error; }

    TOPLogger(const TOPLogger &) = delete;
    TOPLogger &operator=(const TOPLogger &) = delete;

private:
    TOPLogger() = default;
    bool write(const QString &code, const QString &opeCd, int kind, const QString &action,
        const QString &text1, const QString &text2, int jobNo);

    QString m_error;
};

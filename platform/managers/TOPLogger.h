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
// Process-wide through Instance; Release drops the instance (the test seam).

#include <QString>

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

    QString lastError() const { return m_error; }

    TOPLogger(const TOPLogger &) = delete;
    TOPLogger &operator=(const TOPLogger &) = delete;

private:
    TOPLogger() = default;
    bool write(const QString &code, const QString &opeCd, int kind, const QString &action,
        const QString &text1, const QString &text2, int jobNo);

    QString m_error;
};

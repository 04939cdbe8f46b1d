#pragma once
// Text, number and SQL-quoting helpers shared by every module.
//
// A "COM string" field is a QString; a null QString is an unset field, which
// the SetBStr* family keeps apart from an empty text. Narrow texts are CP932
// bytes. Number readers follow atol/atof: leading white space, a sign, the
// digits, and they stop at the first character that is not part of the
// number; a null text reads as 0. They never depend on the process locale.

#include <QByteArray>
#include <QString>
#include <QStringList>

class TStdFunc
{
public:
    TStdFunc() = default;
    virtual ~TStdFunc();

    // Null text: the field becomes null. Otherwise the field keeps its string
    // when it already holds exactly this text, else it gets a copy.
    virtual void SetBStrW(QString &field, const QString &text);
    // Null text: the field becomes null. Otherwise it always gets the text read as CP932.
    virtual void SetBStrA(QString &field, const char *text);
    // Null text: the field becomes null. A set field is compared with the text
    // in its CP932 form, byte for byte, and replaced only when they differ.
    virtual void SetBStr(QString &field, const char *text);

    // A folder with one trailing '/' (the empty text stays empty); with
    // windowsSeparators, its '\\' separators become '/' first.
    static QString WithSlash(QString folder, bool windowsSeparators = false);

    // The CP932 form of the text; a null text gives the empty text.
    static QByteArray BStrToAnsi(const QString &text);

    // Leading integer, clamped to the 32-bit range as the Windows atol does.
    static int AtoL(const char *text);
    static double AtoF(const char *text);
    static int WtoL(const QString &text);
    static double WtoF(const QString &text);

    // For a single-quoted SQL literal: every single quote doubled. With flag 0,
    // a text that is "''" apart from surrounding blanks is left as it is
    // (an already quoted empty literal). Only for code that must build the
    // literal form; new code binds its values.
    static QByteArray SqlQuote(const QByteArray &text, int flag);
    static QByteArray SqlQuote(const char *text, int flag);
    static QString SqlQuote(const QString &text, int flag);

    // Splits CP932 text into pieces of at most maxBytes bytes, never inside a
    // double-byte character (a piece holds at least one character), trims each
    // piece and appends the non-empty ones to list. maxBytes <= 0 appends the
    // whole text as one item. A null list sets err to "0000E_OUTOFMEMORY".
    [[nodiscard]] static bool SplitText(
        const QByteArray &text, int maxBytes, QStringList *list, QString &err);
};

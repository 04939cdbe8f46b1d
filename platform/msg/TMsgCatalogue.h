#pragma once
// The message catalogue and the error texts that name its messages.
//
// The catalogue (resources/messages.tsv, ":/messages.tsv" at run time) is a
// UTF-8 tab-separated file. Lines starting with '#' and empty lines are
// skipped; the first other line is the header
//     code<TAB>kind<TAB>buttons<TAB>default<TAB>text
// and every further line one message:
//   code     message code ("1000N_CONFIRM_END"), or a name of its own
//            ("SQLEXCEPT", "INTERNAL", "ERR_PRT_001")
//   kind     E error, W warning, Q question, I information (the box's icon)
//   buttons  OK, OKCANCEL, YESNO, YESNOCANCEL
//   default  1, 2 or 3: the button that Enter presses, counted from the left
//   text     Japanese text; "\n" is a line feed, "\t" a tab, "\\" a backslash;
//            "%s" (or "%d") takes the next parameter text, "%%" is a percent sign
//
// Error texts of the logic objects and business objects are one message code
// ("Z000E_CHANGE_ANOTHERUSER"), several codes separated by ';', each with an
// optional "row-item-" position ("0-24-Z303W_BEFORE_KJNDAY": header item 24),
// "[SQLEXCEPT]" followed by an exception text, or "[INTERNAL]" followed by a
// step ("0001") or a print step ("ERR_PRT_002"). The kind of a code is the
// letter after its four-character scope: E error, W warning, N notice or
// question.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

enum class TMsgKind { Information = 1, Question = 2, Warning = 3, Error = 4 };
enum class TMsgButtons { Ok = 0, OkCancel = 1, YesNoCancel = 3, YesNo = 4 };

struct TMsgDef {
    QString code;
    TMsgKind kind = TMsgKind::Error;
    TMsgButtons buttons = TMsgButtons::Ok;
    int defaultButton = 1;
    QString text;
};

class TMsgCatalogue
{
public:
    // Reads a catalogue file; false with a reason (file and line) on any malformed line.
    [[nodiscard]] bool Load(const QString &path, QString *error = nullptr);
    [[nodiscard]] bool Parse(const QString &tsv, QString *error = nullptr);

    const TMsgDef *Find(const QString &code) const;
    qsizetype Count() const { return m_defs.size(); }
    QStringList Codes() const;

    // The text with its places filled from params in order; missing parameters are empty.
    static QString Fill(const QString &text, const QStringList &params);
    // Number of the buttons of a box.
    static int ButtonCount(TMsgButtons buttons);
    // The answer id (1 OK, 2 Cancel, 6 Yes, 7 No) of a button position (1-based).
    static int AnswerOfButton(TMsgButtons buttons, int position);

private:
    QHash<QString, TMsgDef> m_defs;
};

// One message of an error text.
struct TErrEntry {
    enum class Kind { Error, Warning, Notice };

    int row = -1; // position prefix: 0 header, n detail line n, -1 none
    int item = -1; // 1-based position of the item in its item table, -1 none
    QString code; // the message code, "SQLEXCEPT" / "INTERNAL" / "ERR_PRT_nnn", or the plain text
    QString param; // exception text or step number of "[SQLEXCEPT]" / "[INTERNAL]"
    Kind kind = Kind::Error;
    bool isCode = false; // code is a message code of the catalogue's form
};

// Splits an error text into its messages, in order. An "[SQLEXCEPT]" or
// "[INTERNAL]" part runs to the end of the text, since an exception text may
// itself contain ';'. Empty parts are skipped.
QList<TErrEntry> ParseErrorText(const QString &errorText);

// True when the text holds an error: an E code, "[SQLEXCEPT]", "[INTERNAL]"
// or a plain text. The kind is read from the code's form (the letter after
// the scope), never from a piece of its name: "Z303W_CHANGE_..." is a
// warning. Warnings and notices alone, and an empty text, are no error.
bool HasErrorEntry(const QString &errorText);

// True for "XXXXK_NAME" (four letters or digits, a kind letter, '_', a name).
bool IsMessageCode(const QString &text);

#pragma once
// TCodeRefFields: the code fields of a search dialog with their reference
// windows (TRefKen1), name look-up and range order.
//
// A code field is a code edit on the dialog's generated screen, the
// reference button right after it (edit index + 1) and, for most, a name
// display. The dialog hands over its events:
//   - a click on a reference button, or Space in a code edit, opens the
//     field's reference list on the typed text;
//   - leaving a changed code edit accepts it: slip numbers as typed, staff,
//     customer and ship-to codes as typed with the name the look-up finds
//     (empty when none); a code with "*" is resolved through the list unseen
//     (kept as typed, without a name, when it names no single record);
//     fields `byKey` (classes, single staff codes) take a typed code only
//     from the master, and only when left by a key (Tab, Enter, Up, Down):
//     an existing code at once, else the list opens on the typed text; left
//     otherwise, the last accepted code comes back;
//   - F12 first checks the field that has the focus as if it were left.
// A choice in the list fills code and name; the list closed without one puts
// the last accepted code back and gives the edit the focus. A choice opened
// by a click or Space moves the focus on (a key-driven one has moved it).
// Ranges (from at edit index 1, to at index 5 of one item; dates from at 1,
// to at 4) are kept in order: the end not just edited is emptied when the
// two are reversed, codes compared in the formatted form of the field's code
// kind, byte by byte. No message is shown for either.

#include <QList>
#include <QPointer>
#include <QString>
#include <QtCore/qnamespace.h>

#include <functional>

class QObject;
class QWidget;
class TRefKen1;
class TSurfaceGenerator;

struct TCodeRefField {
    long area, kind, item, index; // the code edit
    long nameItem; // the name display (index 1 of the same kind); 0: none
    int refKind; // the reference list (reflookup kinds)
    int codeKind; // the formatted form ranges are ordered in
    bool byKey; // taken from the master only, when left by a key
    bool star; // "*" is resolved through the list
};

class TCodeRefFields
{
public:
    struct Hooks {
        // The name of a code of the item; empty when none.
        std::function<QString(long item, const QString &code)> name;
        // The code in the formatted form of the kind (ranges compare it).
        std::function<QString(const QString &code, int kind)> format;
        // After a choice in the list (the dialog's enabled states).
        std::function<void()> chosen;
    };

    TCodeRefFields(QWidget *dialog, QList<TCodeRefField> fields, Hooks hooks);
    ~TCodeRefFields();
    TCodeRefFields(const TCodeRefFields &) = delete;
    TCodeRefFields &operator=(const TCodeRefFields &) = delete;

    // The screen the fields live on (after it was built).
    void SetGenerator(TSurfaceGenerator *gen) { m_gen = gen; }
    // Date ranges kept in order (pickers from at index 1, to at index 4).
    void AddDateRange(long area, long kind, long item) { m_dates.append({ area, kind, item }); }

    // The accepted codes taken from the texts now shown.
    void TakeShown();

    // Events of the dialog. Click and Space answer true when they opened a
    // list (Space is then dropped); Exit handles code edits and pickers.
    bool Click(QObject *sender);
    bool Space(QObject *focus);
    void Exit(QObject *sender);
    // A key of the dialog before its own handling: Tab, Shift+Tab, Enter,
    // Up and Down move the focus (noted); Space in a code edit opens its list
    // (true: the key is used up); F12 first checks the field with the focus
    // as if it were left. The key goes on otherwise.
    bool KeyDown(int &key, Qt::KeyboardModifiers shift, QObject *focus);

    // The list while one is open or kept from the last (tests).
    TRefKen1 *RefWindow() const;

private:
    const TCodeRefField *fieldOf(const QObject *control, long *index = nullptr) const;
    const TCodeRefField *find(long area, long kind, long item, long index) const;
    QWidget *edit(const TCodeRefField &f) const;
    QString text(const TCodeRefField &f) const;
    void setText(long area, long kind, long item, long index, const QString &t);
    bool open(const TCodeRefField &f, bool show, bool noCheck);
    void closed(TRefKen1 *sender);
    bool checkCode(const TCodeRefField &f);
    void checkRange(const TCodeRefField &f);
    bool checkDates(const QObject *control);

    QWidget *m_dialog;
    TSurfaceGenerator *m_gen = nullptr;
    QList<TCodeRefField> m_fields;
    QList<QString> m_accepted; // by field
    struct DateRange {
        long area, kind, item;
    };
    QList<DateRange> m_dates;
    Hooks m_hooks;
    QPointer<TRefKen1> m_ref;
    int m_refField = -1;
    bool m_moved = false;
};

#pragma once
// The error list of a window.
//
// A window hands every error text of its logic object to DispErrMsg, which
// shows its messages through TMsgMgr and tells the window whether it may go
// on:
//   - When the text holds an error (an E code, "[SQLEXCEPT]", "[INTERNAL]",
//     a plain text), the first error is shown, its position ("row-item-"
//     prefix; -1 -1 without one) is written to the window's error position
//     and the answer is false: the window undoes the action.
//   - Otherwise each warning and notice is shown in order. An answer of OK or
//     Yes accepts it and the next one follows; any other answer stops with
//     false and that message's position. When all are accepted the answer is
//     true and the action stands.
// Messages of a detail line (row 1 and above) name the line, and the item of
// that line when the window gave a name function to InitErr.
//
// The list remembers the warnings the operator accepted, by row, item and
// code. While SetIgnrSameWng(1) is on, a warning already accepted at the same
// place is passed over (the real pass of a save does not ask again what its
// check pass asked). StopErr switches a warning off for good; ClrErr forgets
// accepted and stopped warnings of one code or of all codes; ClearRow,
// InsertRow and DeleteRow keep the rows of the list in step with the grid.
// They take the grid row of a detail line (0 = line 1), while positions in
// error texts count the header as row 0 and detail lines from 1.

#include "platform/msg/TMsgCatalogue.h"
#include "platform/win/WinTypes.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

class TMMHelper
{
public:
    // Fills the item code and name of detail line `line` (counted from 1) of the form.
    using ItemNameFunc = std::function<void(QObject *form, int line, QString &code, QString &name)>;

    TMMHelper() = default;

    void InitErr(HWND owner, ItemNameFunc itemName = {}, QObject *form = nullptr);
    void TermErr();

    // True when the window may go on (only warnings, all accepted); false after an error or a refusal.
    // params fill the "%s" places of the messages (at most five are used).
    bool DispErrMsg(const QString &errorText, int *errRow = nullptr, int *errItemIdx = nullptr,
        const QStringList &params = {});

    // Shows a message (code or text) through the message manager; owner 0 = the window of InitErr.
    int DispMsg(HWND owner, const QString &codeOrText, const QStringList &params = {});

    void SetIgnrSameWng(int on) { m_ignoreSame = on != 0; }
    bool IgnrSameWng() const { return m_ignoreSame; }
    void StopErr(const QString &code);
    // Empty code: everything.
    void ClrErr(const QString &code = QString());
    void ClearRow(int row);
    void InsertRow(int row);
    void DeleteRow(int row);

    // The warnings accepted so far (for inspection).
    struct Accepted {
        int row;
        int item;
        QString code;
        bool operator==(const Accepted &o) const { return row == o.row && item == o.item && code == o.code; }
    };
    const QList<Accepted> &AcceptedWarnings() const { return m_accepted; }
    bool IsStopped(const QString &code) const { return m_stopped.contains(code); }

private:
    int Show(const TErrEntry &entry, const QStringList &params);

    HWND m_owner = 0;
    ItemNameFunc m_itemName;
    QObject *m_form = nullptr;
    bool m_ignoreSame = false;
    QList<Accepted> m_accepted;
    QSet<QString> m_stopped;
};

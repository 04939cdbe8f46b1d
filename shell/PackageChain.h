#pragma once
// The packages' entry functions in the order of the menu letters.
//
// A function code is offered to each entry in turn until one returns a
// window. Each entry takes the code and the window caption by reference and
// returns the new window, or null when the code is not its own. The full
// edition tries the letters A to M, the sales-only edition A, B, C, D, G, H,
// L and M; a letter whose package is not part of this system is skipped.

#include <QChar>
#include <QList>
#include <QString>

#include <functional>

class QWidget;

using TStartFunction = std::function<QWidget *(QString &code, QString &caption)>;

struct StPACKAGEENTRY {
    QChar Letter;
    QString Name; // the entry function's name, for diagnostics
    TStartFunction Start;
};

class TPackageChain
{
public:
    TPackageChain() = default;

    // The chain of an edition with the packages of this system (D and L).
    static TPackageChain ForEdition(bool lite);
    // Letters in order with no package (tests fill in their own).
    static TPackageChain Letters(bool lite);

    // Puts a package behind a letter of the chain; false when the letter is not in it.
    bool SetEntry(QChar letter, const QString &name, TStartFunction start);
    const QList<StPACKAGEENTRY> &Entries() const { return m_entries; }
    // The entry of a letter, or null.
    const StPACKAGEENTRY *Find(QChar letter) const;

private:
    QList<StPACKAGEENTRY> m_entries;
};

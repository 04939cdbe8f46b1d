#pragma once
// The slip a slip window shows and the unsaved changes it holds.

#include <QString>

// A slip's place in the set its window moves over: its EDP number (-1: none,
// a new slip) and the number and date the moves go by.
struct TSlipKey {
    long edp = -1;
    QString no;
    long date = 0;
};

// The slip shown: new (not stored yet) or stored under its key; whether it
// holds unsaved changes; whether the detail line being edited changed since
// it was last checked, and the line whose check refused leaving it.
class TShownSlip
{
public:
    bool IsNew() const { return m_new; }
    // The new flag as the logic object's calls take it.
    int NewFlag() const { return m_new ? 1 : 0; }
    bool Modified() const { return m_modified; }
    bool LineModified() const { return m_lineModified; }
    long Edp() const { return key.edp; }

    // Where the slip stands; the moves read and write it in place.
    TSlipKey key;

    void SetNew(bool on) { m_new = on; }
    // New exactly when the key names no stored slip.
    void FollowKey() { m_new = key.edp == -1; }
    // A stored slip was read: its number and date become the key's.
    void ReadStored(const QString &no, long date)
    {
        m_new = false;
        key.no = no;
        key.date = date;
    }

    void SetModified(bool on) { m_modified = on; }
    void MarkChanged() { m_modified = true; }
    // The slip shown became a new slip that holds changes (numbered anew, a
    // red slip being built from it).
    void MarkChangedNew()
    {
        m_new = true;
        m_modified = true;
    }
    // A cell of the line being edited changed: the line is checked when left.
    void MarkLineChanged() { m_lineModified = true; }
    // A line was inserted, pasted (lineToCheck) or deleted.
    void LinesChanged(bool lineToCheck)
    {
        m_modified = true;
        m_lineModified = lineToCheck;
        m_lineInError = -1;
    }
    // The check of the line left: refused (it stays the line in error) or passed.
    void LineChecked(int row, bool refused) { m_lineInError = refused ? row : -1; }
    // A line entered starts without changes, unless it is the line whose
    // check refused leaving it.
    void LineEntered(int row)
    {
        if (row != m_lineInError)
            m_lineModified = false;
    }

    // The slip shown is as stored or as started: no changes, no line to check.
    void Unchanged()
    {
        m_modified = false;
        m_lineModified = false;
        m_lineInError = -1;
    }
    // A new slip without changes.
    void Anew()
    {
        m_new = true;
        Unchanged();
    }
    // The stored slip, as read, without changes.
    void AsStored()
    {
        m_new = false;
        Unchanged();
    }

private:
    bool m_new = true;
    bool m_modified = false;
    bool m_lineModified = false;
    int m_lineInError = -1;
};

#pragma once
// The process-wide name table: texts by index 0 to 38.
//
// Initiate fills the names the manager gives itself (the row of the full
// edition, "Frontpro"); the start-up then writes the names of its edition and
// the folders. Names are read by index; GetName with a buffer copies the
// CP932 bytes and a terminating zero and fails when they do not fit, so a
// path is never handed on cut. A name never written cannot be read.
//
// Paths in the table use '/' and every folder ends with one.

#include <QMutex>
#include <QString>

#include <array>
#include <optional>

class TNameMgr
{
public:
    static constexpr int Count = 39;

    static TNameMgr *Instance();
    // Frees the instance; the next Instance starts with an empty table (test seam as well).
    static void Release();

    // Writes the manager's own default names; true.
    bool Initiate();
    // Forgets every name.
    void Terminate();

    bool SetName(int index, const QString &text);
    // True when the name exists and fits in size bytes with its terminating zero.
    bool GetName(int index, char *buffer, int size) const;
    bool GetName(int index, QString &text) const;
    // Entry 0 (the edition code) is "4", in any case: the consumer edition.
    bool ConsumerEdition() const;

private:
    TNameMgr() = default;

    mutable QMutex m_mutex;
    std::array<std::optional<QString>, Count> m_names;
};

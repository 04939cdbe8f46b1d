#pragma once
// A consistent copy of one database file, taken while other connections work.
//
// The embedded engine's online backup copies every page inside one read
// transaction, so the copy is one committed state even while another
// connection writes (it waits for the write lock's holder at most the busy
// timeout). The copy is then checked with the engine's integrity check and
// left as one self-contained file (no write-ahead log beside it), mode 0600.
// A failure removes the partial copy.

#include <QString>

namespace dbsnapshot
{

// Copies the database file source into target (replaced). False with a reason.
[[nodiscard]] bool Take(const QString &source, const QString &target, QString *error);

// Runs the integrity check on a database file; false with the first problem.
[[nodiscard]] bool Check(const QString &file, QString *error);

} // namespace dbsnapshot

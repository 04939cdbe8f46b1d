#pragma once
// Folders private to the user who runs the program.
//
// Sockets, lock files, settings and data live in folders of mode 0700 owned
// by the user; files in them are 0600. A folder that exists but belongs to
// someone else, or is a symbolic link, is refused rather than used.

#include <QString>

namespace win
{

// Creates the folder (and missing parents) when needed and makes it 0700.
// False, with a reason, when it cannot be created or is not the user's own.
[[nodiscard]] bool EnsurePrivateFolder(const QString &path, QString *error = nullptr);

// The user's private runtime folder of the system: <runtime dir>/Vessar,
// 0700, created on first use; empty when it cannot be had.
QString PrivateRuntimeFolder(QString *error = nullptr);

// Test seam: use this folder instead of the runtime folder (empty = default).
void SetRuntimeFolderOverride(const QString &path);

} // namespace win

#pragma once
// Cabinet files (MSZIP compressed), written and read with libgcab.
//
// MakeCabFile packs one file into a new cabinet under the given member name;
// progress (0..100 of the bytes read) goes to a callback. The cabinet is
// written in full or not at all: a failure removes the partial file.
//
// ExpandCabFaile reads a cabinet from outside: only the members whose names
// are on the caller's list (compared without case) are written, under the
// list's spelling, into the folder; any other member (a path, "..", a name
// nobody asked for) is skipped. A damaged or truncated cabinet, or one
// naming a member twice, is an error.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class TUtyCab
{
public:
    using Progress = std::function<void(int percent)>;

    // 0 when written; otherwise -1 with a reason in *error.
    [[nodiscard]] static int MakeCabFile(const QString &cabPath, const QString &sourcePath,
        const QString &memberName, const Progress &progress, QString *error);

    // A cabinet of the given members (name, contents), in one folder.
    // 0 when written; otherwise -1 with a reason in *error.
    [[nodiscard]] static int MakeCabFile(
        const QString &cabPath, const QList<QPair<QString, QByteArray>> &members, QString *error);

    // 0 when expanded (the names written are in *written); otherwise -1 with a
    // reason in *error.
    [[nodiscard]] static int ExpandCabFaile(const QString &cabPath, const QString &folder,
        const QStringList &wanted, QStringList *written, QString *error);
};

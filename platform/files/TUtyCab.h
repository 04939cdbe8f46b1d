#pragma once
// Cabinet files (MSZIP compressed), written with libgcab.
//
// MakeCabFile packs one file into a new cabinet under the given member name;
// progress (0..100 of the bytes read) goes to a callback. The cabinet is
// written in full or not at all: a failure removes the partial file.

#include <QString>

#include <functional>

class TUtyCab
{
public:
    using Progress = std::function<void(int percent)>;

    // 0 when written; otherwise -1 with a reason in *error.
    [[nodiscard]] static int MakeCabFile(const QString &cabPath, const QString &sourcePath,
        const QString &memberName, const Progress &progress, QString *error);
};

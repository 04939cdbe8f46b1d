#pragma once
// Device checks before a file is written: free space and write access.
//
// CheckDevice looks at the file system of the path's nearest existing folder
// (the path itself need not exist). Sizes are kilobytes.

#include <QString>

#include <functional>

class TDrvUty
{
public:
    static constexpr int Enough = 1; // the device has that much free
    static constexpr int TooLittle = 2;
    static constexpr int NoDevice = 0; // no existing folder, or the device cannot be asked

    [[nodiscard]] static int CheckDevice(const QString &path, qint64 kilobytes);
    // 1 when a file can be created in the path's folder (the path names a file), else 0.
    [[nodiscard]] static int CheckWrite(const QString &path);

    // Free kilobytes of the device of an existing folder, or -1; replaceable by tests.
    using FreeSpaceProbe = std::function<qint64(const QString &folder)>;
    static void SetFreeSpaceProbe(FreeSpaceProbe probe);
};

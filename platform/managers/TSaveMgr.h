#pragma once
// The user's local settings file, by numbered slot.
//
// Each slot holds a block of bytes. Open names the file; every Load reads the
// file as it is on disk, every Save rewrites it whole through QSaveFile (a
// crash leaves the old or the new file, never a part), mode 0600. The file is
// created by the first Save; a file that is not of this format is never
// overwritten.
//
// Load copies the slot into the caller's block of `size` bytes: a shorter
// stored block is followed by zero bytes, a longer one is cut to the size.
//
// Format: the line "FDK-LOCALENV 1", then one line per slot in slot order:
// the slot number, a tab and the bytes in base64.
//
// Results: 0 success, else one of the codes below.

#include <QByteArray>
#include <QMap>
#include <QString>

class TSaveMgr
{
public:
    static constexpr int Ok = 0;
    static constexpr int NotOpen = 1;
    static constexpr int NoSlot = 2; // no file yet, or the slot was never saved
    static constexpr int BadFile = 3; // unreadable or not of this format
    static constexpr int WriteFailed = 4;
    static constexpr int BadArgument = 5;

    static constexpr int MaxSlot = 65535;
    static constexpr int MaxSize = 1 << 20;

    static TSaveMgr *Instance();
    static void Release();

    // The path must be absolute. Ok also when the file does not exist yet; BadFile when it
    // exists but cannot be read as a settings file (the manager stays closed then).
    [[nodiscard]] int Open(const QString &path);
    [[nodiscard]] int Load(int slot, int size, void *buffer);
    [[nodiscard]] int Save(int slot, int size, const void *buffer);
    void Close();
    bool IsOpen() const { return !m_path.isEmpty(); }

private:
    TSaveMgr() = default;
    // Reads the file: Ok (blocks filled, possibly none when it does not exist) or BadFile.
    int Read(QMap<int, QByteArray> &blocks, bool *exists = nullptr) const;

    QString m_path;
};

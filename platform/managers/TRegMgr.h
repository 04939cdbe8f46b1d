#pragma once
// Installation settings, reached by the registry key names of the original.
//
// A key "HKEY_LOCAL_MACHINE\Software\Vessar\Frontpro\Registration" is the
// settings file <config root>/Vessar/Frontpro/Registration.ini (IniFormat,
// values in its general section); <config root> is the user's config folder
// (~/.config). Folders are 0700, files 0600. Only keys under
// "HKEY_LOCAL_MACHINE\Software\" whose parts are plain names are known;
// any other key reads as missing.
//
// Results are the Windows registry codes: 0 success, 2 the key or value is
// missing, 87 a bad argument, 234 the value does not fit the buffer (its
// size counts the terminating zero of the CP932 text), 5 the file cannot be
// written.
//
// On a fresh machine the start-up writes the defaults of its edition
// (EnsureDefaults); nothing is written when the edition's file exists.

#include <QString>

struct TRegDefaults {
    QString InstallFolder; // the program's folder, ending with '/'
    QString PackageName;
    QString PackageSName;
    QString PackageType; // "Server" / "Client" only matter for the LAN edition
    QString PackageSubType; // "with" / "for" would mark the LAN edition
    QString DataPath; // ~/.local/share/Vessar/<edition>/, ending with '/'
    QString ManageDb;
    QString Server; // empty: the embedded database engine
    QString AutoBackupExecute;
    QString BackGroundBmp;
    QString Version;

    // The defaults of an edition folder ("Frontpro" or "Frontlite").
    static TRegDefaults ForEdition(const QString &editionFolder);
};

class TRegMgr
{
public:
    static constexpr int Ok = 0;
    static constexpr int NotFound = 2;
    static constexpr int AccessDenied = 5;
    static constexpr int InvalidParameter = 87;
    static constexpr int MoreData = 234;

    TRegMgr() = default;

    [[nodiscard]] int GetString(const QString &key, const QString &name, int size, char *buffer) const;
    // maxBytes: the buffer size the caller would have had (terminating zero included).
    [[nodiscard]] int GetString(
        const QString &key, const QString &name, QString &value, int maxBytes = 260) const;
    [[nodiscard]] int SetString(const QString &key, const QString &name, const QString &value) const;

    // Writes every default value when the key's file does not exist yet (and
    // creates the data folder, 0700). Ok also when the file was already there.
    [[nodiscard]] static int EnsureDefaults(const QString &key, const TRegDefaults &defaults);

    // The settings file of a key; empty for a key that is not ours.
    static QString FileForKey(const QString &key);

    // Test seam: the folder that stands for the config root (empty = the user's config folder).
    static void SetConfigRoot(const QString &root);
    static QString ConfigRoot();
};

#pragma once
// The logic of a conversion run (no widgets): the source volumes joined into
// one cabinet in a private work folder, the cabinet expanded, a new company
// database made from the schema, the records converted into it, and the
// company registered in the management database.
//
// All or nothing: the company is registered only when every step ran; after
// a failure or a cancel at any moment the new database (SQLite file or
// PostgreSQL schema) is removed again and the login is the one before the
// run. The converter works on the new database as the current login while
// it runs; the login before the run is restored in every case, and the
// caller switches the program to the new company after a completed run
// (SwitchDb, as the new company's administrator without a password, which
// the login takes for a company this program made).

#include "tools/L010/L010cnv.h"
#include "tools/L010/L010vol.h"

#include <QString>

#include <functional>
#include <memory>

// What the dialog hands to a run.
struct TL010Request {
    QString companyName; // at most 60 bytes
    QString dbName; // an identifier of at most 128 bytes
    QString folder; // registered as given ('' = the data folder)
    QString remark;
};

class TL010Proc
{
public:
    enum Result {
        Converted = 1,
        ConvertedWithErrors = 2,
        Cancelled = 999,
        JoinFailed = -1,
        ExpandFailed = -2,
        CreateFailed = -3,
        ConvertFailed = -4
    };

    TL010Proc();
    ~TL010Proc();

    TL010Proc(const TL010Proc &) = delete;
    TL010Proc &operator=(const TL010Proc &) = delete;

    // The folder the work folders and the log go into (default: the user folder of the name table).
    void SetUserFolder(const QString &folder) { m_userFolder = folder; }
    QString UserFolder() const;
    void SetMediaRequest(const l010::MediaRequest &request) { m_mediaRequest = request; }
    void SetProgress(TL010Progress *progress) { m_progress = progress; }
    void SetOption(bool reservedSlips) { m_reservedSlips = reservedSlips; }
    void SetEdition(int edition) { m_edition = edition; }
    using ConverterFactory = std::function<std::unique_ptr<TL010Cnv>(const TL010Context &, TL010Progress *)>;
    // Test seam: the converter a run uses.
    void SetConverterFactory(const ConverterFactory &factory) { m_factory = factory; }

    // 1 made, 2 the object has one already, -1 none could be made. The
    // run's mark names the folder before it is made.
    int MakeTempFolder(QString *folder);
    QString WorkFolder() const { return m_workFolder; }
    // -1 a database of that name exists or is registered, 1 it is free, -2 cannot tell.
    int ExistDb(const QString &name, QString *error) const;
    // The short program name in upper case, "DB" and the first free two-digit number.
    QString MakeDefaultDbName() const;
    // Empty when the request can be converted into, else the operator text why not.
    QString CheckRequest(const TL010Request &request) const;

    [[nodiscard]] int Execute(const l010::CnvVolumeHeader &first, const QString &sourcePath,
        const TL010Request &request, QString *convertedSummary, QString *errorSummary, QString *errorText);
    // The company-management code a completed run registered.
    qint64 RegisteredCode() const { return m_registeredCode; }
    QString LogPath() const;

    // The login when the dialog opened, to come back to when a switch fails.
    struct SavedLogin {
        QString server;
        QString database;
        QString user;
        QString password;
        qint16 userCode = 0;
    };
    // Remembers the current login; false when there is none.
    bool SaveLoginInfo();
    const SavedLogin &SavedLoginInfo() const { return m_saved; }
    // Has the main window log in to the database (WM_RELOGIN); true when it
    // did. After a failed login the main window is back on the login before.
    bool SwitchDb(const QString &database, const QString &user, const QString &password);

    // Removes the work folder's files and the folder (every run does at its end).
    void CleanUp();

    // A run marks its work folder and the database it makes in the user
    // folder until the run is over (registered or removed). A run that was
    // killed leaves the mark: this removes the database it names unless it
    // is registered, and the work folder's files. Called when the dialog
    // opens and before each run.
    void RemoveLeftovers();
    QString RunMarkPath() const;

private:
    int JoinAndConvert(const l010::CnvVolumeHeader &first, const QString &sourcePath,
        const TL010Request &request, QString *convertedSummary, QString *errorSummary, QString *errorText);
    int Convert(const l010::CnvVolumeHeader &first, const TL010Request &request, QString *convertedSummary,
        QString *errorSummary, QString *errorText);
    bool EntryKshKnr(const TL010Request &request, QString *errorText);
    static void DropDb(const QString &name);
    // The mark's lines: the database name (empty before there is one), the work folder.
    bool WriteRunMark(const QString &dbName, QString *errorText) const;
    static void RemoveWorkFiles(const QString &folder);

    QString m_userFolder;
    QString m_workFolder;
    l010::MediaRequest m_mediaRequest;
    TL010Progress *m_progress = nullptr;
    bool m_reservedSlips = false;
    int m_edition = 1;
    ConverterFactory m_factory;
    qint64 m_registeredCode = 0;
    bool m_keepMark = false; // the run's database could not be removed
    SavedLogin m_saved;
};

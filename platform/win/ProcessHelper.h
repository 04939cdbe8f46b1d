#pragma once
// Starting the outside programs of the installation.
//
// A program is named relative to the install folder ("Exittask.exe",
// "Dbpurge15.exe", "Tools\FmDsgn.exe"); it is started only from there, with
// an argument list that is handed to the program as it is (no shell, no
// command-line parsing). Names that leave the folder (absolute paths, "..",
// odd characters) are refused. On this system program files carry no ".exe":
// the name is tried as given, without ".exe" and in lower case.
// A program that is not installed gives failure, which the callers take as
// their "not installed" path.

#include <QByteArray>
#include <QString>
#include <QStringList>

class QObject;
class QProcess;
class QProcessEnvironment;

class TProcessHelper
{
public:
    // installFolder: the absolute install folder (a trailing '/' or '\' is allowed).
    explicit TProcessHelper(const QString &installFolder);

    // The program file inside the install folder, or empty when the name is
    // unsafe or no executable file of that name is installed.
    QString Resolve(const QString &programName) const;

    // Starts the program without waiting for it. workFolder empty = the install folder.
    [[nodiscard]] bool StartDetached(const QString &programName, const QStringList &arguments,
        const QString &workFolder = QString(), qint64 *pid = nullptr) const;

    // Starts the program and waits until it ends (timeoutMs < 0: no limit).
    // True when it ran to its end; *exitCode then holds its exit code. A
    // program still running at the time limit is ended and gives false.
    [[nodiscard]] bool Run(const QString &programName, const QStringList &arguments, int timeoutMs = -1,
        int *exitCode = nullptr, const QString &workFolder = QString()) const;

    // As Run, with the environment given (the whole of it) and the program's
    // error output kept in *errorOutput (its last 64 KB) instead of forwarded.
    [[nodiscard]] bool Run(const QString &programName, const QStringList &arguments,
        const QProcessEnvironment &environment, int timeoutMs, int *exitCode, QByteArray *errorOutput) const;

    // Starts the program and returns at once with the running process (owned
    // by owner), or null when it is not installed or could not start. input
    // is written to the program's standard input, which is then closed: the
    // way to hand a secret over without a command line.
    [[nodiscard]] QProcess *Start(const QString &programName, const QStringList &arguments, QObject *owner,
        const QByteArray &input = QByteArray(), const QString &workFolder = QString()) const;

    // True for a name that may be resolved in the install folder.
    static bool IsSafeProgramName(const QString &programName);

private:
    QString m_installFolder;
};

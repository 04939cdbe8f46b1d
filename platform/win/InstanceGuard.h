#pragma once
// Single-instance guard of the main program.
//
// The named mutex and the running marker of the original become two lock
// files in the user's private runtime folder, each held with an exclusive
// flock while the program runs:
//   "Global\FrontdeskMUT" -> <folder>/FrontdeskMUT.lock
//   "FrontdeskETC"        -> <folder>/FrontdeskETC.lock
// A lock is tied to the open file, so a marker left behind by a process that
// died does not block. The descriptors are close-on-exec: programs started
// by the main program never inherit the locks.
//
// The guard is per user: another user's copy does not block this one.

#include <QString>

class TInstanceGuard
{
public:
    // folder: where the lock files live; empty = win::PrivateRuntimeFolder().
    explicit TInstanceGuard(const QString &folder = QString());
    ~TInstanceGuard();

    TInstanceGuard(const TInstanceGuard &) = delete;
    TInstanceGuard &operator=(const TInstanceGuard &) = delete;

    // "Global\FrontcoreMUT" / "FrontcoreETC" for edition number "4", else the Frontdesk names.
    static QString MutexName(const QString &editionNumber);
    static QString MarkerName(const QString &editionNumber);

    // True when a live process (this one included, through another guard) holds the marker.
    bool RunningMarkerExists(const QString &markerName) const;

    // Takes the mutex, then the marker. True only when both were taken and the
    // mutex was free. Whatever it answers, what was taken stays held until Close.
    [[nodiscard]] bool Open(const QString &mutexName, const QString &markerName);

    // The name of the program that holds the mutex, written into its lock
    // file by Open (SetHolderName before): a refused start names the program
    // that actually runs, frontdesk or frontlite. Empty when unknown.
    void SetHolderName(const QString &name) { m_holderName = name; }
    QString HolderName(const QString &mutexName) const;

    // A mutex handle exists: the mutex file was opened (free or held by another copy).
    bool HasMutexHandle() const { return m_mutexFd >= 0; }
    // The mutex was already held by another copy when Open ran.
    bool MutexExisted() const { return m_mutexExisted; }
    bool HasMarker() const { return m_markerFd >= 0; }

    void Close();

    // The lock file that stands for a mutex or marker name; empty for a name that is not a plain word.
    QString LockFileFor(const QString &name) const;

private:
    QString folder() const;

    QString m_folder;
    QString m_holderName;
    int m_mutexFd = -1;
    int m_markerFd = -1;
    bool m_mutexExisted = false;
};

// Terminal-server facts: this system never runs as a terminal-server session
// of another user, so the same-user check of the original has nothing to find.
bool IsTerminalServer();
// Same-user check of a program file: 2 would mean "the same user runs it in
// another session"; always 0 here.
int CheckSumUser(const QString &programFile);

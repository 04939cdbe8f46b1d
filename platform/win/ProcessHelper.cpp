/*
 * Finds a program below the install folder and runs it through QProcess in one of four ways:
 * detached, waited for, waited for with its error output captured, or left running with its input
 * piped in. Each way goes through Resolve first and gives up when that returns an empty path, then
 * shares prepare for the common settings. The two waiting forms also share processEnded, which
 * turns the outcome into a result. The install folder is set once by the constructor.
 */
#include "platform/win/ProcessHelper.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace
{

// The name check and the lookup both use this form, so they judge the same text:
// "Tools\FmDsgn.exe" becomes "Tools/FmDsgn.exe" in both.
QString normalized(const QString &name)
{
    QString n = name.trimmed();
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return n;
}

// The program with its own argument list, no shell, nothing on its input.
void prepare(QProcess &process, const QString &program, const QStringList &arguments, const QString &folder)
{
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(folder);
    // A program that reads its input meets the end at once instead of waiting for text that never
    // comes.
    process.setStandardInputFile(QProcess::nullDevice());
}

// A run's end: false when it did not finish in time (then it is killed) or
// crashed; the exit code otherwise.
bool processEnded(QProcess &process, bool finished, int *exitCode)
{
    if (!finished) {
        process.kill();
        // Gives the killed process up to a second to be collected before the caller's QProcess is
        // destroyed.
        process.waitForFinished(1000);
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return false;
    // Written only after a normal exit; after a time-out or crash the caller's variable keeps its
    // old value.
    if (exitCode)
        *exitCode = process.exitCode();
    return true;
}

} // namespace

TProcessHelper::TProcessHelper(const QString &installFolder)
{
    // A relative or empty folder leaves m_installFolder empty, and Resolve then refuses each name.
    QString folder = normalized(installFolder);
    if (!folder.isEmpty() && QDir::isAbsolutePath(folder))
        m_installFolder = QDir::cleanPath(folder);
}

bool TProcessHelper::IsSafeProgramName(const QString &programName)
{
    const QString name = normalized(programName);
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char(':')))
        return false;
    // Applied to each part between slashes. The first character may not be a dot, dash or space,
    // and an empty part, as in "a//b", fails too.
    static const QRegularExpression part(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_ .+\\-]{0,127}$"));
    const QStringList parts = name.split(QLatin1Char('/'));
    for (const QString &p : parts) {
        if (p == QLatin1String(".") || p == QLatin1String("..") || !part.match(p).hasMatch())
            return false;
    }
    return true;
}

QString TProcessHelper::Resolve(const QString &programName) const
{
    if (m_installFolder.isEmpty() || !IsSafeProgramName(programName))
        return QString();
    const QString name = normalized(programName);
    QStringList candidates { name };
    // "Tools/FmDsgn.exe" is tried as it is, then as "Tools/FmDsgn", then as "tools/fmdsgn": the
    // lower case covers the subfolder as well. The first executable file found wins.
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) {
        const QString bare = name.left(name.size() - 4);
        candidates << bare << bare.toLower();
    }
    for (const QString &c : std::as_const(candidates)) {
        const QFileInfo info(m_installFolder + QLatin1Char('/') + c);
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    return QString();
}

bool TProcessHelper::StartDetached(
    const QString &programName, const QStringList &arguments, const QString &workFolder, qint64 *pid) const
{
    const QString program = Resolve(programName);
    if (program.isEmpty())
        return false;
    QProcess process;
    prepare(process, program, arguments, workFolder.isEmpty() ? m_installFolder : workFolder);
    return process.startDetached(pid);
}

bool TProcessHelper::Run(const QString &programName, const QStringList &arguments, int timeoutMs,
    int *exitCode, const QString &workFolder) const
{
    const QString program = Resolve(programName);
    if (program.isEmpty())
        return false;
    QProcess process;
    prepare(process, program, arguments, workFolder.isEmpty() ? m_installFolder : workFolder);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted())
        return false;
    // Blocks the calling thread. Any negative limit becomes -1, QProcess's value for no limit; the
    // limit counts from the moment the program has started.
    return processEnded(process, process.waitForFinished(timeoutMs < 0 ? -1 : timeoutMs), exitCode);
}

bool TProcessHelper::Run(const QString &programName, const QStringList &arguments,
    const QProcessEnvironment &environment, int timeoutMs, int *exitCode, QByteArray *errorOutput) const
{
    const QString program = Resolve(programName);
    if (program.isEmpty())
        return false;
    QProcess process;
    prepare(process, program, arguments, m_installFolder);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardOutputFile(QProcess::nullDevice());
    QByteArray errors;
    // Drains the error pipe while waitForFinished blocks and keeps only the tail, so a program
    // that writes a lot cannot make the buffer grow without bound.
    QObject::connect(&process, &QProcess::readyReadStandardError, [&] {
        errors += process.readAllStandardError();
        if (errors.size() > 65536)
            errors = errors.right(65536);
    });
    process.start();
    if (!process.waitForStarted())
        return false;
    const bool finished = process.waitForFinished(timeoutMs < 0 ? -1 : timeoutMs);
    // Picks up what arrived after the last signal. This can push the buffer past the limit again,
    // hence the second cut below. The text is handed over even when the run timed out or crashed.
    errors += process.readAllStandardError();
    if (errorOutput)
        *errorOutput = errors.right(65536);
    return processEnded(process, finished, exitCode);
}

QProcess *TProcessHelper::Start(const QString &programName, const QStringList &arguments, QObject *owner,
    const QByteArray &input, const QString &workFolder) const
{
    const QString program = Resolve(programName);
    if (program.isEmpty())
        return nullptr;
    // With a null owner nothing else deletes the process, so the caller must.
    auto *process = new QProcess(owner);
    prepare(*process, program, arguments, workFolder.isEmpty() ? m_installFolder : workFolder);
    // Clears the null device set by prepare; with it in place the write below would not reach the
    // program.
    process->setStandardInputFile(QString()); // a pipe
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return nullptr;
    }
    if (!input.isEmpty())
        process->write(input);
    // Closes the pipe once the pending input has been written. It is done without input too, so
    // the program still sees the end of its input.
    process->closeWriteChannel();
    return process;
}

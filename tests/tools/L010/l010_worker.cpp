// The converter in a process of its own, for the kill tests. It stops dead
// at one moment, prints "stopped" and sleeps; the killer does the rest.
//
//   l010_worker step <data folder> <company database> <work folder> <log path>
//                    <wait text of the step> <cancel poll of that step (0: before it begins)>
//     runs the converter over a work folder into a company database.
//   l010_worker run <data folder> <server connection text or "-"> <database of the login>
//                   <user folder> <volume path without its number> <new database name>
//                   <company name> <cancel poll of the run (0: never)>
//     carries out a whole conversion run from the volumes, printing "started"
//     before it begins and "finished <result> <polls>" when it is over.

#include "platform/db/DbServerSettings.h"
#include "platform/db/TDbRegistry.h"
#include "tools/L010/L010cnv.h"
#include "tools/L010/L010proc.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <cstdio>

namespace
{

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

[[noreturn]] void stop()
{
    say("stopped");
    for (;;)
        QThread::sleep(60);
}

// Stops at the n-th cancel poll of one step (0: when the step shows its text).
class StepStopper : public TL010Progress
{
public:
    StepStopper(QString step, int poll)
        : m_step(std::move(step))
        , m_poll(poll)
    {
    }
    void DispMessage(const QString &text) override
    {
        // Steps show their text before their transaction begins.
        if (text == m_step) {
            m_inStep = true;
            if (m_poll == 0)
                stop();
        }
    }
    void DispScale(int) override { }
    bool CheckCancel(const QString &) override
    {
        if (m_inStep && ++m_polls == m_poll)
            stop();
        return false;
    }

private:
    QString m_step;
    int m_poll;
    bool m_inStep = false;
    int m_polls = 0;
};

// Stops at the n-th cancel poll of the whole run (0: never).
class RunStopper : public TL010Progress
{
public:
    explicit RunStopper(int poll)
        : m_poll(poll)
    {
    }
    void DispMessage(const QString &) override { }
    void DispScale(int) override { }
    bool CheckCancel(const QString &) override
    {
        if (++m_polls == m_poll)
            stop();
        return false;
    }
    int Polls() const { return m_polls; }

private:
    int m_poll;
    int m_polls = 0;
};

void logIn(const QString &database)
{
    DbLogin login;
    login.database = database;
    login.userCode = 1;
    TDbRegistry::instance().setLogin(login);
}

int step(const QStringList &args)
{
    if (args.size() != 8)
        return 2;
    TDbRegistry::instance().setDataFolder(args.at(2));
    logIn(args.at(3));
    TL010Context ctx;
    ctx.logPath = args.at(5);
    StepStopper progress(args.at(6), args.at(7).toInt());
    TL010Cnv cnv(ctx, &progress);
    QString conv, errs, error, tag;
    const int result = cnv.Execute(args.at(4) + QLatin1Char('/'), &conv, &errs, &error, &tag);
    std::printf("finished %d %s %s\n", result, qPrintable(tag), qPrintable(error));
    return 0;
}

int run(const QStringList &args)
{
    if (args.size() != 10)
        return 2;
    TDbRegistry &registry = TDbRegistry::instance();
    registry.setDataFolder(args.at(2));
    if (args.at(3) != QStringLiteral("-"))
        registry.setServer(dbserversettings::fromConnectionText(args.at(3)));
    logIn(args.at(4));
    const QString volume = args.at(6);
    TL010Proc proc;
    proc.SetUserFolder(args.at(5));
    proc.SetMediaRequest([volume](int n, QString *path) {
        *path = volume + QString::number(n);
        return QFile::exists(*path);
    });
    RunStopper progress(args.at(9).toInt());
    proc.SetProgress(&progress);
    TL010Request request;
    request.dbName = args.at(7);
    request.companyName = args.at(8);
    l010::CnvVolumeHeader header;
    QString why;
    if (!l010::ReadHeader(volume + QLatin1Char('1'), &header, &why)) {
        std::printf("header %s\n", qPrintable(why));
        return 2;
    }
    say("started");
    QString conv, errs, error;
    const int result = proc.Execute(header, volume + QLatin1Char('1'), request, &conv, &errs, &error);
    // As the dialog does after a run that converted everything.
    if (result == TL010Proc::Converted)
        proc.CleanUp();
    registry.reset();
    std::printf("finished %d %d %s\n", result, progress.Polls(), qPrintable(error));
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 1 && args.at(1) == QStringLiteral("step"))
        return step(args);
    if (args.size() > 1 && args.at(1) == QStringLiteral("run"))
        return run(args);
    return 2;
}

// Runs the converter over a work folder into a company database and stops
// dead at one moment, for the kill test to kill it there. Arguments: data
// folder, company database, work folder, log path, the wait text of the
// step to stop in, and the cancel poll of that step to stop at (0: before
// the step begins). It prints "stopped" and sleeps; the killer does the rest.

#include "platform/db/TDbRegistry.h"
#include "tools/L010/L010cnv.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

namespace
{

class StoppingProgress : public TL010Progress
{
public:
    StoppingProgress(QString step, int poll)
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
    void DispScale(int) override {}
    bool CheckCancel(const QString &) override
    {
        if (m_inStep && ++m_polls == m_poll)
            stop();
        return false;
    }

private:
    static void stop()
    {
        std::printf("stopped\n");
        std::fflush(stdout);
        for (;;)
            QThread::sleep(60);
    }

    QString m_step;
    int m_poll;
    bool m_inStep = false;
    int m_polls = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 7)
        return 2;
    TDbRegistry &r = TDbRegistry::instance();
    r.setDataFolder(args.at(1));
    DbLogin login;
    login.database = args.at(2);
    login.userCode = 1;
    r.setLogin(login);
    TL010Context ctx;
    ctx.logPath = args.at(4);
    StoppingProgress progress(args.at(5), args.at(6).toInt());
    TL010Cnv cnv(ctx, &progress);
    QString conv, errs, error, tag;
    const int result = cnv.Execute(args.at(3) + QLatin1Char('/'), &conv, &errs, &error, &tag);
    std::printf("finished %d %s %s\n", result, qPrintable(tag), qPrintable(error));
    return 0;
}

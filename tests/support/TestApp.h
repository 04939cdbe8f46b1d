#pragma once
// The one application object of a test program (widgets need QApplication).

#include <QApplication>
#include <QCoreApplication>

#include <cerrno>

namespace fdktest
{

// Made on first use and kept for the whole program; named after the test program.
inline QApplication *EnsureApplication()
{
    if (QCoreApplication::instance())
        return qobject_cast<QApplication *>(QCoreApplication::instance());
    static int argc = 1;
    static char *argv[] = { program_invocation_name, nullptr };
    return new QApplication(argc, argv);
}

} // namespace fdktest

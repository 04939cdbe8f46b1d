/*
 * Passes the command line and the build's edition macros to runShell.
 */
#include "shell/ShellApp.h"

int main(int argc, char **argv)
{
    return runShell(argc, argv, Edition{QStringLiteral(FDK_EDITION_CODE), FDK_EDITION_LITE != 0});
}

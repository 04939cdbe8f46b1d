#pragma once

#include "shell/Edition.h"

// Runs the main program of an edition: start-up, message loop and exit.
int runShell(int argc, char **argv, const Edition &edition);

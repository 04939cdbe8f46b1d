#pragma once

#include <QString>

// Version text of the program files, shown in the about box and written to logs.
QString fdkVersion();

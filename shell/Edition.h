#pragma once

#include <QString>

// What tells the two main programs apart: the edition code and whether the
// launch chain tries only the sales-only edition's package letters.
struct Edition
{
    QString code;   // "_FPX" or "_FLT"
    bool lite = false;
};

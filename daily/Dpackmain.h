#pragma once

class QString;
class QWidget;

// Entry of the daily package: creates the window of a daily function code ("D010" …),
// or answers null when the code is not the daily package's.
QWidget *StartFunctionDailyMenuD(QString &code, QString &caption);

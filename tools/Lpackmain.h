#pragma once

class QString;
class QWidget;

// Entry of the tool package: creates the window of a tool function code ("L010" …),
// or answers null when the code is not the tool package's.
QWidget *StartFunctionToolMenu(QString &code, QString &caption);

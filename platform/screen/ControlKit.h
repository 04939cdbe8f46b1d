#pragma once
// What the screen generator does with each control class: creating it from
// its definition, reading and writing its text and value, and telling the
// operator's changes and clicks. The only place that knows the classes of the
// control set.

#include "platform/screen/ScreenDef.h"
#include "platform/screen/TGrid.h"

#include <QString>

#include <functional>

class QWidget;

namespace screenkit
{

// The control of a definition, a child of parent; null for an unknown class.
QWidget *CreateControl(const TScreenCtrlDef &def, QWidget *parent);
// The cell editor of a grid column (no widget for "none" and "bmp" columns).
TCellEditor CreateCellEditor(const TScreenColumnDef &def, QWidget *parent);

// Input controls keep their contents over a layout change; labels and buttons do not.
bool HoldsValue(const QString &cls);
// Classes that can take input (edits, lists, check boxes, buttons, pickers).
bool TakesInput(const QWidget *widget, const QString &cls);

bool ReadText(const QWidget *widget, const QString &cls, QString &text);
bool WriteText(QWidget *widget, const QString &cls, const QString &text);
bool ReadValue(const QWidget *widget, const QString &cls, const TScreenList &list, qint64 &value);
bool WriteValue(QWidget *widget, const QString &cls, const TScreenList &list, qint64 value);

// Calls change for changes made by the operator, click for clicks and
// closeUp when a list closes.
void ConnectEvents(QWidget *widget, const QString &cls, const std::function<void()> &change,
    const std::function<void()> &click, const std::function<void()> &closeUp);

// A currency value (×10,000) as a plain number text: "1234.5", "-3", "0".
QString CurrencyText(qint64 value);
// The number of a text (separators "," skipped, at most four decimals) ×10,000;
// an empty text is 0. False for a text that is no number.
bool TextCurrency(const QString &text, qint64 &value);

} // namespace screenkit

#include "platform/screen/DTPickerEx.h"

#include "platform/screen/VirtualKey.h"

#include <QKeyEvent>
#include <QLineEdit>

TDTPickerEx::TDTPickerEx(QWidget *parent)
    : QDateEdit(parent)
{
    setObjectName("TDTPickerEx");
    setDisplayFormat("yyyy/MM/dd");
    setCalendarPopup(true);
    // The day before the first valid date stands for "no date" and shows blank.
    setDateRange(noDate(), QDate(9999, 12, 31));
    setSpecialValueText(" ");
    m_setting = true;
    setDate(noDate());
    m_setting = false;
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (!m_setting)
            Q_EMIT DateEdited();
    });
    // Writing a date selects its current section; without the focus the
    // field shows none (a window writes the value back as the focus leaves).
    connect(lineEdit(), &QLineEdit::selectionChanged, this, [this] {
        if (!hasFocus() && lineEdit()->hasSelectedText())
            lineEdit()->deselect();
    });
}

QDate TDTPickerEx::noDate()
{
    return QDate(1899, 12, 31);
}

int TDTPickerEx::GetDateByValue() const
{
    const QDate d = date();
    if (!d.isValid() || d <= noDate())
        return 0;
    return d.year() * 10000 + d.month() * 100 + d.day();
}

bool TDTPickerEx::SetDateByValue(int yyyymmdd)
{
    QDate d = noDate();
    if (yyyymmdd != 0) {
        d = QDate(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100);
        if (!d.isValid() || d <= noDate())
            return false;
    }
    m_setting = true;
    setDate(d);
    m_setting = false;
    return true;
}

void TDTPickerEx::AddEscapeKey(int vkCode, int shift)
{
    if (!IsEscapeKey(vkCode, shift))
        m_escapeKeys.append({ vkCode, shift });
}

void TDTPickerEx::RemoveEscapeKey(int vkCode, int shift)
{
    m_escapeKeys.removeAll(QPair<int, int>(vkCode, shift));
}

bool TDTPickerEx::IsEscapeKey(int vkCode, int shift) const
{
    return m_escapeKeys.contains(QPair<int, int>(vkCode, shift));
}

void TDTPickerEx::keyPressEvent(QKeyEvent *event)
{
    int shift = 0;
    if (event->modifiers() & Qt::ShiftModifier)
        shift |= 1;
    if (event->modifiers() & Qt::AltModifier)
        shift |= 2;
    if (event->modifiers() & Qt::ControlModifier)
        shift |= 4;
    const int code = vk::FromQtKey(event->key());
    if (IsEscapeKey(code, shift)) {
        event->ignore(); // on to the parent
        return;
    }
    QDateEdit::keyPressEvent(event);
    // Esc and the function keys stay with the picker unless registered
    // above (the form's own key handling has seen them first anyway).
    if (code == vk::Escape || vk::FunctionKeyNo(code) != 0)
        event->accept();
}

void TDTPickerEx::focusOutEvent(QFocusEvent *event)
{
    QDateEdit::focusOutEvent(event);
    lineEdit()->deselect();
}

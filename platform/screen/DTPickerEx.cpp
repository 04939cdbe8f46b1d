#include "platform/screen/DTPickerEx.h"

#include "platform/screen/VirtualKey.h"

#include <QApplication>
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
    lineEdit()->installEventFilter(this);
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
    const QString text = event->text();
    const bool digit = !(shift & 6) && text.size() == 1 && text.at(0) >= QLatin1Char('0')
        && text.at(0) <= QLatin1Char('9');
    if (!digit) {
        m_typed.clear();
    } else {
        if (m_typed.isEmpty())
            m_typedFrom = date();
        m_typed += text;
        if (m_typed.size() == 8) {
            takeTypedDate();
            event->accept();
            return;
        }
    }
    QDateEdit::keyPressEvent(event);
    // Esc and the function keys stay with the picker unless registered
    // above (the form's own key handling has seen them first anyway).
    if (code == vk::Escape || vk::FunctionKeyNo(code) != 0)
        event->accept();
}

void TDTPickerEx::takeTypedDate()
{
    const int v = m_typed.toInt();
    m_typed.clear();
    const QDate typed(v / 10000, v / 100 % 100, v % 100);
    if (typed.isValid() && typed > noDate()) {
        setDate(typed);
    } else {
        setDate(m_typedFrom);
        QApplication::beep();
    }
    // The next row of digits starts on the year again.
    setSelectedSection(QDateTimeEdit::YearSection);
}

void TDTPickerEx::focusInEvent(QFocusEvent *event)
{
    m_typed.clear();
    QDateEdit::focusInEvent(event);
    // From the keyboard (Shift+Tab too) the field is entered on its year; a
    // click keeps the section clicked, the window coming back its section.
    const Qt::FocusReason r = event->reason();
    if (r != Qt::MouseFocusReason && r != Qt::PopupFocusReason && r != Qt::ActiveWindowFocusReason)
        setSelectedSection(QDateTimeEdit::YearSection);
}

void TDTPickerEx::focusOutEvent(QFocusEvent *event)
{
    m_typed.clear();
    QDateEdit::focusOutEvent(event);
    lineEdit()->deselect();
}

bool TDTPickerEx::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit()) {
        if (event->type() == QEvent::MouseButtonPress)
            m_typed.clear();
        else if (event->type() == QEvent::MouseButtonRelease && !lineEdit()->hasSelectedText())
            setSelectedSection(currentSection());
    }
    return QDateEdit::eventFilter(watched, event);
}

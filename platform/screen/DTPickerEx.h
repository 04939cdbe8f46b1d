#pragma once
// TDTPickerEx: the date picker of the generated screens. Its value is an
// integer date yyyymmdd, 0 for no date (the field is then blank).
//
// Digits edit the selected section (year, month, day), as in any date edit;
// the keyboard enters the field on its year, a click selects the section
// clicked. Eight digits typed in a row
// are a whole date yyyymmdd, wherever the row began: a valid one becomes the
// date, any other is refused with a beep and the field keeps its date from
// before the row. A row ends with any other key, a click or the focus
// leaving.

#include <QDateEdit>
#include <QHash>
#include <QList>
#include <QPair>

class TDTPickerEx : public QDateEdit
{
    Q_OBJECT

public:
    explicit TDTPickerEx(QWidget *parent = nullptr);

    // yyyymmdd, or 0 when the field holds no date.
    int GetDateByValue() const;
    // 0 empties the field; false (and no change) for a value that is no date.
    bool SetDateByValue(int yyyymmdd);

    // Keys (virtual-key code and shift flags 1 Shift, 2 Alt, 4 Ctrl) that the
    // picker passes on to its parent; Esc and the function keys are otherwise
    // kept by the picker.
    void AddEscapeKey(int vkCode, int shift);
    void RemoveEscapeKey(int vkCode, int shift);
    bool IsEscapeKey(int vkCode, int shift) const;

    long GetIntegerProp(long id) const { return m_props.value(id, 0); }
    void SetIntegerProp(long id, long value) { m_props.insert(id, value); }

Q_SIGNALS:
    // The operator changed the date (not sent for SetDateByValue).
    void DateEdited();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    // A field without the focus shows no selected section.
    void focusOutEvent(QFocusEvent *event) override;
    // A click on the text ends a row of digits and selects the section clicked.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QDate noDate();
    // The row of digits typed so far reaching eight: the whole date taken or refused.
    void takeTypedDate();

    QList<QPair<int, int>> m_escapeKeys;
    QHash<long, long> m_props;
    bool m_setting = false;
    QString m_typed; // the digits typed in a row
    QDate m_typedFrom; // the date before them
};

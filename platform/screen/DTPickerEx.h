#pragma once
// TDTPickerEx: the date picker of the generated screens. Its value is an
// integer date yyyymmdd, 0 for no date (the field is then blank).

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
    // A field without the focus shows no selected section.
    void focusOutEvent(QFocusEvent *event) override;

private:
    static QDate noDate();

    QList<QPair<int, int>> m_escapeKeys;
    QHash<long, long> m_props;
    bool m_setting = false;
};

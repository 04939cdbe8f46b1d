#pragma once
// TCalc: the calculator of the slip windows (Shift+F8 on a number cell).
//
// GetCalcValue opens a modal calculator showing the given value; the
// operator computes with + - × ÷, adds or removes consumption tax at the rate
// set with SetTaxRate, and confirms with Enter or OK (the shown value comes
// back) or cancels with Esc. Arithmetic is _CDecimal: four decimals, quotients
// cut at the fourth; a result out of range or a division by zero shows "E"
// and cannot be confirmed.

#include "base/CDecimal.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

class QLineEdit;
class QLabel;

class TCalcEngine
{
public:
    void SetTaxRate(long percent) { m_rate = percent; }
    long TaxRate() const { return m_rate; }

    void Start(const _CDecimal &value); // shows the value, nothing pending
    void Digit(int d);
    void Point();
    void Operator(char op); // '+', '-', '*', '/'
    void Equals();
    void Back();
    void Clear();
    void Negate();
    void AddTax(); // value × (100 + rate) / 100
    void RemoveTax(); // value × 100 / (100 + rate)
    // One typed character: digits, '.', + - * / x, '=', 'c'; false when unknown.
    bool Key(QChar c);

    bool Error() const { return m_error; }
    _CDecimal Value() const; // the shown value
    QString Display() const;

private:
    void apply();
    void fail();

    _CDecimal m_acc;
    QString m_entry; // digits being typed; empty when the value is a result
    _CDecimal m_shown;
    char m_op = 0;
    bool m_error = false;
    long m_rate = 10;
};

class TCalcDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TCalcDlg(TCalcEngine &engine, QWidget *parent = nullptr);

    QLineEdit *DisplayEdit() const { return m_display; }

public Q_SLOTS:
    void accept() override; // refused while the display shows an error

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void press(const QString &key);

    TCalcEngine &m_engine;
    QLineEdit *m_display = nullptr;
    QLabel *m_rate = nullptr;
};

class TCalc : public QObject
{
    Q_OBJECT

public:
    explicit TCalc(QWidget *parent = nullptr);

    void SetTaxRate(long percent);
    long TaxRate() const { return m_engine.TaxRate(); }

    // Runs the calculator on value; true with the confirmed result in value,
    // false (value unchanged) when the operator cancelled.
    [[nodiscard]] bool GetCalcValue(_CDecimal &value);

    // The open calculator while GetCalcValue runs, else null.
    TCalcDlg *Dialog() const { return m_dialog; }

private:
    TCalcEngine m_engine;
    QPointer<QWidget> m_parent;
    QPointer<TCalcDlg> m_dialog;
};

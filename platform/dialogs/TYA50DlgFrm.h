#pragma once
// TYA50DlgFrm: change the number of a saved slip.
//
// ShowChangeCodeDlg (function code, settings number, the slip's EDP number as
// text, out text) shows the slip's current number and takes the new one; it
// answers 1 when the operator confirmed a new number that no other slip of
// the kind carries, 2 when cancelled. GetParameters gives the new number.
// The change itself is written by the caller's logic object.

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;

class TYA50DlgFrm : public QDialog
{
    Q_OBJECT

public:
    explicit TYA50DlgFrm(QWidget *owner = nullptr);

    // Whether a number is free (set by the caller: its own kind's slips).
    std::function<bool(const QString &number)> IsNumberFree;

    int ShowChangeCodeDlg(const QString &code, int settingsNo, const QString &edp, const QString &current);
    QString GetParameters() const { return m_new; }

    QLineEdit *NumberEdit() const { return m_edit; }
    // Checks and takes the typed number (the OK button).
    bool Confirm();

private:
    QLabel *m_current = nullptr;
    QLineEdit *m_edit = nullptr;
    QLabel *m_error = nullptr;
    QString m_new;
};

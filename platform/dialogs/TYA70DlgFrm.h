#pragma once
// TYA70DlgFrm: what to do with a slip number typed that a saved slip already
// carries, where the company lets a number be used again: enter a new slip
// with the number (type 0) or show the saved slip (type 1).
//
// ShowModal / the window's ShowModalDialog answers 1 when confirmed, 2 when
// cancelled; GetType gives the choice.

#include <QDialog>

class QRadioButton;

class TYA70DlgFrm : public QDialog
{
    Q_OBJECT

public:
    explicit TYA70DlgFrm(QWidget *owner = nullptr);

    void SetParameters(const QString &number);
    int GetType() const;

    QRadioButton *NewButton() const { return m_new; }
    QRadioButton *ShowButton() const { return m_show; }

private:
    QRadioButton *m_new = nullptr;
    QRadioButton *m_show = nullptr;
    class QLabel *m_text = nullptr;
};

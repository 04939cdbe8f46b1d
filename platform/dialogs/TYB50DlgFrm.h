#pragma once
// TYB50DlgFrm: the send dialog of the consumer edition, shown after a
// printed or exported run: what was output (the first text, such as
// "見積書を印刷した") and to which customers (their internal numbers).
//
// The sending service it stands for does not exist here (the online
// storage answers "not available"): the dialog shows what would be sent
// and says that sending is not available; it has nothing to store.

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;

class TYB50DlgFrm : public QDialog
{
    Q_OBJECT

public:
    explicit TYB50DlgFrm(QWidget *owner = nullptr);
    ~TYB50DlgFrm() override;

    // function: the function code; sendList: customer numbers; texts: the
    // output's texts (first line the action). False with errText for an
    // empty function code.
    bool SetParameters(const QString &function, const QStringList &sendList, QString &errText,
        const QStringList &texts, int option);
    QString FunctionCode() const { return m_function; }
    QStringList SendList() const { return m_send; }
    QStringList Texts() const { return m_texts; }

private:
    QString m_function;
    QStringList m_send;
    QStringList m_texts;
    QLabel *m_what;
    QListWidget *m_list;
};

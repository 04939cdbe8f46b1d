#pragma once
// TL110BaseDlg: what the dialogs of batch report printing share.
//
// Function keys (Esc, F1 to F12, no Shift, Ctrl or Alt) run their button
// only while it is enabled; a key without a button may run a procedure of
// its own. F1's button opens the dialog's help topic. The window's close
// button acts as Esc. A step dialog hides the form before it at every tick
// of its 100 ms timer while it is shown, so that only the current step is
// seen. Step dialogs are run through RunModal, which tests replace.

#include <QDialog>
#include <QPointer>
#include <QStyle>
#include <QTimer>

#include <functional>
#include <map>

class QAbstractButton;
class QLabel;
class QLayout;
class QPushButton;
class QVBoxLayout;

class TL110BaseDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kHideInterval = 100;

    TL110BaseDlg(QWidget *owner, QWidget *formToHide, const QString &helpTopic);
    ~TL110BaseDlg() override;

    QWidget *FormToHide() const { return m_formToHide.data(); }
    bool Hiding() const { return m_tmrInit.isActive(); }
    const QString &HelpTopic() const { return m_help; }
    // Opens the help topic.
    void F1_Proc();

    // Shows a step dialog modally; the step gets the same runner.
    int RunModal(TL110BaseDlg *step);
    // Shows a dialog modally until it is done. Unlike exec(), a dialog that
    // the next step hides goes on waiting for its own result.
    static int ShowModal(QDialog *dialog);
    std::function<int(QDialog *)> ModalRunner;

protected:
    struct FuncKey {
        int key; // Qt::Key_Escape, Qt::Key_F2 ... Qt::Key_F12
        QString caption;
        QStyle::StandardPixmap picture;
        std::function<void()> proc;
    };
    // The row of function buttons under the dialog: help (F1) at the left,
    // the given buttons at the right in order, each run by its key.
    QList<QPushButton *> AddKeyRow(QVBoxLayout *layout, const QList<FuncKey> &keys);
    // The info-coloured guide panel; its labels in the order of the lines.
    QList<QLabel *> AddGuide(QVBoxLayout *layout, const QStringList &lines);
    // A button with a picture of the style.
    QPushButton *AddButton(QLayout *layout, const QString &caption, QStyle::StandardPixmap picture);
    void SetFuncBtn(int key, QAbstractButton *button);
    void SetKeyProc(int key, std::function<void()> proc);

    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool runKey(int key);

    QPointer<QWidget> m_formToHide;
    QTimer m_tmrInit;
    QString m_help;
    std::map<int, QPointer<QAbstractButton>> m_buttons;
    std::map<int, std::function<void()>> m_procs;
};

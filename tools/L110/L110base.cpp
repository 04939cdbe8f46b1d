/*
 * Gives the batch-printing dialogs their function keys, guide panel, button rows and modal run.
 * Function keys and the close button go through runKey, which looks first in the button map filled
 * by AddKeyRow and SetFuncBtn and then in the procedure map filled by SetKeyProc. A dialog built
 * with a form to hide keeps a timer going from showEvent to hideEvent. RunModal passes its runner
 * on to a step and then runs the step, through ShowModal if no runner is set.
 */
#include "tools/L110/L110base.h"

#include "platform/managers/THHMgr.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>

TL110BaseDlg::TL110BaseDlg(QWidget *owner, QWidget *formToHide, const QString &helpTopic)
    : QDialog(owner)
    , m_formToHide(formToHide)
    , m_help(helpTopic)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint);
    m_tmrInit.setInterval(kHideInterval);
    // The timer repeats, so a form that is shown again while the step is up disappears at the next
    // tick.
    connect(&m_tmrInit, &QTimer::timeout, this, [this] {
        if (m_formToHide && m_formToHide->isVisible())
            m_formToHide->hide();
    });
}

TL110BaseDlg::~TL110BaseDlg() = default;

void TL110BaseDlg::F1_Proc()
{
    THHMgr *help = THHMgr::Instance();
    help->Initiate();
    (void)help->OpenTopicEx(m_help);
}

int TL110BaseDlg::RunModal(TL110BaseDlg *step)
{
    step->ModalRunner = ModalRunner;
    return ModalRunner ? ModalRunner(step) : ShowModal(step);
}

int TL110BaseDlg::ShowModal(QDialog *dialog)
{
    dialog->setWindowModality(Qt::ApplicationModal);
    // The dialog may be deleted while the loop runs. The destroyed signal then ends the loop, and
    // the cleared pointer yields Rejected instead of a read of freed memory.
    QPointer<QDialog> alive(dialog);
    QEventLoop loop;
    connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    dialog->show();
    loop.exec(QEventLoop::DialogExec);
    return alive ? alive->result() : QDialog::Rejected;
}

QList<QLabel *> TL110BaseDlg::AddGuide(QVBoxLayout *layout, const QStringList &lines)
{
    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
    panel->setPalette(pal);
    auto *inner = new QVBoxLayout(panel);
    QList<QLabel *> labels;
    for (const QString &line : lines) {
        auto *l = new QLabel(line, panel);
        l->setWordWrap(true);
        inner->addWidget(l);
        labels << l;
    }
    layout->addWidget(panel);
    return labels;
}

QPushButton *TL110BaseDlg::AddButton(QLayout *layout, const QString &caption, QStyle::StandardPixmap picture)
{
    auto *b = new QPushButton(style()->standardIcon(picture), caption, this);
    // With autoDefault on, QDialog would let Enter press a button that does not have the focus;
    // keyPressEvent handles Enter itself.
    b->setAutoDefault(false);
    layout->addWidget(b);
    return b;
}

QList<QPushButton *> TL110BaseDlg::AddKeyRow(QVBoxLayout *layout, const QList<FuncKey> &keys)
{
    auto *row = new QHBoxLayout;
    QPushButton *help = AddButton(row, QStringLiteral("ヘルプ(F1)"), QStyle::SP_DialogHelpButton);
    SetFuncBtn(Qt::Key_F1, help);
    connect(help, &QPushButton::clicked, this, &TL110BaseDlg::F1_Proc);
    row->addStretch();
    QList<QPushButton *> buttons;
    for (const FuncKey &k : keys) {
        QPushButton *b = AddButton(row, k.caption, k.picture);
        SetFuncBtn(k.key, b);
        // The procedure is copied into the lambda because the list of keys need not outlive this
        // call.
        connect(b, &QPushButton::clicked, this, [proc = k.proc] { proc(); });
        buttons << b;
    }
    layout->addLayout(row);
    return buttons;
}

void TL110BaseDlg::SetFuncBtn(int key, QAbstractButton *button)
{
    m_buttons[key] = button;
}

void TL110BaseDlg::SetKeyProc(int key, std::function<void()> proc)
{
    m_procs[key] = std::move(proc);
}

bool TL110BaseDlg::runKey(int key)
{
    // A key with a living button ends here even when the button is disabled, so a procedure set
    // for the same key is not reached. A deleted button leaves a null pointer, and the search goes
    // on to the procedures.
    const auto b = m_buttons.find(key);
    if (b != m_buttons.end() && b->second) {
        // A disabled (or hidden) button's key does nothing.
        if (b->second->isEnabled() && b->second->isVisibleTo(this))
            b->second->click();
        return true;
    }
    const auto p = m_procs.find(key);
    if (p != m_procs.end() && p->second) {
        p->second();
        return true;
    }
    return false;
}

void TL110BaseDlg::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool function = key == Qt::Key_Escape || (key >= Qt::Key_F1 && key <= Qt::Key_F12);
    if (function) {
        // With Shift, Ctrl or Alt held the key is swallowed without effect: Shift+F8 runs nothing.
        if ((event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0)
            (void)runKey(key);
        return; // never QDialog's own Esc
    }
    // Enter clicks the focused button (the buttons are no default buttons).
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Enter on the number pad carries KeypadModifier, which is masked out so that both Enter keys
    // work alike.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        auto *button = qobject_cast<QPushButton *>(focusWidget());
        if (button && button->isEnabled() && button->isVisible() && isAncestorOf(button)) {
            button->click();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void TL110BaseDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_formToHide)
        m_tmrInit.start();
}

void TL110BaseDlg::hideEvent(QHideEvent *event)
{
    m_tmrInit.stop();
    QDialog::hideEvent(event);
}

void TL110BaseDlg::closeEvent(QCloseEvent *event)
{
    // The close button asks as Esc does; the dialog ends only through its procedures.
    event->ignore();
    if (isVisible())
        (void)runKey(Qt::Key_Escape);
}

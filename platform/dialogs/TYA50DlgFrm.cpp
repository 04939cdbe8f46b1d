/*
 * Runs a small modal dialog that replaces one slip number by another. ShowChangeCodeDlg fills both
 * fields and blocks in exec; OK goes through Confirm, which closes with 1 only after its checks
 * pass, while Cancel closes with 2 directly. Confirm leaves the accepted number in m_new for the
 * caller to read afterwards.
 */
#include "platform/dialogs/TYA50DlgFrm.h"

#include "base/Cp932.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TYA50DlgFrm::TYA50DlgFrm(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("伝票番号の変更"));
    auto *form = new QFormLayout(this);
    m_current = new QLabel(this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("NewNumber"));
    m_error = new QLabel(this);
    m_error->setStyleSheet(QStringLiteral("color: red"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Confirm())
            done(1);
    });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(2); });
    form->addRow(QStringLiteral("現在の伝票番号"), m_current);
    form->addRow(QStringLiteral("新しい伝票番号"), m_edit);
    form->addRow(m_error);
    form->addRow(buttons);
}

int TYA50DlgFrm::ShowChangeCodeDlg(const QString &, int, const QString &, const QString &current)
{
    m_current->setText(current);
    m_edit->setText(current);
    m_edit->selectAll();
    return exec();
}

bool TYA50DlgFrm::Confirm()
{
    const QString t = m_edit->text().trimmed();
    if (t.isEmpty()) {
        m_error->setText(QStringLiteral("伝票番号を入力してください。"));
        return false;
    }
    // The limit is in CP932 bytes, not characters: six kanji and one half-width digit make 6 × 2 +
    // 1 = 13 and pass, while seven kanji make 14 and are refused.
    if (cp932::byteLength(t) > 13) {
        m_error->setText(QStringLiteral("伝票番号は13バイト以内で入力してください。"));
        return false;
    }
    if (t == m_current->text().trimmed()) {
        m_error->setText(QStringLiteral("現在と同じ伝票番号です。"));
        return false;
    }
    // With no callback set this check is skipped, so a number that passed the tests above is
    // taken.
    if (IsNumberFree && !IsNumberFree(t)) {
        m_error->setText(QStringLiteral("この伝票番号はすでに使われています。"));
        return false;
    }
    m_new = t;
    return true;
}

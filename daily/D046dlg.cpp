/*
 * Edits three public members through number fields and a list. FormShow loads the controls from
 * the members, so the opener must set them first; Ok writes them back only after both number
 * fields pass their checks. Until then the members are untouched, which is why leaving the dialog
 * another way needs no undo.
 */
#include "daily/D046dlg.h"

#include "framework/NumEdit.h"

#include <QComboBox>

namespace
{
constexpr long kStamp = 1, kBar = 2, kButtons = 5;
}

TD046DlgFrm::TD046DlgFrm(QWidget *owner)
    : TScreenDlg(owner, QStringLiteral("印紙・バーコード設定"))
{
    setObjectName(QStringLiteral("D046DlgFrm"));
    // Its keys do nothing only with Shift.
    m_keysOffWith = Qt::ShiftModifier;
    resize(536, 348);
}

TD046DlgFrm::~TD046DlgFrm() = default;

void TD046DlgFrm::FormShow()
{
    TScreenDlg::FormShow();
    if (m_shown)
        return;
    m_shown = true;
    if (!BuildScreen(QStringLiteral("D046")))
        return;
    GrowFor(kButtons, 99002);
    if (auto *stamp = qobject_cast<TNumEdit *>(Ctrl(kStamp, 99021))) {
        stamp->SetCommaStyle(true);
        (void)stamp->SetLimitMinMaxCurrency(0, Q_INT64_C(9999999990000));
        // The currency form counts ten-thousandths: 50000 goes in as 500000000. Widening to 64
        // bits first matters, since 214749 times 10000 no longer fits in 32.
        stamp->SetValueCurrency(qint64(InshiKin) * 10000);
    }
    // The limits use the same scale, so 100 to 999900 allows widths from 0.01 to 99.99.
    if (auto *width = qobject_cast<TNumEdit *>(Ctrl(kBar, 99022))) {
        width->SetCommaStyle(false);
        width->SetDecimalPoint(2);
        (void)width->SetLimitMinMaxCurrency(100, 999900);
        width->SetValue(ModuleWidth);
    }
    if (auto *adj = qobject_cast<QComboBox *>(Ctrl(kBar, 99023))) {
        const QSignalBlocker quiet(adj);
        adj->clear();
        adj->addItems({ QStringLiteral("調整しない"), QStringLiteral("調整あり(黒)"),
            QStringLiteral("調整あり(黒白)") });
        // A value outside 0 to 2 shows no selection, and Ok turns that into 0.
        adj->setCurrentIndex(ModuleAdj >= 0 && ModuleAdj < 3 ? ModuleAdj : -1);
    }
    Focus(kStamp, 99021);
}

void TD046DlgFrm::Ok()
{
    auto *stamp = qobject_cast<TNumEdit *>(Ctrl(kStamp, 99021));
    auto *width = qobject_cast<TNumEdit *>(Ctrl(kBar, 99022));
    if (!stamp || !width)
        return;
    if (stamp->GetStrValue().isEmpty()) {
        ShowMsg(QStringLiteral("D040E_NOT_INSHI_KIN"));
        Focus(kStamp, 99021);
        return;
    }
    if (width->GetStrValue().isEmpty()) {
        ShowMsg(QStringLiteral("D040E_NOT_MODULE_WIDTH"));
        Focus(kBar, 99022);
        return;
    }
    // The field's upper limit comes to 999999999 after the division, which fits the 32-bit member.
    InshiKin = int32_t(stamp->GetValueCurrency() / 10000);
    ModuleWidth = width->GetValue();
    ModuleAdj = qMax(0, ListIndex(kBar, 99023));
    Finish(mrOk);
}

void TD046DlgFrm::Cancel()
{
    if (ListOpen(Ctrl(kBar, 99023)))
        return;
    Finish(mrCancel);
}

void TD046DlgFrm::Ctrl_Click(QObject *Sender)
{
    (void)StdButtonClick(Sender, kButtons, 99001, 99002, 0);
}

void TD046DlgFrm::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    StdKeys(key, shift, { { kBar, 99023 } });
}

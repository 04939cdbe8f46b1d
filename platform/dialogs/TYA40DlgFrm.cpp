/*
 * Calculates an answer from a chosen formula and up to three values, again after each edit.
 * LoadParameters() puts the caller's values on the screen; from then on takeScreen() copies the
 * screen back into m_code and m_data before each calculation, so the getters follow the screen. A
 * change of formula goes through showFormula(), which also resets captions and enabled fields,
 * while other edits go straight to compute(). OK repeats the same calculation with messages on.
 */
#include "platform/dialogs/TYA40DlgFrm.h"

#include "platform/screen/SurfaceGenerator.h"

#include <QComboBox>

namespace
{
// The position in this table is also the index into m_data and the captions, and the bit number in
// the usedValues() mask, so the order must not change.
constexpr long kValueItems[3] = { 1091, 1092, 1093 };
} // namespace

TYA40DlgFrm::TYA40DlgFrm(QWidget *owner)
    : TYSharedDlg(owner, QStringLiteral("YA40"))
{
}

TYA40DlgFrm::~TYA40DlgFrm() = default;

QWidget *TYA40DlgFrm::FirstControl() const
{
    for (long item : kValueItems) {
        QWidget *w = Control(kFields, item, 1);
        if (w && w->isEnabled())
            return w;
    }
    // Reached when no value field is enabled, as with a formula that uses no values.
    return Control(kFields, 1089, 1);
}

void TYA40DlgFrm::LoadParameters()
{
    // Ctrl_Change() ignores events while this is set. Otherwise filling the first field could make
    // takeScreen() copy the still unfilled ones over the caller's values in m_data.
    m_loading = true;
    QString e;
    if (!ya40::readAll(&m_formulas, &e))
        ShowError(e);
    auto *combo = qobject_cast<QComboBox *>(Control(kFields, 1089, 1));
    if (combo) {
        combo->clear();
        for (const ya40::Formula &f : m_formulas)
            combo->addItem(QStringLiteral("%1 %2").arg(f.code).arg(f.name), f.code);
        const int at = combo->findData(m_code);
        // findData() gives -1 for an unknown code, which leaves nothing selected; takeScreen()
        // then keeps m_code as the caller set it.
        combo->setCurrentIndex(at);
    }
    for (int i = 0; i < 3; ++i)
        SetText(kFields, kValueItems[i], 1, m_data[i]);
    m_loading = false;
    showFormula();
}

void TYA40DlgFrm::takeScreen()
{
    if (auto *combo = qobject_cast<QComboBox *>(Control(kFields, 1089, 1)); combo && combo->currentIndex() >= 0)
        m_code = combo->currentData().toInt();
    for (int i = 0; i < 3; ++i)
        m_data[i] = Text(kFields, kValueItems[i], 1).trimmed().remove(QLatin1Char(','));
}

// Captions and the values the chosen formula uses; the others are disabled.
void TYA40DlgFrm::showFormula()
{
    takeScreen();
    const ya40::Formula *f = nullptr;
    for (const ya40::Formula &x : m_formulas) {
        if (x.code == m_code)
            f = &x;
    }
    const int used = f ? ya40::usedValues(f->text) : 0;
    SetText(kFields, 99401, 1, f ? QStringLiteral("計算式：") + f->text : QString());
    for (int i = 0; i < 3; ++i) {
        SetText(kFields, kValueItems[i], 0, f ? f->captions[i] : QStringLiteral("値%1").arg(i + 1));
        // Bit i stands for value i + 1: a mask of 5 (binary 101) enables the first and third
        // values and disables the second. Without a formula the mask is 0 and all three are
        // disabled.
        if (generator)
            generator->SetEnabled(kFields, 0, kValueItems[i], 1, (used >> i) & 1, -1);
    }
    (void)compute(false);
}

bool TYA40DlgFrm::compute(bool report)
{
    takeScreen();
    // Cleared first, so that a failed calculation does not leave the previous answer for
    // GetKsnAnser().
    m_answer.clear();
    const ya40::Formula *f = nullptr;
    for (const ya40::Formula &x : m_formulas) {
        if (x.code == m_code)
            f = &x;
    }
    QString e, text;
    if (!f) {
        e = QStringLiteral("YA40E_NOFORMULA");
    } else if (ya40::answer(*f, m_data, &text, &e)) {
        SetText(kFields, 99402, 1, text);
        SetText(kFields, 99403, 1, f->kind == 1 ? QStringLiteral("（入数）") : QStringLiteral("（数量）"));
        m_answer = text;
        return true;
    }
    SetText(kFields, 99402, 1, QString());
    SetText(kFields, 99403, 1, QString());
    if (report)
        ShowError(e);
    return false;
}

void TYA40DlgFrm::Ctrl_Change(QObject *Sender)
{
    if (m_loading || !generator)
        return;
    long area = 0, kind = 0, item = 0, index = 0;
    if (generator->GetKmkCd(area, kind, item, index, Sender, -1) != 0)
        return;
    if (item == 1089)
        showFormula();
    else
        (void)compute(false);
}

// A value typed shows its answer when the field is left.
void TYA40DlgFrm::Ctrl_Exit(QObject *Sender)
{
    TYSharedDlg::Ctrl_Exit(Sender);
    if (!m_loading)
        (void)compute(false);
}

bool TYA40DlgFrm::Ok_Proc()
{
    return compute(true);
}

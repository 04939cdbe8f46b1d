/*
 * Asks which company name and contact lines a slip prints, working on public fields that the
 * opener sets before the show and reads after OK. The first show fills the name list, then copies
 * the fields to the screen; OK copies the screen back, reads the name lines again and derives
 * iShousaiFlg. The list's entries and m_codes run in parallel, so a list index is turned into a
 * choice code through m_codes and not used as the code itself.
 */
#include "daily/SlipJshDlg.h"

#include "daily/SlipProc.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/THHMgr.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace
{
constexpr long kName = 1, kChecks = 3, kJshButtons = 4;
}

TSlipJshDlg::TSlipJshDlg(QWidget *owner, TSlipProc *proc, const QString &screen)
    : TScreenDlg(owner, QStringLiteral("会社情報の印刷"))
    , m_proc(proc)
    , m_screen(screen)
{
    setObjectName(screen + QStringLiteral("DlgFrm"));
    // Its keys do nothing only with Shift.
    m_keysOffWith = Qt::ShiftModifier;
}

TSlipJshDlg::~TSlipJshDlg() = default;

void TSlipJshDlg::FormShow()
{
    TScreenDlg::FormShow();
    if (m_shown)
        return;
    m_shown = true;
    if (!BuildScreen(m_screen))
        return;
    GrowFor(kJshButtons, 99003);
    // The list must be filled first, because ExchangeGamen looks the stored choice up in m_codes.
    MakeJshNmList();
    ExchangeGamen(0);
    Focus(kName, 3191);
}

void TSlipJshDlg::MakeJshNmList()
{
    StCMP cmp;
    if (!m_proc || !m_proc->GetCmpData(cmp)) {
        ShowMsg(QStringLiteral("0000E_CANT_READ_USERINFO"));
        return;
    }
    auto *c = qobject_cast<QComboBox *>(Ctrl(kName, 3191));
    if (!c)
        return;
    // Signals stay blocked while the list is rebuilt, so that passing selections trigger no
    // handlers.
    const QSignalBlocker quiet(c);
    c->clear();
    m_codes.clear();
    c->addItem(cmp.cKshNm1Jo.trimmed());
    m_codes << 0;
    if (!cmp.cKshNm2Jo.trimmed().isEmpty()) {
        c->addItem(cmp.cKshNm2Jo.trimmed());
        m_codes << 1;
    }
    c->addItem(QStringLiteral("印刷しない"));
    // With a blank second pair the entries are the codes 0 and 2, so index 1 then means code 2.
    m_codes << 2;
}

void TSlipJshDlg::ExchangeGamen(int direction)
{
    auto *c = qobject_cast<QComboBox *>(Ctrl(kName, 3191));
    if (direction == 0) {
        if (c) {
            const QSignalBlocker quiet(c);
            // A stored code that is not offered gives index -1, which leaves the list without a
            // selection.
            c->setCurrentIndex(int(m_codes.indexOf(iJshNmIdx)));
        }
        SetChecked(kChecks, 3007, iPrnTel != 0);
        SetChecked(kChecks, 3008, iPrnFax != 0);
        SetChecked(kChecks, 1010, iPrnTntshNm != 0);
        return;
    }
    if (c) {
        const int index = c->currentIndex();
        // Without a valid selection the code given by the opener is kept.
        iJshNmIdx = int16_t(index >= 0 && index < m_codes.size() ? m_codes.at(index) : iJshNmIdx);
        StCMP cmp;
        // The name lines as the own-company record holds them now.
        if (iJshNmIdx < 2 && m_proc && !m_proc->GetCmpData(cmp))
            ShowMsg(QStringLiteral("0000E_CANT_READ_USERINFO"));
        if (iJshNmIdx == 0) {
            cJshNmU = cmp.cKshNm1Jo.trimmed();
            cJshNmD = cmp.cKshNm1Ge.trimmed();
        } else if (iJshNmIdx == 1) {
            cJshNmU = cmp.cKshNm2Jo.trimmed();
            cJshNmD = cmp.cKshNm2Ge.trimmed();
        } else if (iJshNmIdx == 2) {
            cJshNmU.clear();
            cJshNmD.clear();
        }
    }
    // A field whose check box is not on the screen keeps the opener's value.
    if (Has(kChecks, 3007, 0))
        iPrnTel = Flag(kChecks, 3007);
    if (Has(kChecks, 3008, 0))
        iPrnFax = Flag(kChecks, 3008);
    if (Has(kChecks, 1010, 0))
        iPrnTntshNm = Flag(kChecks, 1010);
}

void TSlipJshDlg::Ok()
{
    ExchangeGamen(1);
    // Code 2 with all three flags 0 gives 0; code 2 with iPrnFax 1 gives 1.
    iShousaiFlg = (iJshNmIdx != 2 || iPrnTel == 1 || iPrnFax == 1 || iPrnTntshNm == 1) ? 1 : 0;
    Finish(mrOk);
}

void TSlipJshDlg::Cancel()
{
    if (ListOpen(Ctrl(kName, 3191)))
        return;
    Finish(mrCancel);
}

void TSlipJshDlg::Help()
{
    THHMgr *h = THHMgr::Instance();
    (void)h->Initiate();
    (void)h->OpenTopicEx(QStringLiteral("::/YA/YAC0.htm"));
}

void TSlipJshDlg::Ctrl_Click(QObject *Sender)
{
    (void)StdButtonClick(Sender, kJshButtons, 99001, 99002, 99003);
}

void TSlipJshDlg::Ctrl_KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)
{
    // Enter on a button acts as a click, and the key is used up only when StdButtonClick took it;
    // Shift+Enter passes through.
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && !(Shift & Qt::ShiftModifier)
        && StdButtonClick(Sender, kJshButtons, 99001, 99002, 99003))
        Key = 0;
}

void TSlipJshDlg::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    StdKeys(key, shift, { { kName, 3191 } });
}

/*
 * Copies one saved slip to a list of customers. The model comes from m_edp when the dialog loads,
 * or from the typed number when that field is left or OK is pressed; showModel keeps the text
 * beside it in step. Customer codes are normalised as cells are left and again when the list is
 * collected. Ok_Proc then asks once and hands model, date and codes to yc20::run, whose outcome
 * stays in m_result.
 */
#include "platform/dialogs/TYC20DlgFrm.h"

#include "base/CDecimal.h"
#include "platform/dialogs/TRefKen1.h"
#include "platform/managers/SlipCodes.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/screen/DTPickerEx.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"
#include "platform/text/CConv.h"
#include "platform/text/CConvYmd.h"
#include "platform/win/WinMessages.h"


namespace
{

constexpr long kYC20Grid = 1041;
constexpr int kRefCustomer = 6;


} // namespace

TYC20DlgFrm::TYC20DlgFrm(QWidget *owner)
    : TYSharedDlg(owner, QStringLiteral("YC20"))
{
}

TYC20DlgFrm::~TYC20DlgFrm() = default;

TTGrid *TYC20DlgFrm::CustomerGrid() const
{
    return GridOf(kYC20Grid);
}

// Reads the grid directly and formats each code again, so a row counts even if takeCustomer has
// not run for it. A code that cannot be formatted is kept as typed rather than dropped, and a code
// entered twice appears twice.
QStringList TYC20DlgFrm::Customers() const
{
    QStringList out;
    TTGrid *g = CustomerGrid();
    if (!g)
        return out;
    g->SelectPart(0);
    const long rows = g->GetIntegerProp(22);
    for (long r = 0; r < rows; ++r) {
        const QString typed = g->Get_CellText(r, 0).trimmed();
        QString code = typed;
        if (!typed.isEmpty() && !slipcode::format(13, typed, &code))
            code = typed;
        if (!code.isEmpty())
            out << code;
    }
    return out;
}

// With a slip handed over the model is already known, so typing starts in the customer list;
// otherwise it starts at the model's number.
QWidget *TYC20DlgFrm::FirstControl() const
{
    return m_edp > 0 ? static_cast<QWidget *>(CustomerGrid()) : Control(kFields, 20001, 1);
}

void TYC20DlgFrm::LoadParameters()
{
    if (auto *d = qobject_cast<TDTPickerEx *>(Control(kFields, 20002, 1)))
        d->SetDateByValue(CConvYmd::GetNowDate());
    if (TTGrid *g = CustomerGrid()) {
        g->SelectPart(0);
        g->ClearContents();
        // Every line takes a code; blank lines are passed over.
        g->SetIntegerProp(22, kMaxCustomers);
    }
    if (m_edp > 0) {
        QString e;
        if (!yc20::readModel(m_edp, QString(), &m_model, &e))
            ShowError(e);
        SetText(kFields, 20001, 1, m_model.number);
    }
    showModel();
}

// The model's date, customer, lines and total beside its number.
void TYC20DlgFrm::showModel()
{
    // An EDP number of 0 means no model; both texts are then blanked so that nothing of an earlier
    // slip stays visible.
    const bool ok = m_model.edp != 0;
    SetText(kFields, 99501, 1,
        ok ? QStringLiteral("%1  %2").arg(CConvYmd::ToSlashText(m_model.date), m_model.customerName) : QString());
    SetText(kFields, 99502, 1,
        ok ? QStringLiteral("明細 %1行  合計 %2円")
                 .arg(m_model.lines)
                 .arg(CConv::CommaStr(_CDecimal(m_model.total), 0))
           : QString());
}

// Makes m_model match the number in the field and tells whether there is a model. An empty number
// gives false without a message.
bool TYC20DlgFrm::loadModel()
{
    const QString number = Text(kFields, 20001, 1).trimmed();
    // The same number is not read twice, so leaving the field and then pressing F12 costs one
    // read.
    if (m_model.edp && number == m_model.number)
        return true;
    QString e;
    // The old model is dropped before reading and again after a failure, so neither the previous
    // slip nor a partly filled one can be used for the run.
    m_model = yc20::Model();
    const bool ok = !number.isEmpty() && yc20::readModel(0, number, &m_model, &e);
    if (!ok)
        m_model = yc20::Model();
    showModel();
    if (!ok && !number.isEmpty())
        ShowError(e);
    return ok;
}

void TYC20DlgFrm::Ctrl_Exit(QObject *Sender)
{
    TYSharedDlg::Ctrl_Exit(Sender);
    long area = 0, kind = 0, item = 0, index = 0;
    // Asks the generator which item the sender belongs to; only leaving the model number field
    // triggers a read.
    if (!generator || generator->GetKmkCd(area, kind, item, index, Sender, -1) != 0)
        return;
    if (item == 20001 && area == kFields)
        (void)loadModel();
}

void TYC20DlgFrm::takeCustomer(long row)
{
    TTGrid *g = CustomerGrid();
    if (!g || row < 0)
        return;
    g->SelectPart(0);
    const QString typed = g->Get_CellText(row, 0).trimmed();
    QString code = typed;
    if (!typed.isEmpty() && !slipcode::format(13, typed, &code))
        code = typed;
    // Compared with the untrimmed cell, so surrounding blanks are removed too, and a cell that is
    // already right is not rewritten.
    if (code != g->Get_CellText(row, 0))
        g->Set_CellText(row, 0, code);
    // CodeName gives an empty text for a blank or unknown code, which clears the name left from
    // the code before.
    g->Set_CellText(row, 1, CodeName(kRefCustomer, code));
}

void TYC20DlgFrm::TGrid_CellEscape(QObject *Sender, long Row, long Col, long, long)
{
    if (Sender == CustomerGrid() && Col == 0)
        takeCustomer(Row);
}

void TYC20DlgFrm::Ctrl_KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)
{
    TTGrid *g = CustomerGrid();
    // Keys may come from a cell's editor, which is a child of the grid, so descendants are
    // accepted as well as the grid itself.
    if (!g || (Sender != g && !g->isAncestorOf(qobject_cast<QWidget *>(Sender))))
        return;
    const long row = g->GetIntegerProp(19);
    if (Key == Qt::Key_F4 && Shift == Qt::ShiftModifier) {
        // Shift+F4: the line goes, the ones below move up.
        Key = 0;
        g->SelectPart(0);
        g->RemoveRow(row);
    } else if (Key == Qt::Key_Space && !Shift && g->GetIntegerProp(20) == 0) {
        // Space opens the customer list only in the code column (property 20 is the current
        // column, 19 the current row). Setting Key to 0 marks it as handled.
        Key = 0;
        TRefKen1 ref(this);
        ref.iRefKind = kRefCustomer;
        g->SelectPart(0);
        ref.cStartText = g->Get_CellText(row, 0).trimmed();
        BeginModal();
        const int r = ref.ShowModal();
        EndModal();
        if (r == 1) {
            g->Set_CellText(row, 0, ref.cSelectedCode);
            // A chosen code takes the same path as a typed one, which also fills in the name.
            takeCustomer(row);
        }
    }
}

bool TYC20DlgFrm::Ok_Proc()
{
    if (!loadModel()) {
        if (m_model.edp == 0)
            ShowError(QStringLiteral("YC20E_MODEL"));
        return false;
    }
    const QStringList customers = Customers();
    int date = 0;
    if (auto *d = qobject_cast<TDTPickerEx *>(Control(kFields, 20002, 1)))
        date = d->GetDateByValue();
    const int a = TMsgMgr::Instance()->DispMsg(
        win::RegisterWindow(this), QStringLiteral("YC20N_CONFIRM"), { QString::number(customers.size()) });
    // 6 (Yes) and 1 (OK) both start the run, whichever buttons the message has; other answers
    // return to the dialog with the entries kept.
    if (a != 6 && a != 1)
        return false;
    QString e;
    // Cleared before each run, so LastResult does not mix in an earlier attempt.
    m_result = yc20::Result();
    if (!yc20::run(m_model.edp, date, customers, &m_result, &e)) {
        if (e.startsWith(QLatin1String("YC20E_"))) {
            ShowError(e, { m_result.failedCustomer });
        } else {
            // The business object's refusal: whose slip it was, then why.
            if (!m_result.failedCustomer.isEmpty())
                ShowError(QStringLiteral("YC20E_REFUSED"), { m_result.failedCustomer });
            ShowError(e);
        }
        return false;
    }
    return true;
}

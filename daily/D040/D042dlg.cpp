#include "daily/D040/D042dlg.h"

#include "base/Cp932.h"
#include "daily/D040/D040prn.h"
#include "daily/D040/D040prnjkn.h"
#include "daily/D040/D040proc.h"
#include "daily/D040/D043dlg.h"
#include "daily/D040/D044dlg.h"
#include "platform/managers/TAutoTaskforFdk.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TConditionKeeper.h"
#include "platform/managers/THHMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/print/PrinterPicture.h"
#include "platform/print/TPipe.h"
#include "platform/print/TPrtHelper.h"
#include "platform/print/TYC33DlgFrm.h"
#include "platform/screen/DTPickerEx.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinRecords.h"
#include "daily/DailyLog.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QKeyEvent>
#include <QTimer>

namespace
{
constexpr long kTop = 1, kForm = 2, kContent = 4, kUnified = 5, kBill = 6, kPrinter = 7, kButtons = 8;
const QString kFunc = QStringLiteral("D040");

struct CheckItem {
    long section, item, index;
    uint8_t StD040PrntJkn::*field;
};
const CheckItem kChecks[] = {
    { kContent, 1013, 0, &StD040PrntJkn::shhnCd },
    { kContent, 13009, 0, &StD040PrntJkn::tkskTntsh },
    { kContent, 20001, 0, &StD040PrntJkn::dnpyNo },
    { kContent, 20061, 0, &StD040PrntJkn::jshInfo },
    { kContent, 20063, 0, &StD040PrntJkn::taxZero },
    { kContent, 20064, 0, &StD040PrntJkn::hssskNhnsh },
    { kContent, 20065, 0, &StD040PrntJkn::nhnshKngk },
    { kContent, 20066, 0, &StD040PrntJkn::hssskBpn },
    { kContent, 20067, 0, &StD040PrntJkn::hssskRangai },
    { kContent, 20074, 0, &StD040PrntJkn::bpnTkskRight },
    { kContent, 20075, 0, &StD040PrntJkn::tnkZero },
    { kContent, 20100, 0, &StD040PrntJkn::skyRyoshusho },
    { kContent, 20108, 0, &StD040PrntJkn::ryoshuHikae },
    { kUnified, 20099, 0, &StD040PrntJkn::hssskTouitsu },
    { kUnified, 20101, 0, &StD040PrntJkn::znkTaxMeisai },
    { kBill, 70110, 1, &StD040PrntJkn::kshKotei },
    { kPrinter, 20102, 0, &StD040PrntJkn::hssZumiMark },
};
struct ListItem {
    long section, item;
    int16_t StD040PrntJkn::*field;
};
const ListItem kLists[] = {
    { kContent, 20062, &StD040PrntJkn::bikouIndex },
    { kUnified, 20098, &StD040PrntJkn::sryHsIndex },
    { kBill, 20068, &StD040PrntJkn::skyDayIndex },
    { kBill, 20069, &StD040PrntJkn::tkyIndex },
};

// Payment slips through an agency (OCR or barcode) are printed on their own paper, never to PDF.
bool isAgencyPayment(const prtform::Form &f)
{
    return f.slip.payment == u"agency" || f.slip.payment == u"barcode";
}

void setBold(QWidget *w, bool bold)
{
    if (!w)
        return;
    QFont font = w->font();
    font.setBold(bold);
    w->setFont(font);
}
} // namespace

TD042DlgFrm::TD042DlgFrm(QWidget *owner, TD040Proc *proc, TD040Prn *prn, TPrtHelper *helper)
    : TD04xDlg(owner, QStringLiteral("印刷"))
    , m_proc(proc)
    , m_prn(prn)
    , m_helper(helper)
    , m_pipe(std::make_unique<TPipe>())
{
    setObjectName(QStringLiteral("D042DlgFrm"));
    resize(720, 560);
    m_pipe->OnEndOfSetParams = [this](TPipe *, short result) { OnEndofSetParams(result); };
}

TD042DlgFrm::~TD042DlgFrm() = default;

QString TD042DlgFrm::form() const
{
    return m_info ? m_info->cYoshikiCd.trimmed() : QString();
}

int TD042DlgFrm::autoOutput() const
{
    return TAutoTaskforFdk::Inst()->Info().OutputKind;
}

void TD042DlgFrm::FormShow()
{
    TD04xDlg::FormShow();
    if (m_shown || !m_rec || !m_info)
        return;
    m_shown = true;
    if (!BuildScreen(QStringLiteral("D042")))
        return;
    m_pipe->SetEnabled(false);
    m_cancelRec = std::make_unique<StD040PrntJkn>(*m_rec);
    m_cancelInfo = std::make_unique<tagStREPORTINFO>(*m_info);
    printerpicture::Attach(Ctrl(kTop, 70000, 1));
    if (QWidget *hidden = Ctrl(kPrinter, 20102, 0))
        hidden->setVisible(false);
    GrowFor(kButtons, 99007);
    readYoshikiList();
    ReadJknNameList();
    TransferJkn(false);
    if (m_auto)
        startAuto();
    SetEnableState();
    firstFocus();
}

void TD042DlgFrm::readYoshikiList()
{
    auto *c = qobject_cast<QComboBox *>(Ctrl(kForm, 1175));
    if (!c)
        return;
    m_list.clear();
    long count = 0;
    if (!m_helper->GetReportsInfoList(kFunc, count, m_list, -1, 0) || m_list.isEmpty()) {
        m_list.clear();
        m_hasList = false;
        ShowMsg(QStringLiteral("D040E_NO_YOSHIKI"));
        return;
    }
    m_hasList = true;
    const QSignalBlocker quiet(c);
    c->clear();
    for (const tagStREPORTINFO &r : std::as_const(m_list))
        c->addItem(r.cYoshikiNm);
}

bool TD042DlgFrm::prepare(const tagStREPORTINFO &r)
{
    return m_helper->MakeIniFile(r.lYoshikiNo) && m_helper->SetProperties(r.cYoshikiNm, r.cText2, r.cText1);
}

bool TD042DlgFrm::SelectYoshiki(int index)
{
    if (!m_hasList || index < 0 || index >= m_list.size() || !m_info)
        return false;
    *m_info = m_list.at(index);
    // Callers go on with the form chosen; a print engine that refuses it is logged here.
    if (!prepare(*m_info)) {
        qCWarning(lcDaily) << "D042: print form not prepared:" << m_info->lYoshikiNo;
        return false;
    }
    SetText(kPrinter, 1179, GetPrinterName(false));
    return true;
}

QString TD042DlgFrm::GetPrinterName(bool prep)
{
    if (prep && (!m_info || !prepare(*m_info)))
        return QString();
    QString text, printer;
    if (!m_helper->GetTypeAndPrinter(0, text, printer))
        return QString();
    return printer.trimmed();
}

void TD042DlgFrm::TransferJkn(bool toRecord)
{
    if (!m_rec || !m_gen)
        return;
    StD040PrntJkn &r = *m_rec;
    auto *picker = qobject_cast<TDTPickerEx *>(Ctrl(kBill, 2008));
    if (toRecord) {
        r.genzaiGamen = Flag(kTop, 20103);
        r.jknNm = cp932::cut(Text(kTop, 70053).trimmed(), 50);
        if (Has(kForm, 1175))
            (void)SelectYoshiki(ListIndex(kForm, 1175));
        for (const CheckItem &c : kChecks)
            if (Has(c.section, c.item, c.index))
                r.*c.field = Flag(c.section, c.item, c.index);
        for (const ListItem &l : kLists)
            if (Has(l.section, l.item))
                r.*l.field = int16_t(ListValue(l.section, l.item));
        if (picker)
            r.ninniSkyDay = picker->GetDateByValue();
        if (Has(kBill, 20013))
            r.ninniTky = cp932::cut(Text(kBill, 20013).trimmed(), 30);
        return;
    }
    SetChecked(kTop, 20103, r.genzaiGamen != 0);
    // The name: selected when it is one of the saved names.
    if (auto *names = qobject_cast<QComboBox *>(Ctrl(kTop, 70053))) {
        const QString typed = names->currentText().trimmed();
        int found = -1;
        for (int i = 0; i < names->count() && found < 0; ++i)
            if (!typed.isEmpty() && names->itemText(i).trimmed() == typed)
                found = i;
        const QSignalBlocker quiet(names);
        names->setCurrentIndex(found);
        m_nameIndex = int16_t(found);
        if (found < 0)
            names->setEditText(r.jknNm);
    }
    if (m_hasList) {
        const int32_t number = m_info->lYoshikiNo;
        int chosen = -1;
        for (int i = 0; i < m_list.size() && chosen < 0; ++i)
            if (SelectYoshiki(i) && m_list.at(i).lYoshikiNo == number)
                chosen = i;
        if (chosen < 0) {
            chosen = 0;
            (void)SelectYoshiki(0);
        }
        SetListIndex(kForm, 1175, chosen);
    }
    for (const CheckItem &c : kChecks)
        SetChecked(c.section, c.item, r.*c.field != 0, c.index);
    for (const ListItem &l : kLists)
        SetListValue(l.section, l.item, r.*l.field);
    if (picker)
        picker->SetDateByValue(r.ninniSkyDay);
    SetText(kBill, 20013, r.ninniTky);
}

void TD042DlgFrm::firstFocus()
{
    if (IsEnabled(kTop, 20103, 0))
        Focus(kTop, 20103, 0);
    else
        Focus(kTop, 70053);
}

bool TD042DlgFrm::isSavedName(const QString &name)
{
    if (name.isEmpty())
        return false;
    QString n, err;
    (void)m_proc->ReadPrintJknList(n, err, true);
    bool found = false;
    while (!found && m_proc->ReadPrintJknList(n, err, false))
        found = n.trimmed() == name;
    (void)m_proc->ReadPrintJknList(n, err, true);
    return found;
}

void TD042DlgFrm::SetEnableState()
{
    if (!m_gen || !m_info)
        return;
    const prtform::Form &f = m_layout.Get(form());
    const QString &style = f.slip.style;
    const int n = m_info->lYoshikiNo / 10000;
    const bool noPay = style != u"pay";
    const bool unified = style == u"unified";
    const bool delivery = style == u"A" || style == u"B" || style == u"C" || style == u"D";
    Enable(kTop, 20103, m_curDnpy != -1);
    Enable(kForm, 99008, !f.slip.payment.isEmpty());
    setBold(Ctrl(kForm, 99008, 0), m_rec->furikomiFlag == 1);
    if (Has(kContent, 20061, 0)) {
        Enable(kContent, 99007, Checked(kContent, 20061) && noPay);
        setBold(Ctrl(kContent, 99007, 0), m_rec->shosaiFlag == 1);
    }
    for (long item : { 20061L, 20001L, 13009L, 1013L, 20075L })
        Enable(kContent, item, noPay);
    Enable(kBill, 20068, noPay);
    Enable(kBill, 20069, noPay);
    Enable(kContent, 20063, noPay && !unified);
    Enable(kContent, 20062, delivery);
    const bool special = n == 752 || n == 754;
    Enable(kContent, 20074, style == u"D" && !special);
    Enable(kContent, 20066, style == u"D" && !special);
    for (long item : { 20098L, 20099L, 20101L })
        Enable(kUnified, item, unified);
    // The delivery-note choices: a form with a delivery-note part.
    const bool note = f.hasPartKind(QStringLiteral("delivery")) && !special;
    Enable(kContent, 20064, note);
    Enable(kContent, 20065, note);
    Enable(kContent, 20067, !unified && noPay);
    Enable(kContent, 20100, f.hasPartKind(QStringLiteral("receipt")));
    if (Has(kBill, 20068))
        Enable(kBill, 2008, ListValue(kBill, 20068) == 2 && noPay);
    if (Has(kBill, 20069))
        Enable(kBill, 20013, ListValue(kBill, 20069) == 2 && noPay);
    Enable(kBill, 70110, !unified && noPay && !f.slip.stub);
    // Preview and PDF need no printer; print without one says how to set it up.
    for (long item : { 99001L, 99002L })
        Enable(kButtons, item, true);
    const bool pay = isAgencyPayment(f);
    Enable(kButtons, 99009, !pay);
    if (pay)
        m_furikomiForm = true;
    const QString name = Text(kTop, 70053).trimmed();
    Enable(kButtons, 99004, !name.isEmpty());
    Enable(kButtons, 99005, isSavedName(name));
    Enable(kContent, 20108, f.slip.stub);
    if (f.slip.stub)
        for (long item : { 1013L, 13009L, 20075L, 20067L, 20062L })
            Enable(kContent, item, false);
    if (m_auto)
        for (long item : { 99001L, 99002L, 99009L })
            Enable(kButtons, item, false);
}

// ------------------------------------------------------------------ outputs

void TD042DlgFrm::Print()
{
    if (!IsEnabled(kButtons, 99001, 0) && !(m_auto && autoOutput() != 1))
        return;
    TransferJkn(true);
    if (!m_info || !m_helper->CanPrint(m_info->lYoshikiNo)) {
        ShowMsg(QStringLiteral("0000E_SELECT_PRINTER"));
        return;
    }
    m_mode = 1;
    Finish(mrOk);
}

void TD042DlgFrm::Preview()
{
    if (!IsEnabled(kButtons, 99002, 0))
        return;
    TransferJkn(true);
    m_mode = 2;
    Finish(mrOk);
}

void TD042DlgFrm::ExportPdf()
{
    const bool payForm = isAgencyPayment(m_layout.Get(form()));
    if (!IsEnabled(kButtons, 99009, 0) && !(m_auto && !payForm && autoOutput() != 1))
        return;
    TransferJkn(true);
    m_mode = 3;
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    QString file;
    if (!m_rec->jshNm1.isEmpty()) {
        QString formName;
        if (auto *c = qobject_cast<QComboBox *>(Ctrl(kForm, 1175)))
            formName = c->currentText();
        file = TYC33DlgFrm::SafeFileName(
            m_rec->jshNm1 + QLatin1Char('-') + formName + QLatin1Char('(') + today + QLatin1Char(')'));
    }
    TYC33DlgFrm dlg(this);
    dlg.SetFileName(file);
    dlg.SetFunctionCode(kFunc);
    QString err;
    if (m_prn->MakeSplitList(err))
        dlg.SetSplitList(m_prn->SplitList());
    else
        ShowMsg(err);
    if (m_rec->genzaiGamen == 0)
        dlg.SetYoshiki(form(), m_info->lYoshikiNo);
    dlg.SetAutoMode(m_auto);
    m_pdfDlg = &dlg;
    int result = QDialog::Rejected;
    // An unattended run takes the proposed choices when they are complete.
    if (m_auto && !file.isEmpty() && dlg.Accept()) {
        result = QDialog::Accepted;
    } else {
        BeginModal();
        result = dlg.exec();
        EndModal();
    }
    m_pdfDlg = nullptr;
    if (result == QDialog::Accepted) {
        m_pdfFile = dlg.GetFileName();
        m_helper->SetFileNamePDF(m_pdfFile);
        m_helper->SetPassWord(dlg.GetPassWord());
        m_pdfAfter = dlg.GetAfterOutput();
        m_splitFlag = dlg.GetSplitFlag();
        m_split.clear();
        if (m_splitFlag == 1) {
            m_helper->SetSplitPdf(1);
            m_split = dlg.GetSplitList();
        }
        m_send = dlg.GetSendFlag();
        Finish(mrOk);
        return;
    }
    m_mode = 0;
    if (m_auto)
        Finish(mrCancel);
}

void TD042DlgFrm::Cancel()
{
    if (AnyListOpen({ { kTop, 70053 }, { kForm, 1175 }, { kContent, 20062 }, { kUnified, 20098 },
            { kBill, 20068 }, { kBill, 20069 }, { kBill, 20013 } }))
        return;
    Finish(mrCancel);
}

void TD042DlgFrm::Help()
{
    THHMgr::Instance()->OpenTopicEx(QStringLiteral("::/D/D042.htm"));
}

void TD042DlgFrm::modalState(quint32 flags)
{
    const HWND main = win::MainForm();
    if (main == 0)
        return;
    StMODALINFO info;
    info.PrtHelper = m_helper;
    info.hWnd = win::RegisterWindow(this);
    info.Flags = flags;
    SendMessage(main, WM_MODAL_STATE, 0, reinterpret_cast<LPARAM>(&info));
}

void TD042DlgFrm::PrinterSetup()
{
    if (!m_info)
        return;
    m_helper->DetachPipe();
    m_pipe->SetEnabled(true);
    m_helper->ConnectPrtBase(m_pipe.get(), win::RegisterWindow(this));
    m_helper->SetProperties(m_info->cYoshikiNm, m_info->cText2, m_info->cText1);
    m_helper->SetActive();
    m_helper->StartSetParams(0, 0);
    modalState(1);
}

void TD042DlgFrm::OnEndofSetParams(short result)
{
    modalState(2);
    m_helper->DetachPipe();
    m_pipe->SetEnabled(false);
    if (result == 1 && m_info)
        m_helper->SaveIniFile(m_info->lYoshikiNo);
    m_helper->ConnectPrtBase(m_wndPipe, m_wndHandle);
    SetText(kPrinter, 1179, GetPrinterName(true));
    SetEnableState();
}

// ------------------------------------------------------------ option dialogs

void TD042DlgFrm::OpenOptionDlg()
{
    if (!IsEnabled(kContent, 99007, 0))
        return;
    TD043DlgFrm dlg(parentWidget(), m_proc);
    dlg.SetPrntJkn(m_rec);
    dlg.SetReportInfo(m_info);
    (void)ShowModalForm(&dlg);
    SetEnableState();
}

void TD042DlgFrm::OpenFurikomiDlg()
{
    if (!IsEnabled(kForm, 99008, 0))
        return;
    TD044DlgFrm dlg(parentWidget(), m_proc);
    dlg.SetPrntJkn(m_rec);
    const QString &payment = m_layout.Get(form()).slip.payment;
    if (payment == u"agency")
        dlg.SetSlipKind(1);
    else if (payment == u"barcode")
        dlg.SetSlipKind(2);
    (void)ShowModalForm(&dlg);
    SetEnableState();
}

// --------------------------------------------------------- saved conditions

void TD042DlgFrm::ReadJknNameList()
{
    auto *c = qobject_cast<QComboBox *>(Ctrl(kTop, 70053));
    if (!c)
        return;
    const QString text = c->currentText();
    const QSignalBlocker quiet(c);
    c->clear();
    QString name, err;
    (void)m_proc->ReadPrintJknList(name, err, true);
    err.clear();
    while (m_proc->ReadPrintJknList(name, err, false))
        c->addItem(name.trimmed());
    c->setCurrentIndex(-1);
    c->setEditText(text);
    if (err != kReadEofCode)
        ShowMsg(err);
}

void TD042DlgFrm::LoadJkn()
{
    TransferJkn(true);
    StD040PrntJkn &r = *m_rec;
    if (r.jknNm.isEmpty())
        return;
    QByteArray blob;
    QString version, err;
    bool ok = false;
    {
        TConditionKeeper keeper;
        long length = 0;
        ok = keeper.LoadPrntJkn(kFunc, r.jknNm, blob, length, version, err);
    }
    if (ok)
        ok = m_prn->UnpackPrntJkn(blob, err);
    if (!ok) {
        if (!m_typed) {
            ShowMsg(err);
            ReadJknNameList();
            if (auto *c = qobject_cast<QComboBox *>(Ctrl(kTop, 70053))) {
                const QSignalBlocker quiet(c);
                const QString t = c->currentText();
                c->setCurrentIndex(-1);
                c->setEditText(t);
            }
            m_nameIndex = -1;
        }
        return;
    }
    // Payment-slip settings the condition leaves empty come from the company.
    StCMP cmp;
    if (!m_proc->GetCmpData(cmp))
        qCWarning(lcDaily) << "own-company data not read";
    const auto fill = [](QString &field, const QString &v) {
        if (field.trimmed().isEmpty())
            field = v.trimmed();
    };
    fill(r.kaishaCd, cmp.cJshInfoNChr2);
    fill(r.printerMaker, cmp.cJshInfoNChr4);
    fill(r.printerModel, cmp.cJshInfoNChr5);
    if (r.inshiKijun == 0) {
        const _CDecimal &m = cmp.mJshInfoNMny1;
        r.inshiKijun = int32_t(qint64(m.integerPart()) * m.sign());
        if (r.inshiKijun == 0)
            r.inshiKijun = 31500;
    }
    int width = 0, adj = 0;
    TD040Proc::UnpackModule(cmp.iJshInfoNInt6, width, adj); // a width of 0 reads as 16
    if (r.moduleWidth == 0)
        r.moduleWidth = width;
    if (r.moduleAdj == 0)
        r.moduleAdj = adj;
    const QByteArray printer = cp932::encode(cmp.cJshInfoNChr7).leftJustified(46, ' ');
    fill(r.kaizoudo, cp932::decode(printer.mid(0, 20)));
    fill(r.kyushi, cp932::decode(printer.mid(20, 6)));
    fill(r.toner, cp932::decode(printer.mid(26, 20)));
    fill(r.dataId, cmp.cJshInfoNChr8);
    ReadJknNameList();
    AdjustJkn();
    if (auto *c = qobject_cast<QComboBox *>(Ctrl(kTop, 70053))) {
        const QSignalBlocker quiet(c);
        c->setEditText(r.jknNm);
    }
    TransferJkn(false);
}

void TD042DlgFrm::AdjustJkn()
{
    StD040PrntJkn &r = *m_rec;
    StCMP cmp;
    if (!(r.jshNmIndex == 2 && r.kanyushaIndex == 3))
        if (!m_proc->GetCmpData(cmp))
            qCWarning(lcDaily) << "own-company data not read";
    for (int b = 0; b <= 1; ++b) {
        int16_t &index = b == 0 ? r.jshNmIndex : r.kanyushaIndex;
        if (index < b || index > b + 2)
            index = int16_t(b);
        if (index == b + 1 && cmp.cKshNm2Jo.trimmed().isEmpty())
            index = int16_t(b);
        QString l1, l2;
        if (index == b) {
            l1 = cmp.cKshNm1Jo;
            l2 = cmp.cKshNm1Ge;
        } else if (index == b + 1) {
            l1 = cmp.cKshNm2Jo;
            l2 = cmp.cKshNm2Ge;
        } else if (b == 1) {
            l1 = r.kanyushaNm1Free;
            l2 = r.kanyushaNm2Free;
        }
        if (b == 0) {
            r.jshNm1 = l1.trimmed();
            r.jshNm2 = l2.trimmed();
            if (!r.jshNm1.isEmpty())
                r.shosaiFlag = 1;
        } else {
            r.kanyushaNm1Sel = l1.trimmed();
            r.kanyushaNm2Sel = l2.trimmed();
            if (!r.kanyushaNm1Sel.isEmpty() || !r.kanyushaNm2Sel.isEmpty())
                r.furikomiFlag = 1;
        }
    }
    if (r.jshKouzaEDPNo != 0) {
        long edp = r.jshKouzaEDPNo;
        QString err;
        (void)m_proc->ReadJshKouza(0, edp, err);
        err.clear();
        const QString name = m_proc->ReadJshKouza(1, edp, err);
        if (name.isEmpty() && !err.isEmpty()) {
            // The account is gone: the first account of the company, or none.
            (void)m_proc->ReadJshKouza(0, edp, err);
            edp = 0;
            err.clear();
            const QString first = m_proc->ReadJshKouza(1, edp, err);
            r.jshKouzaEDPNo = first.isEmpty() ? 0 : int32_t(edp);
            if (r.jshKouzaEDPNo == 0 && r.jshNmIndex == 2 && !r.postNo && !r.telNo && !r.tntshNm && !r.address
                && !r.faxNo)
                r.shosaiFlag = 0;
        }
        (void)m_proc->ReadJshKouza(0, edp, err);
    }
}

void TD042DlgFrm::SaveJkn()
{
    if (!IsEnabled(kButtons, 99004, 0))
        return;
    TransferJkn(true);
    QString version, err;
    const QByteArray blob = m_prn->PackPrntJkn(version);
    {
        TConditionKeeper keeper;
        if (!keeper.SavePrntJkn(kFunc, m_rec->jknNm, blob, long(blob.size()), version, err, true))
            ShowMsg(err);
    }
    err.clear();
    if (!m_proc->HozonFurikomiInfo(*m_rec, err))
        ShowMsg(err);
    ReadJknNameList();
    TransferJkn(false);
    SetEnableState();
    if (m_auto) {
        StAUTOTASKINFO &task = TAutoTaskforFdk::Inst()->Info();
        task.PrintJknName = Text(kTop, 70053).trimmed();
        task.PrinterName = Text(kPrinter, 1179).trimmed();
        task.ReportName = m_info->cYoshikiNm;
        task.ReportClassCode = m_info->cYoshikiCd;
        task.ReportNo = m_info->lYoshikiNo;
        Finish(mrCancel);
    }
}

void TD042DlgFrm::DeleteJkn()
{
    if (!IsEnabled(kButtons, 99005, 0))
        return;
    if (Ask(QStringLiteral("1000N_PRINT_JOUKEN_DELETE")) != mrOk)
        return;
    TransferJkn(true);
    {
        TConditionKeeper keeper;
        QString err;
        if (!keeper.DeletePrntJkn(kFunc, m_rec->jknNm, err))
            ShowMsg(err);
    }
    ReadJknNameList();
    m_rec->jknNm.clear();
    m_nameIndex = -1;
    if (auto *c = qobject_cast<QComboBox *>(Ctrl(kTop, 70053))) {
        const QSignalBlocker quiet(c);
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    SetEnableState();
    firstFocus();
}

void TD042DlgFrm::nameChanged()
{
    auto *c = qobject_cast<QComboBox *>(Ctrl(kTop, 70053));
    if (!c)
        return;
    const int index = c->findText(c->currentText());
    if (index < 0)
        m_typed = true;
    if (ListOpen(c))
        return;
    if (index >= 0 && index != m_nameIndex) {
        m_typed = false;
        LoadJkn();
    }
    m_nameIndex = int16_t(c->findText(c->currentText()));
}

// ------------------------------------------------------------------ automatic

void TD042DlgFrm::startAuto()
{
    const StAUTOTASKINFO &task = TAutoTaskforFdk::Inst()->Info();
    SetChecked(kTop, 20103, false);
    SetText(kTop, 70053, task.PrintJknName);
    LoadJkn();
    for (int i = 0; i < m_list.size(); ++i) {
        if (m_list.at(i).lYoshikiNo == task.ReportNo) {
            SetListIndex(kForm, 1175, i);
            (void)SelectYoshiki(i);
            break;
        }
    }
    // Decided from the chosen form now, before the enable rules run.
    const bool payForm = isAgencyPayment(m_layout.Get(form()));
    const auto post = [this](int key) {
        QTimer::singleShot(0, this, [this, key] {
            int k = key;
            FormKeyDown(k, Qt::NoModifier);
        });
    };
    if (task.OutputKind == 2) {
        post(Qt::Key_F12);
    } else if (task.OutputKind == 3) {
        if (payForm)
            post(Qt::Key_Escape);
        else
            post(Qt::Key_F8);
    }
}

// ------------------------------------------------------------------ events

void TD042DlgFrm::Form_CloseQuery(QObject *, bool &CanClose)
{
    CanClose = true;
    if (ModalResult() != mrOk && m_cancelRec && m_rec && m_info) {
        *m_rec = *m_cancelRec;
        *m_info = *m_cancelInfo;
    }
}

void TD042DlgFrm::Ctrl_Click(QObject *Sender)
{
    long section = 0;
    const long item = ItemOf(Sender, &section);
    switch (item) {
    case 0:
        return;
    case 99001:
        Print();
        return;
    case 99002:
        Preview();
        return;
    case 99009:
        ExportPdf();
        return;
    case 99003:
        PrinterSetup();
        return;
    case 99004:
        SaveJkn();
        return;
    case 99005:
        DeleteJkn();
        return;
    case 99006:
        Cancel();
        return;
    case 99007:
        if (section == kButtons)
            Help();
        else
            OpenOptionDlg();
        return;
    case 99008:
        OpenFurikomiDlg();
        return;
    case 20061:
    case 20064:
        SetEnableState();
        return;
    default:
        return;
    }
}

void TD042DlgFrm::Ctrl_Change(QObject *Sender)
{
    const long item = ItemOf(Sender);
    if (item == 0)
        return;
    auto *w = qobject_cast<QWidget *>(Sender);
    if (item == 1175) {
        if (ListOpen(w))
            return;
        if (!SelectYoshiki(ListIndex(kForm, 1175)))
            return;
    } else if (item == 20068 && ListOpen(w)) {
        return;
    } else if (item == 70053) {
        nameChanged();
    }
    SetEnableState();
}

void TD042DlgFrm::ZelComboBox_CloseUp(QObject *Sender)
{
    Ctrl_Change(Sender);
}

void TD042DlgFrm::Ctrl_KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers)
{
    if (Key != Qt::Key_Return && Key != Qt::Key_Enter && Key != Qt::Key_Escape)
        return;
    auto *w = qobject_cast<QWidget *>(Sender);
    if (!ListOpen(w))
        return;
    switch (ItemOf(Sender)) {
    case 1175:
        if (SelectYoshiki(ListIndex(kForm, 1175)))
            SetEnableState();
        break;
    case 20068:
        SetEnableState();
        break;
    case 70053:
        LoadJkn();
        m_typed = false;
        SetEnableState();
        break;
    default:
        break;
    }
}

void TD042DlgFrm::Ctrl_Exit(QObject *Sender)
{
    if (ItemOf(Sender) != 70053)
        return;
    if (IsEnabled(kButtons, 99005, 0) && m_typed) {
        LoadJkn();
        m_typed = false;
        SetEnableState();
    }
}

void TD042DlgFrm::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    StdKeys(key, shift,
        { { kTop, 70053 }, { kForm, 1175 }, { kContent, 20062 }, { kUnified, 20098 }, { kBill, 20068 },
            { kBill, 20069 }, { kBill, 20013 } });
    if (key == 0 || (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        return;
    const struct {
        int key;
        void (TD042DlgFrm::*command)();
    } keys[] = { { Qt::Key_F3, &TD042DlgFrm::SaveJkn }, { Qt::Key_F4, &TD042DlgFrm::DeleteJkn },
        { Qt::Key_F6, &TD042DlgFrm::PrinterSetup }, { Qt::Key_F7, &TD042DlgFrm::Preview },
        { Qt::Key_F8, &TD042DlgFrm::ExportPdf } };
    for (const auto &k : keys) {
        if (k.key == key) {
            key = 0;
            (this->*k.command)();
            return;
        }
    }
}

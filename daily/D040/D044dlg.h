#pragma once
// TD044DlgFrm: what the payment slips print (screen "D044", or "D045" for
// the OCR and barcode forms): the own-company block (subscriber names,
// prefecture, transfer account, private-print approval number), the print
// switches, the message lines and the deadline switch; for kinds 1 and 2
// also the deadline choice, the company identification code, the printer
// details, the honorific of the collection data, the data ID and the
// hidden-address lines, and for kind 2 the revenue-stamp and barcode-module
// dialog. It edits the caller's print conditions in place: OK (F12) checks
// and keeps the edits, Cancel (Esc) and the close box give the record back
// as it was on show. Nothing is written to the database here.

#include "daily/SlipPrintDlg.h"

struct StD040PrntJkn;
class TD040Proc;

class TD044DlgFrm : public TScreenDlg
{
    Q_OBJECT

public:
    TD044DlgFrm(QWidget *owner, TD040Proc *proc);
    ~TD044DlgFrm() override;

    void SetPrntJkn(StD040PrntJkn *rec) { m_rec = rec; }
    // 0 the other forms, 1 the OCR forms, 2 the barcode forms.
    void SetSlipKind(int16_t kind) { m_kind = kind; }
    int16_t SlipKind() const { return m_kind; }
    // The screens, help topic and message codes of the printing function
    // that opens the dialog (the sales slip's by default).
    void SetScreens(const SlipPrintItems &items) { m_screens = items; }

    void Ok() override;
    void Cancel() override;
    void Help() override;
    void OpenInshiDlg();

    void Ctrl_Click(QObject *Sender) override;
    void Ctrl_Change(QObject *Sender) override;
    void Ctrl_Exit(QObject *Sender) override;
    void Ctrl_KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift) override;
    void ZelComboBox_CloseUp(QObject *Sender) override;
    void Form_CloseQuery(QObject *Sender, bool &CanClose) override;

protected:
    void FormShow() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

private:
    bool collection() const { return m_kind == 1 || m_kind == 2; }
    void prepareLists();
    void toControls();
    void toRecord();
    void fillNames(long value);
    void setEnabledStates();
    QString proposeDataId();
    // The data-ID check of OK: the message that refuses (empty: accepted).
    QString checkDataId(bool &shown);
    // A message code of the printing function ("E_EMPTY_DATAID" -> "D040E_EMPTY_DATAID").
    QString msg(const char *code) const { return m_screens.messages + QLatin1String(code); }

    TD040Proc *m_proc;
    StD040PrntJkn *m_rec = nullptr;
    int16_t m_kind = 0;
    SlipPrintItems m_screens;
    std::unique_ptr<StD040PrntJkn> m_cancelCopy;
};

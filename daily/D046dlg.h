#pragma once
// TD046DlgFrm: the revenue-stamp threshold and the barcode module width and
// adjustment of the barcode payment slips (screen "D046").
//
// The opener sets InshiKin, ModuleWidth and ModuleAdj, shows the dialog and
// reads them back only after OK (F12); Cancel (Esc) and the close box leave
// them as given. OK refuses an empty threshold ("D040E_NOT_INSHI_KIN") and an
// empty width ("D040E_NOT_MODULE_WIDTH"), in that order.

#include "base/CDecimal.h"
#include "daily/ScreenDlg.h"

class TD046DlgFrm : public TScreenDlg
{
    Q_OBJECT

public:
    explicit TD046DlgFrm(QWidget *owner = nullptr);
    ~TD046DlgFrm() override;

    int32_t InshiKin = 0;
    _CDecimal ModuleWidth;
    int32_t ModuleAdj = 0;

    void Ok() override;
    void Cancel() override;

    void Ctrl_Click(QObject *Sender) override;
    void Ctrl_Exit(QObject *) override { }

protected:
    void FormShow() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
};

#pragma once
// TYSharedDlg: what the shared dialogs of the slip windows have in common.
//
// Each shared dialog is a screen definition (resources/screens/<code>.json)
// built by the screen generator when the dialog is made, plus its logic. The
// buttons of a screen are items of area kButtons: 99001 OK (F12), 99002
// キャンセル (Esc), 99003 ヘルプ (F1); a dialog may add its own (F5 ...) through
// FuncBtnTbl. Esc first closes an open drop-down list.
//
// Modal result: 1 when confirmed (Ok_Proc answered true), 2 otherwise. Unlike
// the base dialog, closing only hides the dialog: the caller reads the
// results after ShowModal and frees the dialog itself.

#include "platform/screen/YBaseDlgFrm.h"

#include <QString>

class TTGrid;

class TYSharedDlg : public TYBaseDlgFrm
{
    Q_OBJECT

public:
    static constexpr long kFields = 3;  // area of the dialog's fields
    static constexpr long kButtons = 9; // area of the OK / cancel / help buttons

    // Builds the screen of the code; Built() tells whether it could.
    TYSharedDlg(QWidget *owner, const QString &screenCode);
    ~TYSharedDlg() override;

    bool Built() const { return m_built; }
    QString ScreenCode() const { return m_code; }

    // Confirms as OK (F12) does: true and the dialog closes with 1 when the
    // input passes; false keeps it open (the reason shown on its message line).
    bool Confirm();
    // Closes with 2.
    void Cancel();
    // Fills the screen from the parameters (once; showing the dialog does it).
    void Prepare();

    // The control of an item (null when the screen has none).
    QWidget *Control(long area, long item, long index) const;
    QString Text(long area, long item, long index, long row = -1) const;
    void SetText(long area, long item, long index, const QString &text, long row = -1);
    // The grid of a column item (area 1).
    TTGrid *GridOf(long item) const;
    // A read-only list: one row per entry, texts by column; offers max(1, n) rows.
    static void FillGrid(TTGrid *grid, const QList<QStringList> &rows);
    // The current row of a list grid, -1 when the list is empty.
    static long GridRow(const TTGrid *grid, long count);
    // The reference list of a kind (reflookup kinds) for a code field: the
    // chosen code goes into the field. True when one was chosen.
    // option: the item code of kinds 3 and 4.
    bool BrowseCode(long area, long item, long index, int refKind, int option = 0);
    // The name of a code of a reference kind; empty when there is none.
    static QString CodeName(int refKind, const QString &code, int option = 0);
    // The code (or text) of the last message the dialog showed.
    QString LastMessage() const { return m_message; }

    void Form_Close(QObject *Sender, TCloseAction &Action) override;
    void F1_Proc() override;
    void F12_Proc() override;
    void Esc_Proc() override;

protected:
    // The checks and results of OK; false keeps the dialog open.
    virtual bool Ok_Proc() = 0;
    // Fills the screen from the parameters, once, when first shown.
    virtual void LoadParameters() { }
    // The control that has the focus first.
    virtual QWidget *FirstControl() const { return nullptr; }
    QString HelpTopic() const;

    void FormShow() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

    // Shows a message of the catalogue (or an error text of a logic object)
    // through the message component, owned by the dialog.
    void ShowError(const QString &codeOrText, const QStringList &params = {});

private:
    QString m_code;
    QString m_message;
    bool m_built = false;
    bool m_loaded = false;
};

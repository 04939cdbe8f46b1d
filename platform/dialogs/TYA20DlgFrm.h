#pragma once
// TYA20DlgFrm: preset slips (おきまり伝票).
//
// The slip window writes the slip on screen into OkimariRecord (slot 0 the
// slip kind: "1" estimate, "2" order received, "3" sales slip; the layout
// of ya20) and shows the dialog modally. The dialog lists the presets of
// that kind. The operator either
//   - chooses one (arrow keys, Enter / F12): OkimariRecord becomes the
//     stored preset, NoPasteFlg 0, result 1 — the window pastes it;
//   - registers the slip on screen as a preset (F5 登録: number and name;
//     an existing number is replaced after a question): the record is
//     stored unchanged, NoPasteFlg 1, result 1 — nothing to paste;
//   - deletes the chosen preset (F4 削除, after a question) and goes on;
//   - cancels (Esc): result 2.
// A record whose line count is above 99 is neither stored nor returned
// ("1000N_MEISAI_99_OVER").

#include "platform/dialogs/TYSharedDlg.h"
#include "platform/dialogs/YA20Store.h"

#include <QList>
#include <QStringList>

class TTGrid;

class TYA20DlgFrm : public TYSharedDlg
{
    Q_OBJECT

public:
    explicit TYA20DlgFrm(QWidget *owner = nullptr);
    ~TYA20DlgFrm() override;

    // Non-zero when the dialog closed with OK but nothing is to be pasted.
    qint32 NoPasteFlg = 0;
    // The exchange record, ya20::kSlotCount texts.
    QStringList OkimariRecord;

    const QList<ya20::Entry> &Entries() const { return m_entries; }
    TTGrid *ListGrid() const;
    // The registration (F5) and deletion (F4) as the keys run them; number and
    // name come from the screen's fields.
    bool Register();
    bool DeleteChosen();

protected:
    bool Ok_Proc() override;
    void LoadParameters() override;
    QWidget *FirstControl() const override;
    void F4_Proc() override;
    void F5_Proc() override;
    void Ctrl_KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift) override;

private:
    int kind() const;
    void refill(qint64 select);
    int currentRow() const;

    QList<ya20::Entry> m_entries;
};

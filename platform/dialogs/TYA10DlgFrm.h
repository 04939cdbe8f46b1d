#pragma once
// TYA10DlgFrm: search and copy of slips (伝票検索).
//
// A slip window prepares the dialog (PreCondition, or the conditions it
// kept from the last search with JknFlg set), sets the caller kind and the
// automatic-run flag and shows it modally. The operator types conditions,
// lists the slips (F5 検索) and chooses one of the list. Then either
//   - 表示 (show): Action 2, JknFlg 1, EDPNo the chosen slip of the caller's
//     kind; the window narrows its navigation to GetCondition() and shows
//     the chosen slip;
//   - 複写 (copy): Action 1, CopyKind the source kind (ya10 kinds 0, 1, 2,
//     4, 5 — the ones the caller may copy from), CopyOption 0 header and
//     lines / 1 lines only, EDPNo the chosen source slip.
// F3 条件解除 clears the conditions (JknFlg 0 on OK without a list). Esc
// cancels (result 2, Action 0).
//
// Named conditions of the caller's function (FuncCode): the name box lists
// them; choosing one puts its conditions on the screen, F4 条件保存 keeps the
// screen's conditions under the typed name (replacing one of that name), F6
// 条件削除 deletes the named one after a question. JknName is the name in
// the box (in and out).
//
// The conditions are the structured ya10::Conditions (the "condition block"
// the window keeps between two searches and hands back unchanged), and the
// search condition handed to the window is a list of terms with bound
// values, never SQL text.

#include "platform/dialogs/TYSharedDlg.h"
#include "platform/dialogs/YA10Search.h"

#include <QList>
#include <QString>

class TTGrid;

class TYA10DlgFrm : public TYSharedDlg
{
    Q_OBJECT

public:
    explicit TYA10DlgFrm(QWidget *owner = nullptr);
    ~TYA10DlgFrm() override;

    // --- In (and out)
    ya10::Conditions JknData; // the conditions (in and out)
    short JknFlg = 0; // a search is in force (in and out)
    short CallerKind = 2; // ya10 kind of the calling window
    qint32 AutoMode = 0; // automatic run: the first listed slip is shown at once
    // Modal result of an automatic run that found no slip.
    static constexpr int kNothingFound = 7;
    // The automatic run leaves the dialog to the operator (no search at
    // open); OK with nothing found still closes with kNothingFound.
    bool AutoHold = false;
    // The product search pattern (setting 4037 of the estimate window): a
    // shown pattern item makes the product condition a class of that item
    // (its class list on Space); empty, 0 or no such item: product codes.
    QString ShhnSearchPattern;
    // The consumer edition (the name table's edition code unless set): the
    // estimates are searched by consumer, staff class and product text.
    bool Edition4 = false;
    QString FuncCode; // the caller's function ("D040"): its named conditions
    QString JknName; // the named condition in the box (in and out)

    // --- Out
    short Action = 0; // 0 nothing, 1 copy, 2 show (search)
    short CopyKind = 0;
    short CopyOption = 0;
    qint32 EDPNo = 0;

    // Fresh conditions: 9 and 10 (and any other value) the slips of the
    // last month up to today.
    void PreCondition(short preset);
    // The search condition on the caller kind's header table (after OK).
    QList<ya10::Term> GetCondition() const { return m_terms; }

    // The kinds the caller may copy from (in list order).
    static QList<int> CopyKinds(int callerKind);

    // Runs the search (F5) over the screen's conditions; the rows listed.
    bool RunSearch();
    const QList<ya10::Row> &Rows() const { return m_rows; }
    TTGrid *ListGrid() const;

protected:
    bool Ok_Proc() override;
    void LoadParameters() override;
    QWidget *FirstControl() const override;
    void F3_Proc() override;
    void F4_Proc() override;
    void F5_Proc() override;
    void F6_Proc() override;
    void Ctrl_Change(QObject *Sender) override;
    void Ctrl_Click(QObject *Sender) override;
    void Ctrl_Exit(QObject *Sender) override;
    void Ctrl_KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift) override;

private:
    bool copyMode() const;
    int listKind() const;
    // The kind's slips name consumers (the consumer edition's estimates).
    bool consumers(int kind) const { return Edition4 && kind == 0; }
    int partnerList(int kind) const;
    QString partnerName(int kind) const;
    QString staffName() const;
    void takeScreen();
    void showConditions();
    void showMode();
    int currentRow() const;
    void fillNames();
    QString boxName() const;
    void pickName(const QString &name);
    void showProductName();

    QList<ya10::Term> m_terms;
    QList<ya10::Row> m_rows;
    int m_listedKind = -1;
    bool m_autoRun = false; // the automatic search runs (no message when empty)
    int m_settingPattern = 0; // the pattern ShhnSearchPattern names
    QString m_patternName;
    int m_pattern = 0; // the pattern of the product field shown
    ya10::Conditions m_listed; // the conditions of the list shown
};

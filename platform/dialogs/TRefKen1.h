#pragma once
// TRefKen1: the reference (look-up) window of the code fields.
//
// The caller fills the input fields, then either asks IsRecordExist (is the
// typed code exactly one record? then it is taken at once, without showing
// the window) or shows the window (Show: not modal, the OnClose callback
// reports the end; ShowModal: modal, answers 1 when a record was chosen).
//
// The window lists the records of the kind (reflookup kinds: staff,
// customers, ship-to addresses, products, warehouses, classes, phrases,
// slips), filtered as the operator types a code or a reading into the search
// field. Keyboard only: type to search, Down / Up / PageDown / PageUp move in
// the list (also from the search field), Enter takes the current record,
// Esc closes without a choice; a double click takes a record too.
//
// After the close: iRecordSelected non-zero when a record was chosen; its
// code, name and EDP number; for products the default warehouse
// (iSoukoFlg, cSoukoCd).

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QTableWidget;

namespace reflookup
{
struct Row;
}

class TRefKen1 : public QDialog
{
    Q_OBJECT

public:
    explicit TRefKen1(QWidget *owner = nullptr);
    ~TRefKen1() override;

    // --- Written by the caller before IsRecordExist / Show
    int iRefKind = 0;
    int iOption = 0; // item code of kinds 3 and 4; 0x100: filtered by the date
    int iDate = 0; // yyyymmdd
    qint64 iTkskEDPNo = 0; // ship-to list of this customer
    QString cTkskCd;
    QString cStartText; // the typed code (searched first)

    // --- Read by the caller after the close
    int iRecordSelected = 0;
    QString cSelectedCode;
    QString cSelectedName;
    qint64 iSelectedEDPNo = 0;
    int iSoukoFlg = 0;
    QString cSoukoCd;

    // The close event (action as the caller's close handlers take it).
    std::function<void(TRefKen1 *sender, int &action)> OnClose;

    // Number of records whose code is exactly the start text (2 for several);
    // with exactly one, that record is taken as chosen. -1 on a read failure.
    int IsRecordExist();

    // Shows the window (not modal); OnClose follows its close.
    void Show();
    // Modal; 1 when a record was chosen.
    int ShowModal();

    // The list as shown (tests).
    QLineEdit *SearchEdit() const { return m_search; }
    QTableWidget *ListView() const { return m_list; }
    QString LastError() const { return m_error; }

    // Takes the record at the list row and closes.
    void Choose(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void prepare();
    void refill();
    void take(const reflookup::Row &row);
    void moveRow(int delta);

    QLineEdit *m_search = nullptr;
    QTableWidget *m_list = nullptr;
    QLabel *m_status = nullptr;
    QList<reflookup::Row> *m_rows = nullptr;
    QString m_error;
    bool m_prepared = false;
    bool m_closing = false;
};

#pragma once
// TScreenDlg: what the option dialogs of the slip windows share.
//
// Each builds its generated screen once when first shown and reaches every
// control by (section, item, index) of area 0; a control the screen lacks is
// skipped. The helpers read and write check boxes, value lists, texts and
// enabled states, map an event's sender to its item, and tell whether a list
// of the dialog is dropped down (Esc then only closes the list).

#include "platform/screen/ZelFormCore.h"

#include <QString>
#include <QStringList>

#include <memory>

class QComboBox;
class TSurfaceGenerator;

class TScreenDlg : public TZelFormCore
{
    Q_OBJECT

public:
    explicit TScreenDlg(QWidget *owner, const QString &caption);
    ~TScreenDlg() override;

    TSurfaceGenerator *Generator() const { return m_gen.get(); }

    // OK (F12), Cancel (Esc) and Help (F1) of the dialog.
    virtual void Ok() { }
    virtual void Cancel() { }
    virtual void Help() { }
    // The control of an item (null when the screen has none).
    QWidget *Ctrl(long section, long item, long index = 1) const;

protected:
    // Builds the screen and takes its size; false (after "0000E_OUTOFMEMORY" and a close) when it cannot.
    bool BuildScreen(const QString &code, long layout = 0);
    // Wide and high enough for the control (help button): its right + 15, its bottom + 35.
    void GrowFor(long section, long item, long index = 0);
    // Wide and high enough for the whole generated screen (no scroll bars).
    void GrowToScreen();

    bool Has(long section, long item, long index = 1) const { return Ctrl(section, item, index) != nullptr; }
    bool Checked(long section, long item, long index = 0) const;
    void SetChecked(long section, long item, bool on, long index = 0);
    uint8_t Flag(long section, long item, long index = 0) const
    {
        return Checked(section, item, index) ? 1 : 0;
    }
    // The code of a value list's entry (-1 without a selection or control).
    long ListValue(long section, long item) const;
    void SetListValue(long section, long item, long value);
    // Takes the entry of a code out of a value list; the other entries keep their codes.
    void RemoveListValue(long section, long item, long value);
    // The selected index of a plain list (-1 none).
    int ListIndex(long section, long item) const;
    void SetListIndex(long section, long item, int index);
    QString Text(long section, long item, long index = 1) const;
    void SetText(long section, long item, const QString &text, long index = 1);
    void Enable(long section, long item, bool on);
    bool IsEnabled(long section, long item, long index = 1) const;
    // Shown by the screen's definition (a control on another page of a page control still counts).
    bool IsDefinedVisible(long section, long item, long index = 1) const;
    void Focus(long section, long item, long index = 1);
    // The item of an event's sender (0 when it is not one of the screen's).
    long ItemOf(const QObject *sender, long *section = nullptr) const;
    static bool ListOpen(const QWidget *w);
    // True while the list of any of the items is dropped down.
    bool AnyListOpen(std::initializer_list<std::pair<long, long>> items) const;
    void ShowMsg(const QString &codeOrText, const QStringList &params = {});
    // Opens a help topic ("::/D/D092.htm"); a topic without a page says so.
    static void OpenHelp(const QString &topic);
    int Ask(const QString &code, const QStringList &params = {});
    // Unless a modifier of m_keysOffWith is held: Esc cancels unless one of
    // the lists is dropped down (the list then only closes), F1 helps, F12 confirms.
    void StdKeys(int &key, Qt::KeyboardModifiers shift, std::initializer_list<std::pair<long, long>> lists);
    // A click on OK, Cancel or Help of the button section (item codes; 0:
    // the screen has none) runs it; false for any other sender.
    bool StdButtonClick(
        QObject *sender, long section, long ok = 99001, long cancel = 99002, long help = 99003);
    // A plain list filled with the entries, the first one selected.
    void FillList(long section, long item, const QStringList &entries);
    // The payment-slip settings of the collection forms (screens "D045",
    // "D085"): the deadline choices (99021), the honorifics (99027) and the
    // notes on hiding the payer's address.
    void PrepareCollectionScreen();
    // The number boxes of the payment-slip settings (account number in three
    // parts 20077 to 20079, the approval number's second part 20081): a
    // typed hyphen or blank is not taken (the key is consumed); a box left
    // keeps its digits only; more digits than the number holds are said
    // ("D040E_NUMBER_DIGITS"), the box keeping them and taking the focus.
    void PaymentNumberKey(QObject *sender, int &key) const;
    void LeavePaymentNumber(QObject *sender);
    // Every number box of the section within its digits; false after the
    // message with the focus on the first one that is not.
    bool CheckPaymentNumbers(long section);
    // The revenue-stamp and barcode-module dialog on the three values (module
    // width in hundredths of a millimetre); they change only after its OK.
    void EditStampSettings(int32_t &inshi, int32_t &moduleWidth, int32_t &moduleAdj);
    // Closes with the result (OK 1, Cancel 2).
    void Finish(int result) { SetModalResult(result); }

    // True when the dialog's keys act with these modifiers.
    bool KeysOn(Qt::KeyboardModifiers shift) const { return !(shift & m_keysOffWith); }

    std::unique_ptr<TSurfaceGenerator> m_gen;
    bool m_shown = false;
    // The modifiers with which the dialog's keys do nothing; a dialog whose
    // keys work with Ctrl and Alt held keeps only Shift here.
    Qt::KeyboardModifiers m_keysOffWith = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

private:
    void grow(int wide, int high);
};

namespace d04x
{
// Only the bytes '0' to '9' of the text, in their order.
QString DigitsOnly(const QString &text);
// The smallest data ID from 01 to 99 that none of the used ones equals as a
// number ("%02d"); empty when all are used.
QString ProposeDataId(const QStringList &used);
} // namespace d04x

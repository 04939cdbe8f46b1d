/*
 * Creates the controls and cell editors of a screen from their definitions and moves values in and
 * out of them by class name. Values travel in two forms: as text, and as a 64-bit integer counting
 * ten-thousandths. ReadValue and WriteValue treat number fields and lists themselves and pass the
 * other classes through ReadText and WriteText, converting with TextCurrency and CurrencyText.
 * Most branches cast the widget statically on the class name, so a caller must pass the name the
 * widget was created under. ConnectEvents ties the user's actions on a control to the handlers of
 * the window.
 */
#include "platform/screen/ControlKit.h"

#include "base/CDecimal.h"
#include "framework/LEdit.h"
#include "framework/NumEdit.h"
#include "framework/RefWin.h"
#include "framework/ZelControls.h"
#include "framework/ZelEditButton.h"
#include "platform/screen/DTPickerEx.h"
#include "platform/screen/ScreenLog.h"
#include "platform/screen/TabCtrlEx.h"
#include "base/Cp932.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QValidator>

namespace screenkit
{

namespace
{

// Scale of the integer values, four decimals: 12.5 is held as 125000.
constexpr qint64 kUnit = 10000;

// The widget itself when it is a line edit, else the first one found among its descendants, or
// null. The const_cast lets the read and write functions share it.
QLineEdit *editOf(const QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(const_cast<QWidget *>(w)))
        return e;
    return w->findChild<QLineEdit *>();
}

// The code of a list entry: the entry's own data when the window gave it one,
// else the code of the screen definition, else its position.
qint64 codeOf(const QComboBox *combo, const TScreenList &list, int index)
{
    if (index < 0 || index >= combo->count())
        return -1;
    const QVariant data = combo->itemData(index);
    if (data.isValid() && data.canConvert<qlonglong>())
        return data.toLongLong();
    // The last fallback serves entries added beyond the defined captions: with three captions
    // defined, a fourth entry without data has code 3.
    if (index < list.captions.size())
        return list.codeAt(index);
    return index;
}

// Goes through codeOf, so data set by the window takes part in the search. When two entries share
// a code, the first one is found; -1 means none.
int indexOfCode(const QComboBox *combo, const TScreenList &list, qint64 code)
{
    for (int i = 0; i < combo->count(); ++i) {
        if (codeOf(combo, list, i) == code)
            return i;
    }
    return -1;
}

// Without hasStyle the field keeps the style it was created with, and min and max are read only
// with hasRange. A refused range is logged and creation goes on.
void setupNumEdit(
    TNumEdit *e, quint32 style, bool hasStyle, int decimals, bool hasRange, qint64 min, qint64 max)
{
    if (hasStyle)
        e->SetStyle(style);
    e->SetDecimalPoint(decimals);
    // A range the field refuses (minimum above maximum) is a fault of the screen file.
    if (hasRange && !e->SetLimitMinMaxCurrency(min, max))
        qCWarning(lcScreen) << "number range refused:" << min << max;
}

// The text of an editable list within a count of CP932 bytes, cut as TLEdit
// cuts (QLineEdit::setMaxLength would count characters, not bytes).
class ByteLimit : public QValidator
{
public:
    // The edit is the parent and so deletes the validator. m_before follows the text, so that
    // validate can compare a new input with the text before the change.
    ByteLimit(QLineEdit *edit, int bytes)
        : QValidator(edit)
        , m_bytes(bytes)
        , m_before(edit->text())
    {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString &t) { m_before = t; });
    }

    // Never refuses an input but shortens it in place and corrects the cursor position. The count
    // is in CP932 bytes, where a full-width kana takes two: a limit of 10 holds five of them or
    // ten ASCII letters.
    State validate(QString &input, int &pos) const override
    {
        if (cp932::byteLength(input) > m_bytes)
            input = TLEdit::FitBytes(m_before, input, m_bytes, &pos);
        return Acceptable;
    }

private:
    int m_bytes;
    QString m_before;
};

// Does nothing for a list without a line edit, so it can be called for both kinds of combo box;
// zero bytes means no limit.
void limitBytes(QComboBox *combo, int bytes)
{
    if (QLineEdit *e = combo->lineEdit(); e && bytes > 0)
        e->setValidator(new ByteLimit(e, bytes));
}

} // namespace

QString CurrencyText(qint64 value)
{
    const bool negative = value < 0;
    // Negating the smallest qint64 directly would overflow; adding one before and after the change
    // of sign keeps each step in range.
    const quint64 magnitude = negative ? static_cast<quint64>(-(value + 1)) + 1 : static_cast<quint64>(value);
    QString text = QString::number(magnitude / kUnit);
    quint64 frac = magnitude % kUnit;
    if (frac != 0) {
        // The padding keeps zeros behind the point: 500 has the remainder 500, becomes "0500",
        // then "05", and the result is "0.05". Without it the text would read "0.5".
        QString f = QString::number(frac).rightJustified(4, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        text += QLatin1Char('.') + f;
    }
    return negative && (magnitude != 0) ? QLatin1Char('-') + text : text;
}

// Blank text counts as 0 and succeeds. Commas are dropped wherever they stand. On false, value is
// left as it was.
bool TextCurrency(const QString &text, qint64 &value)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    if (t.isEmpty()) {
        value = 0;
        return true;
    }
    // Fourteen integer digits times 10000 stay below 10^18, which a qint64 holds, so the
    // calculation below cannot overflow. Both parts are optional in the pattern, hence the extra
    // test for a lone point or sign.
    static const QRegularExpression number("^[+-]?(\\d{1,14})?(\\.\\d{0,4})?$");
    if (!number.match(t).hasMatch() || t == "." || t == "-" || t == "+")
        return false;
    const _CDecimal d(t);
    // The sign is applied to each part by itself, since an integer part of 0, as in -0.5, cannot
    // carry it. "-12.5" gives -120000 - 5000 = -125000.
    value = static_cast<qint64>(d.integerPart()) * kUnit * d.sign()
        + static_cast<qint64>(d.fraction()) * d.sign();
    return true;
}

// ---------------------------------------------------------------- creation

QWidget *CreateControl(const TScreenCtrlDef &def, QWidget *parent)
{
    // Picks the widget by the class name of the definition; the parent given owns it. An unknown
    // name ends in null, so the caller has to test the result.
    const QString &cls = def.cls;
    if (cls == "TLabel") {
        auto *label = new QLabel(def.label, parent);
        // A label of more than one line wraps, so a wider font does not clip its text.
        label->setWordWrap(def.h > 1);
        return label;
    }
    if (cls == "TGroupBox")
        return new QGroupBox(def.label, parent);
    if (cls == "TPanel") {
        auto *panel = new QFrame(parent);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Raised);
        return panel;
    }
    if (cls == "TLEdit") {
        auto *e = new TLEdit(parent);
        e->SetMaxLength(def.bytes);
        if (def.hasStyle)
            e->SetStyle(def.style);
        e->setText(def.label);
        if (def.align == "right")
            e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return e;
    }
    if (cls == "TNumEdit") {
        auto *e = new TNumEdit(parent);
        setupNumEdit(e, def.style, def.hasStyle, def.decimals, def.hasRange, def.minValue, def.maxValue);
        return e;
    }
    if (cls == "TZelComboBox" || cls == "TZelEditCmbBox") {
        QComboBox *c = cls == "TZelComboBox" ? static_cast<QComboBox *>(new TZelComboBox(parent))
                                             : static_cast<QComboBox *>(new TZelEditCmbBox(parent));
        c->addItems(def.list.captions);
        c->setCurrentIndex(def.list.isEmpty() ? -1 : 0);
        // Set after the first entry is chosen, so the limit starts out with the text already on
        // display.
        limitBytes(c, def.bytes);
        return c;
    }
    if (cls == "TZelCheckBox") {
        auto *c = new TZelCheckBox(def.label, parent);
        c->setTristate(def.threeState);
        return c;
    }
    if (cls == "TZelRadioButton") {
        auto *r = new TZelRadioButton(def.label, parent);
        // Qt would otherwise treat all radio buttons under one parent as a single exclusive set.
        r->setAutoExclusive(false); // grouped by item in the generator
        return r;
    }
    if (cls == "TZelButton")
        return new TZelButton(def.label, parent);
    if (cls == "TZelBitBtn") {
        auto *b = new TZelBitBtn(parent);
        b->setText(def.label);
        return b;
    }
    if (cls == "TRefWin")
        return new TRefWin(parent);
    if (cls == "TZelEditButton") {
        auto *b = new TZelEditButton(parent, static_cast<short>(def.editKind));
        // The inner edit is tested because the button may have none; length and text are then
        // skipped.
        if (TLEdit *e = b->Edit()) {
            e->SetMaxLength(def.bytes);
            e->setText(def.label);
        }
        return b;
    }
    if (cls == "TZelChipHelp") {
        auto *c = new TZelChipHelp(parent);
        // A missing picture is only logged; the control is still returned with its tool tip.
        if (!c->Init())
            qCWarning(lcScreen) << "chip help without its picture";
        c->setToolTip(def.label);
        return c;
    }
    if (cls == "TDTPickerEx")
        return new TDTPickerEx(parent);
    if (cls == "TTabCtrlEx") {
        auto *t = new TTabCtrlEx(parent);
        for (const QString &caption : def.list.captions)
            t->addTab(caption);
        return t;
    }
    return nullptr;
}

// Returns the widget together with functions that carry a cell's text into and out of it. Those
// functions hold the widget by QPointer, so they can be called after it is destroyed and then do
// nothing or give a neutral result. Which functions are set differs by class, so a caller must
// test the optional ones; an unknown class sets neither widget nor functions.
TCellEditor CreateCellEditor(const TScreenColumnDef &def, QWidget *parent)
{
    TCellEditor ed;
    const QString &cls = def.editor;
    if (cls == "TLEdit") {
        auto *e = new TLEdit(parent);
        e->SetMaxLength(def.bytes);
        if (def.align == "right")
            e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QPointer<TLEdit> p = e;
        ed.widget = e;
        ed.set = [p](const QString &t) {
            if (p)
                p->setText(t);
        };
        ed.get = [p] { return p ? p->text() : QString(); };
    } else if (cls == "TNumEdit") {
        auto *e = new TNumEdit(parent);
        // A column without its own style gets the field's default with the comma style added. No
        // range is passed, so the two zeros are not used.
        setupNumEdit(e, def.hasNumStyle ? def.numStyle : (e->Style() | TNumEdit::kCommaStyle), true,
            def.decimals, false, 0, 0);
        QPointer<TNumEdit> p = e;
        ed.widget = e;
        ed.set = [p](const QString &t) {
            if (!p)
                return;
            _CDecimal low, high;
            p->GetLimitMinMax(&low, &high);
            // A text it cannot take stays as typed, to be corrected.
            if (!t.trimmed().isEmpty()
                && !TNumEdit::Convert(0, t, static_cast<int>(p->GetDecimalPoint()), low, high).ok) {
                p->setText(t);
                return;
            }
            p->SetStrValue(t);
        };
        // A text it cannot take (beyond its range, not a number) goes on as
        // typed: the window refuses it with its message instead of taking an
        // empty value.
        ed.get = [p] {
            if (!p)
                return QString();
            const QString v = p->GetStrValue();
            // Null, as opposed to empty, marks a text the field could not take.
            return v.isNull() ? p->text().trimmed() : v;
        };
        // Cells keep the plain number and show it in the editor's style at the time.
        ed.normalize = [p](const QString &t) {
            if (!p || t.trimmed().isEmpty())
                return t.trimmed().isEmpty() ? QString() : t;
            // Converts with style 0 and the widest limits instead of the field's own, so a number
            // outside the column's range is still brought into plain form. display does the same
            // with the field's style.
            const TNumEdit::Conversion c = TNumEdit::Convert(
                0, t, static_cast<int>(p->GetDecimalPoint()), TNumEdit::MinLimit(), TNumEdit::MaxLimit());
            return c.ok ? c.text : t;
        };
        ed.display = [p](const QString &t) {
            if (!p || t.isEmpty())
                return t;
            const TNumEdit::Conversion c = TNumEdit::Convert(p->Style(), t,
                static_cast<int>(p->GetDecimalPoint()), TNumEdit::MinLimit(), TNumEdit::MaxLimit());
            return c.ok ? c.text : t;
        };
    } else if (cls == "TZelComboBox") {
        auto *c = new TZelComboBox(parent);
        c->addItems(def.list.captions);
        // A copy, because the functions below outlive the call and the definition is only a
        // reference.
        const TScreenList list = def.list;
        QPointer<QComboBox> p = c;
        ed.widget = c;
        // The cell holds the code of the entry.
        ed.find = [p, list](const QString &t) {
            bool ok = false;
            const qint64 code = t.trimmed().toLongLong(&ok);
            return ok && p ? indexOfCode(p, list, code) : -1;
        };
        // Finds the entry for typed characters: an exact code wins over a prefix. With codes 10
        // and 1 in that order, "1" selects the second entry although "10" also starts with it.
        ed.match = [p, list](const QString &typed) {
            if (!p)
                return -1;
            const int exact = indexOfCode(p, list, typed.toLongLong());
            // toLongLong gives 0 for letters and 1 for "01", so the code is turned back into text
            // and compared before it counts as exact.
            if (exact >= 0 && QString::number(codeOf(p, list, exact)) == typed)
                return exact;
            // Otherwise the first entry in list order whose code or caption starts with the typed
            // text is taken.
            for (int i = 0; i < p->count(); ++i) {
                if (QString::number(codeOf(p, list, i)).startsWith(typed) || p->itemText(i).startsWith(typed))
                    return i;
            }
            return -1;
        };
        ed.set = [p, find = ed.find](const QString &t) {
            // A text that is no known code gives -1, which clears the selection instead of leaving
            // the previous cell's entry.
            if (p)
                p->setCurrentIndex(find(t));
        };
        ed.get = [p, list] {
            if (!p || p->currentIndex() < 0)
                return QString();
            return QString::number(codeOf(p, list, p->currentIndex()));
        };
        ed.display = [p, find = ed.find](const QString &t) {
            const int i = find(t);
            // An index of 0 or more also proves that the widget still exists, since find gives -1
            // without it.
            return i >= 0 ? p->itemText(i) : t;
        };
    } else if (cls == "TZelEditCmbBox") {
        auto *c = new TZelEditCmbBox(parent);
        c->addItems(def.list.captions);
        limitBytes(c, def.bytes);
        QPointer<QComboBox> p = c;
        ed.widget = c;
        // Unlike the plain list above, this cell holds the text itself and not a code, so free
        // input is kept.
        ed.set = [p](const QString &t) {
            if (p)
                p->setEditText(t);
        };
        ed.get = [p] { return p ? p->currentText() : QString(); };
    } else if (cls == "TDTPickerEx") {
        auto *d = new TDTPickerEx(parent);
        QPointer<TDTPickerEx> p = d;
        ed.widget = d;
        ed.set = [p](const QString &t) {
            // A date the picker refuses is replaced by 0, which get hands back as an empty cell.
            if (p && !p->SetDateByValue(t.trimmed().toInt()))
                p->SetDateByValue(0);
        };
        ed.get = [p] {
            const int v = p ? p->GetDateByValue() : 0;
            return v ? QString::number(v) : QString();
        };
        ed.display = [](const QString &t) {
            const int v = t.trimmed().toInt();
            // Splits yyyymmdd: 20240131 / 10000 is 2024, 202401 % 100 is 1 and 20240131 % 100 is
            // 31, shown as 2024/01/31. Text that gives no valid date is shown unchanged.
            const QDate d(v / 10000, v / 100 % 100, v % 100);
            return d.isValid() ? d.toString("yyyy/MM/dd") : t;
        };
    }
    return ed;
}

// ---------------------------------------------------------------- values

bool HoldsValue(const QString &cls)
{
    // Labels, panels, group boxes and push buttons are not in the list, though ReadText can return
    // the caption of some of them.
    static const QStringList classes { "TLEdit", "TNumEdit", "TZelComboBox", "TZelEditCmbBox", "TZelCheckBox",
        "TZelRadioButton", "TDTPickerEx", "TZelEditButton", "TTabCtrlEx" };
    return classes.contains(cls);
}

bool TakesInput(const QWidget *widget, const QString &cls)
{
    if (!widget || cls == "TLabel" || cls == "TGroupBox" || cls == "TPanel" || cls == "TZelChipHelp")
        return false;
    // A composite control may refuse the focus itself while a line edit inside takes it, so it is
    // turned down only when it has no such child.
    if (widget->focusPolicy() == Qt::NoFocus && !widget->findChild<QLineEdit *>())
        return false;
    if (const auto *e = qobject_cast<const QLineEdit *>(widget))
        return !e->isReadOnly();
    return true;
}

// Reads a control as text: captions or contents for most, numbers for states and positions. For a
// plain list this is the entry's position, not its code as in ReadValue. On false, text is not
// touched.
bool ReadText(const QWidget *w, const QString &cls, QString &text)
{
    if (!w)
        return false;
    if (cls == "TNumEdit") {
        const QString v = const_cast<TNumEdit *>(static_cast<const TNumEdit *>(w))->GetStrValue();
        // An unreadable number becomes an empty text here, while the cell editor's get passes on
        // what was typed.
        text = v.isNull() ? QString() : v;
        return true;
    }
    if (cls == "TZelComboBox") {
        text = QString::number(static_cast<const QComboBox *>(w)->currentIndex());
        return true;
    }
    if (cls == "TZelEditCmbBox") {
        text = static_cast<const QComboBox *>(w)->currentText();
        return true;
    }
    if (cls == "TZelCheckBox") {
        // Check boxes and radio buttons must be handled before the general button branch below,
        // which would return their caption instead of their state.
        const Qt::CheckState s = static_cast<const QCheckBox *>(w)->checkState();
        text = QString::number(s == Qt::Checked ? 1 : s == Qt::PartiallyChecked ? 2 : 0);
        return true;
    }
    if (cls == "TZelRadioButton") {
        text = static_cast<const QAbstractButton *>(w)->isChecked() ? "1" : "0";
        return true;
    }
    if (cls == "TDTPickerEx") {
        text = QString::number(static_cast<const TDTPickerEx *>(w)->GetDateByValue());
        return true;
    }
    if (cls == "TTabCtrlEx") {
        text = QString::number(static_cast<const TTabCtrlEx *>(w)->currentIndex());
        return true;
    }
    if (cls == "TGroupBox") {
        text = static_cast<const QGroupBox *>(w)->title();
        return true;
    }
    if (cls == "TZelEditButton") {
        text = const_cast<TZelEditButton *>(static_cast<const TZelEditButton *>(w))->GetsText();
        return true;
    }
    if (const auto *l = qobject_cast<const QLabel *>(w)) {
        text = l->text();
        return true;
    }
    if (const auto *b = qobject_cast<const QAbstractButton *>(w)) {
        text = b->text();
        return true;
    }
    if (const QLineEdit *e = editOf(w)) {
        text = e->text();
        return true;
    }
    return false;
}

bool WriteText(QWidget *w, const QString &cls, const QString &text)
{
    if (!w)
        return false;
    if (cls == "TNumEdit") {
        static_cast<TNumEdit *>(w)->SetStrValue(text);
        return true;
    }
    if (cls == "TZelComboBox") {
        auto *c = static_cast<QComboBox *>(w);
        bool ok = false;
        const int i = text.trimmed().toInt(&ok);
        // A number is taken as a position and any other text as a caption to look up. Blank text,
        // a position outside the list or an unknown caption clears the selection, and the call
        // still succeeds.
        if (!ok && !text.trimmed().isEmpty())
            c->setCurrentIndex(c->findText(text));
        else
            c->setCurrentIndex(ok && i >= 0 && i < c->count() ? i : -1);
        return true;
    }
    if (cls == "TZelEditCmbBox") {
        static_cast<QComboBox *>(w)->setEditText(text);
        return true;
    }
    if (cls == "TZelCheckBox") {
        auto *c = static_cast<QCheckBox *>(w);
        const QString t = text.trimmed();
        if (t == "0" || t.isEmpty())
            c->setCheckState(Qt::Unchecked);
        else if (t == "1")
            c->setCheckState(Qt::Checked);
        else if (t == "2")
            c->setCheckState(Qt::PartiallyChecked);
        else
            return false;
        return true;
    }
    if (cls == "TZelRadioButton") {
        auto *b = static_cast<QAbstractButton *>(w);
        const bool on = text.trimmed().toInt() != 0;
        QButtonGroup *g = b->group();
        // An exclusive group refuses to clear its checked button.
        const bool exclusive = g && g->exclusive();
        if (exclusive && !on)
            g->setExclusive(false);
        b->setChecked(on);
        // Made exclusive again at once, so that the next button checked clears the others as
        // before.
        if (exclusive && !on)
            g->setExclusive(true);
        return true;
    }
    if (cls == "TDTPickerEx")
        return static_cast<TDTPickerEx *>(w)->SetDateByValue(text.trimmed().toInt());
    if (cls == "TTabCtrlEx") {
        auto *t = static_cast<TTabCtrlEx *>(w);
        const int i = text.trimmed().toInt();
        // setCurrentIndex is reached only with an existing tab. Text that is no number reads as 0
        // and selects the first tab.
        if (i < 0 || i >= t->count())
            return false;
        t->setCurrentIndex(i);
        return true;
    }
    if (cls == "TGroupBox") {
        static_cast<QGroupBox *>(w)->setTitle(text);
        return true;
    }
    if (cls == "TZelEditButton") {
        static_cast<TZelEditButton *>(w)->SetsText(text);
        return true;
    }
    if (auto *l = qobject_cast<QLabel *>(w)) {
        l->setText(text);
        return true;
    }
    if (auto *b = qobject_cast<QAbstractButton *>(w)) {
        b->setText(text);
        return true;
    }
    if (QLineEdit *e = editOf(w)) {
        e->setText(text);
        return true;
    }
    return false;
}

bool ReadValue(const QWidget *w, const QString &cls, const TScreenList &list, qint64 &value)
{
    if (!w)
        return false;
    if (cls == "TNumEdit") {
        value = const_cast<TNumEdit *>(static_cast<const TNumEdit *>(w))->GetValueCurrency();
        return true;
    }
    if (cls == "TZelComboBox" || cls == "TZelEditCmbBox") {
        const auto *c = static_cast<const QComboBox *>(w);
        // Typing into an editable list need not move its current index, so the entry is looked up
        // by the visible text.
        const int i = cls == "TZelComboBox" ? c->currentIndex() : c->findText(c->currentText());
        if (i >= 0) {
            // Codes are scaled like other values: code 3 is returned as 30000.
            value = codeOf(c, list, i) * kUnit;
            return true;
        }
        // Typed text that matches no entry is read as a number. A plain list without a selection
        // has no value and gives false.
        return cls == "TZelEditCmbBox" && TextCurrency(c->currentText(), value);
    }
    QString text;
    if (!ReadText(w, cls, text))
        return false;
    if (cls == "TZelCheckBox" || cls == "TZelRadioButton" || cls == "TDTPickerEx" || cls == "TTabCtrlEx") {
        // These texts are whole numbers made by ReadText, so scaling is enough: the date 20240131
        // becomes 202401310000.
        value = text.toLongLong() * kUnit;
        return true;
    }
    return TextCurrency(text, value);
}

// Counterpart of ReadValue with the same scale. False tells that the control did not take the
// value.
bool WriteValue(QWidget *w, const QString &cls, const TScreenList &list, qint64 value)
{
    if (!w)
        return false;
    if (cls == "TNumEdit") {
        auto *e = static_cast<TNumEdit *>(w);
        e->SetValueCurrency(value);
        return e->GetErrCode() == 0;
    }
    if (cls == "TZelComboBox" || cls == "TZelEditCmbBox") {
        auto *c = static_cast<QComboBox *>(w);
        // Codes are whole numbers: 15000, which is 1.5, is refused instead of being cut to code 1.
        if (value % kUnit != 0)
            return false;
        const int i = indexOfCode(c, list, value / kUnit);
        // An unknown code leaves the selection as it was, unlike WriteText, which clears it for an
        // unknown entry.
        if (i < 0)
            return false;
        c->setCurrentIndex(i);
        return true;
    }
    if (cls == "TZelCheckBox" || cls == "TZelRadioButton" || cls == "TDTPickerEx" || cls == "TTabCtrlEx") {
        // States, dates and tab positions have no decimals either; WriteText then checks the range
        // of the whole number.
        if (value % kUnit != 0)
            return false;
        return WriteText(w, cls, QString::number(value / kUnit));
    }
    return WriteText(w, cls, CurrencyText(value));
}

// ---------------------------------------------------------------- events

void ConnectEvents(QWidget *w, const QString &cls, const std::function<void()> &change,
    const std::function<void()> &click, const std::function<void()> &closeUp)
{
    // textEdited, activated and clicked come from the user's actions and not from setText,
    // setCurrentIndex or setChecked, so writing a value by program does not call these handlers.
    // The lambdas keep copies of the handlers, and w as context ends the connection with the
    // widget. A handler must not be empty for a class that uses it, since calling an empty
    // std::function throws.
    if (cls == "TLEdit") {
        QObject::connect(static_cast<QLineEdit *>(w), &QLineEdit::textEdited, w, [change] { change(); });
    } else if (cls == "TZelComboBox" || cls == "TZelEditCmbBox") {
        auto *c = static_cast<QComboBox *>(w);
        QObject::connect(c, &QComboBox::activated, w, [change] { change(); });
        if (c->lineEdit())
            QObject::connect(c->lineEdit(), &QLineEdit::textEdited, w, [change] { change(); });
        // Each of the two list classes declares its own OnCloseUp, so the signal is connected
        // through the concrete type.
        if (auto *z = qobject_cast<TZelComboBox *>(w))
            QObject::connect(z, &TZelComboBox::OnCloseUp, w, [closeUp] { closeUp(); });
        if (auto *z = qobject_cast<TZelEditCmbBox *>(w))
            QObject::connect(z, &TZelEditCmbBox::OnCloseUp, w, [closeUp] { closeUp(); });
    } else if (cls == "TZelCheckBox" || cls == "TZelRadioButton" || cls == "TZelButton" || cls == "TZelBitBtn"
        || cls == "TRefWin") {
        QObject::connect(
            static_cast<QAbstractButton *>(w), &QAbstractButton::clicked, w, [click] { click(); });
    } else if (cls == "TDTPickerEx") {
        QObject::connect(static_cast<TDTPickerEx *>(w), &TDTPickerEx::DateEdited, w, [change] { change(); });
    } else if (cls == "TZelEditButton") {
        QObject::connect(
            static_cast<TZelEditButton *>(w), &TZelEditButton::OnEditChange, w, [change] { change(); });
    }
    // TNumEdit raises no change event (the window reads it when it is left).
}

} // namespace screenkit

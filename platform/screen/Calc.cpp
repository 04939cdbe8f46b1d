/*
 * Runs a small calculator in three layers: an engine without widgets, a modal dialog over it, and
 * a component that takes a caller's number through both. Buttons and keys end in the same engine
 * calls, and the dialog redraws from the engine afterwards. The engine keeps an accumulator with a
 * pending operator, the text being typed and the last shown value; while the text is empty, the
 * shown value counts. After an error the engine ignores input until it is cleared. The caller's
 * number changes only when the dialog was accepted without an error.
 */
#include "platform/screen/Calc.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace
{

// Results beyond the decimal's range are refused (quotients are not range-checked).
bool inRange(const _CDecimal &v)
{
    // Fourteen integer digits and four decimals, the same size that Digit lets the operator type;
    // the lower bound is this figure negated.
    static const _CDecimal top("99999999999999.9999");
    return v <= top && v >= top * -1;
}

} // namespace

// ---------------------------------------------------------------- engine

void TCalcEngine::Start(const _CDecimal &value)
{
    // The engine is reused from run to run and may still hold an error or a pending operator, so
    // it is cleared first. The tax rate survives Clear.
    Clear();
    m_shown = value;
}

void TCalcEngine::Digit(int d)
{
    if (m_error || d < 0 || d > 9)
        return;
    const int point = m_entry.indexOf('.');
    const QString digits = point < 0 ? m_entry : m_entry.left(point);
    if (point >= 0 && m_entry.size() - point - 1 >= 4)
        return; // four decimals at most
    // Counts digits instead of taking the length, so that a leading minus does not use up one of
    // the fourteen places.
    if (point < 0 && digits.count(QRegularExpression("[0-9]")) >= 14)
        return; // fourteen integer digits at most
    // A lone zero is replaced by the next digit: "0" then 5 gives "5" and "-0" gives "-5". "0."
    // does not match and keeps its zero.
    if (m_entry == "0")
        m_entry.clear();
    else if (m_entry == "-0")
        m_entry = "-";
    m_entry += QChar('0' + d);
}

void TCalcEngine::Point()
{
    if (m_error || m_entry.contains('.'))
        return;
    if (m_entry.isEmpty() || m_entry == "-")
        m_entry += '0';
    m_entry += '.';
}

void TCalcEngine::Operator(char op)
{
    if (m_error)
        return;
    // Calculation runs strictly left to right: in 2 + 3 × 4 the × key first makes 5, and the end
    // result is 20. An operator pressed again before any digit only replaces the pending one.
    if (m_op && !m_entry.isEmpty())
        apply();
    else if (!m_op)
        m_acc = Value();
    if (m_error)
        return;
    m_op = op;
    m_shown = m_acc;
    m_entry.clear();
}

void TCalcEngine::Equals()
{
    if (m_error || !m_op)
        return;
    apply();
    if (m_error)
        return;
    m_shown = m_acc;
    m_op = 0;
    m_entry.clear();
}

void TCalcEngine::apply()
{
    // Without typed digits the shown value is the right side: 5 + = gives 10, and 100 + 50 with
    // 10% tax added to the 50 gives 100 + 55 = 155.
    const _CDecimal rhs = m_entry.isEmpty() ? m_shown : _CDecimal(m_entry);
    try {
        switch (m_op) {
        case '+':
            m_acc = m_acc + rhs;
            break;
        case '-':
            m_acc = m_acc - rhs;
            break;
        case '*':
            m_acc = m_acc * rhs;
            break;
        case '/':
            if (rhs.isZero()) {
                fail();
                return;
            }
            m_acc = m_acc / rhs;
            break;
        default:
            return;
        }
    } catch (int) {
        fail();
        return;
    }
    if (!inRange(m_acc))
        fail();
}

void TCalcEngine::fail()
{
    // Only the flag is left to tell the state: the entry and the operator go, and the other keys
    // return early until Clear resets it.
    m_error = true;
    m_entry.clear();
    m_op = 0;
}

void TCalcEngine::Back()
{
    // Shortens typed text only; a computed result has an empty entry and cannot be cut digit by
    // digit.
    if (!m_error && !m_entry.isEmpty())
        m_entry.chop(1);
}

void TCalcEngine::Clear()
{
    m_acc = _CDecimal();
    m_shown = _CDecimal();
    m_entry.clear();
    m_op = 0;
    m_error = false;
}

void TCalcEngine::Negate()
{
    if (m_error)
        return;
    if (!m_entry.isEmpty())
        m_entry = m_entry.startsWith('-') ? m_entry.mid(1) : "-" + m_entry;
    else
        m_shown = m_shown * -1;
}

void TCalcEngine::AddTax()
{
    if (m_error)
        return;
    try {
        // Multiplies before dividing, so the cut at the fourth decimal comes last: 1234 at 10% is
        // 135740 / 100 = 1357.4.
        m_shown = Value() * static_cast<int>(100 + m_rate) / 100;
    } catch (int) {
        fail();
        return;
    }
    m_entry.clear();
    if (!inRange(m_shown))
        fail();
}

void TCalcEngine::RemoveTax()
{
    if (m_error || 100 + m_rate == 0)
        return;
    try {
        // The order matters for the decimals: 100 at 10% is 10000 / 110 = 90.9090, while dividing
        // first would give 0.9090 and then 90.90.
        m_shown = Value() * 100 / static_cast<int>(100 + m_rate);
    } catch (int) {
        fail();
        return;
    }
    m_entry.clear();
}

bool TCalcEngine::Key(QChar c)
{
    if (c.isDigit()) {
        // isDigit also accepts digits of other scripts, such as full-width ones; digitValue turns
        // them into 0 to 9.
        Digit(c.digitValue());
        return true;
    }
    switch (c.toLower().unicode()) {
    case '.':
        Point();
        return true;
    case '+':
    case '-':
    case '*':
    case '/':
        Operator(static_cast<char>(c.unicode()));
        return true;
    case 'x':
        Operator('*');
        return true;
    case '=':
        Equals();
        return true;
    case 'c':
        Clear();
        return true;
    default:
        return false;
    }
}

_CDecimal TCalcEngine::Value() const
{
    // A lone "-" is not a number yet, so the last shown value still counts.
    if (m_entry.isEmpty() || m_entry == "-")
        return m_shown;
    return _CDecimal(m_entry);
}

QString TCalcEngine::Display() const
{
    if (m_error)
        return "E";
    return m_entry.isEmpty() ? m_shown.toPlainString() : m_entry;
}

// ---------------------------------------------------------------- dialog

TCalcDlg::TCalcDlg(TCalcEngine &engine, QWidget *parent)
    : QDialog(parent)
    , m_engine(engine)
{
    setObjectName("TCalcDlg");
    setWindowTitle("電卓");
    auto *box = new QVBoxLayout(this);
    m_display = new QLineEdit(this);
    m_display->setReadOnly(true);
    m_display->setAlignment(Qt::AlignRight);
    m_display->setFocusPolicy(Qt::NoFocus);
    m_display->setObjectName("CalcDisplay");
    box->addWidget(m_display);
    m_rate = new QLabel(this);
    box->addWidget(m_rate);

    // clang-format off
    static const char *const keys[5][4] = {
        { "7", "8", "9", "/" },
        { "4", "5", "6", "*" },
        { "1", "2", "3", "-" },
        { "0", ".", "=", "+" },
        { "C", "BS", "税込", "税抜" },
    };
    // clang-format on
    auto *grid = new QGridLayout;
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 4; ++c) {
            const QString key = QString::fromUtf8(keys[r][c]);
            // Only the caption differs; press still gets "/" or "*", the signs that Key
            // understands.
            const QString caption = key == "/" ? "÷" : key == "*" ? "×" : key;
            auto *b = new QPushButton(caption, this);
            // The keypad never takes the focus, so a click on it does not draw later typing away
            // from the dialog's own key handling.
            b->setFocusPolicy(Qt::NoFocus);
            b->setAutoDefault(false);
            connect(b, &QPushButton::clicked, this, [this, key] { press(key); });
            grid->addWidget(b, r, c);
        }
    }
    box->addLayout(grid);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setAutoDefault(false);
    buttons->button(QDialogButtonBox::Cancel)->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &TCalcDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TCalcDlg::reject);
    box->addWidget(buttons);
    refresh();
}

void TCalcDlg::accept()
{
    // Finishes a pending calculation, so 2 + 3 and Enter confirms 5. If that fails, the dialog
    // stays open showing the error.
    m_engine.Equals();
    refresh();
    if (m_engine.Error())
        return;
    QDialog::accept();
}

void TCalcDlg::press(const QString &key)
{
    if (key == "BS")
        m_engine.Back();
    else if (key == "税込")
        m_engine.AddTax();
    else if (key == "税抜")
        m_engine.RemoveTax();
    else
        m_engine.Key(key.at(0));
    refresh();
}

void TCalcDlg::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_Backspace:
        press("BS");
        return;
    case Qt::Key_Delete:
        press("C");
        return;
    default:
        break;
    }
    const QString text = event->text();
    // Characters the engine does not know go on to QDialog, as do keys that give no single
    // character.
    if (text.size() == 1 && m_engine.Key(text.at(0))) {
        refresh();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TCalcDlg::refresh()
{
    m_display->setText(m_engine.Display());
    m_rate->setText(QString("税率 %1%").arg(m_engine.TaxRate()));
}

// ---------------------------------------------------------------- component

TCalc::TCalc(QWidget *parent)
    : QObject(parent)
    , m_parent(parent)
{
    setObjectName("TCalc");
}

void TCalc::SetTaxRate(long percent)
{
    m_engine.SetTaxRate(percent);
}

bool TCalc::GetCalcValue(_CDecimal &value)
{
    m_engine.Start(value);
    TCalcDlg dlg(m_engine, m_parent);
    m_dialog = &dlg;
    const int result = dlg.exec();
    // The dialog lives on this stack frame, so the pointer handed out by Dialog is reset as soon
    // as exec returns.
    m_dialog = nullptr;
    if (result != QDialog::Accepted || m_engine.Error())
        return false;
    value = m_engine.Value();
    return true;
}

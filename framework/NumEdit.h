#pragma once
// TNumEdit: the edit for amounts, quantities and other numbers.
//
// Holds its value as text. While it does not have the focus it shows the
// display form of its style (thousands separators, "¥" in front, "△" or "-"
// for negatives, brackets, red for negatives); while it is edited it shows the
// plain number (-1234.50). It keeps a number of decimal places (0 to 4; more
// fraction digits are cut, never rounded) and a range, and every conversion
// leaves its outcome in ErrCode:
//    0 success, -1 empty text (still a success),
//   -2 below the minimum (or 15 or more integer digits on a negative value),
//   -3 above the maximum (or 15 or more integer digits),
//   -4 more than one decimal point (or SetDecimalPoint outside 0 to 4),
//   -5 a minus sign that is neither first nor last, or a second one,
//   -6 any other character, a double-byte character other than a leading "△",
//      or nothing left.
// With RestorationStyle an invalid entry is replaced by the last valid text
// (ErrCode then describes that text); without it the control is emptied.
//
// Values are _CDecimal (four decimals). The range defaults to ±10^14; the
// ...Currency functions take values in units of 1/10,000.
//
// The red of MinusRedStyle follows the text that is shown: reading the value
// (GetValue, GetStrValue) leaves the colour alone.

#include "base/CDecimal.h"
#include "framework/ZelCommon.h"

#include <QLineEdit>
#include <QString>

class TNumEdit : public QLineEdit, public TZelSpecialKeys
{
    Q_OBJECT

public:
    // Style bits.
    static constexpr quint32 kCommaStyle = 0x1;
    static constexpr quint32 kMinusRedStyle = 0x2;
    static constexpr quint32 kYenStyle = 0x4;
    static constexpr quint32 kTriangleStyle = 0x8;
    static constexpr quint32 kBracketStyle = 0x10;
    static constexpr quint32 kRestorationStyle = 0x20;
    static constexpr quint32 kTopCaret = 0x40;
    static constexpr quint32 kUseTabKeyDown = 0x80;
    static constexpr quint32 kKillSpace = 0x100;
    static constexpr quint32 kCommaInputStyle = 0x200;

    // The outcome of one conversion.
    struct Conversion {
        bool ok = false; // success (also for an empty text)
        int err = 0; // ErrCode
        QString text; // the converted text (the input unchanged on failure)
        bool red = false; // shown in red
    };

    explicit TNumEdit(QWidget *parent = nullptr);
    ~TNumEdit() override;

    // The conversion of a text in a style word, with decimals and range.
    static Conversion Convert(
        quint32 style, const QString &text, int decimals, const _CDecimal &min, const _CDecimal &max);
    // 1e14 and -1e14: the widest range.
    static _CDecimal MaxLimit();
    static _CDecimal MinLimit();

    bool GetCommaStyle() const { return GetStyleFlag(m_style, kCommaStyle); }
    void SetCommaStyle(bool on) { SetStyleBit(kCommaStyle, on); }
    bool GetMinusRedStyle() const { return GetStyleFlag(m_style, kMinusRedStyle); }
    void SetMinusRedStyle(bool on) { SetStyleBit(kMinusRedStyle, on); }
    bool GetYenStyle() const { return GetStyleFlag(m_style, kYenStyle); }
    void SetYenStyle(bool on) { SetStyleBit(kYenStyle, on); }
    bool GetTriangleStyle() const { return GetStyleFlag(m_style, kTriangleStyle); }
    void SetTriangleStyle(bool on) { SetStyleBit(kTriangleStyle, on); }
    bool GetBracketStyle() const { return GetStyleFlag(m_style, kBracketStyle); }
    void SetBracketStyle(bool on) { SetStyleBit(kBracketStyle, on); }
    bool GetRestorationStyle() const { return GetStyleFlag(m_style, kRestorationStyle); }
    void SetRestorationStyle(bool on) { SetStyleBit(kRestorationStyle, on); }
    bool GetTopCaret() const { return GetStyleFlag(m_style, kTopCaret); }
    void SetTopCaret(bool on) { SetStyleBit(kTopCaret, on); }
    bool GetUseTabKeyDown() const { return GetStyleFlag(m_style, kUseTabKeyDown); }
    void SetUseTabKeyDown(bool on) { SetStyleBit(kUseTabKeyDown, on); }
    bool GetKillSpace() const { return GetStyleFlag(m_style, kKillSpace); }
    void SetKillSpace(bool on) { SetStyleBit(kKillSpace, on); }
    bool GetCommaInputStyle() const { return GetStyleFlag(m_style, kCommaInputStyle); }
    void SetCommaInputStyle(bool on) { SetStyleBit(kCommaInputStyle, on); }
    quint32 Style() const { return m_style; }
    void SetStyle(quint32 style) { m_style = style; }
    static bool GetStyleFlag(quint32 style, quint32 bit) { return (style & bit) != 0; }

    // 0 to 4 places; another value sets ErrCode -4 and changes nothing.
    void SetDecimalPoint(long places);
    long GetDecimalPoint() const { return m_decimals; }

    // True and stored when min <= max and both lie within ±10^14.
    [[nodiscard]] bool SetLimitMinMax(const _CDecimal &min, const _CDecimal &max);
    void GetLimitMinMax(_CDecimal *min, _CDecimal *max) const;
    [[nodiscard]] bool SetLimitMinMaxCurrency(qint64 min, qint64 max);

    // Shows a value (empty with ErrCode -3 / -2 when it is outside the range).
    void SetValue(const _CDecimal &value);
    void SetValueCurrency(qint64 value);
    // The value of the text; 0 when it is empty or invalid.
    _CDecimal GetValue();
    qint64 GetValueCurrency();
    // Shows a text in the control's style (see the header comment for failures).
    void SetStrValue(const QString &text);
    // The plain form of the text (-1234.50), or a null string when it is empty or invalid.
    QString GetStrValue();

    // Converts the text in place with a style word; true on success.
    bool CnvDtStyle(quint32 style, QString *text);
    // True for the characters that can be typed: BackSpace, ",", "-", "." and digits.
    static bool ChkCharPrms(QChar ch);

    long GetErrCode() const { return m_err; }
    void SetErrCode(long code) { m_err = code; }

    // Select the whole text when entered (default on).
    bool AutoSelect() const { return m_autoSelect; }
    void SetAutoSelect(bool on) { m_autoSelect = on; }

    // The last valid text in plain form.
    QString LastValidText() const { return m_lastValid; }

    bool WantSpecialKey(int key) const override;

Q_SIGNALS:
    void OnEnter(QObject *sender);
    void OnExit(QObject *sender);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void SetStyleBit(quint32 bit, bool on) { m_style = on ? (m_style | bit) : (m_style & ~bit); }
    Conversion Run(quint32 style, const QString &text);
    void Show(const QString &text, bool red);
    void ShowRestored();
    void UpdateColor();
    void DoEnter();
    void DoExit();
    void Change();

    quint32 m_style = kRestorationStyle | kTopCaret | kUseTabKeyDown;
    int m_decimals = 0;
    long m_err = 0;
    _CDecimal m_min;
    _CDecimal m_max;
    QString m_lastValid;
    bool m_autoSelect = true;
    TZelEnterTracker m_tracker;
};

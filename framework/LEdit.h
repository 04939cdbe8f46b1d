#pragma once
// TLEdit: the text edit of the screens and dialogs.
//
// Adds to QLineEdit: the focus colour while it holds the focus and the caret
// put back to the start when it is left (TopCaret); Tab handed to the form as
// a key (UseTabKeyDown); dropping typed characters while the space bar is down
// (KillSpace); a byte limit in CP932 bytes (MaxLength, 0 = none) that typing,
// pasting and the input method cannot pass and that never splits a character;
// and reading fields: a name edit can be linked to up to four other edits
// that it fills from the reading of what the operator types with the input
// method. Knp receives the reading in half-width katakana, Inkp the reading
// reduced to half-width kana, digits and hyphens (ModAnkKana), Inap the
// reading spelled in upper-case Latin letters (Kana2Ank); Rykp is only emptied
// together with the others.
//
// Readings: the input method reports what is being composed (pre-edit) and
// the committed text, not the reading. The reading of a commit is the commit
// itself when it is all kana (or Latin letters, digits and hyphens), else the
// last all-kana pre-edit before the conversion; it is turned into half-width
// katakana as the readings of the old input method were.
//
// Work buffers count CP932 bytes: texts are cut to 1023 bytes when they are
// copied in, and a target's limit is its MaxLength taken as it stands (0 admits
// nothing), at most 1023; the Knp limit is 40 when no enabled Knp target is
// linked. Cuts never split a double-byte character.

#include "framework/ZelCommon.h"

#include <QByteArray>
#include <QLineEdit>
#include <QPointer>
#include <QString>

class TZelForm;

class TLEdit : public QLineEdit, public TZelSpecialKeys
{
    Q_OBJECT

public:
    // Style bits (the same positions as in TNumEdit).
    static constexpr quint32 kTopCaret = 0x40;
    static constexpr quint32 kUseTabKeyDown = 0x80;
    static constexpr quint32 kKillSpace = 0x100;

    explicit TLEdit(QWidget *parent = nullptr);
    ~TLEdit() override;

    bool GetTopCaret() const { return m_style & kTopCaret; }
    void SetTopCaret(bool on) { SetStyleBit(kTopCaret, on); }
    bool GetUseTabKeyDown() const { return m_style & kUseTabKeyDown; }
    void SetUseTabKeyDown(bool on) { SetStyleBit(kUseTabKeyDown, on); }
    bool GetKillSpace() const { return m_style & kKillSpace; }
    void SetKillSpace(bool on) { SetStyleBit(kKillSpace, on); }
    quint32 Style() const { return m_style; }
    void SetStyle(quint32 style) { m_style = style; }

    // Byte limit of the text in CP932 bytes; 0 = no limit.
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int bytes) { m_maxLength = bytes < 0 ? 0 : bytes; }

    // Reading links: the target (a line edit of the same form), the form whose
    // Ctrl_Enter and Ctrl_Exit the edit calls, and the exit mode; the last
    // call's form and mode apply to the whole control.
    void SetRykp(QLineEdit *target, TZelForm *form, short mode);
    void SetKnp(QLineEdit *target, TZelForm *form, short mode);
    void SetInkp(QLineEdit *target, TZelForm *form, short mode);
    void SetInap(QLineEdit *target, TZelForm *form, short mode);

    // The reading of this visit when no Knp target is linked.
    QString Reading() const { return m_reading; }

    // Reading to upper-case Latin letters (table of 735 keys, small tsu doubles
    // the next consonant, a leading company-form prefix and leading digits and
    // hyphens vanish, double-byte characters are skipped).
    static QString Kana2Ank(const QString &source);
    static QByteArray Kana2AnkBytes(const QByteArray &cp932);
    // Reading to half-width kana, digits and hyphens (leading digits and
    // hyphens and a company-form prefix vanish; a double-byte character ends it).
    static QString ModAnkKana(const QString &source);
    static QByteArray ModAnkKanaBytes(const QByteArray &cp932);
    // Number of keys of the Kana2Ank table.
    static int Kana2AnkKeyCount();
    // Kana of a reading in half-width katakana (hiragana and full-width
    // katakana, full-width Latin letters and digits narrowed); other characters stay.
    static QString ToHalfWidthKana(const QString &text);

    // The text after an edit that turned `before` into `after`, with the
    // inserted part cut so that the whole stays within maxBytes CP932 bytes;
    // *cursor receives the position after the kept insertion.
    static QString FitBytes(const QString &before, const QString &after, int maxBytes, int *cursor);
    // The text after an edit without the characters CP932 cannot hold and
    // NUL (emoji would be stored as '?'); *cursor follows the kept insertion.
    static QString DropUnstorable(const QString &before, const QString &after, int *cursor);
    // Typing, a paste or the input method brought such characters: they are
    // gone, and once the edit is over the operator is told (0000W_CHAR_REMOVED).
    void NoteCharactersRemoved();

    bool WantSpecialKey(int key) const override;

Q_SIGNALS:
    // The control was entered or left (OnEnter / OnExit).
    void OnEnter(QObject *sender);
    void OnExit(QObject *sender);
    // Characters that cannot be stored were removed from an edit.
    void CharactersRemoved(QObject *sender);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void SetStyleBit(quint32 bit, bool on) { m_style = on ? (m_style | bit) : (m_style & ~bit); }
    void Link(QPointer<QLineEdit> &slot, QLineEdit *target, TZelForm *form, short mode);
    void UpdateColor();
    void DoEnter();
    void DoExit();
    void OnEnterFunc();
    void OnExitFunc();
    void ImeStartComp();
    void ImeComp(bool hasResult, const QString &resultReading, bool hasComp, const QString &compReading);
    void ImeEndComp();
    void TakeConfirmedFromTargets();
    void Erase();
    void CallCtrlExit();

    bool AnyTarget() const;
    static bool Enabled(const QLineEdit *target);
    static int Limit(const QLineEdit *target);
    int KnpLimit() const;
    void ShowInTarget(QLineEdit *target, const QString &text, QString *confirmed, QString *display);

    quint32 m_style = kTopCaret | kUseTabKeyDown;
    int m_maxLength = 0;
    TZelEnterTracker m_tracker;

    bool m_linked = false;
    QPointer<TZelForm> m_form;
    short m_mode = 0;
    QPointer<QLineEdit> m_rykp, m_knp, m_inkp, m_inap;

    bool m_composing = false;
    bool m_imeSession = false;
    QString m_lastKana;
    QString m_reading;
    QString m_entry;
    QString m_knpConf, m_knpDisp, m_inkpConf, m_inkpDisp, m_inapConf, m_inapDisp;
    QString m_prevText;
    bool m_fitting = false;
    bool m_removedNotePending = false;
};

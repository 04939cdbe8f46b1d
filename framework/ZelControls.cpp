/*
 * Gives stock Qt buttons and combo boxes the keyboard, focus and colour behaviour the forms
 * expect. A form asks WantSpecialKey() whether a dialog key should arrive as an ordinary key;
 * keyPressEvent() then acts on it, swallows it or hands it to the Qt base class. Focus events go
 * to the base first and then through a TZelEnterTracker, which decides whether OnEnter or OnExit
 * is emitted. The picture button keeps a current slot among its paths and reloads its icon from
 * there, while the combo boxes open their lists through a posted call and keep a flag that pairs
 * each opening with one OnCloseUp.
 */
#include "framework/ZelControls.h"

#include "platform/win/WinMessages.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

namespace
{

bool isArrowKey(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
}

QString normalized(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

// A bitmap's lower-left pixel colour is transparent, as on picture buttons.
QPixmap glyphFrom(const QImage &image)
{
    QPixmap pm = QPixmap::fromImage(image);
    if (!image.isNull() && !image.hasAlphaChannel()) {
        // The key is the first pixel of the last row, for example (0, 11) in a 12 x 12 picture. An
        // image with an alpha channel skips this and keeps its own transparency.
        const QColor key = image.pixelColor(0, image.height() - 1);
        pm.setMask(pm.createMaskFromColor(key, Qt::MaskInColor));
    }
    return pm;
}

} // namespace

void ZelPostDropDown(QComboBox *combo)
{
    // The combo box may be deleted or hidden before the posted call runs; the guarded pointer
    // turns null on deletion, and visibility is tested again at that moment.
    QPointer<QComboBox> c(combo);
    win::PostCall(combo, [c] {
        if (c && c->isVisible())
            c->showPopup();
    });
}

QComboBox *ZelDroppedCombo(QWidget *widget)
{
    // The list's widgets have the combo box among their parents, so walking up finds it from
    // either side. The search ends at the nearest combo box, even when its list is closed.
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *c = qobject_cast<QComboBox *>(w))
            return c->view() && c->view()->isVisible() ? c : nullptr;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// TZelButton

TZelButton::TZelButton(QWidget *parent)
    : QPushButton(parent)
{
    // Otherwise a QDialog could make this its default button and click it for an Enter pressed in
    // another control.
    setAutoDefault(false);
}

TZelButton::TZelButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent)
{
    setAutoDefault(false);
}

TZelButton::~TZelButton() = default;

bool TZelButton::WantSpecialKey(int key) const
{
    return isEnterKey(key) || key == Qt::Key_Space || key == Qt::Key_Up || key == Qt::Key_Down
        || key == Qt::Key_Delete;
}

void TZelButton::focusInEvent(QFocusEvent *event)
{
    QPushButton::focusInEvent(event);
    if (m_tracker.FocusIn()) {
        // Done before OnEnter, so handlers run with any pending composition already discarded.
        zel::CloseIme(this);
        Q_EMIT OnEnter(this);
    }
}

void TZelButton::focusOutEvent(QFocusEvent *event)
{
    QPushButton::focusOutEvent(event);
    if (m_tracker.FocusOut(this))
        Q_EMIT OnExit(this);
}

void TZelButton::keyPressEvent(QKeyEvent *event)
{
    // A held Enter clicks once here, because auto-repeated presses are excluded.
    if (isEnterKey(event->key()) && !event->isAutoRepeat()) {
        click();
        return;
    }
    if (isArrowKey(event->key()))
        return; // the form moves the focus, not the button
    QPushButton::keyPressEvent(event);
}

// ---------------------------------------------------------------------------
// TZelBitBtn

TZelBitBtn::TZelBitBtn(QWidget *parent)
    : QPushButton(parent)
{
    setAutoDefault(false);
    // Connected first, so the picture steps before any other click handler runs.
    connect(this, &QAbstractButton::clicked, this, &TZelBitBtn::ChangeBMP);
}

TZelBitBtn::~TZelBitBtn() = default;

// Tries the places in a fixed order and returns the first hit. "bmp\TagRed1.bmp" becomes
// "bmp/TagRed1.bmp", then is tried as ":/bmp/TagRed1.bmp", then below the program's folder, then
// below the working directory. An absolute path is tested only as it stands.
QString TZelBitBtn::ResolvePath(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QString p = normalized(path);
    if (QFileInfo(p).isAbsolute())
        return QFileInfo::exists(p) ? p : QString();
    const QString resource = QStringLiteral(":/") + p;
    if (QFileInfo::exists(resource))
        return resource;
    const QString installed = QDir(QCoreApplication::applicationDirPath()).filePath(p);
    if (QFileInfo::exists(installed))
        return installed;
    // Made absolute, so the result stays valid if the working directory changes later.
    return QFileInfo::exists(p) ? QFileInfo(p).absoluteFilePath() : QString();
}

bool TZelBitBtn::IsTagPicture(const QString &path)
{
    static const char *const kTags[]
        = { "bmp/TagNone1.bmp", "bmp/TagRed1.bmp", "bmp/TagBlue1.bmp", "bmp/TagYellow1.bmp" };
    // Compares the whole path as text, ignoring case and slash direction; the file need not exist,
    // and an absolute path to the same picture does not match.
    const QString p = normalized(path);
    for (const char *t : kTags) {
        if (p.compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void TZelBitBtn::SetGlyphPath(int index, const QString &path)
{
    if (index < 0 || index >= kPathCount)
        return;
    m_paths[index] = path;
}

QString TZelBitBtn::GetGlyphPath(int index) const
{
    return index >= 0 && index < kPathCount ? m_paths[index] : QString();
}

int TZelBitBtn::GetPathCount() const
{
    // Counts filled slots, not usable files or the highest index: paths in slots 0 and 3 give 2.
    int n = 0;
    for (const QString &p : m_paths) {
        if (!p.isEmpty())
            ++n;
    }
    return n;
}

bool TZelBitBtn::Exists(int index) const
{
    // The index is not checked here, so callers must pass 0 to 7. The file system is asked again
    // on each call, so a picture that appears or vanishes later is noticed.
    return !m_paths[index].isEmpty() && !ResolvePath(m_paths[index]).isEmpty();
}

void TZelBitBtn::LoadGlyph(const QString &path)
{
    const QString file = ResolvePath(path);
    // An unresolved path leaves both the icon and the remembered path as they were.
    if (file.isEmpty())
        return;
    const QPixmap pm = glyphFrom(QImage(file));
    setIcon(QIcon(pm));
    if (!pm.isNull())
        setIconSize(pm.size());
    // Keeps the path as the caller gave it, not the resolved one, so CurrentGlyphPath() can be
    // compared with what SetGlyphPath() received.
    m_shownPath = path;
}

void TZelBitBtn::SetGlyphPixmap(const QPixmap &pixmap)
{
    setIcon(QIcon(pixmap));
    setIconSize(pixmap.size());
}

void TZelBitBtn::InitBMP()
{
    // Slots may have gaps; the lowest usable one wins. If none is usable, the index, default path
    // and icon stay unchanged.
    for (int i = 0; i < kPathCount; ++i) {
        if (Exists(i)) {
            m_index = i;
            m_defaultPath = m_paths[i];
            LoadGlyph(m_paths[i]);
            return;
        }
    }
}

void TZelBitBtn::ChangeBMP()
{
    if (!isEnabled())
        return;
    // Searches forward with wrap-around and gives up on returning to the start, after at most
    // seven probes. With pictures in slots 0, 1 and 3, a click at 1 skips 2 and shows 3; the next
    // one passes 4 to 7 and shows 0.
    const int start = m_index;
    int i = start;
    for (;;) {
        i = (i + 1) % kPathCount;
        if (i == start)
            return; // no other picture: the glyph stays
        if (Exists(i)) {
            m_index = i;
            LoadGlyph(m_paths[i]);
            return;
        }
    }
}

void TZelBitBtn::SetGlyphIndex(short index)
{
    if (index < 0 || index >= kPathCount || !Exists(index))
        return;
    m_index = index;
    LoadGlyph(m_paths[index]);
}

int TZelBitBtn::GetGlyphIndex() const
{
    // The index starts at 0 even without pictures, so -1 is what tells "no paths" from "slot 0".
    return GetPathCount() == 0 ? -1 : m_index;
}

bool TZelBitBtn::WantSpecialKey(int key) const
{
    if (key == Qt::Key_Up || key == Qt::Key_Down)
        return true;
    if (isEnterKey(key))
        return IsTagPicture(m_paths[m_index]);
    return false;
}

void TZelBitBtn::EnabledChanged(bool enabled)
{
    // Disabling shows the default picture but leaves the index alone. With slot 2 current and slot
    // 0 the default, disabling shows 0; enabling then returns to 2 if SetEnableGlyph(true) was
    // called, else InitBMP() sets the index back to the first usable slot.
    if (enabled) {
        if (m_enableGlyph) {
            if (Exists(m_index))
                LoadGlyph(m_paths[m_index]);
        } else {
            InitBMP();
        }
    } else if (!m_defaultPath.isEmpty() && !ResolvePath(m_defaultPath).isEmpty()) {
        LoadGlyph(m_defaultPath);
    }
}

void TZelBitBtn::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() != QEvent::EnabledChange)
        return;
    // Only the button's own setting counts, not a parent's.
    const bool own = !testAttribute(Qt::WA_ForceDisabled);
    // Qt also sends EnabledChange when a parent is switched. Comparing with the last own setting
    // filters those out, so disabling and enabling a surrounding panel does not reset the picture.
    if (own != m_ownEnabled) {
        m_ownEnabled = own;
        EnabledChanged(own);
    }
}

void TZelBitBtn::focusInEvent(QFocusEvent *event)
{
    QPushButton::focusInEvent(event);
    if (m_tracker.FocusIn())
        Q_EMIT OnEnter(this);
}

void TZelBitBtn::focusOutEvent(QFocusEvent *event)
{
    QPushButton::focusOutEvent(event);
    if (m_tracker.FocusOut(this))
        Q_EMIT OnExit(this);
}

void TZelBitBtn::keyPressEvent(QKeyEvent *event)
{
    if (isEnterKey(event->key())) {
        // An Enter that the button does not claim is its default action.
        if (!WantSpecialKey(event->key()) && event->modifiers() == Qt::NoModifier && !event->isAutoRepeat())
            click();
        // Claimed, modified and auto-repeated Enters end here without a click.
        return;
    }
    if (isArrowKey(event->key()))
        return;
    QPushButton::keyPressEvent(event);
}

// ---------------------------------------------------------------------------
// TZelCheckBox

TZelCheckBox::TZelCheckBox(QWidget *parent)
    : QCheckBox(parent)
{
}

TZelCheckBox::TZelCheckBox(const QString &caption, QWidget *parent)
    : QCheckBox(caption, parent)
{
}

TZelCheckBox::~TZelCheckBox() = default;

TZelCheckBox::State TZelCheckBox::GetState() const
{
    // Mapped by name because the numbering differs: Qt has partially checked as 1 and checked as
    // 2, so a plain cast would swap the two.
    switch (checkState()) {
    case Qt::Checked:
        return cbChecked;
    case Qt::PartiallyChecked:
        return cbGrayed;
    default:
        return cbUnchecked;
    }
}

void TZelCheckBox::SetState(State state)
{
    switch (state) {
    case cbChecked:
        setCheckState(Qt::Checked);
        break;
    case cbGrayed:
        // The third state stays allowed afterwards; setting checked or unchecked later does not
        // switch it off, so clicks keep passing through grey.
        setTristate(true);
        setCheckState(Qt::PartiallyChecked);
        break;
    default:
        setCheckState(Qt::Unchecked);
        break;
    }
}

bool TZelCheckBox::WantSpecialKey(int key) const
{
    return isEnterKey(key) || key == Qt::Key_Up || key == Qt::Key_Down;
}

void TZelCheckBox::focusInEvent(QFocusEvent *event)
{
    QCheckBox::focusInEvent(event);
    if (m_tracker.FocusIn()) {
        zel::CloseIme(this);
        Q_EMIT OnEnter(this);
    }
}

void TZelCheckBox::focusOutEvent(QFocusEvent *event)
{
    QCheckBox::focusOutEvent(event);
    if (m_tracker.FocusOut(this))
        Q_EMIT OnExit(this);
}

void TZelCheckBox::keyPressEvent(QKeyEvent *event)
{
    // Returning leaves the event accepted, so Qt does not offer the key to the parent widget as
    // well.
    if (isEnterKey(event->key()) || isArrowKey(event->key()))
        return; // claimed keys belong to the form
    QCheckBox::keyPressEvent(event);
}

// ---------------------------------------------------------------------------
// TZelRadioButton

TZelRadioButton::TZelRadioButton(QWidget *parent)
    : QRadioButton(parent)
{
}

TZelRadioButton::TZelRadioButton(const QString &caption, QWidget *parent)
    : QRadioButton(caption, parent)
{
}

TZelRadioButton::~TZelRadioButton() = default;

bool TZelRadioButton::WantSpecialKey(int key) const
{
    // Left and Right are not claimed, which leaves them to the dialog-key handling; if they arrive
    // anyway, keyPressEvent() drops them.
    return isEnterKey(key) || key == Qt::Key_Up || key == Qt::Key_Down;
}

void TZelRadioButton::focusInEvent(QFocusEvent *event)
{
    QRadioButton::focusInEvent(event);
    if (m_tracker.FocusIn()) {
        zel::CloseIme(this);
        Q_EMIT OnEnter(this);
    }
}

void TZelRadioButton::focusOutEvent(QFocusEvent *event)
{
    QRadioButton::focusOutEvent(event);
    if (m_tracker.FocusOut(this))
        Q_EMIT OnExit(this);
}

void TZelRadioButton::keyPressEvent(QKeyEvent *event)
{
    // Arrows never move and check within the group by themselves.
    if (isEnterKey(event->key()) || isArrowKey(event->key()))
        return;
    QRadioButton::keyPressEvent(event);
}

// ---------------------------------------------------------------------------
// TZelComboBox

TZelComboBox::TZelComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(false);
    // No EnabledChange comes for the initial state, so the first colour is set here.
    UpdateColor();
}

TZelComboBox::~TZelComboBox() = default;

bool TZelComboBox::WantSpecialKey(int key) const
{
    // The arrows and Enter are the combo box's own keys; Tab is a dialog key.
    return key != Qt::Key_Tab && key != Qt::Key_Backtab;
}

void TZelComboBox::showPopup()
{
    m_dropped = true;
    QComboBox::showPopup();
}

void TZelComboBox::hidePopup()
{
    QComboBox::hidePopup();
    // hidePopup() can be called with no list open; the flag limits OnCloseUp to one per opening.
    // It is cleared before the signal, so a handler already sees DroppedDown() as false.
    if (m_dropped) {
        m_dropped = false;
        Q_EMIT OnCloseUp(this);
    }
}

void TZelComboBox::UpdateColor()
{
    const QColor c = isEnabled() ? zel::WindowColor() : zel::BtnFaceColor();
    zel::SetBackColor(this, c);
    // Read only after SetBackColor(): a copy taken earlier would carry the old Base colour and put
    // it back in setPalette().
    QPalette p = palette();
    if (p.color(QPalette::Active, QPalette::Button) != c) {
        p.setColor(QPalette::Button, c);
        setPalette(p);
    }
}

void TZelComboBox::changeEvent(QEvent *event)
{
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        UpdateColor();
}

void TZelComboBox::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    if (m_tracker.FocusIn())
        Q_EMIT OnEnter(this);
}

void TZelComboBox::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    if (m_tracker.FocusOut(this))
        Q_EMIT OnExit(this);
}

void TZelComboBox::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Masking drops the keypad modifier, so the keypad's Enter counts as unmodified.
    const Qt::KeyboardModifiers mods
        = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods != Qt::NoModifier) {
        if (key == Qt::Key_Space)
            return; // Ctrl+Space and the like do nothing
        QComboBox::keyPressEvent(event);
        return;
    }
    if (key == Qt::Key_F4)
        return; // the list does not toggle by F4
    // With the list already open these keys go to the base class instead of asking for it again.
    if ((key == Qt::Key_Space || isEnterKey(key)) && !m_dropped) {
        ZelPostDropDown(this);
        return;
    }
    QComboBox::keyPressEvent(event);
}

// ---------------------------------------------------------------------------
// TZelEditCmbBox

TZelEditCmbBox::TZelEditCmbBox(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(true);
    // Typed text is never added to the list when Enter is pressed.
    setInsertPolicy(QComboBox::NoInsert);
    UpdateColor();
}

TZelEditCmbBox::~TZelEditCmbBox() = default;

bool TZelEditCmbBox::WantSpecialKey(int key) const
{
    return key != Qt::Key_Tab && key != Qt::Key_Backtab;
}

void TZelEditCmbBox::showPopup()
{
    m_dropped = true;
    QComboBox::showPopup();
}

void TZelEditCmbBox::hidePopup()
{
    QComboBox::hidePopup();
    if (m_dropped) {
        m_dropped = false;
        Q_EMIT OnCloseUp(this);
    }
}

void TZelEditCmbBox::UpdateColor()
{
    // Disabled takes precedence over focus. Entered() is used rather than the actual focus, so the
    // focus colour stays while the list is open or another window is active.
    if (!isEnabled())
        zel::SetBackColor(this, zel::BtnFaceColor());
    else
        zel::SetBackColor(this, m_tracker.Entered() ? zel::FocusColor() : zel::WindowColor());
}

void TZelEditCmbBox::changeEvent(QEvent *event)
{
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        UpdateColor();
}

void TZelEditCmbBox::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    if (m_tracker.FocusIn()) {
        // Must follow the tracker call, since UpdateColor() reads the state that call has just
        // changed; the same holds on leaving.
        UpdateColor();
        Q_EMIT OnEnter(this);
    }
}

void TZelEditCmbBox::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    if (m_tracker.FocusOut(this)) {
        UpdateColor();
        Q_EMIT OnExit(this);
    }
}

void TZelEditCmbBox::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Noted before any early return, so the flag is also set when this press only opens the list.
    // It then keeps printable keys out of an empty text until the release.
    if (key == Qt::Key_Space && !event->isAutoRepeat())
        zel::NoteSpaceKey(true);
    const Qt::KeyboardModifiers mods
        = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::NoModifier) {
        if (key == Qt::Key_F4)
            return;
        if ((key == Qt::Key_Space || isEnterKey(key)) && !m_dropped && currentText().isEmpty()) {
            ZelPostDropDown(this);
            setEditText(QString());
            return;
        }
    }
    // While the space bar is down, nothing is typed into an empty text.
    if (zel::SpaceDown() && currentText().isEmpty() && !event->text().isEmpty()
        && event->text().at(0).isPrint())
        return;
    QComboBox::keyPressEvent(event);
}

void TZelEditCmbBox::keyReleaseEvent(QKeyEvent *event)
{
    // Holding a key produces auto-repeated releases too; counting them would report the bar as up
    // while it is still held.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat())
        zel::NoteSpaceKey(false);
    QComboBox::keyReleaseEvent(event);
}

void TZelEditCmbBox::inputMethodEvent(QInputMethodEvent *event)
{
    // A space that the input method commits on an empty text with nothing
    // being composed opens the list instead of typing it.
    const QString commit = event->commitString();
    // The full-width space U+3000 counts like the ASCII one. If text exists, something is being
    // composed or the list is open, the commit goes to the base class and is handled as usual.
    if (event->preeditString().isEmpty()
        && (commit == QLatin1String(" ") || commit == QStringLiteral("\u3000")) && !m_dropped
        && currentText().isEmpty()) {
        event->accept();
        ZelPostDropDown(this);
        return;
    }
    QComboBox::inputMethodEvent(event);
}

// ---------------------------------------------------------------------------
// TZelChipHelp

TZelChipHelp::TZelChipHelp(QWidget *parent)
    : QLabel(parent)
{
}

TZelChipHelp::~TZelChipHelp() = default;

QPixmap TZelChipHelp::Picture()
{
    // A speech balloon with a question mark.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath balloon;
    // The half-pixel offset lets a one-pixel pen cover whole pixels: centred on 0.5, the line
    // spans 0 to 1.
    balloon.addRoundedRect(QRectF(0.5, 0.5, 15, 12), 3, 3);
    balloon.moveTo(4, 12.5);
    balloon.lineTo(3, 15.5);
    balloon.lineTo(8, 12.5);
    p.setPen(QColor(0x30, 0x60, 0xA0));
    p.setBrush(QColor(0xFF, 0xFF, 0xE1));
    // simplified() merges body and tail into one outline, so no border line is drawn where they
    // meet.
    p.drawPath(balloon.simplified());
    QFont f = p.font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    // The box is 13 high, not 16, which centres the mark on the balloon's body and leaves out the
    // tail.
    p.drawText(QRectF(0, 0, 16, 13), Qt::AlignCenter, QStringLiteral("?"));
    return pm;
}

bool TZelChipHelp::Init()
{
    const QPixmap pm = Picture();
    if (pm.isNull())
        return false;
    setPixmap(pm);
    resize(pm.size());
    // Clears any hint set earlier, so the help text has to be set after Init().
    setToolTip(QString());
    return true;
}

/*
 * Shows the pages of a print job in a dialog, one at a time, with paging, zoom and a print button.
 * ShowPage gets a page's field values through fetch, from the short list of kept pages or from the
 * page source, and draw then has the painter render them into one image that PageView displays.
 * Zooming and resizing redraw from the kept values without asking the source again. The
 * constructor fetches nothing, so a page appears only after ShowPage is called.
 */
#include "platform/print/TPrintPreview.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace
{

constexpr double kMinScale = 0.05; // pixels per 0.1 mm
constexpr double kMaxScale = 2.0;
constexpr int kMargin = 8; // around the sheet, pixels

// The sheet shown: the preview's drawn image of its page, on a grey ground.
class PageView : public QWidget
{
public:
    PageView(const QImage &image, std::function<bool(QKeyEvent *)> keys, QWidget *parent)
        : QWidget(parent)
        , m_image(image)
        , m_keys(std::move(keys))
    {
        setFocusPolicy(Qt::StrongFocus);
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Dark);
    }
    void fit() { resize(m_image.size() + QSize(2 * kMargin, 2 * kMargin)); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QPoint at((width() - m_image.width()) / 2, (height() - m_image.height()) / 2);
        // The shadow goes first; the sheet then covers all of it but a 3 pixel strip at the right
        // and bottom, which fits in the 8 pixel margin.
        p.fillRect(QRect(at + QPoint(3, 3), m_image.size()), Qt::black);
        p.drawImage(at, m_image);
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        // An unhandled key goes to the base class, which ignores it, so it can travel up to the
        // dialog, where Escape closes the preview.
        if (!m_keys(e))
            QWidget::keyPressEvent(e);
    }

private:
    // A reference to the preview's own image, so a redrawn or replaced image shows here after fit
    // and update, with nothing to copy.
    const QImage &m_image;
    std::function<bool(QKeyEvent *)> m_keys;
};

} // namespace

TPrintPreview::TPrintPreview(QWidget *parent, const QString &title, long pages, QSizeF paper,
    PageSource source, PagePainter painter, std::function<void()> print)
    : QDialog(parent)
    , m_pages(std::max(1L, pages))
    , m_paper(paper.isValid() && !paper.isEmpty() ? paper : QSizeF(2100, 2970))
    , m_source(std::move(source))
    , m_painter(std::move(painter))
    , m_print(std::move(print))
{
    setWindowTitle(title);
    // The dialog deletes itself once closed, so it must be created with new, and pointers to it
    // must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *lay = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    const struct {
        const char *text;
        std::function<void()> act;
        int group; // 1 back, 2 forward
    } buttons[] = {
        { "印刷(&P)",
            [this] {
                if (m_print)
                    m_print();
            },
            0 },
        { "先頭頁(&T)", [this] { ShowPage(1); }, 1 },
        { "前頁(&B)", [this] { ShowPage(m_current - 1); }, 1 },
        { "次頁(&N)", [this] { ShowPage(m_current + 1); }, 2 },
        { "最終頁(&L)", [this] { ShowPage(m_pages); }, 2 },
        { "全体(&F)", [this] { setZoom(Zoom::Page); }, 0 },
        { "ページ幅(&W)", [this] { setZoom(Zoom::Width); }, 0 },
        { "拡大(&+)", [this] { step(1.25); }, 0 },
        { "縮小(&-)", [this] { step(0.8); }, 0 },
        { "閉じる(&C)", [this] { close(); }, 0 },
    };
    for (const auto &b : buttons) {
        auto *btn = new QPushButton(QString::fromUtf8(b.text), this);
        // The keys stay with the page: a button is clicked, never focused.
        btn->setFocusPolicy(Qt::NoFocus);
        // The slot needs its own copy of the action, because the buttons array ends with the
        // constructor.
        auto act = b.act;
        connect(btn, &QPushButton::clicked, this, [act] { act(); });
        bar->addWidget(btn);
        if (b.group == 1)
            m_back << btn;
        else if (b.group == 2)
            m_forward << btn;
    }
    m_pageLabel = new QLabel(this);
    bar->addSpacing(12);
    bar->addWidget(m_pageLabel);
    bar->addStretch();
    lay->addLayout(bar);
    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_view = new PageView(
        m_image,
        [this](QKeyEvent *e) {
            struct Key {
                int key;
                std::function<long()> page;
            };
            const Key keys[] = {
                { Qt::Key_PageDown, [this] { return m_current + 1; } },
                { Qt::Key_PageUp, [this] { return m_current - 1; } },
                { Qt::Key_Home, [] { return 1L; } },
                { Qt::Key_End, [this] { return m_pages; } },
            };
            // Ctrl and keypad flags are ignored, so Ctrl+Home acts like Home; with Shift or Alt
            // held the key is passed on.
            for (const Key &k : keys)
                if (e->key() == k.key
                    && (e->modifiers() & ~(Qt::ControlModifier | Qt::KeypadModifier)) == 0) {
                    ShowPage(k.page());
                    return true;
                }
            return false;
        },
        m_scroll);
    m_scroll->setWidget(m_view);
    m_scroll->installEventFilter(this);
    lay->addWidget(m_scroll, 1);
    // As tall as the screen lets it be, so that its buttons stay in sight.
    QSize size(900, 1000);
    // With 1920 x 1040 pixels available the limit is 1824 x 988, so the window opens at 900 x 988.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 0.95);
    resize(size);
    m_view->setFocus();
    updateControls();
}

TPrintPreview::~TPrintPreview() = default;

// Makes the page's values the last entry of m_kept. With 4, 5, 6 kept, asking for 4 again gives 5,
// 6, 4, and 5 is the next to go. An old page is dropped only after the source has delivered the
// new one, so a failed request leaves the list as it was.
bool TPrintPreview::fetch(long page)
{
    const auto kept
        = std::find_if(m_kept.begin(), m_kept.end(), [page](const auto &k) { return k.first == page; });
    if (kept != m_kept.end()) {
        // Most recently shown last: the page dropped next is the one seen longest ago.
        std::rotate(kept, kept + 1, m_kept.end());
        return true;
    }
    Fields fields;
    if (!m_source || !m_source(page, fields))
        return false;
    if (m_kept.size() >= kKeptPages)
        m_kept.removeFirst();
    m_kept.append({ page, std::move(fields) });
    return true;
}

bool TPrintPreview::ShowPage(long page)
{
    if (m_closing)
        return false;
    page = std::clamp(page, 1L, m_pages);
    // Requests are clamped first, so asking for page 6 of 5 while page 5 is shown ends here
    // without a redraw.
    if (page == m_current && !m_image.isNull())
        return true;
    if (!fetch(page)) {
        // The job stopped at this page: the preview ends with it.
        m_closing = true;
        close();
        return false;
    }
    // Set only after a successful fetch, because draw looks up the values of m_current and does
    // nothing if they are not kept.
    m_current = page;
    draw();
    updateControls();
    return true;
}

QList<long> TPrintPreview::KeptPages() const
{
    QList<long> pages;
    for (const auto &k : m_kept)
        pages << k.first;
    return pages;
}

// The pointer leads into m_kept and holds only until fetch next changes that list; null means the
// page is not kept.
const TPrintPreview::Fields *TPrintPreview::KeptFields(long page) const
{
    for (const auto &k : m_kept)
        if (k.first == page)
            return &k.second;
    return nullptr;
}

void TPrintPreview::draw()
{
    const Fields *fields = KeptFields(m_current);
    if (!fields)
        return;
    // The scroll area's room without its frame: a fitted page needs no scroll
    // bars, a page fitted to the width a vertical one.
    if (!isVisible())
        layout()->activate();
    // Measured on the scroll area itself, not its viewport, so a scroll bar that appears or goes
    // does not change the fitted scale.
    const QSize room = m_scroll->contentsRect().size() - QSize(2 * kMargin, 2 * kMargin);
    double k = m_scale;
    // The tighter direction decides: a room of 860 x 900 for 2100 x 2970 paper gives min(0.410,
    // 0.303), an image of 636 x 900 pixels.
    if (m_zoom == Zoom::Page)
        k = std::min(room.width() / m_paper.width(), room.height() / m_paper.height());
    else if (m_zoom == Zoom::Width)
        k = (room.width() - m_scroll->verticalScrollBar()->sizeHint().width()) / m_paper.width();
    // Also catches a window too small for its margins, where the computed scale would be zero or
    // negative.
    k = std::clamp(k, kMinScale, kMaxScale);
    // The fitted scale is stored so that a following zoom step starts from what is on screen:
    // 0.303 enlarged once becomes 0.379.
    m_scale = k;
    const QSize size(int(std::lround(m_paper.width() * k)), int(std::lround(m_paper.height() * k)));
    if (m_image.size() != size)
        m_image = QImage(size, QImage::Format_RGB32);
    // Needed on each draw: a new QImage has undefined pixels, and a reused one still holds the
    // page drawn before.
    m_image.fill(Qt::white);
    {
        // The block ends the painter before the view is told to repaint from the same image.
        QPainter p(&m_image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        if (m_painter)
            m_painter(p, *fields, k);
    }
    static_cast<PageView *>(m_view)->fit();
    m_view->update();
}

void TPrintPreview::setZoom(Zoom zoom, double scale)
{
    // The scale argument counts only for Zoom::Free; the fitted modes work out theirs in draw.
    m_zoom = zoom;
    if (zoom == Zoom::Free)
        m_scale = scale;
    draw();
}

// The buttons pass 1.25 and 0.8, which cancel out unless a limit cuts in: 1.8 enlarged stops at
// 2.0, and reducing that gives 1.6.
void TPrintPreview::step(double factor)
{
    setZoom(Zoom::Free, m_scale * factor);
}

void TPrintPreview::updateControls()
{
    // On the first page the back buttons are disabled, on the last the forward ones; a one-page
    // job disables both groups.
    m_pageLabel->setText(QStringLiteral("%1 / %2 頁").arg(m_current).arg(m_pages));
    for (QPushButton *b : std::as_const(m_back))
        b->setEnabled(m_current > 1);
    for (QPushButton *b : std::as_const(m_forward))
        b->setEnabled(m_current < m_pages);
}

void TPrintPreview::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Watches the scroll area rather than the dialog, since its size sets the room for the page. A
// free zoom keeps its scale, and the event is still passed on.
bool TPrintPreview::eventFilter(QObject *watched, QEvent *e)
{
    // A fitted page follows the window's size.
    if (watched == m_scroll && e->type() == QEvent::Resize && m_zoom != Zoom::Free && m_current > 0)
        draw();
    return QDialog::eventFilter(watched, e);
}

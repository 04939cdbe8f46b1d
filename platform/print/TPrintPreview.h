#pragma once
// TPrintPreview: the print engine's preview window.
//
// It shows one page at a time and asks for a page only when it is shown: the
// page source fills a page's fields (false: the page could not be filled, and
// the window closes, ending the preview). The fields of the last kKeptPages
// pages shown are kept; a page shown again is taken from them, or asked for
// again once it was dropped. Only the page shown is drawn, at the zoom
// chosen, by the page painter.
//
// Keys: PageDown / PageUp the next and previous page, Home / End (also with
// Ctrl) the first and last, Esc closes; the buttons do the same, and 印刷
// hands the print to the print action (which asks for every page itself).

#include <QDialog>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

#include <functional>
#include <utility>

class QLabel;
class QPainter;
class QPushButton;
class QScrollArea;

class TPrintPreview : public QDialog
{
    Q_OBJECT
public:
    using Fields = QHash<QString, QString>;
    // Fills page n (from 1); false when it could not be filled.
    using PageSource = std::function<bool(long page, Fields &fields)>;
    // Draws a page's fields on the painter at dotsPerTenthMm.
    using PagePainter = std::function<void(QPainter &p, const Fields &fields, double dotsPerTenthMm)>;

    enum class Zoom { Page, Width, Free };
    static constexpr int kKeptPages = 12;

    // paper: the sheet's size in 0.1 mm.
    TPrintPreview(QWidget *parent, const QString &title, long pages, QSizeF paper, PageSource source,
        PagePainter painter, std::function<void()> print);
    ~TPrintPreview() override;

    // Shows page n (clamped to the pages); false when it could not be filled
    // (the window is then closing).
    bool ShowPage(long page);
    long CurrentPage() const { return m_current; }
    long PageCount() const { return m_pages; }
    Zoom ZoomMode() const { return m_zoom; }
    // The page shown as drawn, and the pages whose fields are kept (the most recent last).
    const QImage &PageImage() const { return m_image; }
    QList<long> KeptPages() const;
    // The fields of page n as kept (null when not kept).
    const Fields *KeptFields(long page) const;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    bool fetch(long page);
    void draw();
    void setZoom(Zoom zoom, double scale = 0);
    void step(double factor);
    void updateControls();

    long m_pages;
    QSizeF m_paper;
    PageSource m_source;
    PagePainter m_painter;
    std::function<void()> m_print;
    QList<std::pair<long, Fields>> m_kept; // most recently shown last
    long m_current = 0;
    Zoom m_zoom = Zoom::Page;
    double m_scale = 0; // pixels per 0.1 mm (Free)
    QImage m_image;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_view = nullptr;
    QLabel *m_pageLabel = nullptr;
    QList<QPushButton *> m_back; // first, previous
    QList<QPushButton *> m_forward; // next, last
    bool m_closing = false;
};

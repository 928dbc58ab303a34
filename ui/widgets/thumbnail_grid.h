#pragma once

#include <QAbstractScrollArea>
#include <QBrush>
#include <QFont>
#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "browse_cache.h"
#include "browse_model.h"
#include "colour_scheme.h"

class QPainter;

namespace kavelo::widgets {

// Makes the thumbnail of a picture, fitted into a square of size pixels,
// with an alpha channel (ARGB32 premultiplied); a null image when the
// picture cannot be read. ratio: the screen's pixels per pixel of the
// window; the image is made in the screen's pixels and says so by its
// device pixel ratio. Called on worker threads, several at once.
using ThumbnailMaker = std::function<QImage(std::int32_t number, int size, double ratio)>;

// A short word in a coloured box at the top right of a thumbnail (what a
// comparison found); its colours follow the window's light or dark look.
struct ThumbnailBadge {
    QString text;
    BadgeKind kind = BadgeKind::Added;
};
// The badge of a picture by physical number, if it has one. Called on the
// GUI thread while painting.
using BadgeSource = std::function<std::optional<ThumbnailBadge>(std::int32_t number)>;
// What a tooltip tells of a picture with a badge, under its index fields.
using BadgeDetail = std::function<QString(std::int32_t number)>;

// A grid of thumbnails of the pictures a BrowseModel lists, each over the
// checkerboard with its physical number under it. Only the cells in view
// are painted; their thumbnails are made on worker threads, the visible
// ones first and then those a screen or two ahead, and kept in a cache of
// bounded bytes. Clicks select through the model (Shift, Ctrl as list
// views take them), Ctrl+A selects all, a double-click or Enter opens an
// item, Ctrl+wheel changes the thumbnail size. The arrows, Page Up and
// Down, Home and End move the current cell and select it (with Shift from
// the anchor, with Ctrl without selecting), Space selects or unselects it.
// A cell's tooltip gives its picture's index fields.
class ThumbnailGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ThumbnailGrid(viewer::BrowseModel& model, QWidget* parent = nullptr);
    ~ThumbnailGrid() override;

    // The model's list changed: back to the top. Thumbnails already made
    // stay when the pictures are the same (a new filter over one edition).
    void Reset();
    // Where thumbnails come from from now on (null: nowhere); drops every
    // thumbnail made before.
    void SetMaker(ThumbnailMaker maker);
    // Where the badges come from (null: none); repaints.
    void SetBadges(BadgeSource badges, BadgeDetail details = nullptr);
    // The badge of the item at position, and where it is drawn in the viewport.
    std::optional<ThumbnailBadge> BadgeAt(std::int32_t position) const;
    QRect BadgeRect(std::int32_t position) const;
    // The tooltip of the item at position: its index fields, and its badge's detail.
    QString ToolTipText(std::int32_t position) const;
    void SetThumbSize(int size);
    int thumbSize() const { return size_; }
    // The item opened last (see opened).
    std::int32_t openPosition() const { return openPosition_; }

    // The positions in view, [first, end).
    std::pair<std::int32_t, std::int32_t> VisibleRange() const;
    // The area of an item's cell in the viewport, scrolled.
    QRect CellRect(std::int32_t position) const;
    // The square in the cell that its thumbnail is drawn in.
    QRect SquareRect(std::int32_t position) const;
    std::int32_t PositionAt(QPoint point) const;
    void ScrollTo(std::int32_t position);
    // Shows the list from position on, also when the grid is not laid out
    // yet: until the user moves the view, the grid keeps it there.
    void ShowFrom(std::int32_t position);
    // The first position in view, or the one ShowFrom keeps.
    std::int32_t firstVisible() const;
    // Makes the cell of position wholly visible, scrolling as little as it can.
    void EnsureVisible(std::int32_t position);
    // True when every visible item has its thumbnail (or is known to fail).
    bool VisibleReady() const;
    // Paints that found every visible thumbnail ready, since the start.
    std::int64_t completePaints() const { return completePaints_; }
    std::size_t cacheBytes() const { return cache_.bytes(); }

    // Drops what waits to be made and waits for what is being made: after
    // it, no worker reads anything until the grid asks again.
    void StopLoading();

signals:
    // The model's selection changed by a click or a key.
    void selectionChanged();
    // A double-click or Enter on the item at position of the model's list.
    void opened(std::int32_t position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Loader;

    void Relayout();
    int cellWidth() const;
    int cellHeight() const;
    int columns() const;
    void Schedule();
    void Deliver();
    QFont BadgeFont() const;
    void PaintBadge(QPainter& painter, std::int32_t position) const;

    viewer::BrowseModel& model_;
    std::unique_ptr<Loader> loader_;
    BadgeSource badges_;
    BadgeDetail details_;
    // A null image: the picture could not be read.
    viewer::LruCache<std::int32_t, QImage> cache_;
    std::uint64_t generation_ = 0;
    double ratio_ = 1.0;  // the screen's pixels per pixel the thumbnails were made for
    int size_ = viewer::kDefaultThumbSize;
    int wheel_ = 0;
    int lastScroll_ = 0;
    bool forward_ = true;
    std::int32_t openPosition_ = -1;
    // Where ShowFrom asked the list to start; -1 once the user moved it.
    std::int32_t shownFrom_ = -1;
    std::int64_t completePaints_ = 0;
    QBrush checker_;
};

}  // namespace kavelo::widgets

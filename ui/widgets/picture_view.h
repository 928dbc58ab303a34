#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QLabel>
#include <QLine>
#include <QVector>
#include <QPoint>
#include <QRect>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "picture_view_limits.h"

#include "indexed_render.h"

class QKeyEvent;
class QMenu;

namespace kavelo::widgets {

// An 8-bit picture ready to be shown: its colour indices as a QImage in
// Format_Indexed8 with a 256-entry colour table, and its anchor point in
// picture coordinates (the point the view centres). Built once per loaded
// picture (or per run of an animation); painting only scales what it caches.
class ViewPicture {
public:
    // rows: height rows of exactly width indices, the bottom row first when
    // bottomUp. colours: entries with blue in bits 0-7, green 8-15, red
    // 16-23; indices beyond the entries given are black.
    ViewPicture(int width, int height, std::span<const std::uint8_t> rows, bool bottomUp,
                std::span<const std::uint32_t> colours, QPoint anchor);

    int width() const { return indexed_.width(); }
    int height() const { return indexed_.height(); }
    QPoint anchor() const { return anchor_; }
    // The picture's area with the anchor at (0, 0).
    QRect Bounds() const { return QRect(-anchor_.x(), -anchor_.y(), width(), height()); }
    const QImage& indexed() const { return indexed_; }
    // Every pixel in its colour, index 0 fully transparent when asked.
    const QImage& Rendered(bool indexZeroTransparent) const;
    // The picture at 1:1 with an alpha channel: index 0 transparent, as the
    // GIF export writes it.
    QImage WithAlpha() const;

private:
    QImage indexed_;
    QPoint anchor_;
    mutable QImage transparent_;
    mutable QImage opaque_;
};

// What transparent pixels and the area around the picture show.
enum class ViewBackground { Checkerboard, White, Black };


// Zoom by whole steps, nearest neighbour.
inline constexpr int kMinZoom = viewer::kMinViewZoom;
inline constexpr int kMaxZoom = viewer::kMaxViewZoom;

// The picture view: shows a ViewPicture zoomed by whole steps (1× to 16×),
// fitted to the view (pictures larger than the view are scaled down
// smoothly), with its anchor at the centre of the view, scroll bars and
// dragging when the picture is larger than the view, an optional dotted
// outline of the picture's bounds and a status line under the view (zoom,
// size, and under the pointer the coordinates, colour index and colour).
// Keys while it has the focus: + and - zoom, 0 shows 1:1, F fits, Ctrl+C
// copies; Ctrl+wheel zooms around the pointer, Shift+wheel scrolls
// sideways. The zoom is kept when another picture is shown.
class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);
    ~PictureView() override;

    // Shows a picture. extent, in the picture's anchor coordinates, is the
    // area kept in view and fitted (an animation's canvas, so that its
    // frames stay in place); by default the picture's own bounds.
    void SetPicture(std::shared_ptr<const ViewPicture> picture, QRect extent = QRect());
    // Shows nothing; the status line shows message when it is not empty.
    void Clear(const std::string& message = {});
    // A problem with the picture on show, told first in the status line
    // until another picture is shown or the view is cleared.
    void SetWarning(const std::string& text);
    bool HasPicture() const { return picture_ != nullptr; }
    const ViewPicture* picture() const { return picture_.get(); }

    // Outlines and lightly tints pixels over the picture on show (those in
    // which two versions of it differ): mask is a Format_Alpha8 image, a pixel marked where it is
    // not 0, whose top-left pixel lies at topLeft from the anchor. Drawn in
    // the screen's own pixels like the picture; showing another picture or
    // clearing the view drops it.
    void SetMarks(const QImage& mask, QPoint topLeft);
    bool HasMarks() const { return !marks_.isNull(); }
    const QImage& marks() const { return marks_; }
    QPoint marksAt() const { return marksAt_; }

    void SetIndexZeroTransparent(bool transparent);
    bool indexZeroTransparent() const { return transparent_; }
    void SetBackground(ViewBackground background);
    ViewBackground background() const { return background_; }
    void SetOutline(bool on);
    bool outline() const { return outline_; }

    // Whole zoom steps, kept between kMinZoom and kMaxZoom; leaves fit.
    // The point of the picture at the centre of the view stays there, or
    // the one under around (a point of the viewport) when it is given.
    void SetZoom(int zoom, std::optional<QPoint> around = std::nullopt);
    void ZoomIn(std::optional<QPoint> around = std::nullopt);
    void ZoomOut(std::optional<QPoint> around = std::nullopt);
    // The view's keys (+ and - zoom, 0 shows 1:1, F fits, Ctrl+C copies),
    // for the page to pass on from anywhere; false for any other key.
    bool HandleKey(const QKeyEvent& key);
    // The largest zoom that shows the whole extent; below 1 when the extent
    // is larger than the view. Kept for the pictures shown next.
    void Fit();
    // A zoom as the command line gives it: 0 fits, anything else is SetZoom.
    void SetZoomOrFit(int zoom) { zoom == 0 ? Fit() : SetZoom(zoom); }
    bool fitting() const { return fit_; }
    // Logical pixels per picture pixel: a zoom step is a whole number of
    // the screen's own pixels per picture pixel, which at a display scaling
    // other than 100 % is a fraction of logical ones.
    double scale() const;

    // The picture at 1:1 with index 0 transparent onto the clipboard; false
    // when nothing is shown.
    bool CopyToClipboard();

    std::string StatusText() const;
    // Shows text in the status line until the view next updates it (the
    // pointer moves over the picture, the zoom or the picture changes).
    void ShowNote(const std::string& text);
    // The drawing area (inside the scroll bars) and where the picture's
    // top-left corner lies in it.
    QWidget* viewport() const;
    QPoint PictureOrigin() const;
    QAbstractScrollArea* area() const;

    // The context menu, owned by the caller: the view's own entries, then
    // the actions added to the view (QWidget::addAction) by its page.
    QMenu* MakeContextMenu(QWidget* parent);

signals:
    // The zoom or fitting changed.
    void zoomChanged();

protected:
    // The status line follows the window's language.
    void changeEvent(QEvent* event) override;

private:
    class Area;
    friend class Area;

    void ZoomTo(double scale, bool fit, std::optional<QPoint> around = std::nullopt);
    void Relayout();
    double FitScale() const;
    // Device pixels per logical pixel of the screen the view is on.
    double DeviceRatio() const;
    double StepScale(int zoom) const;
    // How many of the screen's own pixels a picture pixel covers (a whole
    // number when enlarged), and the picture's corner among them.
    double DevicePerPicturePixel() const;
    QPoint DeviceOrigin() const;
    void PaintArea(QPainter& painter, const QRect& exposed);
    void PaintBackground(QPainter& painter, const QRect& exposed) const;
    void PaintMarks(QPainter& painter, double perPixel) const;
    void ForgetMarks();
    const QImage& Scaled() const;
    void PointerAt(QPoint position);
    void UpdateStatus();

    Area* area_;
    QLabel* status_;
    std::shared_ptr<const ViewPicture> picture_;
    QRect extent_;
    std::string message_;
    std::string warning_;
    std::string note_;  // shown until the next update of the status line
    bool transparent_ = true;
    ViewBackground background_ = ViewBackground::Checkerboard;
    bool outline_ = true;
    bool fit_ = false;
    int zoom_ = 1;
    double fitScale_ = 1.0;
    // Where the extent's top-left corner lies in the area, in pixels.
    QPoint extentOrigin_;
    QPoint pointer_{-1, -1};
    bool pointerInside_ = false;
    // The tint of marked pixels at 1:1, and where it lies from the anchor.
    QImage marks_;
    QVector<QLine> markEdges_;  // the outline, in the marks' pixels
    QPoint marksAt_;
    // The smooth downscale of a fitted picture larger than the view.
    mutable QImage scaled_;
    mutable qint64 scaledFrom_ = 0;
    bool relayouting_ = false;
};

}  // namespace kavelo::widgets

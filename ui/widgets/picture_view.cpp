/*
 * Shows one indexed picture in a scrollable, zoomable area above a status line. ViewPicture copies
 * the pixels and caches 32-bit renderings; PictureView holds the zoom, marks and texts; Area
 * receives Qt's events and hands them to the view. A new picture, size, zoom or scroll position
 * leads to Relayout, which sets the fitted scale, the scroll bars and extentOrigin_. Painting and
 * the pointer's pixel both start from that origin, so they agree only once Relayout has run.
 * Layout is kept in logical pixels, while drawing uses the screen's own.
 */
#include "picture_view.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "colour_scheme.h"

namespace kavelo::widgets {

namespace {
// The outline's dots: three pixels drawn, three left out.
constexpr qreal kDotLength = 3;
// One notch of a mouse wheel, in eighths of a degree.
constexpr int kWheelNotch = 120;

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int Round(double value) { return static_cast<int>(std::lround(value)); }

// Marked pixels are outlined in magenta, which few sprites are drawn in,
// and tinted lightly so that a lone one shows at 1:1: the colours under the
// marks stay readable, also when a whole picture is redrawn.
constexpr QRgb kMarkColour = 0xFFFF00FF;
// How much of a marked pixel's colour the tint covers (of 255).
constexpr int kMarkAlpha = 60;
// From this many screen pixels per picture pixel the outline is two wide.
constexpr double kWideOutlineFrom = 4.0;

// The edges between marked and unmarked pixels of a mask (the outside
// unmarked), in its pixels, joined along rows and columns.
QVector<QLine> MarkEdges(const QImage& mask) {
    // Edges lie on the grid between pixels. A lone mark at (2, 1) gives the rows (2,1)-(3,1) and
    // (2,2)-(3,2) and the columns (2,1)-(2,2) and (3,1)-(3,2); neighbouring marks share longer
    // lines.
    const int width = mask.width(), height = mask.height();
    const auto marked = [&](int x, int y) {
        // The bounds are tested first because the scans ask for pixels one step outside the mask.
        // The mask must have one byte per pixel, as SetMarks makes it.
        return x >= 0 && y >= 0 && x < width && y < height && mask.constScanLine(y)[x] != 0;
    };
    QVector<QLine> edges;
    // Runs up to height itself, so that marks in the last row get their lower edge.
    for (int y = 0; y <= height; ++y) {
        for (int x = 0; x < width;) {
            if (marked(x, y - 1) == marked(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < width && marked(x, y - 1) != marked(x, y)) ++x;
            edges.append(QLine(start, y, x, y));
        }
    }
    for (int x = 0; x <= width; ++x) {
        for (int y = 0; y < height;) {
            if (marked(x - 1, y) == marked(x, y)) {
                ++y;
                continue;
            }
            const int start = y;
            while (y < height && marked(x - 1, y) != marked(x, y)) ++y;
            edges.append(QLine(x, start, x, y));
        }
    }
    return edges;
}

// A rectangle of logical pixels in the screen's own, covering every one it
// touches.
QRect DeviceRect(const QRect& logical, double ratio) {
    // Rounds outwards: at a ratio of 1.5 a span starting at 1 and 3 wide covers 1.5 to 6 and
    // becomes 1 to 6.
    return QRectF(QPointF(logical.topLeft()) * ratio, QSizeF(logical.size()) * ratio).toAlignedRect();
}

// Checkable menu entries of which the current one is on; each chooses its
// value.
template <typename Value, typename Choose>
void AddChoices(QMenu& menu, std::initializer_list<std::pair<const char*, Value>> choices, Value current,
                Choose choose) {
    // The menu owns the group, and a group is exclusive by default, so choosing one entry switches
    // the others off.
    auto* group = new QActionGroup(&menu);
    for (const auto& [text, value] : choices) {
        // choose and value are captured by copy, as the entry is triggered after this function has
        // returned.
        QAction* action = menu.addAction(QCoreApplication::translate("kavelo", text), [choose, value] { choose(value); });
        action->setCheckable(true);
        action->setChecked(value == current);
        group->addAction(action);
    }
}
}  // namespace

// Copies rows of one byte per pixel, without padding, into a top-down image. A size of zero or
// less, or too short a buffer, leaves the image null, which the methods below test for.
ViewPicture::ViewPicture(int width, int height, std::span<const std::uint8_t> rows, bool bottomUp,
                         std::span<const std::uint32_t> colours, QPoint anchor)
    : anchor_(anchor) {
    // Negative sizes become 0 before the cast, which would otherwise make them huge. The test
    // below divides instead of multiplying, so that w * h cannot overflow.
    const auto w = static_cast<std::size_t>(std::max(width, 0));
    const auto h = static_cast<std::size_t>(std::max(height, 0));
    // A buffer shorter than its rows shows nothing rather than reading past it.
    if (w == 0 || h == 0 || rows.size() / w < h) return;
    indexed_ = QImage(width, height, QImage::Format_Indexed8);
    // QImage is null when its memory cannot be had.
    if (indexed_.isNull()) return;
    indexed_.setColorTable(ColourTable(colours, false));
    for (std::size_t y = 0; y < h; ++y) {
        // Bottom-up with three rows, target row 0 takes source row 2.
        const std::size_t source = bottomUp ? h - 1 - y : y;
        // Copied row by row because QImage pads its lines to four bytes: a width of 5 takes 8.
        std::memcpy(indexed_.scanLine(static_cast<int>(y)), rows.data() + source * w, w);
    }
}

// Fills one of two caches on first use, although const, and without a lock. The same image is
// returned from then on, so its cacheKey stays the same and Scaled can rely on it.
const QImage& ViewPicture::Rendered(bool indexZeroTransparent) const {
    QImage& cached = indexZeroTransparent ? transparent_ : opaque_;
    if (cached.isNull() && !indexed_.isNull()) {
        const QImage source = indexZeroTransparent ? WithIndexZeroTransparent(indexed_) : indexed_;
        // Converted once: painting a premultiplied image is the raster
        // engine's fast path.
        cached = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return cached;
}

// Goes through WithIndexZeroTransparent whatever the view shows, and is not premultiplied, unlike
// Rendered.
QImage ViewPicture::WithAlpha() const {
    if (indexed_.isNull()) return {};
    return WithIndexZeroTransparent(indexed_).convertToFormat(QImage::Format_ARGB32);
}

// The scrolled drawing area: hands its events to the view.
class PictureView::Area : public QAbstractScrollArea {
public:
    explicit Area(PictureView& view) : QAbstractScrollArea(&view), view_(view) {
        // Without tracking, moves arrive only while a button is held and the status line would not
        // follow the pointer.
        viewport()->setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setFrameShape(QFrame::Box);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(viewport());
        view_.PaintArea(painter, event->rect());
    }
    void resizeEvent(QResizeEvent*) override { view_.Relayout(); }
    // A scroll bar has moved: Relayout reads its value into extentOrigin_ and repaints.
    void scrollContentsBy(int, int) override { view_.Relayout(); }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            dragFrom_ = event->position().toPoint();
            // The bars' values at the press are kept, so that each move is measured from the start
            // of the drag and nothing is lost when a bar stops at its end.
            dragScroll_ = {horizontalScrollBar()->value(), verticalScrollBar()->value()};
            dragging_ = true;
            viewport()->setCursor(Qt::ClosedHandCursor);
        }
        setFocus(Qt::MouseFocusReason);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        const QPoint at = event->position().toPoint();
        if (dragging_) {
            const QPoint moved = at - dragFrom_;
            // Subtracted so that the picture follows the hand: 10 pixels to the right lower the
            // bar by 10.
            horizontalScrollBar()->setValue(dragScroll_.x() - moved.x());
            verticalScrollBar()->setValue(dragScroll_.y() - moved.y());
        }
        // Comes after the scrolling, so that the pixel is looked up with the new origin.
        view_.PointerAt(at);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            dragging_ = false;
            viewport()->unsetCursor();
        }
    }
    // A negative x tells PointerAt that there is no pointer over the picture.
    void leaveEvent(QEvent*) override { view_.PointerAt({-1, -1}); }
    bool viewportEvent(QEvent* event) override {
        // Moving onto a scroll bar leaves the viewport but not the area, so leaveEvent alone would
        // miss it.
        if (event->type() == QEvent::Leave) view_.PointerAt({-1, -1});
        return QAbstractScrollArea::viewportEvent(event);
    }
    void wheelEvent(QWheelEvent* event) override {
        const Qt::KeyboardModifiers keys = event->modifiers();
        if ((keys & Qt::ShiftModifier) != 0 && (keys & Qt::ControlModifier) == 0) {
            // Sideways, by as much as the wheel scrolls down.
            const int delta = event->angleDelta().x() != 0 ? event->angleDelta().x() : event->angleDelta().y();
            QScrollBar* bar = horizontalScrollBar();
            // With a single step of 8, one notch moves 120 * 8 * 3 / 120 = 24 pixels. Multiplying
            // first keeps small deltas alive: 15 still moves 3.
            bar->setValue(bar->value() - delta * bar->singleStep() * 3 / kWheelNotch);
            event->accept();
            return;
        }
        if ((keys & Qt::ControlModifier) == 0) {
            QAbstractScrollArea::wheelEvent(event);
            return;
        }
        const QPoint pointer = event->position().toPoint();
        // Fine wheels send parts of a notch, which add up here: three deltas of 40 make one zoom
        // step. What is left over waits for the next event.
        wheel_ += event->angleDelta().y();
        for (; wheel_ >= kWheelNotch; wheel_ -= kWheelNotch) view_.ZoomIn(pointer);
        for (; wheel_ <= -kWheelNotch; wheel_ += kWheelNotch) view_.ZoomOut(pointer);
        event->accept();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (view_.HandleKey(*event)) return;
        // Keys the view does not take, such as the arrows, scroll as usual.
        QAbstractScrollArea::keyPressEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        QMenu* menu = view_.MakeContextMenu(this);
        // popup returns at once, so the menu has to delete itself when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
    }

private:
    PictureView& view_;
    bool dragging_ = false;
    QPoint dragFrom_;
    QPoint dragScroll_;
    int wheel_ = 0;
};

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
    area_ = new Area(*this);
    status_ = new QLabel(this);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(area_, 1);
    layout->addWidget(status_, 0);
    // Needs status_, so it comes after the label is made.
    UpdateStatus();
}

PictureView::~PictureView() = default;

QWidget* PictureView::viewport() const { return area_->viewport(); }

QAbstractScrollArea* PictureView::area() const { return area_; }

// Drops the marks, message and warning of the picture before, so SetMarks and SetWarning must be
// called after this. Zoom and fitting are kept. The extent, in picture coordinates, is the region
// laid out and may be larger than the picture; an invalid one means the picture's own bounds.
void PictureView::SetPicture(std::shared_ptr<const ViewPicture> picture, QRect extent) {
    picture_ = std::move(picture);
    ForgetMarks();
    message_.clear();
    warning_.clear();
    // A picture without pixels becomes no picture, so that the other methods need to test only for
    // null.
    if (picture_ != nullptr && picture_->indexed().isNull()) picture_.reset();
    extent_ = picture_ == nullptr ? QRect() : (extent.isValid() ? extent : picture_->Bounds());
    Relayout();
    UpdateStatus();
}

// The message takes the place of the status line until a picture is set.
void PictureView::Clear(const std::string& message) {
    picture_.reset();
    ForgetMarks();
    extent_ = QRect();
    message_ = message;
    warning_.clear();
    Relayout();
    UpdateStatus();
}

void PictureView::ForgetMarks() {
    marks_ = QImage();
    markEdges_.clear();
}

// topLeft is the mask's corner in picture coordinates; a null mask removes the marks.
void PictureView::SetMarks(const QImage& mask, QPoint topLeft) {
    ForgetMarks();
    marksAt_ = topLeft;
    if (!mask.isNull()) {
        // The image format wants colours already multiplied by their alpha: magenta at 60 of 255
        // becomes red 60, green 0, blue 60.
        const QRgb tint = qPremultiply(qRgba(qRed(kMarkColour), qGreen(kMarkColour), qBlue(kMarkColour), kMarkAlpha));
        marks_ = QImage(mask.size(), QImage::Format_ARGB32_Premultiplied);
        // One byte per pixel, which MarkEdges and the loop below read directly.
        const QImage alpha = mask.convertToFormat(QImage::Format_Alpha8);
        markEdges_ = MarkEdges(alpha);
        for (int y = 0; y < alpha.height(); ++y) {
            const uchar* in = alpha.constScanLine(y);
            auto* out = reinterpret_cast<QRgb*>(marks_.scanLine(y));
            for (int x = 0; x < alpha.width(); ++x) out[x] = in[x] != 0 ? tint : 0;
        }
    }
    area_->viewport()->update();
}

// Expects the painter as PaintArea has scaled it, with one unit per screen pixel.
void PictureView::PaintMarks(QPainter& painter, double perPixel) const {
    if (marks_.isNull() || picture_ == nullptr) return;
    // In the painter's device pixels, from the picture's own corner.
    const QPoint from = marksAt_ - picture_->Bounds().topLeft();
    // With the picture's bounds starting at (-10, -20) and marks at (-8, -20), from is (2, 0): at
    // 4 screen pixels per picture pixel the marks start 8 to the right.
    const QPointF corner = QPointF(DeviceOrigin()) + QPointF(from) * perPixel;
    painter.drawImage(QRectF(corner, QSizeF(marks_.width() * perPixel, marks_.height() * perPixel)), marks_);
    painter.setPen(QPen(QColor::fromRgba(kMarkColour), perPixel >= kWideOutlineFrom ? 2 : 1));
    painter.setBrush(Qt::NoBrush);
    const auto at = [&](QPoint p) { return corner + QPointF(p) * perPixel; };
    for (const QLine& edge : markEdges_) painter.drawLine(QLineF(at(edge.p1()), at(edge.p2())));
}

void PictureView::SetWarning(const std::string& text) {
    warning_ = text;
    UpdateStatus();
}

void PictureView::SetIndexZeroTransparent(bool transparent) {
    if (transparent == transparent_) return;
    transparent_ = transparent;
    // The size is unchanged, so a repaint is enough; it picks the other image from Rendered.
    area_->viewport()->update();
}

void PictureView::SetBackground(ViewBackground background) {
    if (background == background_) return;
    background_ = background;
    area_->viewport()->update();
}

void PictureView::SetOutline(bool on) {
    if (on == outline_) return;
    outline_ = on;
    area_->viewport()->update();
}

// Asked anew each time, as it changes when the window moves to another screen.
double PictureView::DeviceRatio() const { return area_->viewport()->devicePixelRatioF(); }

// A whole zoom step is the nearest whole number of the screen's own pixels
// per picture pixel (at least one): at 150 % display scaling step 1 is two
// of them, so that no column of the picture is narrower than the next.
double PictureView::StepScale(int zoom) const {
    // At a ratio of 1.5, step 3 would be 4.5 screen pixels; that rounds to 5, a scale of 3.33
    // logical pixels.
    const double ratio = DeviceRatio();
    return std::max(1.0, std::round(zoom * ratio)) / ratio;
}

double PictureView::scale() const { return fit_ ? fitScale_ : StepScale(zoom_); }

// PaintArea uses this as a whole number from 1:1 up, so the rounding removes what dividing and
// multiplying by the ratio leaves behind. Below 1:1 it stays a fraction.
double PictureView::DevicePerPicturePixel() const {
    const double perPixel = scale() * DeviceRatio();
    return scale() >= 1.0 ? std::max(1, Round(perPixel)) : perPixel;
}

// Drawing and PointerAt share this rounding, so the status line names the pixel seen under the
// pointer.
QPoint PictureView::DeviceOrigin() const {
    const double ratio = DeviceRatio();
    const QPoint origin = PictureOrigin();
    return {Round(origin.x() * ratio), Round(origin.y() * ratio)};
}

void PictureView::SetZoom(int zoom, std::optional<QPoint> around) {
    ZoomTo(std::clamp(zoom, kMinZoom, kMaxZoom), false, around);
}

void PictureView::ZoomIn(std::optional<QPoint> around) {
    // From a fitted scale the next whole step above it.
    const int next = fit_ ? static_cast<int>(std::floor(fitScale_)) + 1 : zoom_ + 1;
    // A fitted 2.5 goes to 3, and so does a fitted 2. SetZoom keeps the result within the limits.
    SetZoom(next, around);
}

void PictureView::ZoomOut(std::optional<QPoint> around) {
    // A fitted 2.5 goes to 2 and a fitted 2 to 1.
    const int next = fit_ ? static_cast<int>(std::ceil(fitScale_)) - 1 : zoom_ - 1;
    SetZoom(next, around);
}

// The 0 is not used: when fitting, Relayout works out the scale.
void PictureView::Fit() { ZoomTo(0, true); }

// Returns true when the key was used; otherwise the area passes it on to its base class.
bool PictureView::HandleKey(const QKeyEvent& key) {
    // Tested before the modifiers, since the copy shortcut itself holds one that the next test
    // turns away.
    if (key.matches(QKeySequence::Copy)) {
        CopyToClipboard();
        return true;
    }
    // Shift may be needed to type + on the keyboard.
    if ((key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0) return false;
    switch (key.key()) {
        case Qt::Key_Plus:
        // On many keyboards + shares its key with =, so zooming in works without Shift.
        case Qt::Key_Equal:
            ZoomIn();
            return true;
        case Qt::Key_Minus:
            ZoomOut();
            return true;
        case Qt::Key_0:
            SetZoom(1);
            return true;
        case Qt::Key_F:
            Fit();
            return true;
        default:
            return false;
    }
}

void PictureView::ZoomTo(double scale, bool fit, std::optional<QPoint> around) {
    // Read before fit_ and zoom_ change, because scale() depends on both.
    const double before = this->scale();
    const bool wasFit = fit_;
    // The point of the extent that stays where it is on the screen.
    const QWidget* port = area_->viewport();
    const QPoint fixed = around.value_or(QPoint(port->width() / 2, port->height() / 2));
    // The fixed point in unscaled extent units. With an origin of -100, the pointer at 200 and a
    // scale of 2 this is 150; at scale 4 the bar is set to 150 * 4 - 200 = 400, which puts the
    // point back at 200.
    const double atX = (fixed.x() - extentOrigin_.x()) / before;
    const double atY = (fixed.y() - extentOrigin_.y()) / before;
    fit_ = fit;
    if (!fit) zoom_ = static_cast<int>(scale);
    // Gives the bars the ranges of the new scale first; setValue would otherwise be cut off at the
    // old ones.
    Relayout();
    if (!extent_.isEmpty()) {
        const double s = this->scale();
        QScrollBar* horizontal = area_->horizontalScrollBar();
        QScrollBar* vertical = area_->verticalScrollBar();
        // A maximum of 0 means that the content fits and Relayout has placed it, so there is
        // nothing to scroll.
        if (horizontal->maximum() > 0) horizontal->setValue(Round(atX * s) - fixed.x());
        if (vertical->maximum() > 0) vertical->setValue(Round(atY * s) - fixed.y());
        Relayout();
    }
    UpdateStatus();
    // Switching between fitting and a step counts as a change even when the scale comes out the
    // same.
    if (before != this->scale() || wasFit != fit_) emit zoomChanged();
}

double PictureView::FitScale() const {
    // Avoids dividing by an empty extent's size.
    if (extent_.isEmpty()) return 1.0;
    // The room without scroll bars, so that the fit does not depend on whether they happen to be
    // shown.
    const QSize room = area_->maximumViewportSize();
    const double fit = std::min(static_cast<double>(room.width()) / extent_.width(),
                                static_cast<double>(room.height()) / extent_.height());
    // Whole steps while the extent fits at 1:1 or more; smaller only when
    // it does not.
    if (fit >= 1.0) {
        const double ratio = DeviceRatio();
        // At a ratio of 1.5, a fit of 2.5 is 3.75 screen pixels; cut to 3, that is a scale of 2.
        return std::min(std::floor(fit * ratio) / ratio, StepScale(kMaxZoom));
    }
    // The lower limit keeps the longer side at one pixel and the scale above zero even without any
    // room, as ZoomTo and PointerAt divide by it.
    return std::max(fit, 1.0 / std::max(extent_.width(), extent_.height()));
}

// Works out the fitted scale, the bars' ranges and the origin, in that order, as each needs the
// one before. It runs on every resize and scroll and ends in a repaint of the whole viewport.
void PictureView::Relayout() {
    // Setting a scroll bar's range may move it, which lays out again.
    if (relayouting_) return;
    relayouting_ = true;
    // Fitting follows the view's size; the status line says the new zoom.
    if (fit_) {
        const double before = fitScale_;
        fitScale_ = FitScale();
        // Only on a change, because UpdateStatus also removes a note.
        if (fitScale_ != before) UpdateStatus();
    }
    const double s = scale();
    // Content that fits the area without scroll bars needs none: the bars
    // still shown from before go, and their room counts already.
    QSize room = area_->viewport()->size();
    const QSize most = area_->maximumViewportSize();
    if (!extent_.isEmpty() && Round(extent_.width() * s) <= most.width() && Round(extent_.height() * s) <= most.height())
        room = most;
    QScrollBar* bars[2] = {area_->horizontalScrollBar(), area_->verticalScrollBar()};
    int origin[2] = {0, 0};
    if (!extent_.isEmpty()) {
        const int extentStart[2] = {extent_.left(), extent_.top()};
        const int extentSize[2] = {extent_.width(), extent_.height()};
        const int roomSize[2] = {room.width(), room.height()};
        for (int axis = 0; axis < 2; ++axis) {
            const int content = Round(extentSize[axis] * s);
            if (content <= roomSize[axis]) {
                bars[axis]->setRange(0, 0);
                // The anchor at the centre; an extent that would then
                // reach past an edge is centred itself.
                int start = roomSize[axis] / 2 + Round(extentStart[axis] * s);
                // In a room of 200, content 150 wide whose extent starts 10 left of the anchor
                // would start at 90 and end at 240, so it is centred from 25 instead.
                if (start < 0 || start + content > roomSize[axis]) start = (roomSize[axis] - content) / 2;
                origin[axis] = start;
            } else {
                // Content of 500 in a room of 200 scrolls from 0 to 300, which moves the origin
                // from 0 to -300.
                bars[axis]->setRange(0, content - roomSize[axis]);
                bars[axis]->setPageStep(roomSize[axis]);
                // About eight picture pixels for each arrow click, and at least one screen pixel
                // when the scale rounds to 0.
                bars[axis]->setSingleStep(std::max(1, Round(s) * 8));
                // Read after setRange, which may have moved the value; the layout that this asked
                // for was turned away by relayouting_.
                origin[axis] = -bars[axis]->value();
            }
        }
    } else {
        for (QScrollBar* bar : bars) bar->setRange(0, 0);
    }
    extentOrigin_ = QPoint(origin[0], origin[1]);
    relayouting_ = false;
    area_->viewport()->update();
}

// The picture's corner within the laid-out extent: if the extent starts at -20 and the picture at
// -5, it lies 30 pixels further right at scale 2.
QPoint PictureView::PictureOrigin() const {
    if (picture_ == nullptr) return {};
    const double s = scale();
    const QRect bounds = picture_->Bounds();
    return extentOrigin_ + QPoint(Round((bounds.left() - extent_.left()) * s), Round((bounds.top() - extent_.top()) * s));
}

// Needs a picture. The smooth scaling is costly, so the result is kept until its source or size
// changes.
const QImage& PictureView::Scaled() const {
    const QImage& source = picture_->Rendered(transparent_);
    const QSize size(std::max(1, Round(source.width() * fitScale_)), std::max(1, Round(source.height() * fitScale_)));
    // The key differs between pictures and between the two renderings, so a change of either is
    // noticed.
    if (scaledFrom_ != source.cacheKey() || scaled_.size() != size) {
        scaled_ = source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaledFrom_ = source.cacheKey();
    }
    return scaled_;
}

void PictureView::PaintBackground(QPainter& painter, const QRect& exposed) const {
    switch (background_) {
        case ViewBackground::Checkerboard: {
            // In the screen's own pixels, so that the squares stay whole at
            // any display scaling.
            const double ratio = DeviceRatio();
            const QImage& tile = CheckerTile();
            painter.save();
            painter.scale(1 / ratio, 1 / ratio);
            // Ties the squares to one fixed point, so that parts repainted separately join without
            // a seam.
            painter.setBrushOrigin(0, 0);
            painter.fillRect(DeviceRect(exposed, ratio), QBrush(tile));
            painter.restore();
            break;
        }
        case ViewBackground::White:
            painter.fillRect(exposed, Qt::white);
            break;
        case ViewBackground::Black:
            painter.fillRect(exposed, Qt::black);
            break;
    }
}

// Paints from back to front: background, picture, marks, outline. Without a picture only the
// background is drawn.
void PictureView::PaintArea(QPainter& painter, const QRect& exposed) {
    PaintBackground(painter, exposed);
    if (picture_ == nullptr) return;
    // Drawn in the screen's own pixels.
    const double ratio = DeviceRatio();
    const double perPixel = DevicePerPicturePixel();
    const QRect target(DeviceOrigin(), QSize(Round(picture_->width() * perPixel), Round(picture_->height() * perPixel)));
    painter.save();
    painter.scale(1 / ratio, 1 / ratio);
    if (scale() < 1.0) {
        // Below 1:1 pixels are blended by smooth scaling rather than left out.
        painter.drawImage(target, Scaled());
    } else {
        // Only the source pixels that reach the exposed part are scaled:
        // 640 × 480 at 16× would be forty million pixels otherwise.
        const int n = Round(perPixel);
        const QRect visible = target & DeviceRect(exposed, ratio);
        if (!visible.isEmpty()) {
            // With n = 4 and the target at 10, an exposed 15 to 20 touches source pixels 1 and 2,
            // drawn from 14 to 21. right() is the last pixel inside, hence the + 1 for the width.
            const int x0 = (visible.left() - target.left()) / n, x1 = (visible.right() - target.left()) / n;
            const int y0 = (visible.top() - target.top()) / n, y1 = (visible.bottom() - target.top()) / n;
            const QRect source(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
            const QRect dest(target.left() + x0 * n, target.top() + y0 * n, source.width() * n, source.height() * n);
            painter.drawImage(dest, picture_->Rendered(transparent_), source);
        }
    }
    PaintMarks(painter, perPixel);
    if (outline_) {
        // Just outside the picture: white under black dots, seen on any
        // background.
        const QRect frame(target.left() - 1, target.top() - 1, target.width() + 1, target.height() + 1);
        painter.setBrush(Qt::NoBrush);
        // A pen of width 0 is one screen pixel wide at any scaling.
        painter.setPen(QPen(Qt::white, 0));
        painter.drawRect(frame);
        QPen dots(Qt::black, 0, Qt::CustomDashLine);
        dots.setDashPattern({kDotLength, kDotLength});
        painter.setPen(dots);
        painter.drawRect(frame);
    }
    painter.restore();
}

void PictureView::PointerAt(QPoint position) {
    // Cleared first, so that each early way out leaves no pixel in the status line.
    pointerInside_ = false;
    if (picture_ != nullptr && position.x() >= 0) {
        // In the screen's own pixels, as the picture is drawn.
        const double ratio = DeviceRatio();
        const double perPixel = DevicePerPicturePixel();
        const QPoint origin = DeviceOrigin();
        // floor, not a plain cast: -0.5 must become -1, outside the picture, where a cast would
        // give pixel 0.
        const int x = static_cast<int>(std::floor((position.x() * ratio - origin.x()) / perPixel));
        const int y = static_cast<int>(std::floor((position.y() * ratio - origin.y()) / perPixel));
        if (x >= 0 && y >= 0 && x < picture_->width() && y < picture_->height()) {
            pointer_ = {x, y};
            pointerInside_ = true;
        }
    }
    UpdateStatus();
}

// A note comes before everything else, then the message when there is no picture, then the zoom,
// size and pixel under the pointer, led by the warning if there is one.
std::string PictureView::StatusText() const {
    if (!note_.empty()) return note_;
    if (picture_ == nullptr) return message_;
    QString text = warning_.empty() ? QString() : QString::fromStdString(warning_) + "  ";
    // The scale is in logical pixels, so step 1 at 150 % display scaling reads as 133 %.
    text += QCoreApplication::translate("kavelo", "缩放 %1%").arg(Round(scale() * 100));
    if (fit_) text += " (" + QCoreApplication::translate("kavelo", "适合") + ")";
    text += QString("  %1 × %2").arg(picture_->width()).arg(picture_->height());
    if (pointerInside_) {
        const QImage& image = picture_->indexed();
        // Taken from the indexed image, so the index and colour are right even where the pixel is
        // shown transparent.
        const int index = image.pixelIndex(pointer_.x(), pointer_.y());
        const QRgb colour = image.color(index);
        text += QString("  x %1, y %2  ").arg(pointer_.x()).arg(pointer_.y()) +
                QCoreApplication::translate("kavelo", "索引 %1").arg(index) +
                QString("  RGB %1,%2,%3").arg(qRed(colour)).arg(qGreen(colour)).arg(qBlue(colour));
    }
    return text.toStdString();
}

// Also ends a note, which therefore lasts until the next pointer move, zoom or other update.
void PictureView::UpdateStatus() {
    note_.clear();
    status_->setText(QString::fromStdString(StatusText()));
}

void PictureView::ShowNote(const std::string& text) {
    note_ = text;
    // Sets the label itself, since UpdateStatus would clear the note at once.
    status_->setText(QString::fromStdString(note_));
}

void PictureView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The line's words were translated when it was built, so it is built again in the new
    // language.
    if (event->type() == QEvent::LanguageChange) UpdateStatus();
}

bool PictureView::CopyToClipboard() {
    if (picture_ == nullptr) return false;
    // Index 0 goes out as WithAlpha has it, not as the view's transparency setting shows it.
    QApplication::clipboard()->setImage(picture_->WithAlpha());
    return true;
}

// Built anew for each opening, so that its check marks and enabled entries match the present
// state. Deleting it is left to the caller or the parent.
QMenu* PictureView::MakeContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    QAction* copy = menu->addAction(QCoreApplication::translate("kavelo", "复制图片"), [this] { CopyToClipboard(); });
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(picture_ != nullptr);
    menu->addSeparator();
    // HandleKey answers the same keys while no menu is open, so the two must be changed together.
    menu->addAction(QCoreApplication::translate("kavelo", "放大"), [this] { ZoomIn(); })->setShortcut(QKeySequence(Qt::Key_Plus));
    menu->addAction(QCoreApplication::translate("kavelo", "缩小"), [this] { ZoomOut(); })->setShortcut(QKeySequence(Qt::Key_Minus));
    menu->addAction(QCoreApplication::translate("kavelo", "原始大小"), [this] { SetZoom(1); })->setShortcut(QKeySequence(Qt::Key_0));
    menu->addAction(QCoreApplication::translate("kavelo", "适合窗口"), [this] { Fit(); })->setShortcut(QKeySequence(Qt::Key_F));
    menu->addSeparator();
    QAction* outline = menu->addAction(QCoreApplication::translate("kavelo", "显示轮廓"), [this](bool on) { SetOutline(on); });
    outline->setCheckable(true);
    outline->setChecked(outline_);
    AddChoices(*menu,
               {{QT_TRANSLATE_NOOP("kavelo", "棋盘格背景"), ViewBackground::Checkerboard},
                {QT_TRANSLATE_NOOP("kavelo", "白色背景"), ViewBackground::White},
                {QT_TRANSLATE_NOOP("kavelo", "黑色背景"), ViewBackground::Black}},
               background_, [this](ViewBackground background) { SetBackground(background); });
    // The window's colours: as the desktop has them, or light or dark.
    menu->addSeparator();
    QMenu* schemes = menu->addMenu(QCoreApplication::translate("kavelo", "配色"));
    schemes->setObjectName("colourScheme");
    AddChoices(*schemes,
               {{QT_TRANSLATE_NOOP("kavelo", "跟随系统"), ColourScheme::System},
                {QT_TRANSLATE_NOOP("kavelo", "浅色"), ColourScheme::Light},
                {QT_TRANSLATE_NOOP("kavelo", "深色"), ColourScheme::Dark}},
               CurrentColourScheme(), ChooseColourScheme);
    // What the page showing the view offers for its picture.
    if (!actions().isEmpty()) {
        menu->addSeparator();
        // The actions stay the property of their owner and outlive the menu.
        menu->addActions(actions());
    }
    return menu;
}

}  // namespace kavelo::widgets

/*
 * Shows the pictures of a BrowseModel as a scrolling grid of numbered cells whose thumbnails are
 * made on worker threads. Scrolling, resizing, showing or changing the thumbnail size leads to
 * Schedule, which hands the Loader an ordered list of picture numbers missing from the cache.
 * Workers run the maker without holding the lock, collect the results and queue one call to
 * Deliver, which fills the cache on the grid's thread, repaints if needed and schedules again.
 * Painting only reads the cache. Positions index the model's current order, while numbers identify
 * pictures and key the cache; generation_ marks results that have gone stale.
 */
#include "thumbnail_grid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QToolTip>
#include <QHelpEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windef.h>
#include <winbase.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "picture_view.h"

namespace kavelo::widgets {

namespace {
// Space around a thumbnail in its cell, and one notch of the wheel.
constexpr int kCellPadding = 6;
constexpr int kWheelNotch = 120;
// Screens of thumbnails made ahead of the view in each direction.
constexpr int kScreensAhead = 2;
#ifndef _WIN32
// How much the workers give way to the window's thread (nice value).
constexpr int kWorkerNice = 5;
#endif
}  // namespace

// Worker threads that make thumbnails. The grid hands them the whole list
// it wants, replacing whatever still waited; finished thumbnails collect
// until the grid takes them on its own thread.
class ThumbnailGrid::Loader {
public:
    struct Done {
        // The grid's generation_ when the thumbnail was asked for; Deliver drops the result if it
        // has moved on since.
        std::uint64_t generation;
        std::int32_t number;
        // Null when the picture could not be read; paintEvent then draws a cross.
        QImage image;
    };

    explicit Loader(ThumbnailGrid& grid) : grid_(grid) {
        // hardware_concurrency may return 0 when the count is unknown, so at least one worker is
        // started.
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const unsigned workers = std::min(cores, 4u);
        // Started in the body, once every member is constructed, because Work uses the mutex and
        // the queue at once.
        for (unsigned k = 0; k < workers; ++k) threads_.emplace_back([this] { Work(); });
    }

    // Waiting jobs are dropped, but a thumbnail being made is finished first, so this can block
    // for as long as one maker call takes. The flag is set under the lock so that no worker misses
    // it between testing its condition and going to sleep.
    ~Loader() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            queue_.clear();
        }
        wake_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

    void SetMaker(ThumbnailMaker maker) {
        std::lock_guard lock(mutex_);
        // A worker in the middle of a job holds its own share of the old maker, so replacing it
        // here does not pull it away. With no maker the workers sleep even when jobs wait.
        maker_ = maker ? std::make_shared<const ThumbnailMaker>(std::move(maker)) : nullptr;
        queue_.clear();
    }

    // Replaces what waits by numbers, in this order.
    void Request(std::uint64_t generation, int size, double ratio, const std::vector<std::int32_t>& numbers) {
        {
            std::lock_guard lock(mutex_);
            queue_.clear();
            for (const std::int32_t number : numbers) queue_.push_back({generation, number, size, ratio});
        }
        wake_.notify_all();
    }

    // Whether a number of this generation is being made now.
    bool Making(std::uint64_t generation, std::int32_t number) const {
        std::lock_guard lock(mutex_);
        // Generation and number are compared together: the same picture being made at an old size
        // does not count as being made now.
        return std::any_of(making_.begin(), making_.end(),
                           [&](const Job& job) { return job.generation == generation && job.number == number; });
    }

    // Empties the queue and blocks until the makers already running have returned. Their results
    // stay in done_ and are still delivered. Nothing new starts until the next Request.
    void Stop() {
        std::unique_lock lock(mutex_);
        queue_.clear();
        idle_.wait(lock, [this] { return making_.empty(); });
    }

    std::vector<Done> Take() {
        std::lock_guard lock(mutex_);
        // Cleared under the same lock that empties done_, so a result finished just after this
        // queues a new call to Deliver and is not left lying.
        delivering_ = false;
        return std::exchange(done_, {});
    }

private:
    // One thumbnail to make: size is the side of the square in logical pixels, ratio the device
    // pixels per logical pixel.
    struct Job {
        std::uint64_t generation;
        std::int32_t number;
        int size;
        double ratio;
    };

    // Each worker holds the lock except while it waits or runs the maker, so all shared state
    // changes under it.
    void Work() {
        // Thumbnails give way to the window's own thread.
#ifdef _WIN32
        ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
#else
        // On Linux the nice value belongs to the single thread, so passing the thread's id leaves
        // the window's thread at its own priority.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kWorkerNice);
#endif
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || (!queue_.empty() && maker_ != nullptr); });
            if (stopping_) return;
            const Job job = queue_.front();
            queue_.pop_front();
            // Copied under the lock; SetMaker may replace maker_ while this job runs.
            const std::shared_ptr<const ThumbnailMaker> maker = maker_;
            // Entered before the lock is released, so that Stop and Making never see a job that is
            // neither waiting nor listed as being made.
            making_.push_back(job);
            lock.unlock();
            // Up to four workers can be here at once, so the maker has to bear concurrent calls.
            QImage image = (*maker)(job.number, job.size, job.ratio);
            lock.lock();
            // Searched for again, because other workers may have added or removed entries while
            // the lock was released.
            making_.erase(std::find_if(making_.begin(), making_.end(), [&](const Job& j) {
                return j.generation == job.generation && j.number == job.number;
            }));
            done_.push_back({job.generation, job.number, std::move(image)});
            // One queued call serves all results that finish before the grid takes them, so a
            // burst of thumbnails does not flood the event loop.
            if (!delivering_) {
                delivering_ = true;
                // Runs on the grid's thread; dropped if the grid is gone.
                QMetaObject::invokeMethod(&grid_, [grid = &grid_] { grid->Deliver(); }, Qt::QueuedConnection);
            }
            if (making_.empty()) idle_.notify_all();
        }
    }

    ThumbnailGrid& grid_;
    // Guards the queue, the lists, the maker and both flags below.
    mutable std::mutex mutex_;
    // Signalled when jobs arrive or the workers must end.
    std::condition_variable wake_;
    // Signalled when the last running job finishes; Stop waits for it.
    std::condition_variable idle_;
    std::deque<Job> queue_;
    std::vector<Job> making_;
    std::vector<Done> done_;
    std::shared_ptr<const ThumbnailMaker> maker_;
    // True while a call to Deliver is queued and has not yet taken the results.
    bool delivering_ = false;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

ThumbnailGrid::ThumbnailGrid(viewer::BrowseModel& model, QWidget* parent)
    : QAbstractScrollArea(parent), model_(model), cache_(viewer::kThumbnailCacheBytes) {
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always on, so that a change of the scroll range cannot alter the viewport's width and with
    // it the number of columns.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // paintEvent fills the whole exposed area itself, so Qt need not clear it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    checker_ = QBrush(CheckerTile());
    loader_ = std::make_unique<Loader>(*this);
    // The user moves the view: a place asked for before is no longer kept.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { shownFrom_ = -1; });
}

// The workers end before the grid and what the maker reads.
ThumbnailGrid::~ThumbnailGrid() { loader_.reset(); }

// For a model whose contents or order changed. The cache and generation_ are kept, since
// thumbnails are keyed by number and not by position.
void ThumbnailGrid::Reset() {
    // The thumbnails on their way are still those of these pictures.
    openPosition_ = -1;
    shownFrom_ = -1;
    Relayout();
    verticalScrollBar()->setValue(0);
    // Set after the scroll bar has moved: that move runs scrollContentsBy, which would take the
    // jump to the top for scrolling backwards and leave forward_ false.
    lastScroll_ = 0;
    forward_ = true;
    viewport()->update();
    Schedule();
}

void ThumbnailGrid::SetMaker(ThumbnailMaker maker) {
    loader_->SetMaker(std::move(maker));
    cache_.Clear();
    // Results of the old maker that are still running or undelivered no longer match and are
    // dropped by Deliver.
    ++generation_;
    viewport()->update();
    Schedule();
}

void ThumbnailGrid::SetThumbSize(int size) {
    size = std::clamp(size, viewer::kMinThumbSize, viewer::kMaxThumbSize);
    if (size == size_) return;
    // The first item in view stays in view.
    const std::int32_t first = firstVisible();
    size_ = size;
    cache_.Clear();
    ++generation_;
    Relayout();
    if (shownFrom_ >= 0) shownFrom_ = first;
    ScrollTo(first);
    viewport()->update();
    // Needed even after ScrollTo, since a scroll bar whose value does not change reports nothing.
    Schedule();
}

QRect ThumbnailGrid::SquareRect(std::int32_t position) const {
    const QRect cell = CellRect(position);
    return QRect(cell.left() + kCellPadding, cell.top() + kCellPadding, size_, size_);
}

int ThumbnailGrid::cellWidth() const { return size_ + 2 * kCellPadding; }
// One line of text is added for the number drawn under the square.
int ThumbnailGrid::cellHeight() const { return size_ + 2 * kCellPadding + fontMetrics().height(); }
// At a size of 100 a cell is 112 wide, so a viewport of 1000 holds 8 columns. At least one is
// kept, which also guards the divisions by columns().
int ThumbnailGrid::columns() const { return std::max(1, viewport()->width() / cellWidth()); }

// Fits the scroll bar to the model's size, the viewport and the cell size; it has to run after any
// of them changes and before scrolling to a position, or the old range cuts the value off.
void ThumbnailGrid::Relayout() {
    // Rounded up so that a part-filled last row counts: 101 items in 10 columns give (101 + 9) /
    // 10 = 11 rows.
    const std::int64_t rows = (std::int64_t{model_.size()} + columns() - 1) / columns();
    const std::int64_t height = rows * cellHeight();
    const int page = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, static_cast<int>(std::clamp<std::int64_t>(height - page, 0, INT32_MAX)));
    bar->setPageStep(std::max(1, page));
    bar->setSingleStep(std::max(1, cellHeight() / 3));
}

// First position and one past the last, counting rows only partly in view. With cells 130 high, a
// scroll value of 200 and a viewport 400 high, the rows run from 200 / 130 = 1 to before 729 / 130
// = 5; in 10 columns that is positions 10 to 49. Both ends are cut to the model's size, so an
// empty model gives an empty range.
std::pair<std::int32_t, std::int32_t> ThumbnailGrid::VisibleRange() const {
    const int top = verticalScrollBar()->value();
    const std::int64_t firstRow = top / cellHeight();
    const std::int64_t endRow = (std::int64_t{top} + viewport()->height() + cellHeight() - 1) / cellHeight();
    const std::int64_t total = model_.size();
    return {static_cast<std::int32_t>(std::min(total, firstRow * columns())),
            static_cast<std::int32_t>(std::min(total, endRow * columns()))};
}

// In viewport coordinates: rows scrolled past the top have a negative y.
QRect ThumbnailGrid::CellRect(std::int32_t position) const {
    const int row = position / columns(), column = position % columns();
    const std::int64_t y = std::int64_t{row} * cellHeight() - verticalScrollBar()->value();
    return QRect(column * cellWidth(), static_cast<int>(y), cellWidth(), cellHeight());
}

// The inverse of CellRect, padding and number line included. Gives -1 right of the last column and
// after the last item.
std::int32_t ThumbnailGrid::PositionAt(QPoint point) const {
    if (point.x() < 0 || point.y() < 0 || point.x() >= columns() * cellWidth()) return -1;
    const std::int64_t row = (std::int64_t{point.y()} + verticalScrollBar()->value()) / cellHeight();
    const std::int64_t position = row * columns() + point.x() / cellWidth();
    return position < model_.size() ? static_cast<std::int32_t>(position) : -1;
}

// Puts the position's row at the top of the view, or as near to it as the end of the range allows.
void ThumbnailGrid::ScrollTo(std::int32_t position) {
    if (position < 0) return;
    verticalScrollBar()->setValue(static_cast<int>(std::min<std::int64_t>(
        std::int64_t{position / columns()} * cellHeight(), verticalScrollBar()->maximum())));
}

// The place is remembered as well as scrolled to, so that resizeEvent and showEvent can return to
// it once the real layout is known. It lasts until the user scrolls, EnsureVisible runs or Reset
// is called.
void ThumbnailGrid::ShowFrom(std::int32_t position) {
    shownFrom_ = std::clamp(position, 0, std::max(0, model_.size() - 1));
    Relayout();
    ScrollTo(shownFrom_);
}

// The remembered place wins, as an item in the last rows cannot always be scrolled to the top.
std::int32_t ThumbnailGrid::firstVisible() const { return shownFrom_ >= 0 ? shownFrom_ : VisibleRange().first; }

// Scrolls no further than needed: a row above the view goes to its top edge, one below to its
// bottom edge. The remembered place is dropped even when nothing has to move.
void ThumbnailGrid::EnsureVisible(std::int32_t position) {
    if (position < 0 || position >= model_.size()) return;
    shownFrom_ = -1;
    const std::int64_t top = std::int64_t{position / columns()} * cellHeight();
    const std::int64_t bottom = top + cellHeight();
    QScrollBar* bar = verticalScrollBar();
    if (top < bar->value())
        bar->setValue(static_cast<int>(top));
    else if (bottom > std::int64_t{bar->value()} + viewport()->height())
        bar->setValue(static_cast<int>(std::min<std::int64_t>(bottom - viewport()->height(), bar->maximum())));
}

// Pictures that could not be read count as ready, because their null images are cached too.
bool ThumbnailGrid::VisibleReady() const {
    const auto [first, end] = VisibleRange();
    for (std::int32_t p = first; p < end; ++p)
        if (!cache_.Contains(model_.NumberAt(p))) return false;
    return true;
}

// Works out which thumbnails are wanted now and replaces the loader's queue with them. Does
// nothing while hidden; showEvent calls it again.
void ThumbnailGrid::Schedule() {
    if (!isVisible()) return;
    const auto [first, end] = VisibleRange();
    // Never ask for more than half the cache holds, so that what is in view
    // is not pushed out by what is ahead of it.
    // Thumbnails are made in the screen's pixels: another screen, or another
    // scaling, makes them anew.
    const double ratio = viewport()->devicePixelRatioF();
    if (ratio != ratio_) {
        ratio_ = ratio;
        cache_.Clear();
        ++generation_;
    }
    // Cost of one thumbnail at four bytes a pixel: size 100 at a ratio of 1.5 is 150 pixels
    // square, or 90,000 bytes.
    const auto device = static_cast<std::size_t>(std::lround(size_ * ratio_));
    const std::size_t thumbBytes = std::size_t{4} * device * device;
    const std::int64_t fits = static_cast<std::int64_t>(cache_.limit() / 2 / std::max<std::size_t>(thumbBytes, 1));
    // What half the cache can hold beyond the view is split between the two directions, up to
    // kScreensAhead screens each. With 40 in view and room for 100, ahead is 30; with room for
    // 1000 it is 480, cut to 80.
    const std::int64_t ahead =
        std::clamp<std::int64_t>((fits - (end - first)) / 2, 0, std::int64_t{kScreensAhead} * (end - first));
    const std::uint64_t generation = generation_;
    const std::vector<std::int32_t> positions = viewer::RequestOrder(
        first, end, model_.size(), static_cast<std::int32_t>(ahead), forward_, [&](std::int32_t position) {
            const std::int32_t number = model_.NumberAt(position);
            return !cache_.Contains(number) && !loader_->Making(generation, number);
        });
    std::vector<std::int32_t> numbers;
    numbers.reserve(positions.size());
    for (const std::int32_t position : positions) numbers.push_back(model_.NumberAt(position));
    // Sent even when empty, which clears waiting jobs that are no longer wanted.
    loader_->Request(generation, size_, ratio_, numbers);
}

// Runs on the grid's thread through the call queued by a worker. Results out of view are cached as
// well, but only one in view causes a repaint.
void ThumbnailGrid::Deliver() {
    bool inView = false;
    const auto [first, end] = VisibleRange();
    for (Loader::Done& done : loader_->Take()) {
        if (done.generation != generation_) continue;
        // Measured before the image is moved away. A null image has 0 bytes, so a minimum of 64 is
        // charged for its entry.
        const std::size_t bytes = std::max<std::size_t>(static_cast<std::size_t>(done.image.sizeInBytes()), 64);
        cache_.Put(done.number, std::move(done.image), bytes);
        const std::int32_t position = model_.PositionOf(done.number);
        inView = inView || (position >= first && position < end);
    }
    if (inView) viewport()->update();
    Schedule();
}

void ThumbnailGrid::StopLoading() { loader_->Stop(); }

void ThumbnailGrid::SetBadges(BadgeSource badges, BadgeDetail details) {
    badges_ = std::move(badges);
    details_ = std::move(details);
    viewport()->update();
}

// Asks the source afresh each time; nothing is kept, so a repaint shows its current answer.
std::optional<ThumbnailBadge> ThumbnailGrid::BadgeAt(std::int32_t position) const {
    if (!badges_ || position < 0 || position >= model_.size()) return std::nullopt;
    return badges_(model_.NumberAt(position));
}

QString ThumbnailGrid::ToolTipText(std::int32_t position) const {
    QString text = QString::fromStdString(model_.FieldsText(position));
    if (details_ && BadgeAt(position)) text += QStringLiteral("\n\n") + details_(model_.NumberAt(position));
    return text;
}

QFont ThumbnailGrid::BadgeFont() const {
    QFont font = this->font();
    font.setBold(true);
    return font;
}

QRect ThumbnailGrid::BadgeRect(std::int32_t position) const {
    const auto badge = BadgeAt(position);
    if (!badge) return {};
    const QFontMetrics metrics(BadgeFont());
    const int height = metrics.height() + 4;
    // At least as wide as high, so a short text gets a square box, and never wider than the
    // thumbnail. With a height of 20, a text 7 wide gives 20 and one 30 wide gives 38.
    const int width = std::min(size_, std::max(height, metrics.horizontalAdvance(badge->text) + 8));
    const QRect cell = CellRect(position);
    // Over the top right corner of the square, a pixel inside it.
    return QRect(cell.left() + kCellPadding + size_ - width - 1, cell.top() + kCellPadding + 1, width, height);
}

void ThumbnailGrid::PaintBadge(QPainter& painter, std::int32_t position) const {
    const auto badge = BadgeAt(position);
    if (!badge) return;
    const QRect box = BadgeRect(position);
    const BadgeColours colours = BadgeColoursFor(badge->kind, palette());
    // paintEvent goes on to draw the number with the same painter, so the font and antialiasing
    // must not leak out.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A rim in the grid's colour keeps the box apart from the picture under it.
    painter.setPen(QPen(palette().base().color(), 1));
    painter.setBrush(colours.fill);
    // Moved in by half a pixel so that the one-pixel rim covers whole pixels instead of blurring
    // over two.
    painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.setFont(BadgeFont());
    painter.setPen(colours.text);
    painter.drawText(box, Qt::AlignCenter, badge->text);
    painter.restore();
}

void ThumbnailGrid::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QPalette& colours = palette();
    painter.fillRect(event->rect(), colours.base());
    const auto [first, end] = VisibleRange();
    bool complete = true;
    const int textHeight = fontMetrics().height();
    for (std::int32_t p = first; p < end; ++p) {
        const QRect cell = CellRect(p);
        if (!cell.intersects(event->rect())) continue;
        const bool selected = model_.IsSelected(p);
        // Painted first, so that the thumbnail, badge and number lie on top of it.
        if (selected) painter.fillRect(cell.adjusted(1, 1, -1, -1), colours.highlight());
        const std::int32_t number = model_.NumberAt(p);
        const QRect square = SquareRect(p);
        if (const QImage* image = cache_.Get(number)) {
            if (image->isNull()) {
                // Could not be read: a cross where the picture would be.
                painter.setPen(QPen(QColor(200, 0, 0), 2));
                // The middle third of the square: at size 120 each side moves in by 40.
                const QRect mark = square.adjusted(size_ / 3, size_ / 3, -size_ / 3, -size_ / 3);
                painter.drawLine(mark.topLeft(), mark.bottomRight());
                painter.drawLine(mark.topRight(), mark.bottomLeft());
            } else {
                // Placed on whole pixels of the screen, so that each of the
                // thumbnail's pixels lands on one of them.
                const double r = image->devicePixelRatio();
                // The centring is done in device pixels. At size 100 and ratio 1.5 the square is
                // 150; an image 90 high starts (150 - 90) / 2 = 30 below its top. With that top at
                // 41, lround(61.5) + 30 = 92, which is divided by 1.5 again for the painter.
                const long device = std::lround(size_ * r);
                const QPointF at(static_cast<double>(std::lround(square.left() * r) + (device - image->width()) / 2) / r,
                                 static_cast<double>(std::lround(square.top() * r) + (device - image->height()) / 2) / r);
                const QRectF place(at, image->deviceIndependentSize());
                // Ties the checker pattern to the picture's corner, so that it moves along when
                // the grid scrolls.
                painter.setBrushOrigin(at);
                painter.fillRect(place, checker_);
                painter.drawImage(at, *image);
            }
        } else {
            complete = false;
            painter.setPen(QPen(colours.mid().color(), 1, Qt::DotLine));
            // One less each way, because a one-pixel outline is drawn one pixel beyond the
            // rectangle's width and height.
            painter.drawRect(square.adjusted(0, 0, -1, -1));
        }
        PaintBadge(painter, p);
        painter.setPen(selected ? colours.highlightedText().color() : colours.text().color());
        painter.drawText(QRect(cell.left(), square.bottom() + 2, cell.width(), textHeight), Qt::AlignCenter,
                         QString::number(number));
        if (p == model_.focus() && hasFocus()) {
            painter.setPen(QPen(colours.text().color(), 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(cell.adjusted(1, 1, -2, -2));
        }
    }
    if (complete && first < end) ++completePaints_;
}

void ThumbnailGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The new width may change the column count, so the range comes first and the remembered place
    // is then looked up in the new rows.
    Relayout();
    if (shownFrom_ >= 0) ScrollTo(shownFrom_);
    Schedule();
}

void ThumbnailGrid::scrollContentsBy(int, int) {
    const int now = verticalScrollBar()->value();
    // The direction is settled before Schedule, which passes it on to the request order; an
    // unchanged value keeps the last one.
    if (now != lastScroll_) forward_ = now > lastScroll_;
    lastScroll_ = now;
    viewport()->update();
    Schedule();
}

void ThumbnailGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    const std::int32_t position = PositionAt(event->position().toPoint());
    const Qt::KeyboardModifiers keys = event->modifiers();
    if (position < 0) {
        // A plain click beside the items clears the selection; with Shift or Ctrl held it is kept,
        // so a near miss does not lose it.
        if ((keys & (Qt::ShiftModifier | Qt::ControlModifier)) == 0 && model_.selectedCount() > 0) {
            model_.ClearSelection();
            emit selectionChanged();
        }
    } else {
        model_.Click(position, {(keys & Qt::ShiftModifier) != 0, (keys & Qt::ControlModifier) != 0});
        emit selectionChanged();
    }
    viewport()->update();
}

void ThumbnailGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseDoubleClickEvent(event);
    const std::int32_t position = PositionAt(event->position().toPoint());
    if (position < 0) return;
    // Stored before the signal, so that its receivers already find the new position.
    openPosition_ = position;
    emit opened(openPosition_);
}

void ThumbnailGrid::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::SelectAll)) {
        model_.SelectAll();
        emit selectionChanged();
        viewport()->update();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && model_.focus() >= 0) {
        openPosition_ = model_.focus();
        emit opened(openPosition_);
        return;
    }
    // Arrow keys can arrive with the keypad modifier set; it is removed so that it does not count
    // as a held key.
    const Qt::KeyboardModifiers keys = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Space && (keys & ~Qt::ControlModifier) == 0) {
        // Without a current cell Space starts at the first item in view instead of toggling.
        if (model_.focus() < 0) {
            model_.MoveTo(VisibleRange().first);
        } else {
            model_.ToggleCurrent();
        }
        emit selectionChanged();
        viewport()->update();
        return;
    }
    // The current cell moves as in a list view of icons.
    const std::int32_t size = model_.size();
    const std::int32_t from = model_.focus();
    const int perRow = columns();
    const int rowsInView = std::max(1, viewport()->height() / cellHeight());
    // In 64 bits and left unbounded here; the clamp below brings it into the model.
    std::int64_t to = -1;
    switch (event->key()) {
        case Qt::Key_Left:
            to = from - 1;
            break;
        case Qt::Key_Right:
            to = from + 1;
            break;
        case Qt::Key_Up:
            to = std::int64_t{from} - perRow;
            break;
        case Qt::Key_Down:
            to = std::int64_t{from} + perRow;
            break;
        case Qt::Key_PageUp:
            to = std::int64_t{from} - std::int64_t{perRow} * rowsInView;
            break;
        case Qt::Key_PageDown:
            to = std::int64_t{from} + std::int64_t{perRow} * rowsInView;
            break;
        case Qt::Key_Home:
            to = 0;
            break;
        case Qt::Key_End:
            to = size - 1;
            break;
        default:
            QAbstractScrollArea::keyPressEvent(event);
            return;
    }
    event->accept();
    if (size <= 0) return;
    // Without a current cell the first key starts at the first in view.
    if (from < 0 && event->key() != Qt::Key_Home && event->key() != Qt::Key_End) to = VisibleRange().first;
    // With 95 items in rows of 10, Down from 88 gives 98 and ends at 94; Up from 3 gives -7 and
    // ends at 0.
    const auto position = static_cast<std::int32_t>(std::clamp<std::int64_t>(to, 0, size - 1));
    model_.MoveTo(position, {(keys & Qt::ShiftModifier) != 0, (keys & Qt::ControlModifier) != 0});
    EnsureVisible(position);
    emit selectionChanged();
    viewport()->update();
}

void ThumbnailGrid::wheelEvent(QWheelEvent* event) {
    if ((event->modifiers() & Qt::ControlModifier) == 0) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // Fine-grained wheels send parts of a notch, so the rest is carried over: three turns of 50
    // make 150, which is one step with 30 left. Division rounds towards zero, so turning back
    // works the same way.
    wheel_ += event->angleDelta().y();
    const int steps = wheel_ / kWheelNotch;
    wheel_ -= steps * kWheelNotch;
    if (steps != 0) SetThumbSize(viewer::StepThumbSize(size_, steps));
    event->accept();
}

bool ThumbnailGrid::viewportEvent(QEvent* event) {
    // The index fields of the picture under the pointer.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const std::int32_t position = PositionAt(help->pos());
        if (position < 0) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // The cell's rectangle makes the tip vanish when the pointer leaves that cell.
            QToolTip::showText(help->globalPos(), ToolTipText(position), viewport(), CellRect(position));
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void ThumbnailGrid::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    // The layout may have changed while hidden, so the remembered place is applied again before
    // thumbnails are asked for.
    if (shownFrom_ >= 0) {
        Relayout();
        ScrollTo(shownFrom_);
    }
    Schedule();
}

// Hidden, as when another page is on show (where the archives may be
// opened anew), the grid reads nothing.
void ThumbnailGrid::hideEvent(QHideEvent* event) {
    // Blocks until the running makers return; Schedule then starts nothing new while the grid is
    // hidden.
    StopLoading();
    QAbstractScrollArea::hideEvent(event);
}

}  // namespace kavelo::widgets

#include "animation_list_view.h"

#include <QScrollBar>
#include <algorithm>

namespace kavelo::ui {

namespace {
// How often the worker's findings are collected while it names records:
// often enough to look live, rare enough to cost the GUI thread nothing.
constexpr int kPollMs = 60;
}  // namespace

class AnimationListView::Model : public QAbstractListModel {
public:
    explicit Model(viewer::AnimationList& list) : list_(list) {}

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(list_.rows().size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid() || static_cast<std::size_t>(index.row()) >= list_.rows().size())
            return {};
        return QString::fromStdString(list_.RowText(list_.rows()[static_cast<std::size_t>(index.row())]));
    }
    // The rows change only between the two calls of a reset.
    void Change(const std::function<void()>& change) {
        beginResetModel();
        change();
        endResetModel();
    }
    void TextsChanged() {
        if (rowCount({}) > 0) emit dataChanged(index(0), index(rowCount({}) - 1), {Qt::DisplayRole});
    }

private:
    viewer::AnimationList& list_;
};

AnimationListView::AnimationListView(QWidget* parent, viewer::AnimationList& list)
    : QListView(parent), list_(list), model_(new Model(list)) {
    model_->setParent(this);
    setModel(model_);
    // Every row as high as the first: the view never measures the others.
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, [this] { Poll(); });
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (chosen_ && index.isValid()) chosen_(list_.rows()[static_cast<std::size_t>(index.row())]);
    });
    connect(this, &QListView::activated, this, [this](const QModelIndex& index) {
        if (chosen_ && index.isValid()) chosen_(list_.rows()[static_cast<std::size_t>(index.row())]);
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { Poll(); });
}

void AnimationListView::Change(const std::function<void()>& change) {
    model_->Change(change);
    if (!list_.Complete()) poll_.start();
    Poll();
}

void AnimationListView::ShowNumber(std::int32_t number) {
    const auto& rows = list_.rows();
    const auto found = std::lower_bound(rows.begin(), rows.end(), number);
    if (found == rows.end() || *found != number) return;
    const QModelIndex index = model_->index(static_cast<int>(found - rows.begin()));
    setCurrentIndex(index);
    scrollTo(index);
}

void AnimationListView::Poll() {
    // The rows in sight are named first.
    const QModelIndex top = indexAt(viewport()->rect().topLeft());
    const int first = top.isValid() ? top.row() : 0;
    const QModelIndex bottom = indexAt(viewport()->rect().bottomLeft());
    const int rows = static_cast<int>(list_.rows().size());
    const int last = bottom.isValid() ? bottom.row() : std::min(rows - 1, first + 64);
    std::vector<std::int32_t> wanted;
    for (int row = first; row <= last && row < rows; ++row) {
        const std::int32_t number = list_.rows()[static_cast<std::size_t>(row)];
        if (!list_.Named(number)) wanted.push_back(number);
    }
    if (!wanted.empty()) list_.Prioritise(wanted);
    if (list_.filter().empty()) {
        // Only the texts change as the records are named.
        if (list_.Collect()) model_->TextsChanged();
    } else if (!list_.Complete()) {
        // A filter lets rows in as they are named: what arrives goes in
        // inside a reset.
        model_->Change([this] { list_.Collect(); });
    }
    if (list_.Complete()) poll_.stop();
}

}  // namespace kavelo::ui

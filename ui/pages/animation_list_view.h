#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QTimer>
#include <functional>

#include "animation_list.h"

namespace kavelo::ui {

// The animation page's list of records: an AnimationList shown in a list
// view that only ever makes the rows in sight. While the worker names the
// records, a short timer collects its findings and asks for the rows in
// sight first. Choosing a row (click or Enter) reports its number.
class AnimationListView : public QListView {
public:
    AnimationListView(QWidget* parent, viewer::AnimationList& list);

    // Changes the list (a reset, another filter) inside a reset of the
    // model, as views require, then asks for the rows in sight.
    void Change(const std::function<void()>& change);
    // Marks the row of number as current, when it is listed.
    void ShowNumber(std::int32_t number);
    void SetChosenHandler(std::function<void(std::int32_t)> chosen) { chosen_ = std::move(chosen); }
    // Collects once, as the timer does.
    void Poll();

private:
    class Model;

    viewer::AnimationList& list_;
    Model* model_;
    QTimer poll_;
    std::function<void(std::int32_t)> chosen_;
};

}  // namespace kavelo::ui

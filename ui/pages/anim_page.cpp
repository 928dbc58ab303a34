#include "anim_page.h"

#include <algorithm>
#include <climits>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "edition_list.h"
#include "picture_browser.h"
#include "widgets/user_dialogs.h"
#include "res/strings.h"
#include "view_picture.h"
#include "widgets/number_spin.h"

namespace kavelo::ui {

namespace {
using namespace animation_names;
using Outcome = viewer::AnimationPlayer::Outcome;

QString Tr(const char* source) { return QCoreApplication::translate("kavelo", source); }

// A typed value as a selector takes it: beyond 32 bits it is at the end of
// every range, never 0.
std::int32_t Saturated(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}
}  // namespace

CAnimPage::CAnimPage(Palette& globalPalette, BatchRunner& batches)
    : globalPalette_(globalPalette),
      batches_(batches),
      player_(archives_->table(), archives_->animations(), globalPalette),
      list_(archives_->animations(), archives_) {
    dataSets_ = new QComboBox;
    dataSets_->setObjectName(kDataSets);
    const auto makeSpin = [](const char* name) {
        auto* spin = new widgets::NumberSpin;
        spin->setObjectName(name);
        spin->SetRange(0, 0);
        spin->SetValue(0);
        return spin;
    };
    numberLabel_ = new QLabel;
    number_ = makeSpin(kNumber);
    directionLabel_ = new QLabel;
    direction_ = makeSpin(kDirection);
    directionName_ = new QLabel;
    directionName_->setObjectName(kDirectionName);
    actionLabel_ = new QLabel;
    action_ = makeSpin(kAction);
    actionChoice_ = new QComboBox;
    actionChoice_->setObjectName(kActionChoice);
    // Room for a number and the longest action name.
    actionChoice_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    actionChoice_->setMinimumContentsLength(12);
    numberLabel_->setBuddy(number_);
    directionLabel_->setBuddy(direction_);
    actionLabel_->setBuddy(action_);
    black_ = new QCheckBox;
    black_->setObjectName(kBlackBackground);
    // The text stands left of the box.
    black_->setLayoutDirection(Qt::RightToLeft);
    save_ = new QPushButton;
    save_->setObjectName(kSave);
    ok_ = new QPushButton;
    ok_->setObjectName(kOk);
    fields_ = {
        {kCount, QT_TRANSLATE_NOOP("kavelo", "圖片總數"), nullptr, nullptr},
        {kAnimationNumber, QT_TRANSLATE_NOOP("kavelo", "圖片編號"), nullptr, nullptr},
        {kActionName, QT_TRANSLATE_NOOP("kavelo", "動作名"), nullptr, nullptr},
        {kCycle, QT_TRANSLATE_NOOP("kavelo", "週期"), nullptr, nullptr},
        {kFrameCount, QT_TRANSLATE_NOOP("kavelo", "總幀數"), nullptr, nullptr},
        {kRunCount, QT_TRANSLATE_NOOP("kavelo", "實際幀數"), nullptr, nullptr},
        {kPalette, QT_TRANSLATE_NOOP("kavelo", "調色板"), nullptr, nullptr},
    };
    stepBack_ = new QPushButton(QStringLiteral("◀"));
    stepBack_->setObjectName(kStepBack);
    playPause_ = new QPushButton;
    playPause_->setObjectName(kPlayPause);
    stepForward_ = new QPushButton(QStringLiteral("▶"));
    stepForward_->setObjectName(kStepForward);
    speed_ = new QComboBox;
    speed_->setObjectName(kSpeed);
    for (const int quarters : viewer::kSpeedQuarters) {
        speed_->addItem(QString::fromStdString(viewer::SpeedText(quarters)), quarters);
        if (quarters == viewer::kNormalSpeed) speed_->setCurrentIndex(speed_->count() - 1);
    }
    listFilter_ = new QLineEdit;
    listFilter_->setObjectName(kListFilter);
    listView_ = new AnimationListView(nullptr, list_);
    listView_->setObjectName(kRecordList);
    view_ = new widgets::PictureView;
    view_->setObjectName(kView);
    view_->SetOutline(false);
    status_ = new QLabel;
    status_->setObjectName(kPlaybackStatus);

    // The selectors and fields in a column at the left, the list of
    // records beside them, the view with its status line taking the rest.
    auto* controls = new QGridLayout;
    controls->addWidget(dataSets_, 0, 0, 1, 3);
    controls->addWidget(numberLabel_, 1, 0);
    controls->addWidget(number_, 1, 1);
    controls->addWidget(directionLabel_, 2, 0);
    controls->addWidget(direction_, 2, 1);
    controls->addWidget(directionName_, 2, 2);
    controls->addWidget(actionLabel_, 3, 0);
    controls->addWidget(action_, 3, 1);
    controls->addWidget(actionChoice_, 3, 2);
    controls->addWidget(black_, 4, 0, 1, 2, Qt::AlignLeft);
    controls->addWidget(save_, 5, 0);
    controls->addWidget(ok_, 5, 1);
    int row = 6;
    for (Field& field : fields_) {
        field.labelWidget = new QLabel;
        field.labelWidget->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        field.box = new QLineEdit;
        field.box->setObjectName(field.name);
        field.box->setReadOnly(true);
        field.box->setFocusPolicy(Qt::ClickFocus);
        controls->addWidget(field.labelWidget, row, 0);
        controls->addWidget(field.box, row, 1);
        ++row;
    }
    auto* playback = new QHBoxLayout;
    playback->addWidget(stepBack_);
    playback->addWidget(playPause_);
    playback->addWidget(stepForward_);
    playback->addWidget(speed_);
    controls->addLayout(playback, row, 0, 1, 3);
    controls->setRowStretch(row + 1, 1);
    auto* records = new QVBoxLayout;
    records->addWidget(listFilter_);
    records->addWidget(listView_, 1);
    auto* shown = new QVBoxLayout;
    shown->addWidget(view_, 1);
    shown->addWidget(status_);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(controls, 0);
    layout->addLayout(records, 0);
    layout->addLayout(shown, 1);
    // The record list as wide as its longest names want (a record with
    // several actions), and never narrower than its search placeholder.
    listFilter_->setMaximumWidth(listFilter_->fontMetrics().averageCharWidth() * 40);
    listView_->setMaximumWidth(listFilter_->maximumWidth());
    listView_->setMinimumWidth(listFilter_->fontMetrics().averageCharWidth() * 28);
    setTabOrder(dataSets_, number_);
    setTabOrder(number_, ok_);
    setTabOrder(ok_, action_);
    setTabOrder(action_, direction_);
    setTabOrder(direction_, black_);
    setTabOrder(black_, save_);
    setTabOrder(save_, actionChoice_);
    setTabOrder(actionChoice_, stepBack_);
    setTabOrder(stepBack_, playPause_);
    setTabOrder(playPause_, stepForward_);
    setTabOrder(stepForward_, speed_);
    setTabOrder(speed_, listFilter_);

    connect(&playback_, &QTimer::timeout, this, [this] { Tick(); });
    connect(dataSets_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0) ChooseEdition(static_cast<DataSet>(dataSets_->itemData(index).toInt()));
    });
    for (widgets::NumberSpin* spin : {number_, direction_, action_})
        connect(spin, &widgets::NumberSpin::stepped, this, [this] { RequestLoad(); });
    connect(ok_, &QPushButton::clicked, this, [this] { LoadTyped(); });
    connect(black_, &QCheckBox::clicked, this, [this](bool on) { SetBlackBackground(on); });
    connect(stepBack_, &QPushButton::clicked, this, [this] { StepFrame(-1); });
    connect(stepForward_, &QPushButton::clicked, this, [this] { StepFrame(1); });
    connect(playPause_, &QPushButton::clicked, this, [this] { TogglePause(); });
    connect(speed_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0) SetSpeed(speed_->itemData(index).toInt());
    });
    connect(actionChoice_, &QComboBox::activated, this, [this](int index) { ChooseAction(index); });
    connect(save_, &QPushButton::clicked, this, [this] { SaveAnimations(); });
    // One batch at a time, from whichever page.
    connect(&batches_, &BatchRunner::runningChanged, save_, [this](bool running) { save_->setEnabled(!running); });
    connect(listFilter_, &QLineEdit::textChanged, this, [this](const QString& text) {
        listView_->Change([this, filter = text.toStdString()] { list_.SetFilter(filter); });
    });
    listView_->SetChosenHandler([this](std::int32_t number) { ChooseRecord(number); });

    Retranslate();
    ShowPlayPause();
    keys_ = std::make_unique<PageKeys>(*this, [this](QKeyEvent& key) { return OnKey(key); });
}

CAnimPage::~CAnimPage() {
    // The list view reads the list of records, which goes before the
    // page's child widgets do.
    delete listView_;
    listView_ = nullptr;
}

void CAnimPage::Retranslate() {
    numberLabel_->setText(Tr(QT_TRANSLATE_NOOP("kavelo", "物理編號")));
    directionLabel_->setText(Tr(QT_TRANSLATE_NOOP("kavelo", "方向轉換")));
    actionLabel_->setText(Tr(QT_TRANSLATE_NOOP("kavelo", "動作選擇")));
    black_->setText(Tr(QT_TRANSLATE_NOOP("kavelo", "黑色背景")));
    save_->setText(Tr(QT_TRANSLATE_NOOP("kavelo", "保存")));
    ok_->setText(Tr(QT_TRANSLATE_NOOP("kavelo", "確定")));
    for (Field& field : fields_) field.labelWidget->setText(Tr(field.label));
    listFilter_->setPlaceholderText(Tr(QT_TRANSLATE_NOOP("kavelo", "搜索编号或动作名")));
    listFilter_->setMinimumWidth(listFilter_->fontMetrics().horizontalAdvance(listFilter_->placeholderText()) + 16);
    RetranslateEditions(*dataSets_);
    ShowPlayPause();
}

void CAnimPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        // Everything the page shows in words follows: the labels, the
        // fields, the names of the direction and actions, the status line
        // and the names in the record list.
        Retranslate();
        if (player_.shown()) ShowFields();
        ShowNames();
        ShowStatus();
        listView_->Change([this] { list_.Retranslate(); });
        if (player_.Playing())
            listView_->ShowNumber(player_.currentRecord() - RecordBase(static_cast<DataSet>(player_.edition())));
    }
    QWidget::changeEvent(event);
}

void CAnimPage::keyPressEvent(QKeyEvent* event) {
    // Enter anywhere on the page loads what the selectors hold.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        LoadTyped();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CAnimPage::Tell(const std::string& text) {
    widgets::CurrentDialogs().MessageBox(this, text);
}

widgets::NumberSpin* CAnimPage::SpinOf(Selector selector) const {
    switch (selector) {
        case Selector::Number:
            return number_;
        case Selector::Direction:
            return direction_;
        case Selector::Action:
            break;
    }
    return action_;
}

void CAnimPage::FillDataSetList() { FillEditions(*dataSets_, player_.Editions()); }

void CAnimPage::ChooseEdition(DataSet set) {
    if (!player_.ChooseEdition(set)) return;
    const bool any = player_.count() > 0;
    number_->SetRange(0, any ? player_.count() - 1 : 0);
    number_->SetValue(0);
    number_->setEnabled(any);
    EmptyNumberSelector();
    ResetRecordList();
    // The edition's first animation replaces what the old one played, on a
    // pair it has; an edition without animations shows nothing.
    if (any) {
        RequestOpen();
    } else {
        playback_.stop();
        player_.Stop();
        ShowNothing();
        ShowFields();
    }
}

void CAnimPage::OpenAt(DataSet set, std::int32_t number, std::int32_t direction, std::int32_t action) {
    SelectEdition(*dataSets_, set);
    ChooseEdition(set);
    if (player_.edition() != static_cast<int>(set)) return;
    number_->SetText(QString::number(number));
    direction_->SetText(QString::number(direction));
    action_->SetText(QString::number(action));
    // The selectors still hold the ranges of the record scanned before (none
    // yet at start-up); the record asked for sets its own when it is read,
    // so the direction and action are taken as given.
    direction_->SetRange(direction_->lowest(), std::max(direction_->highest(), direction));
    action_->SetRange(action_->lowest(), std::max(action_->highest(), action));
    LoadTyped();
}

void CAnimPage::Restore(DataSet set, std::int32_t number, std::int32_t direction, std::int32_t action) {
    if (!SelectEdition(*dataSets_, set)) return;
    ChooseEdition(set);
    if (!player_.HasNumbers()) return;
    number_->SetValue(number >= 0 && number < player_.count() ? number : 0);
    direction_->SetRange(direction_->lowest(), std::max(direction_->highest(), direction));
    action_->SetRange(action_->lowest(), std::max(action_->highest(), action));
    direction_->SetValue(direction);
    action_->SetValue(action);
    RequestOpen();
}

// An edition without animations offers no number.
void CAnimPage::EmptyNumberSelector() {
    if (player_.edition() != -1 && player_.count() <= 0) number_->SetText(QString());
}

void CAnimPage::LoadTyped() {
    // The typed values go through the selectors, which keep them in range.
    widgets::NumberSpin* selectors[] = {number_, direction_, action_};
    std::int32_t typed[3];
    for (int i = 0; i < 3; ++i) typed[i] = Saturated(viewer::ParseTypedNumber(selectors[i]->text().toStdString()));
    for (int i = 0; i < 3; ++i) selectors[i]->SetValue(typed[i]);
    EmptyNumberSelector();
    // Typed values load as typed, also when an edition just chosen (the
    // command line) has posted its opening load.
    openPosted_ = false;
    RequestLoad();
}

void CAnimPage::RequestLoad() {
    // Requests faster than loads (a held key) never queue a backlog: the
    // load that runs takes the selectors as they are then.
    if (loadPosted_) return;
    loadPosted_ = true;
    QMetaObject::invokeMethod(this, [this] { LoadRequested(); }, Qt::QueuedConnection);
}

void CAnimPage::RequestOpen() {
    openPosted_ = true;
    RequestLoad();
}

void CAnimPage::LoadRequested() {
    loadPosted_ = false;
    const bool open = std::exchange(openPosted_, false);
    if (player_.edition() == -1) return;
    const std::int32_t number = number_->value();
    const auto result = open ? player_.Open(number, direction_->value(), action_->value())
                             : player_.Load(number, direction_->value(), action_->value());
    if (result.scan) {
        // A new record: its sequences give the ranges; the values stay as
        // asked (an opened record may have asked for another pair).
        direction_->SetRange(0, result.scan->highestDirection);
        action_->SetRange(0, result.scan->highestAction);
    }
    if (result.scan || open) {
        direction_->SetText(QString::number(result.direction));
        action_->SetText(QString::number(result.action));
    }
    switch (result.outcome) {
        case Outcome::Ignored:
        case Outcome::Unchanged:
            ShowNames();
            return;
        case Outcome::Playing:
            playback_.stop();
            BuildFrames();
            StartTimer();
            ShowFrame();
            ShowFields();
            ShowNames();
            listView_->ShowNumber(player_.currentRecord() - RecordBase(static_cast<DataSet>(player_.edition())));
            return;
        case Outcome::Failed:
            // Nothing of the sequence before stays on screen: the view and
            // the fields empty, the status line says why.
            playback_.stop();
            ShowNothing();
            ShowFields();
            if (player_.edition() != -1) fields_[0].box->setText(QString::number(player_.count()));
            fields_[2].box->setText(QString::fromStdString(viewer::ActionText(result.action)));
            ShowNames();
            ShowStatus();
            return;
    }
}

void CAnimPage::ShowPlayPause() {
    playPause_->setText(player_.paused() ? Tr(QT_TRANSLATE_NOOP("kavelo", "播放")) : Tr(QT_TRANSLATE_NOOP("kavelo", "暂停")));
}

void CAnimPage::StartTimer() {
    tick_ = player_.TimerInterval();
    playback_.stop();
    if (!player_.paused()) playback_.start(static_cast<int>(tick_));
    ShowPlayPause();
    ShowStatus();
}

void CAnimPage::TogglePause() {
    player_.SetPaused(!player_.paused());
    if (player_.Playing())
        StartTimer();
    else
        ShowPlayPause();
}

void CAnimPage::StepFrame(int delta) {
    const bool wasPaused = player_.paused();
    if (player_.StepFrame(delta)) ShowFrame();
    if (!wasPaused || !player_.Playing()) {
        playback_.stop();
        playPause_->setText(Tr(QT_TRANSLATE_NOOP("kavelo", "播放")));
    }
    ShowStatus();
}

void CAnimPage::SetSpeed(int quarters) {
    player_.SetSpeed(quarters);
    const int index = speed_->findData(player_.speed());
    if (index >= 0) speed_->setCurrentIndex(index);
    if (playback_.isActive()) StartTimer();
    ShowStatus();
}

std::string CAnimPage::statusText() const { return status_->text().toStdString(); }

void CAnimPage::ShowStatus() {
    const std::string text = player_.Playing() ? player_.PlaybackStatus() : player_.failure();
    status_->setText(QString::fromStdString(text));
}

void CAnimPage::ShowNames() {
    const std::int32_t d = direction_->value();
    const std::int32_t a = action_->value();
    directionName_->setText(player_.pairs().empty() ? QString() : QString::fromStdString(viewer::DirectionText(d)));
    // The actions the record has in this direction, by name.
    actionChoice_->clear();
    int chosen = -1;
    for (const std::int32_t offered : player_.ActionsIn(d)) {
        actionChoice_->addItem(QString::fromStdString(std::to_string(offered) + " " + viewer::ActionText(offered)), offered);
        if (offered == a) chosen = actionChoice_->count() - 1;
    }
    actionChoice_->setCurrentIndex(chosen);
}

void CAnimPage::ChooseAction(int index) {
    if (index < 0) return;
    action_->SetValue(actionChoice_->itemData(index).toInt());
    RequestLoad();
}

void CAnimPage::ChooseRecord(std::int32_t number) {
    if (!player_.HasNumbers()) return;
    number_->SetValue(number);
    RequestOpen();
}

void CAnimPage::StepSelector(Selector selector, int delta) {
    if (player_.edition() == -1 || (selector == Selector::Number && !player_.HasNumbers())) return;
    // The selectors' own arrows step through their whole ranges; the keys
    // only through what the record has. The pairs are those of the record
    // scanned last, which is the one in the number box unless a step of the
    // number is still on its way (its load then opens on a pair it has).
    const std::int32_t direction = direction_->value();
    const std::int32_t action = action_->value();
    switch (selector) {
        case Selector::Number:
            openPosted_ = true;
            break;
        case Selector::Direction:
            if (const auto pair = player_.StepDirection(direction, action, delta)) {
                direction_->SetValue(pair->first);
                action_->SetValue(pair->second);
                RequestLoad();
                return;
            }
            break;
        case Selector::Action:
            if (const auto next = player_.StepAction(direction, action, delta)) {
                action_->SetValue(*next);
                RequestLoad();
                return;
            }
            break;
    }
    // As a click of the selector's arrow: wraps, and asks for a load.
    SpinOf(selector)->stepBy(delta);
}

bool CAnimPage::OnKey(QKeyEvent& key) {
    // The view's keys work from anywhere on the page.
    if (view_->HandleKey(key)) return true;
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier) return false;
    switch (key.key()) {
        case Qt::Key_Space:
            if (!key.isAutoRepeat()) TogglePause();
            return true;
        case Qt::Key_Comma:
            StepFrame(-1);
            return true;
        case Qt::Key_Period:
            StepFrame(1);
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right:
            StepSelector(Selector::Number, key.key() == Qt::Key_Right ? 1 : -1);
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            StepSelector(Selector::Direction, key.key() == Qt::Key_Down ? 1 : -1);
            return true;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            StepSelector(Selector::Action, key.key() == Qt::Key_PageDown ? 1 : -1);
            return true;
        default:
            return false;
    }
}

void CAnimPage::ResetRecordList() {
    listView_->Change([this] {
        if (player_.edition() != -1 && player_.AnimationFilesOpen())
            list_.Reset(static_cast<DataSet>(player_.edition()), player_.count());
        else
            list_.Reset(std::nullopt, 0);
    });
}

bool CAnimPage::blackBackground() const { return black_->isChecked(); }

void CAnimPage::SetBlackBackground(bool on) {
    black_->setChecked(on);
    view_->SetBackground(on ? widgets::ViewBackground::Black : widgets::ViewBackground::Checkerboard);
}

void CAnimPage::BuildFrames() {
    // Every run gets its picture now, so that a tick only switches.
    const LoadedAnimation& animation = player_.animation();
    const Palette& palette = player_.DisplayPalette();
    frames_.clear();
    for (std::size_t r = 0; r < animation.runs.size(); ++r) {
        const viewer::AnchorBox box = player_.RunBox(r);
        frames_.push_back(MakeViewPicture(animation.runs[r].image, palette, QPoint(-box.left, -box.top)));
    }
}

void CAnimPage::ShowFrame() {
    const int run = player_.CurrentRun();
    if (run < 0 || static_cast<std::size_t>(run) >= frames_.size()) {
        ShowNothing();
        return;
    }
    // The sequence's whole canvas stays in view, so the figure keeps its
    // place from frame to frame.
    const viewer::AnchorBox canvas = player_.Canvas();
    view_->SetPicture(frames_[static_cast<std::size_t>(run)], QRect(canvas.left, canvas.top, canvas.width, canvas.height));
}

void CAnimPage::ShowNothing() {
    frames_.clear();
    view_->Clear();
}

void CAnimPage::ShowFields() {
    const viewer::AnimationFields fields = player_.Fields();
    const std::string* texts[] = {&fields.count,      &fields.number,   &fields.actionName, &fields.cycle,
                                  &fields.frameCount, &fields.runCount, &fields.palette};
    for (std::size_t i = 0; i < fields_.size(); ++i) fields_[i].box->setText(QString::fromStdString(*texts[i]));
}

void CAnimPage::Tick() {
    // A run stays on screen for its repeat count of ticks: only a change of
    // run repaints.
    if (player_.Advance(tick_)) ShowFrame();
    ShowStatus();
}

void CAnimPage::ArchivesReopened(viewer::InstallationPtr archives) {
    // The files were opened again, perhaps from another folder: nothing
    // read from the old ones plays on or is reused. The worker naming the
    // records holds the old files until it has stopped.
    playback_.stop();
    archives_ = std::move(archives);
    listView_->Change([this] { list_.UseArchives(archives_->animations(), archives_); });
    player_.UseArchives(archives_->table(), archives_->animations());
    FillDataSetList();
    ShowNothing();
    ShowFields();
    ShowNames();
    ShowStatus();
    ResetRecordList();
    // The first edition on offer, at its first animation.
    if (dataSets_->count() > 0) {
        dataSets_->setCurrentIndex(0);
        ChooseEdition(static_cast<DataSet>(dataSets_->itemData(0).toInt()));
    }
}

void CAnimPage::GlobalPaletteChanged() {
    // The playing animation recolours at once when the global palette
    // colours it.
    if (player_.Playing() && player_.animation().palette.empty()) {
        BuildFrames();
        ShowFrame();
    }
}

void CAnimPage::SetZoom(int zoom) { view_->SetZoomOrFit(zoom); }

}  // namespace kavelo::ui

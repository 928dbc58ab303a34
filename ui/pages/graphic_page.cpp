/*
 * Joins a column of controls and a picture view to the browser that reads the pictures. A chosen
 * edition, a step or a typed number goes to browser_, which keeps the number asked for; PostLoad
 * then queues a load, and LoadCurrentPicture refreshes the view, the property fields and the
 * replace button. On the way to the view, PrepareBlink works out what the comparison says of the
 * picture and ShowVersion hands over the version to show. An edition has to be chosen before a
 * number can load. Replacing a picture goes through a checking dialog and the importer.
 */
#include "graphic_page.h"

#include <QAction>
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
#include <QWheelEvent>

#include "archive_error.h"
#include "edition_list.h"
#include "replace_dlg.h"
#include "widgets/user_dialogs.h"
#include "widgets/translate.h"
#include "res/strings.h"
#include "view_picture.h"
#include "widgets/number_spin.h"

namespace kavelo::ui {

namespace {
using namespace picture_names;

// The context "kavelo" must match the one in the QT_TRANSLATE_NOOP marks, or the lookup finds
// nothing and Qt returns the source text.
QString Tr(const char* source) { return QCoreApplication::translate("kavelo", source); }

// Shows the other version of a picture a comparison found changed ("blink").
constexpr int kBlinkKey = Qt::Key_B;

// The area both versions cover, from the anchor.
QRect BothBounds(const PictureImage& a, const PictureImage& b) {
    const QRect first(a.info.offsetX, a.info.offsetY, a.info.width, a.info.height);
    const QRect second(b.info.offsetX, b.info.offsetY, b.info.width, b.info.height);
    // The operator gives the smallest rectangle around both. Offsets (-10, -20) at 20x30 and (-5,
    // -25) at 20x20 give x from -10 to 14 and y from -25 to 9, so 25x35.
    return first | second;
}
}  // namespace

// browser_ is built from archives_, which works because the header declares archives_ first and
// gives it an empty installation as its default.
CGraphicPage::CGraphicPage(Palette& globalPalette, BatchRunner& batches)
    : globalPalette_(globalPalette), batches_(batches), browser_(archives_->table(), globalPalette) {
    dataSets_ = new QComboBox;
    dataSets_->setObjectName(kDataSets);
    numberLabel_ = new QLabel;
    number_ = new widgets::NumberSpin;
    number_->setObjectName(kNumber);
    number_->SetRange(0, 0);
    number_->SetValue(0);
    numberLabel_->setBuddy(number_);
    ok_ = new QPushButton;
    ok_->setObjectName(kOk);
    transparent_ = new QCheckBox;
    transparent_->setObjectName(kTransparent);
    // The text stands left of the box.
    transparent_->setLayoutDirection(Qt::RightToLeft);
    transparent_->setChecked(true);
    save_ = new QPushButton;
    save_->setObjectName(kSave);
    replace_ = new QPushButton;
    replace_->setObjectName(kReplace);
    replaceAction_ = new QAction(this);
    // The order counts: entry 0 is the picture count, which ChooseEdition fills, and entries 1 to
    // 9 match the texts in ShowProperties one by one. The widgets are made further down, the
    // labels' texts in Retranslate.
    fields_ = {
        {kCount, QT_TRANSLATE_NOOP("kavelo", "圖片總數"), nullptr, nullptr},
        {kPictureNumber, QT_TRANSLATE_NOOP("kavelo", "圖片編號"), nullptr, nullptr},
        {kWidth, QT_TRANSLATE_NOOP("kavelo", "圖片寬度"), nullptr, nullptr},
        {kHeight, QT_TRANSLATE_NOOP("kavelo", "圖片高度"), nullptr, nullptr},
        {kFootprint, QT_TRANSLATE_NOOP("kavelo", "佔地面積"), nullptr, nullptr},
        {kOffsetX, QT_TRANSLATE_NOOP("kavelo", "X偏移"), nullptr, nullptr},
        {kOffsetY, QT_TRANSLATE_NOOP("kavelo", "Y偏移"), nullptr, nullptr},
        {kMapNumber, QT_TRANSLATE_NOOP("kavelo", "地圖編號"), nullptr, nullptr},
        {kPassable, QT_TRANSLATE_NOOP("kavelo", "地圖屬性"), nullptr, nullptr},
        {kPalette, QT_TRANSLATE_NOOP("kavelo", "調色板"), nullptr, nullptr},
    };
    note_ = new QLabel;
    note_->setObjectName("note");
    note_->setWordWrap(true);
    note_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view_ = new widgets::PictureView;
    view_->setObjectName(kView);

    // The controls in a column at the left, the fields in a form below
    // them; the view takes every spare pixel.
    auto* controls = new QGridLayout;
    controls->addWidget(dataSets_, 0, 0, 1, 2);
    controls->addWidget(numberLabel_, 1, 0);
    controls->addWidget(number_, 1, 1);
    controls->addWidget(transparent_, 2, 0, 1, 2, Qt::AlignLeft);
    controls->addWidget(save_, 3, 0);
    controls->addWidget(ok_, 3, 1);
    controls->addWidget(replace_, 4, 0, 1, 2);
    // Rows 0 to 4 hold the controls above, so the ten fields take rows 5 to 14 and the note lands
    // in row 15.
    int row = 5;
    for (Field& field : fields_) {
        field.labelWidget = new QLabel;
        field.labelWidget->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        field.box = new QLineEdit;
        field.box->setObjectName(field.name);
        field.box->setReadOnly(true);
        // Tab passes the read-only boxes by, while a click still lets the user select and copy
        // their text.
        field.box->setFocusPolicy(Qt::ClickFocus);
        field.box->setMinimumWidth(field.box->fontMetrics().horizontalAdvance(QStringLiteral("东99 南99")) + 12);
        controls->addWidget(field.labelWidget, row, 0);
        controls->addWidget(field.box, row, 1);
        ++row;
    }
    // The note takes the height below the fields: its lines are never cut.
    controls->addWidget(note_, row, 0, 1, 2);
    controls->setRowStretch(row, 1);
    auto* column = new QWidget;
    column->setLayout(controls);
    column->setMaximumWidth(column->sizeHint().width() + 40);
    note_->setMaximumWidth(column->sizeHint().width());
    // The widgets were made without a parent. Setting a layout on column and on the page gives
    // them one, so Qt deletes them with the page.
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(column, 0);
    layout->addWidget(view_, 1);
    setTabOrder(dataSets_, number_);
    setTabOrder(number_, ok_);
    setTabOrder(ok_, transparent_);
    setTabOrder(transparent_, save_);
    setTabOrder(save_, replace_);
    // The view's context menu offers it too.
    view_->addAction(replaceAction_);

    // activated fires when the user picks an entry, not on setCurrentIndex. Code that selects an
    // edition itself therefore has to call ChooseEdition or ChooseDataSet as well.
    connect(dataSets_, &QComboBox::activated, this, [this](int index) { ChooseDataSet(index); });
    connect(number_, &widgets::NumberSpin::stepped, this, [this](std::int32_t value) { LoadStepped(value); });
    connect(ok_, &QPushButton::clicked, this, [this] { LoadTyped(); });
    connect(transparent_, &QCheckBox::clicked, this,
            [this](bool on) { view_->SetIndexZeroTransparent(on); });
    connect(save_, &QPushButton::clicked, this, [this] { SavePictures(); });
    connect(replace_, &QPushButton::clicked, this, [this] { ReplacePicture(); });
    connect(replaceAction_, &QAction::triggered, this, [this] { ReplacePicture(); });
    // One batch at a time, from whichever page; an import is one.
    connect(&batches_, &BatchRunner::runningChanged, save_, [this](bool running) {
        save_->setEnabled(!running);
        UpdateReplace();
    });
    // With no importer set yet, this starts the button and the action disabled.
    UpdateReplace();

    Retranslate();
    keys_ = std::make_unique<PageKeys>(*this, [this](QKeyEvent& key) { return OnKey(key); },
                                       std::vector<QKeyCombination>{QKeyCombination(Qt::ControlModifier, Qt::Key_G)});
    // Wheel events over the picture arrive at the viewport, not at view_ itself, so the filter has
    // to sit there. The filter on the note watches for its resizes.
    view_->viewport()->installEventFilter(this);
    note_->installEventFilter(this);
}

void CGraphicPage::FitNote() {
    // A wrapped label asks for the height of its lines at the width it has,
    // so that the window's least size keeps them whole.
    const int height = note_->heightForWidth(std::max(1, note_->width()));
    // Setting the minimum can resize the note, which brings eventFilter back here; the comparison
    // ends that round once the height fits. A height of zero or less means the label has none to
    // offer.
    if (height > 0 && height != note_->minimumHeight()) note_->setMinimumHeight(height);
}

CGraphicPage::~CGraphicPage() = default;

// Sets every text that depends on the language, at construction and again on each language change.
// The edition list is still empty the first time, so its loop does nothing then.
void CGraphicPage::Retranslate() {
    numberLabel_->setText(Tr(QT_TRANSLATE_NOOP("kavelo", "物理編號")));
    ok_->setText(Tr(QT_TRANSLATE_NOOP("kavelo", "確定")));
    transparent_->setText(Tr(QT_TRANSLATE_NOOP("kavelo", "背景透明")));
    save_->setText(Tr(QT_TRANSLATE_NOOP("kavelo", "保存")));
    replace_->setText(Tr(QT_TRANSLATE_NOOP("kavelo", "替换图片…")));
    // Copied from the button, so the button's text has to be set first.
    replaceAction_->setText(replace_->text());
    for (Field& field : fields_) field.labelWidget->setText(Tr(field.label));
    note_->setText(Tr(QT_TRANSLATE_NOOP("kavelo", "樂園之卵以后的角色顏色在動畫模式才能正常顯示")));
    FitNote();
    RetranslateEditions(*dataSets_);
}

// A picture that loaded with an error keeps that warning: the blink text is renewed only when the
// browser reports no error.
void CGraphicPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        Retranslate();
        ShowProperties();
        // Why nothing is shown, said again in the new language.
        if (!browser_.HasPicture() && !browser_.error().empty()) view_->Clear(browser_.error());
        // The version shown, said again in the new language.
        if (browser_.HasPicture() && blink_ != viewer::BlinkKind::None && browser_.error().empty())
            view_->SetWarning(viewer::BlinkText(blink_, showingOld_, differingCount_));
    }
    QWidget::changeEvent(event);
}

void CGraphicPage::keyPressEvent(QKeyEvent* event) {
    // Enter anywhere on the page loads the number typed.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        LoadTyped();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Returns true when the key has been used. The order decides who wins: Ctrl+G, then the view's own
// keys, then the blink key, then the stepping keys.
bool CGraphicPage::OnKey(QKeyEvent& key) {
    // Qt adds KeypadModifier to keys from the number pad; without the mask, its arrows would count
    // as modified and not step.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier && key.key() == Qt::Key_G) {
        // Type a number: the field, its text selected.
        number_->setFocus(Qt::ShortcutFocusReason);
        number_->selectAll();
        return true;
    }
    // The view's keys work from anywhere on the page.
    if (view_->HandleKey(key)) return true;
    // With no comparison for this picture ToggleVersion returns false, and the key counts as
    // unused.
    if (modifiers == Qt::NoModifier && key.key() == kBlinkKey) return ToggleVersion();
    if (modifiers != Qt::NoModifier) return false;
    static const struct {
        int key;
        viewer::Step step;
    } kKeys[] = {
        {Qt::Key_Right, viewer::Step::Next},     {Qt::Key_Down, viewer::Step::Next},
        {Qt::Key_PageDown, viewer::Step::Next},  {Qt::Key_Left, viewer::Step::Previous},
        {Qt::Key_Up, viewer::Step::Previous},    {Qt::Key_PageUp, viewer::Step::Previous},
        {Qt::Key_Home, viewer::Step::First},     {Qt::Key_End, viewer::Step::Last},
    };
    for (const auto& entry : kKeys) {
        if (entry.key != key.key()) continue;
        StepPicture(entry.step);
        return true;
    }
    return false;
}

bool CGraphicPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == note_ && event->type() == QEvent::Resize) FitNote();
    // The wheel steps through the pictures; with Ctrl it still zooms, with
    // Shift it scrolls sideways.
    if (event->type() == QEvent::Wheel && watched == view_->viewport()) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Returning false passes the event on to the viewport, where the view handles it.
        if ((wheel->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) != 0) return false;
        const int steps = wheel_.Turn(wheel->angleDelta().y());
        // The sign gives the direction and the size the number of steps: -3 becomes three steps of
        // Previous. Zero steps still uses up the event, so the view does not scroll.
        if (steps != 0) StepPicture(steps > 0 ? viewer::Step::Next : viewer::Step::Previous, steps > 0 ? steps : -steps);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CGraphicPage::StepPicture(viewer::Step step, int times) {
    if (browser_.edition() == -1) return;
    // From the number in the field, also one typed out of range.
    std::int64_t number = viewer::ParseTypedNumber(number_->text().toStdString());
    // Each pass starts from the result before it, so three wheel steps move the number three times
    // but ask for one load.
    for (int i = 0; i < times; ++i) number = viewer::StepFrom(number, browser_.count(), step);
    if (number < 0) return;
    // The field is updated before the load runs, so that a further step arriving in between starts
    // from the new number and none is lost.
    number_->SetValue(static_cast<std::int32_t>(number));
    LoadStepped(number);
}

bool CGraphicPage::transparentBackground() const { return transparent_->isChecked(); }

void CGraphicPage::SetTransparentBackground(bool on) {
    transparent_->setChecked(on);
    // setChecked does not emit clicked, so the connection made in the constructor stays silent and
    // the view has to be told here.
    view_->SetIndexZeroTransparent(on);
}

void CGraphicPage::FillDataSetList() { FillEditions(*dataSets_, browser_.Editions()); }

void CGraphicPage::ChooseDataSet(int index) {
    if (index < 0) return;
    // The edition's first picture replaces what the old one showed.
    if (ChooseEdition(static_cast<DataSet>(dataSets_->itemData(index).toInt()))) LoadStepped(0);
}

// On false, the number range, the number and the count text stay as they were. On true, nothing is
// loaded yet: the caller asks for a number next.
bool CGraphicPage::ChooseEdition(DataSet set) {
    if (!browser_.ChooseEdition(set)) return false;
    // Numbers start at zero: 250 pictures give the range 0 to 249.
    number_->SetRange(0, browser_.count() - 1);
    number_->SetValue(0);
    fields_[0].box->setText(QString::fromStdString(browser_.CountText()));
    return true;
}

void CGraphicPage::LoadStepped(std::int64_t number) {
    if (browser_.Step(number)) PostLoad();
}

void CGraphicPage::PostLoad() {
    // Steps faster than pictures load (a held key) never queue a backlog:
    // the load that runs takes the number asked for last.
    if (loadPosted_) return;
    loadPosted_ = true;
    // The queued call runs once control is back in the event loop. Ten steps made before that find
    // loadPosted_ set and end in one load. Qt drops the call if the page is destroyed first.
    QMetaObject::invokeMethod(this, [this] { LoadCurrentPicture(); }, Qt::QueuedConnection);
}

void CGraphicPage::OpenAt(DataSet set, std::int32_t number) {
    SelectEdition(*dataSets_, set);
    ChooseEdition(set);
    // Asks the browser which edition it is on, because a failed choice leaves the former one in
    // place and the number would then load from the wrong edition.
    if (browser_.edition() != static_cast<int>(set)) {
        view_->Clear(widgets::Translated(EditionLabels[static_cast<std::size_t>(set)]).toStdString() + ": " +
                     MessageText(ArchiveMessage::NotOpen));
        return;
    }
    // The number has not been held against the count, so it is shown as text exactly as asked;
    // Restore brings it into range first and can use SetValue.
    number_->SetText(QString::number(number));
    LoadStepped(number);
}

void CGraphicPage::Restore(DataSet set, std::int32_t number) {
    // An edition that is not listed ends the call before anything on the page changes.
    if (!SelectEdition(*dataSets_, set)) return;
    ChooseEdition(set);
    // With 120 pictures, a remembered 300 becomes 0.
    if (number < 0 || number >= browser_.count()) number = 0;
    number_->SetValue(number);
    LoadStepped(number);
}

void CGraphicPage::LoadTyped() {
    if (!browser_.Ask(viewer::ParseTypedNumber(number_->text().toStdString()))) return;
    PostLoad();
}

void CGraphicPage::LoadCurrentPicture() {
    // Cleared before anything else, so that the early return cannot leave it set and block every
    // later load, and a request made from here on posts anew.
    loadPosted_ = false;
    // The archives may have been reopened between posting and running, leaving no edition chosen.
    if (browser_.edition() == -1) return;
    ++loadsRun_;
    if (browser_.Load()) {
        ShowPicture();
        ShowProperties();
        // A load can succeed and still report an error. It is set after ShowPicture, which may set
        // a blink warning of its own, so the load's error comes last.
        if (!browser_.error().empty()) view_->SetWarning(browser_.error());
        UpdateReplace();
        return;
    }
    // Nothing stale: the view and the fields clear, the status line says
    // why; no box stops the user, however the number was asked for.
    view_->Clear(browser_.error());
    ShowProperties();
    UpdateReplace();
}

void CGraphicPage::SetImporter(Importer* importer) {
    importer_ = importer;
    UpdateReplace();
}

// The button and the menu action share one condition. Whatever changes the importer, the picture
// on show or the running batch has to call this afterwards, as nothing else updates them.
void CGraphicPage::UpdateReplace() {
    const bool can = importer_ != nullptr && browser_.HasPicture() && !batches_.running();
    replace_->setEnabled(can);
    replaceAction_->setEnabled(can);
}

void CGraphicPage::ReplacePicture() {
    UpdateReplace();
    if (!replace_->isEnabled()) return;
    // A copy, because the write's callback needs the set and number later, when this function's
    // locals are gone. The enabled check above makes sure a picture is there to read.
    const viewer::ShownPicture shown = *browser_.shown();
    // Starts in the folder of the last replacement, or in the save folder before there has been
    // one.
    const std::string start = !replaceFolder_.empty() ? replaceFolder_ : saveSettings_.folder;
    const auto file = widgets::CurrentDialogs().ChoosePictureFile(this, start);
    if (!file) return;
    replaceFolder_ = std::filesystem::path(*file).parent_path().string();
    // The dialog reads through the archives on show; they stay open until
    // it is written.
    const viewer::InstallationPtr archives = archives_;
    CReplaceDlg dialog(this, shown.number, *file, browser_.current(),
                       [&](bool nearest) {
                           return CheckPicture(archives->table(), shown.set, shown.number, *file, globalPalette_,
                                               nearest);
                       },
                       globalPalette_);
    // Accepting is not enough: without a checked picture from the dialog there is nothing to plan,
    // and the page stays as it is.
    if (widgets::CurrentDialogs().RunModal(dialog) != QDialog::Accepted || !dialog.checked()) return;
    ImportPlan plan;
    try {
        // Planning can throw; the message is then shown and the importer is never asked to write.
        plan = PlanChecked(importer_->gameRoot(), archives->table(), shown.set, {std::move(*dialog.checked())});
    } catch (const std::exception& error) {
        Tell(error.what());
        return;
    }
    importer_->Write(this, std::move(plan), [this, shown](const ImportOutcome& outcome) {
        if (!outcome.failure.empty()) {
            Tell(outcome.failure);
            return;
        }
        // After the picture the page shows again has loaded.
        const std::string note = Tr(QT_TRANSLATE_NOOP("kavelo", "已替换图片 %1; 备份: %2"))
                                     .arg(shown.number)
                                     .arg(QString::fromStdString(outcome.backupName))
                                     .toStdString();
        // Queued calls on one object run in the order posted, so a load posted earlier shows its
        // picture first and does not wipe the note.
        QMetaObject::invokeMethod(this, [this, note] { view_->ShowNote(note); }, Qt::QueuedConnection);
    });
}

void CGraphicPage::Tell(const std::string& text) {
    widgets::CurrentDialogs().MessageBox(this, text);
}

void CGraphicPage::ShowPicture() {
    if (!browser_.HasPicture()) return;
    const PictureInfo& info = browser_.current().info;
    // The offsets run from the anchor to the picture's corner, so negated they give the anchor
    // within the picture: offsets (-24, -30) put it at pixel (24, 30).
    newVersion_ = MakeViewPicture(browser_.current(), browser_.DisplayPalette(), QPoint(-info.offsetX, -info.offsetY));
    PrepareBlink();
    ShowVersion();
}

// Everything is reset first, so each early return leaves a state ShowVersion can use: the new
// version alone, with a note if blink_ calls for one. It also means each ShowPicture goes back to
// the new version.
void CGraphicPage::PrepareBlink() {
    blink_ = viewer::BlinkKind::None;
    showingOld_ = false;
    oldVersion_.reset();
    differing_ = QImage();
    differingCount_ = 0;
    const auto shown = browser_.shown();
    if (comparison_ == nullptr || !shown || !comparison_->Covers(archives_, static_cast<int>(shown->set))) return;
    blink_ = viewer::BlinkKindOf(comparison_->result.StatusOf(shown->number),
                                 comparison_->side->HoldsPictures(comparison_->set));
    // The other kinds have no second version to show; ShowVersion just puts their text in the
    // status line.
    if (blink_ != viewer::BlinkKind::Blink) return;
    PictureImage old;
    Palette oldPalette;
    if (!comparison_->side->ReadPicture(comparison_->set, shown->number, old, oldPalette)) {
        // The comparison found a change but the old picture cannot be read, so the user is told
        // that instead of being offered a blink.
        blink_ = viewer::BlinkKind::Unreadable;
        return;
    }
    const PictureImage& now = browser_.current();
    oldVersion_ = MakeViewPicture(old, oldPalette, QPoint(-old.info.offsetX, -old.info.offsetY));
    // Both versions in one frame: the view does not move when they change.
    versionsExtent_ = BothBounds(old, now);
    const viewer::PixelDifference difference = viewer::DifferingPixels(old, oldPalette, now, browser_.DisplayPalette());
    differingCount_ = difference.count;
    differingAt_ = QPoint(difference.left, difference.top);
    // One byte per pixel, covering just the block that holds the differences; differingAt_ keeps
    // where that block lies.
    differing_ = QImage(difference.width, difference.height, QImage::Format_Alpha8);
    for (int y = 0; y < difference.height; ++y) {
        // QImage pads its lines to four bytes while marks is packed, so each line's start has to
        // be fetched. At width 5 the image lines lie 8 bytes apart, and the mark for x 2, y 3 is
        // at 3 * 5 + 2 = 17.
        uchar* line = differing_.scanLine(y);
        for (int x = 0; x < difference.width; ++x)
            line[x] = difference.marks[static_cast<std::size_t>(y) * static_cast<std::size_t>(difference.width) +
                                       static_cast<std::size_t>(x)]
                          ? 255
                          : 0;
    }
}

void CGraphicPage::ShowVersion() {
    if (blink_ == viewer::BlinkKind::Blink) {
        // Both versions get the same extent, so switching does not shift the picture; a picture
        // without a second version is shown without one.
        view_->SetPicture(showingOld_ ? oldVersion_ : newVersion_, versionsExtent_);
        view_->SetMarks(differing_, differingAt_);
    } else {
        view_->SetPicture(newVersion_);
    }
    const std::string note = viewer::BlinkText(blink_, showingOld_, differingCount_);
    if (!note.empty()) view_->SetWarning(note);
}

bool CGraphicPage::ToggleVersion() {
    if (blink_ == viewer::BlinkKind::None || !browser_.HasPicture()) return false;
    // The other kinds have nothing to switch, but the call still repeats their note and counts the
    // key as used.
    if (blink_ == viewer::BlinkKind::Blink) showingOld_ = !showingOld_;
    ShowVersion();
    return true;
}

void CGraphicPage::SetComparison(viewer::ComparisonPtr comparison) {
    comparison_ = std::move(comparison);
    // Goes through PrepareBlink again, so a new comparison takes effect on the picture on show,
    // and a null one removes the marks and the old version.
    if (browser_.HasPicture()) ShowPicture();
}

void CGraphicPage::ShowProperties() {
    const viewer::PictureFields fields = browser_.Fields();
    const std::string* texts[] = {&fields.number,  &fields.width,     &fields.height,   &fields.footprint, &fields.offsetX,
                                  &fields.offsetY, &fields.mapNumber, &fields.passable, &fields.palette};
    // The shift by one skips the count in fields_[0]. A field added to the table needs its text at
    // the same place in texts, or the values after it land in the wrong boxes.
    for (std::size_t i = 0; i < std::size(texts); ++i) fields_[i + 1].box->setText(QString::fromStdString(*texts[i]));
}

void CGraphicPage::ArchivesReopened(viewer::InstallationPtr archives) {
    // Choosing even the same entry again takes its count afresh.
    archives_ = std::move(archives);
    // The browser moves to the new table before anything below asks it for editions or fields.
    browser_.UseArchives(archives_->table());
    // What the blink holds was made from a picture of the former archives and must not outlive it.
    blink_ = viewer::BlinkKind::None;
    oldVersion_.reset();
    FillDataSetList();
    view_->Clear();
    ShowProperties();
    fields_[0].box->clear();
    UpdateReplace();
    // The first edition on offer, at its first picture.
    if (dataSets_->count() > 0) {
        dataSets_->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, so the choice is carried out by hand. With no
        // editions on offer, the page stays cleared.
        ChooseDataSet(0);
    }
}

// A picture with its own palette does not depend on the global one and is left alone. Otherwise
// the picture is built anew, and its pixel differences with it, since they were found with the
// former colours.
void CGraphicPage::GlobalPaletteChanged() {
    // What is shown is what "保存" writes: the new colours at once.
    if (browser_.HasPicture() && browser_.current().ownPalette.empty()) ShowPicture();
}

void CGraphicPage::SetZoom(int zoom) { view_->SetZoomOrFit(zoom); }

}  // namespace kavelo::ui

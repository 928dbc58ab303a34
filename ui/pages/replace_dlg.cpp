/*
 * Compares a picture with the file meant to replace it and decides whether replacing may be
 * confirmed. The old picture is drawn once; everything that depends on the file is filled in by
 * RunCheck, first from the constructor and then at each toggle of the nearest-colour box. RunCheck
 * calls the check given by the owner, keeps a passing result in checked_, and turns an exception
 * into text. The dialog itself writes nothing: after acceptance the caller takes the result
 * through checked().
 */
#include "replace_dlg.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "pack_error.h"
#include "palette_files.h"
#include "view_picture.h"
#include "widgets/picture_view.h"

namespace kavelo::ui {

namespace {
using namespace replace_names;

QString Tr(const char* source) { return QCoreApplication::translate("kavelo", source); }

QString SizeText(const PictureInfo& info) { return QStringLiteral("%1 × %2").arg(info.width).arg(info.height); }

widgets::PictureView* MakeView(const char* name) {
    auto* view = new widgets::PictureView;
    view->setObjectName(name);
    view->setMinimumSize(260, 220);
    return view;
}
}  // namespace

// The check is moved into the dialog, but the global palette is held by reference, so it must
// outlive the dialog.
CReplaceDlg::CReplaceDlg(QWidget* owner, std::int32_t number, const std::string& file,
                         const PictureImage& current, Check check, const Palette& global)
    : QDialog(owner), check_(std::move(check)), global_(global) {
    setObjectName(kDialog);
    setWindowTitle(Tr(QT_TRANSLATE_NOOP("kavelo", "替换图片")));
    auto* heading = new QLabel(
        Tr(QT_TRANSLATE_NOOP("kavelo", "图片 %1 ← %2")).arg(number).arg(QFileInfo(QString::fromStdString(file)).fileName()));
    heading->setToolTip(QString::fromStdString(file));
    old_ = MakeView(kOld);
    new_ = MakeView(kNew);
    sizes_ = new QLabel;
    sizes_->setObjectName(kSizes);
    checkText_ = new QLabel;
    checkText_->setObjectName(kCheck);
    checkText_->setWordWrap(true);
    checkText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    nearest_ = new QCheckBox(Tr(QT_TRANSLATE_NOOP("kavelo", "把调色板中没有的颜色换成最接近的颜色")));
    nearest_->setObjectName(kNearest);
    auto* backup = new QLabel(Tr(QT_TRANSLATE_NOOP(
        "kavelo", "写入之前, 原来的索引会备份到游戏文件夹的 kavelo-backup 中; 用 kavelo-cli restore 可以恢复。")));
    backup->setWordWrap(true);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons_->button(QDialogButtonBox::Ok)->setText(Tr(QT_TRANSLATE_NOOP("kavelo", "替换")));
    buttons_->button(QDialogButtonBox::Ok)->setObjectName("apply");
    buttons_->button(QDialogButtonBox::Cancel)->setText(Tr(QT_TRANSLATE_NOOP("kavelo", "取消")));

    auto* pictures = new QGridLayout;
    pictures->addWidget(new QLabel(Tr(QT_TRANSLATE_NOOP("kavelo", "现在"))), 0, 0);
    pictures->addWidget(new QLabel(Tr(QT_TRANSLATE_NOOP("kavelo", "替换为"))), 0, 1);
    pictures->addWidget(old_, 1, 0);
    pictures->addWidget(new_, 1, 1);
    pictures->setRowStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(pictures, 1);
    layout->addWidget(sizes_);
    layout->addWidget(checkText_);
    layout->addWidget(nearest_);
    layout->addWidget(backup);
    layout->addWidget(buttons_);

    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(nearest_, &QCheckBox::toggled, this, [this](bool on) { RunCheck(on); });
    old_->SetPicture(MakeViewPicture(current, ChoosePalette(current.ownPalette, global_), QPoint()));
    old_->Fit();
    // The first check runs without nearest colours, matching the unticked box, and sets the sizes,
    // the text and the state of both controls before the dialog is shown.
    RunCheck(false);
}

CReplaceDlg::~CReplaceDlg() = default;

std::string CReplaceDlg::CheckText() const { return checkText_->text().toStdString(); }

// Runs the check and brings the controls in line with its result. There are three outcomes: a pass
// shows the new picture, a colour missing from the palette shows a preview, and any other failure
// empties the new side.
void CReplaceDlg::RunCheck(bool nearest) {
    // Dropped before the check, so that a check that throws leaves no earlier result for checked()
    // or the replace button.
    checked_.reset();
    QString text;
    try {
        checked_ = check_(nearest);
    } catch (const PackError& error) {
        // The argument count is tested because the text reads entries 1 to 3; an error of another
        // shape falls back to its own message.
        if (error.code() == PackMessage::ColourNotInPalette && error.args().size() == 4) {
            // Never set back to false, so the box stays enabled after a nearest-colour check
            // passes and the user can untick it again.
            missingColour_ = true;
            const auto& a = error.args();
            text = Tr(QT_TRANSLATE_NOOP("kavelo", "x %1, y %2 处的颜色 %3 不在图片的调色板中。"))
                       .arg(QString::fromStdString(a[1]), QString::fromStdString(a[2]), QString::fromStdString(a[3]));
        } else {
            text = QString::fromStdString(error.what());
        }
    } catch (const std::exception& error) {
        text = QString::fromStdString(error.what());
    }

    // The picture as it is, whether or not the file passed; the new one
    // only when it did.
    if (checked_) {
        const CheckedPicture& c = *checked_;
        // The new pixels are coloured with the palette chosen for the old picture, as the
        // replacement has to live with that palette.
        const Palette& palette = ChoosePalette(c.old.ownPalette, global_);
        // Just the info and pixels are filled in, because MakeViewPicture reads nothing else from
        // the image.
        PictureImage replacement;
        replacement.info = c.info;
        replacement.pixels = c.pixels;
        new_->SetPicture(MakeViewPicture(replacement, palette, QPoint()));
        new_->Fit();
        sizes_->setText(
            Tr(QT_TRANSLATE_NOOP("kavelo", "大小: %1 → %2")).arg(SizeText(c.old.info), SizeText(c.info)));
        // Tested first, since an unchanged file also keeps the replace button disabled and the
        // text has to explain that.
        if (c.unchanged)
            text = Tr(QT_TRANSLATE_NOOP("kavelo", "文件与现在的图片相同, 不用替换。"));
        else if (c.nearestPixels > 0)
            text = Tr(QT_TRANSLATE_NOOP("kavelo", "%1 个像素换成了调色板中最接近的颜色。")).arg(c.nearestPixels);
        else
            text = Tr(QT_TRANSLATE_NOOP("kavelo", "文件的颜色都在图片的调色板中。"));
    } else if (missingColour_ && !nearest) {
        // What the file would become with the nearest colours, to look at.
        try {
            // The preview stays in a local and not in checked_, so the replace button remains
            // disabled until the user ticks the box and that check passes.
            const CheckedPicture preview = check_(true);
            PictureImage replacement;
            replacement.info = preview.info;
            replacement.pixels = preview.pixels;
            new_->SetPicture(MakeViewPicture(replacement, ChoosePalette(preview.old.ownPalette, global_), QPoint()));
            new_->Fit();
            sizes_->setText(
                Tr(QT_TRANSLATE_NOOP("kavelo", "大小: %1 → %2")).arg(SizeText(preview.old.info), SizeText(preview.info)) +
                QStringLiteral(" · ") + Tr(QT_TRANSLATE_NOOP("kavelo", "右边以最接近的颜色显示")));
        } catch (const std::exception&) {
            // The nearest-colour check can fail as well; the new side is then emptied, while the
            // text still names the colour found missing by the first check.
            new_->SetPicture(nullptr);
            sizes_->clear();
        }
    } else {
        new_->SetPicture(nullptr);
        sizes_->clear();
    }
    checkText_->setText(text);
    nearest_->setEnabled(missingColour_);
    // Needs both a result that passed and a difference from the present picture.
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(checked_ && !checked_->unchanged);
}

}  // namespace kavelo::ui

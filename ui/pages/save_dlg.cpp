/*
 * Asks for the folder, prefix, count and format of a save, and turns the confirmed answer into an
 * export target. The dialog's public members carry the values: ShowValues copies them into the
 * boxes at each show, and accept and ChooseFolder copy the boxes back. AskSaveSettings wraps this
 * for a page, and TargetOf then reads the settings. The format number ties the parts together: 0
 * means the GIF flag decides, and n means entry n - 1 of FormatChoices for the same kind of items.
 */
#include "save_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <algorithm>

#include "widgets/user_dialogs.h"
#include "res/strings.h"

namespace kavelo::ui {

using namespace save_names;

// "out" becomes "out/" and "out/" stays as it is. An empty folder stays empty, because a lone
// separator would mean the root.
std::string WithFinalSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != kFolderSeparator) folder += kFolderSeparator;
    return folder;
}

namespace {
QString Tr(const char* source) { return QCoreApplication::translate("kavelo", source); }
constexpr const char* kNoOtherFormat = QT_TRANSLATE_NOOP("kavelo", "(無)");
}  // namespace

// The order matters: the dialog fills its list from this and TargetOf looks the chosen number up
// in it, so both must pass the same items.
std::vector<FormatChoice> FormatChoices(SaveItems items) {
    if (items == SaveItems::Pictures) return {{"PNG", ExportFormat::Png}};
    return {{"APNG", ExportFormat::Apng},
            {QT_TRANSLATE_NOOP("kavelo", "PNG (每段一幅)"), ExportFormat::Png},
            {QT_TRANSLATE_NOOP("kavelo", "精靈表 PNG+JSON"), ExportFormat::Sheet}};
}

CSaveDlg::CSaveDlg(SaveItems items, QWidget* parent) : QDialog(parent), items_(items) {
    setObjectName("save");
    setWindowTitle(Tr(QT_TRANSLATE_NOOP("kavelo", "保存")));
    chooseFolder_ = new QPushButton(Tr(QT_TRANSLATE_NOOP("kavelo", "保存到...")));
    chooseFolder_->setObjectName(kChooseFolder);
    // Otherwise Enter would open the file chooser while this button has the focus, instead of
    // confirming.
    chooseFolder_->setAutoDefault(false);
    folder_ = new QLineEdit;
    folder_->setObjectName(kFolder);
    folder_->setMinimumWidth(folder_->fontMetrics().averageCharWidth() * 40);
    prefix_ = new QLineEdit;
    prefix_->setObjectName(kPrefix);
    count_ = new QLineEdit;
    count_->setObjectName(kCount);
    // Typing accepts digits only; the count is checked when confirmed.
    count_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), count_));
    count_->setMaximumWidth(count_->fontMetrics().horizontalAdvance("000000") + 12);
    gif_ = new QCheckBox(Tr(QT_TRANSLATE_NOOP("kavelo", "保存為GIF")));
    gif_->setObjectName(kGif);
    format_ = new QComboBox;
    format_->setObjectName(kFormat);
    // Has to come first, so that index 0 means no other format and the choices start at 1.
    format_->addItem(Tr(kNoOtherFormat));
    for (const FormatChoice& choice : FormatChoices(items_)) format_->addItem(Tr(choice.text));
    auto* buttons = new QDialogButtonBox;
    QPushButton* save = buttons->addButton(Tr(QT_TRANSLATE_NOOP("kavelo", "保存")), QDialogButtonBox::AcceptRole);
    save->setObjectName(kSave);
    save->setDefault(true);
    QPushButton* cancel = buttons->addButton(Tr(QT_TRANSLATE_NOOP("kavelo", "取消")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(kCancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSaveDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSaveDlg::reject);
    connect(chooseFolder_, &QPushButton::clicked, this, [this] { ChooseFolder(); });

    auto* countRow = new QHBoxLayout;
    countBefore_ = new QLabel(Tr(QT_TRANSLATE_NOOP("kavelo", "從當前位置開始保存")));
    // One Chinese text for both kinds; other languages name the kind saved.
    countAfter_ = new QLabel(items_ == SaveItems::Animations
                                 ? QCoreApplication::translate("kavelo", "幅圖片/動畫", "animations")
                                 : QCoreApplication::translate("kavelo", "幅圖片/動畫", "pictures"));
    countRow->addWidget(countBefore_);
    countRow->addWidget(count_);
    countRow->addWidget(countAfter_);
    countRow->addStretch();
    auto* prefixRow = new QHBoxLayout;
    prefixRow->addWidget(prefix_);
    prefixRow->addWidget(new QLabel(Tr(QT_TRANSLATE_NOOP("kavelo", "(后面会自动加上数字)"))));
    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(gif_);
    formatRow->addWidget(new QLabel(Tr(QT_TRANSLATE_NOOP("kavelo", "或保存為"))));
    formatRow->addWidget(format_, 1);
    auto* grid = new QGridLayout(this);
    grid->addWidget(chooseFolder_, 0, 0);
    grid->addWidget(folder_, 0, 1);
    grid->addWidget(new QLabel(Tr(QT_TRANSLATE_NOOP("kavelo", "文件名前綴"))), 1, 0);
    grid->addLayout(prefixRow, 1, 1);
    grid->addLayout(countRow, 2, 0, 1, 2);
    grid->addLayout(formatRow, 3, 0, 1, 2);
    grid->addWidget(buttons, 4, 0, 1, 2);
    // The dialog follows its size hint, so it also adapts when ShowSelectedCount hides part of a
    // row.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(chooseFolder_, folder_);
    setTabOrder(folder_, prefix_);
    setTabOrder(prefix_, count_);
    setTabOrder(count_, gif_);
    setTabOrder(gif_, format_);
}

CSaveDlg::~CSaveDlg() = default;

// The hidden count box is still filled and checked on confirming, so the count member must stay in
// the accepted range; its initial 1 does.
void CSaveDlg::ShowSelectedCount(std::int32_t selected) {
    count_->hide();
    countAfter_->hide();
    countBefore_->setText(Tr(QT_TRANSLATE_NOOP("kavelo", "保存选中的 %1 幅图片")).arg(selected));
}

bool CSaveDlg::Run() {
    return widgets::CurrentDialogs().RunModal(*this) == QDialog::Accepted;
}

// Filling the boxes here lets a caller set the members at any time between construction and Run.
void CSaveDlg::showEvent(QShowEvent* event) {
    ShowValues();
    QDialog::showEvent(event);
}

void CSaveDlg::ShowValues() {
    gif_->setChecked(gif != 0);
    // A number outside the list falls back to entry 0: with pictures the list has entries 0 and 1,
    // so a format of 2 shows as 0.
    format_->setCurrentIndex(format >= 0 && format < format_->count() ? format : 0);
    folder_->setText(QString::fromStdString(folder));
    // An empty prefix is the default one: the box shows what the files get.
    prefix_->setText(QString::fromStdString(prefix.empty() ? std::string(kDefaultPrefix) : prefix));
    count_->setText(QString::number(count));
}

// Changes count only when the text is a number in range; otherwise it tells the problem, selects
// the text for retyping and leaves the old count.
bool CSaveDlg::TakeCount() {
    bool number = false;
    // The conversion fails for an empty box and also for digits too large for an int, so
    // 99999999999 gets the message for a non-number, not the one for the range.
    const int value = count_->text().trimmed().toInt(&number);
    QString problem;
    if (!number)
        problem = Tr(QT_TRANSLATE_NOOP("kavelo", "请输入一个整数。"));
    else if (value < kMinSaveCount || value > kMaxBatchCount)
        problem = Tr(QT_TRANSLATE_NOOP("kavelo", "请输入一个介于 %1 和 %2 之间的整数。")).arg(kMinSaveCount).arg(kMaxBatchCount);
    if (problem.isEmpty()) {
        count = value;
        return true;
    }
    widgets::CurrentDialogs().MessageBox(this, problem.toStdString());
    count_->setFocus();
    count_->selectAll();
    return false;
}

// The members take the typed values even when the count is then refused. That does not reach the
// page, since AskSaveSettings copies them back only after a confirmed run.
void CSaveDlg::accept() {
    gif = gif_->isChecked() ? 1 : 0;
    // A combo box without a current entry reports -1, which counts as 0.
    format = std::max(format_->currentIndex(), 0);
    folder = folder_->text().toStdString();
    prefix = prefix_->text().toStdString();
    if (!TakeCount()) return;
    // Only what the user confirms is completed; the boxes keep what was typed.
    if (prefix.empty()) prefix = kDefaultPrefix;
    folder = WithFinalSeparator(folder);
    QDialog::accept();
}

// "保存到...": the file dialog proposes folder + prefix as the file name, and
// the folder of whatever is picked or typed becomes the folder. Nothing is
// opened or created.
void CSaveDlg::ChooseFolder() {
    // The boxes are read first because ShowValues at the end rewrites all of them from the
    // members; edits not taken here would be lost.
    gif = gif_->isChecked() ? 1 : 0;
    format = std::max(format_->currentIndex(), 0);
    folder = folder_->text().toStdString();
    prefix = prefix_->text().toStdString();
    // A count that is refused is told but does not stop the chooser; the
    // prefix is completed only with a valid one, as on confirming.
    if (TakeCount() && prefix.empty()) prefix = kDefaultPrefix;
    // Without the separator, folder and prefix would run together: "out" and "KV" have to give
    // "out/KV".
    folder = WithFinalSeparator(folder);
    const auto chosen = widgets::CurrentDialogs().ChooseFile(this, folder + prefix);
    if (chosen) {
        // "/a/b/KV" gives "/a/b" and "/KV" gives "/"; a name without a separator is itself taken
        // as the folder.
        const std::size_t separator = chosen->rfind(kFolderSeparator);
        if (separator == std::string::npos)
            folder = *chosen;
        else  // the root keeps its separator
            folder = chosen->substr(0, separator == 0 ? 1 : separator);
    }
    // Runs after a cancelled chooser too. A refused count is replaced by the last valid one: a
    // typed 0 turns back into 1 if no other was taken.
    ShowValues();
}

// On cancelling, the settings stay untouched. The count is returned apart from them, so it is not
// carried into the next dialog.
std::optional<int> AskSaveSettings(SaveSettings& settings, SaveItems items) {
    CSaveDlg dialog(items);
    dialog.folder = settings.folder;
    dialog.prefix = settings.prefix;
    dialog.gif = settings.gif;
    dialog.format = settings.format;
    if (!dialog.Run()) return std::nullopt;
    // The values must follow the order of the fields in SaveSettings; gif and format are both int,
    // so a swap would compile.
    settings = {dialog.folder, dialog.prefix, dialog.gif, dialog.format};
    return dialog.count;
}

// For animations, format 3 picks choices[2], the sheet. For pictures, which have one choice, 3 is
// out of range and the GIF flag decides.
ExportTarget TargetOf(const SaveSettings& settings, SaveItems items) {
    const std::vector<FormatChoice> choices = FormatChoices(items);
    if (settings.format > 0 && static_cast<std::size_t>(settings.format) <= choices.size())
        return {settings.folder, settings.prefix, choices[static_cast<std::size_t>(settings.format) - 1].format};
    // The GIF flag: GIF or BMP for pictures and animations alike.
    return {settings.folder, settings.prefix, settings.gif != 0 ? ExportFormat::Gif : ExportFormat::Bmp};
}

}  // namespace kavelo::ui

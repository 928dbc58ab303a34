/*
 * Adapts Qt widgets to the controls of a dialog template, whose kind and style bits the
 * constructors turn into widget settings. Clicks and choices become kWmCommand messages that
 * Notify sends straight to the dialog, whereas setChecked and setCurrentIndex raise none. Combo
 * and list boxes share SortedPosition to place new lines in order. A combo box can also keep the
 * untranslated text of an item, from which it renews the shown text after a language change.
 */
#include "controls.h"

#include <QRegularExpressionValidator>
#include <algorithm>

#include "dialog.h"
#include "resources.h"
#include "translate.h"

namespace kavelo::platform {

namespace {
constexpr int kIconPixels = 32;

bool Has(const ControlTemplate& control, std::uint32_t style) { return (control.style & style) != 0; }

// A control with a negative id has no address for the dialog, so it stays silent. The message is
// handled before this returns.
void Notify(Dialog& dialog, int id, int code) {
    if (id >= 0) dialog.SendMessage(kWmCommand, MakeWParam(id, code), 0);
}
}  // namespace

Edit::Edit(Dialog& dialog, const ControlTemplate& control) : QLineEdit(&dialog) {
    setReadOnly(Has(control, kReadOnly));
    // Only what is typed is filtered; texts the program sets (a negative
    // number, for one) are shown as they are.
    if (Has(control, kDigitsOnly))
        setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this));
    setFrame(true);
}

PushButton::PushButton(Dialog& dialog, const ControlTemplate& control)
    : QPushButton(Translated(control.text), &dialog) {
    // Enter on a focused button presses it, as the dialog manager does.
    setAutoDefault(true);
    setDefault(control.kind == ControlKind::DefPushButton);
    const int id = control.id;
    // The id is copied because the template reference may not outlive the constructor; the dialog,
    // as the button's parent, is held by reference.
    QObject::connect(this, &QPushButton::clicked, this, [&dialog, id] { Notify(dialog, id, kBnClicked); });
}

CheckBox::CheckBox(Dialog& dialog, const ControlTemplate& control)
    : QCheckBox(Translated(control.text), &dialog) {
    if (Has(control, kLeftText)) setLayoutDirection(Qt::RightToLeft);
    const int id = control.id;
    // setChecked does not emit clicked, so loading a value into the box sends no command.
    QObject::connect(this, &QCheckBox::clicked, this, [&dialog, id] { Notify(dialog, id, kBnClicked); });
}

// Items must already be in order. A text equal to existing ones goes after them: adding b to a, b,
// b, c gives position 3.
int SortedPosition(const std::vector<std::string>& items, const std::string& text) {
    return static_cast<int>(std::upper_bound(items.begin(), items.end(), text) - items.begin());
}

ComboBox::ComboBox(Dialog& dialog, const ControlTemplate& control)
    : QComboBox(&dialog), sorted_(Has(control, kSorted)) {
    setEditable(false);
    const int id = control.id;
    QObject::connect(this, &QComboBox::activated, this, [&dialog, id](int) { Notify(dialog, id, kCbnSelChange); });
}

int ComboBox::AddString(const std::string& text, std::intptr_t itemData) {
    const bool wasEmpty = count() == 0;
    // Read before inserting, because Qt selects the first item by itself when an empty box
    // receives one.
    const int selected = currentIndex();
    int position = count();
    if (sorted_) {
        std::vector<std::string> items;
        for (int i = 0; i < count(); ++i) items.push_back(itemText(i).toStdString());
        position = SortedPosition(items, text);
    }
    insertItem(position, QString::fromStdString(text), QVariant::fromValue<qlonglong>(itemData));
    // Adding never selects: an empty list that gets its first item still
    // shows no selection.
    if (wasEmpty || selected < 0) setCurrentIndex(-1);
    return position;
}

int ComboBox::AddTranslatedString(const std::string& source, std::intptr_t itemData) {
    const int position = AddString(Translated(source).toStdString(), itemData);
    // Kept under its own role, so the number the caller attached to the item stays untouched.
    setItemData(position, QString::fromStdString(source), kSourceTextRole);
    return position;
}

void ComboBox::changeEvent(QEvent* event) {
    QComboBox::changeEvent(event);
    if (event->type() != QEvent::LanguageChange) return;
    for (int i = 0; i < count(); ++i) {
        const QVariant source = itemData(i, kSourceTextRole);
        // Items added by AddString alone have no source text and keep theirs; a renewed item keeps
        // its place in the list.
        if (source.isValid()) setItemText(i, Translated(source.toString().toStdString()));
    }
}

void ComboBox::DeleteString(int index) {
    removeItem(index);
}

void ComboBox::ResetContent() {
    clear();
    setCurrentIndex(-1);
}

// An index outside the list gives an invalid variant and so 0.
std::intptr_t ComboBox::GetItemData(int index) const {
    return static_cast<std::intptr_t>(itemData(index).toLongLong());
}

void ComboBox::ChooseAsUser(int index) {
    setCurrentIndex(index);
    // setCurrentIndex does not emit activated, so the signal that leads to the notification is
    // sent by hand.
    emit activated(index);
}

ListBox::ListBox(Dialog& dialog, const ControlTemplate& control)
    : QListWidget(&dialog), sorted_(Has(control, kSorted)) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

int ListBox::AddString(const std::string& text) {
    const int position = sorted_ ? SortedPosition(Lines(), text) : count();
    insertItem(position, QString::fromStdString(text));
    return position;
}

std::string ListBox::GetText(int index) const {
    const QListWidgetItem* line = item(index);
    return line != nullptr ? line->text().toStdString() : std::string();
}

std::vector<std::string> ListBox::Lines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < count(); ++i) lines.push_back(item(i)->text().toStdString());
    return lines;
}

Static::Static(Dialog& dialog, const ControlTemplate& control) : QLabel(&dialog) {
    if (control.kind == ControlKind::Icon) {
        setPixmap(LoadIcon(control.iconId).pixmap(kIconPixels, kIconPixels));
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return;
    }
    setText(Translated(control.text));
    setWordWrap(true);
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (Has(control, kAlignRight)) horizontal = Qt::AlignRight;
    // Tested last, so centring wins when both alignment bits are set.
    if (Has(control, kAlignCenter)) horizontal = Qt::AlignHCenter;
    setAlignment(horizontal | Qt::AlignTop);
}

}  // namespace kavelo::platform

/*
 * Fills the shared edition drop-down, relabels it and selects in it. Each item's data holds the
 * DataSet number, so lookups do not depend on the language of the text.
 */
#include "edition_list.h"

#include <QComboBox>

#include "widgets/translate.h"

namespace kavelo::ui {

void FillEditions(QComboBox& list, const std::vector<DataSet>& editions) {
    list.clear();
    for (const DataSet set : editions)
        list.addItem(widgets::Translated(EditionLabels[static_cast<std::size_t>(set)]), static_cast<int>(set));
    // QComboBox makes the first item added to an empty list current, so that choice is taken back
    // here.
    list.setCurrentIndex(-1);
}

void RetranslateEditions(QComboBox& list) {
    for (int i = 0; i < list.count(); ++i) {
        const int set = list.itemData(i).toInt();
        if (set >= 0 && set < kDataSetCount)
            list.setItemText(i, widgets::Translated(EditionLabels[static_cast<std::size_t>(set)]));
    }
}

bool SelectEdition(QComboBox& list, DataSet set) {
    const int index = list.findData(static_cast<int>(set));
    if (index < 0) return false;
    list.setCurrentIndex(index);
    return true;
}

}  // namespace kavelo::ui

#pragma once

#include <vector>

#include "data_set.h"

class QComboBox;

namespace kavelo::ui {

// The drop-down list of editions the viewer pages share: each edition by
// its label in the window's language, the edition as the item's data. A
// filled list shows no choice until the user makes one.
void FillEditions(QComboBox& list, const std::vector<DataSet>& editions);
// The labels in the window's language of the moment.
void RetranslateEditions(QComboBox& list);
// Shows set as chosen when it is listed; false when it is not.
bool SelectEdition(QComboBox& list, DataSet set);

}  // namespace kavelo::ui

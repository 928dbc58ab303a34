#include "anim_page.h"

#include "data_set.h"
#include "graphic_page.h"
#include "page_messages.h"
#include "platform/controls.h"
#include "res/dialog_templates.h"

namespace kavelo::ui {

CAnimPage::CAnimPage(ArchiveTable& table, Palette& globalPalette, CGraphicPage& picturePage)
    : PropertyPage(AnimationTemplate()), table_(table), globalPalette_(globalPalette), picturePage_(picturePage) {}

bool CAnimPage::OnInitDialog() {
    PropertyPage::OnInitDialog();
    FillDataSetList();
    return true;
}

void CAnimPage::FillDataSetList() {
    auto* list = Item<platform::ComboBox>(animation_ids::kDataSets);
    list->ResetContent();
    // The leading editions whose picture files are open: the item index is
    // the DataSet.
    for (int d = 0; 4u * static_cast<unsigned>(d) < table_.count() && d < kDataSetCount; ++d) {
        const auto set = static_cast<DataSet>(d);
        if (!table_.IsOpen(set, ArchiveKind::PictureIndex) || !table_.IsOpen(set, ArchiveKind::PictureData)) break;
        list->AddString(EditionLabels[static_cast<std::size_t>(d)], d);
    }
}

platform::LResult CAnimPage::WindowProc(unsigned message, platform::WParam wParam, platform::LParam lParam) {
    if (message == kArchivesRebuilt) {
        FillDataSetList();
        return 0;
    }
    return PropertyPage::WindowProc(message, wParam, lParam);
}

}  // namespace kavelo::ui

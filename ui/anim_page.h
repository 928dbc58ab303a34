#pragma once

#include "archive_table.h"
#include "palette.h"
#include "platform/property_sheet.h"

namespace kavelo::ui {

class CGraphicPage;

// The animation page: chooses an edition and, in full, plays animations.
class CAnimPage : public platform::PropertyPage {
public:
    CAnimPage(ArchiveTable& table, Palette& globalPalette, CGraphicPage& picturePage);

protected:
    bool OnInitDialog() override;
    platform::LResult WindowProc(unsigned message, platform::WParam wParam, platform::LParam lParam) override;

private:
    void FillDataSetList();

    ArchiveTable& table_;
    Palette& globalPalette_;
    CGraphicPage& picturePage_;
};

}  // namespace kavelo::ui

/*
 * Builds the main sheet and blocks until it is closed.
 */
#include "viewer_app.h"

#include "ctrl_sheet.h"

namespace kavelo::ui {

bool CViewerApp::InitInstance() {
    CCtrlSheet sheet(settingsFile_, launch_);
    sheet.DoModal();
    return false;
}

}  // namespace kavelo::ui

#include "window_memory.h"

#include <QSettings>
#include <QStringList>

#include "picture_view_limits.h"

namespace kavelo::ui {

namespace {
// The settings keys; never translated.
constexpr const char* kGeometryKey = "window/geometry";
constexpr const char* kPageKey = "window/page";
constexpr const char* kEditionKey = "pictures/edition";
constexpr const char* kPictureKey = "pictures/number";
constexpr const char* kZoomKey = "pictures/zoom";
constexpr const char* kTransparentKey = "pictures/transparent";
constexpr const char* kBlackKey = "animations/blackBackground";
constexpr const char* kPaletteKey = "settings/palette";
constexpr const char* kRecentKey = "settings/recentFolders";
// The pages: settings, pictures, animations, and room for more.
constexpr int kHighestPage = 7;
}  // namespace

std::unique_ptr<QSettings> OpenWindowSettings() {
#ifdef _WIN32
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "kavelo", "kavelo");
#else
    return std::make_unique<QSettings>("kavelo", "kavelo");
#endif
}

WindowMemory WindowMemory::Load(QSettings& settings) {
    WindowMemory memory;
    memory.geometry = settings.value(kGeometryKey).toByteArray();
    bool ok = false;
    const int page = settings.value(kPageKey).toInt(&ok);
    if (ok && page >= 0 && page <= kHighestPage) memory.page = page;
    const int edition = settings.value(kEditionKey, -1).toInt(&ok);
    if (ok && edition >= 0 && edition < kDataSetCount) memory.edition = static_cast<DataSet>(edition);
    const int picture = settings.value(kPictureKey).toInt(&ok);
    if (ok && picture >= 0) memory.picture = picture;
    const int zoom = settings.value(kZoomKey, 1).toInt(&ok);
    if (ok && (zoom == 0 || (zoom >= viewer::kMinViewZoom && zoom <= viewer::kMaxViewZoom))) memory.zoom = zoom;
    memory.transparent = settings.value(kTransparentKey, true).toBool();
    memory.blackBackground = settings.value(kBlackKey, false).toBool();
    memory.palette = settings.value(kPaletteKey).toString().toStdString();
    for (const QString& folder : settings.value(kRecentKey).toStringList())
        memory.recentFolders.push_back(folder.toStdString());
    return memory;
}

bool WindowMemory::Save(QSettings& settings) const {
    settings.setValue(kGeometryKey, geometry);
    settings.setValue(kPageKey, page);
    if (edition)
        settings.setValue(kEditionKey, static_cast<int>(*edition));
    else
        settings.remove(kEditionKey);
    settings.setValue(kPictureKey, picture);
    settings.setValue(kZoomKey, zoom);
    settings.setValue(kTransparentKey, transparent);
    settings.setValue(kBlackKey, blackBackground);
    settings.setValue(kPaletteKey, QString::fromStdString(palette));
    QStringList folders;
    for (const std::string& folder : recentFolders) folders << QString::fromStdString(folder);
    settings.setValue(kRecentKey, folders);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

}  // namespace kavelo::ui

#include "i18n/window_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QSettings>
#include <QTranslator>
#include <memory>
#include <string>

#include "texts.h"
#include "window_memory.h"

// The translation tables are compiled into a static library: nothing would
// pull them into a program unless asked for by name.
static void InitTranslationResources() { Q_INIT_RESOURCE(kavelo_translations); }

namespace kavelo::ui {

namespace {

Language g_language = Language::SimplifiedChinese;

// The installed tables; replaced on every switch.
std::unique_ptr<QTranslator>& OwnTable() {
    static std::unique_ptr<QTranslator> table;
    return table;
}
std::unique_ptr<QTranslator>& QtTable() {
    static std::unique_ptr<QTranslator> table;
    return table;
}

std::string TranslateForModels(const char* source) {
    return QCoreApplication::translate("kavelo", source).toStdString();
}

void Install(std::unique_ptr<QTranslator>& slot, std::unique_ptr<QTranslator> table) {
    if (slot) QCoreApplication::removeTranslator(slot.get());
    slot = std::move(table);
    if (slot) QCoreApplication::installTranslator(slot.get());
}

std::unique_ptr<QTranslator> Load(const QString& file, const QString& folder = QString()) {
    auto table = std::make_unique<QTranslator>();
    if (!table->load(file, folder)) return nullptr;
    return table;
}

}  // namespace

void SetWindowLanguage(Language language) {
    static const bool resources = (InitTranslationResources(), true);
    (void)resources;
    g_language = language;
    SetLanguage(language);
    model::SetTranslator(&TranslateForModels);
    // The texts in the code are the original ones, in both scripts; every
    // language, the Chinese forms too, has a complete table of its own. Qt's
    // own texts come from its tables, English needs none.
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    switch (language) {
        case Language::SimplifiedChinese:
            Install(OwnTable(), Load(QStringLiteral(":/i18n/kavelo_zh_Hans.qm")));
            Install(QtTable(), Load(QStringLiteral("qtbase_zh_CN"), qtFolder));
            break;
        case Language::TraditionalChinese:
            Install(OwnTable(), Load(QStringLiteral(":/i18n/kavelo_zh_Hant.qm")));
            Install(QtTable(), Load(QStringLiteral("qtbase_zh_TW"), qtFolder));
            break;
        case Language::English:
            Install(QtTable(), nullptr);
            Install(OwnTable(), Load(QStringLiteral(":/i18n/kavelo_en.qm")));
            break;
    }
}

Language WindowLanguage() { return g_language; }

std::optional<Language> SavedWindowLanguage() {
    return ParseLanguage(OpenWindowSettings()->value(kLanguageSettingsKey).toString().toStdString());
}

void SaveWindowLanguage(Language language) {
    OpenWindowSettings()->setValue(kLanguageSettingsKey, QString::fromLatin1(LanguageCode(language)));
}

Language StartLanguage(std::optional<Language> asked) {
    if (asked) return *asked;
    if (const auto saved = SavedWindowLanguage()) return *saved;
    return LanguageFromEnvironment();
}

}  // namespace kavelo::ui

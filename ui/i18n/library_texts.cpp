/*
 * Holds a fixed table of source strings, edition labels and action names, and hands it out as a
 * read-only view. QT_TRANSLATE_NOOP leaves each string as it is and only marks it for extraction
 * under the "kavelo" context, so nothing is translated here.
 */
#include "i18n/library_texts.h"

#include <QtGlobal>

namespace kavelo::ui {

namespace {
// As the libraries write them, byte for byte.
constexpr const char* kTexts[] = {
    // Edition labels
    QT_TRANSLATE_NOOP("kavelo", "命运的开启者"),
    QT_TRANSLATE_NOOP("kavelo", "龙之沙时计"),
    QT_TRANSLATE_NOOP("kavelo", "乐园之卵(精灵)"),
    QT_TRANSLATE_NOOP("kavelo", "乐园之卵"),
    // Action names
    QT_TRANSLATE_NOOP("kavelo", "站立"),
    QT_TRANSLATE_NOOP("kavelo", "走路"),
    QT_TRANSLATE_NOOP("kavelo", "跑步准备"),
    QT_TRANSLATE_NOOP("kavelo", "跑步"),
    QT_TRANSLATE_NOOP("kavelo", "跑步结束"),
    QT_TRANSLATE_NOOP("kavelo", "攻击"),
    QT_TRANSLATE_NOOP("kavelo", "魔法"),
    QT_TRANSLATE_NOOP("kavelo", "投掷"),
    QT_TRANSLATE_NOOP("kavelo", "受伤"),
    QT_TRANSLATE_NOOP("kavelo", "防御"),
    QT_TRANSLATE_NOOP("kavelo", "倒下"),
    QT_TRANSLATE_NOOP("kavelo", "坐下"),
    QT_TRANSLATE_NOOP("kavelo", "招手"),
    QT_TRANSLATE_NOOP("kavelo", "高兴"),
    QT_TRANSLATE_NOOP("kavelo", "生气"),
    QT_TRANSLATE_NOOP("kavelo", "悲伤"),
    QT_TRANSLATE_NOOP("kavelo", "点头"),
    QT_TRANSLATE_NOOP("kavelo", "拳"),
    QT_TRANSLATE_NOOP("kavelo", "剪"),
    QT_TRANSLATE_NOOP("kavelo", "包"),
    QT_TRANSLATE_NOOP("kavelo", "钓鱼"),
};
}  // namespace

// The span points at a constant array with static storage, so it stays valid for the whole run and
// callers need not copy it.
std::span<const char* const> LibraryTextsShown() { return kTexts; }

}  // namespace kavelo::ui

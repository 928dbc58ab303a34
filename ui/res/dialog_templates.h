#pragma once

#include "platform/dialog_template.h"

namespace kavelo::ui {

// Template ids.
inline constexpr int kAboutDialog = 100;
inline constexpr int kSettingsDialog = 102;
inline constexpr int kAnimationDialog = 129;
inline constexpr int kPictureDialog = 130;
inline constexpr int kSaveDialog = 134;
inline constexpr int kBrowseDialog = 135;

platform::DialogTemplate AboutTemplate();
const platform::DialogTemplate& SettingsTemplate();
const platform::DialogTemplate& AnimationTemplate();
const platform::DialogTemplate& PictureTemplate();
const platform::DialogTemplate& SaveTemplate();
const platform::DialogTemplate& BrowseTemplate();

// Control ids of the settings page.
namespace settings_ids {
inline constexpr int kFolder = 1002;
inline constexpr int kChooseFolder = 1001;
inline constexpr int kPalettes = 1005;
inline constexpr int kHints = 1003;
// Recently used game folders.
inline constexpr int kRecentFolders = 1006;
inline constexpr int kLanguage = 1004;  // the window's language
}  // namespace settings_ids

// Control ids of the picture page.
namespace picture_ids {
inline constexpr int kDataSets = 1008;
inline constexpr int kNumber = 1006;
inline constexpr int kNumberSpin = 1007;
inline constexpr int kTransparent = 1011;
inline constexpr int kSave = 1022;
inline constexpr int kCount = 1012;
inline constexpr int kPictureNumber = 1013;
inline constexpr int kWidth = 1014;
inline constexpr int kHeight = 1015;
inline constexpr int kFootprint = 1016;
inline constexpr int kOffsetX = 1017;
inline constexpr int kOffsetY = 1018;
inline constexpr int kMapNumber = 1019;
inline constexpr int kPassable = 1020;
inline constexpr int kPalette = 1021;
// The picture view, made in code where the drawing frame was.
inline constexpr int kView = 1050;
}  // namespace picture_ids

// Control ids of the animation page.
namespace animation_ids {
inline constexpr int kDataSets = 1023;
inline constexpr int kNumber = 1024;
inline constexpr int kNumberSpin = 1025;
inline constexpr int kAction = 1026;
inline constexpr int kActionSpin = 1027;
inline constexpr int kDirection = 1028;
inline constexpr int kDirectionSpin = 1029;
inline constexpr int kBlackBackground = 1033;
inline constexpr int kSave = 1022;
inline constexpr int kCount = 1035;
inline constexpr int kAnimationNumber = 1034;
inline constexpr int kActionName = 1040;
inline constexpr int kCycle = 1037;
inline constexpr int kFrameCount = 1038;
inline constexpr int kRunCount = 1039;
inline constexpr int kPalette = 1036;
// The picture view, made in code where the drawing area was.
inline constexpr int kView = 1050;
// Names beside the numbers: the direction's, and the actions the record has.
inline constexpr int kDirectionName = 1041;
inline constexpr int kActionChoice = 1042;
// Playback control.
inline constexpr int kStepBack = 1043;
inline constexpr int kPlayPause = 1044;
inline constexpr int kStepForward = 1045;
inline constexpr int kSpeed = 1046;
// The searchable list of records: its filter, and the list made in code
// below it; the playback status line, made in code under the view.
inline constexpr int kListFilter = 1047;
inline constexpr int kRecordList = 1048;
inline constexpr int kPlaybackStatus = 1049;
}  // namespace animation_ids

// Control ids of the browse page.
namespace browse_ids {
inline constexpr int kDataSets = 1060;
inline constexpr int kFilter = 1061;
inline constexpr int kFilterError = 1062;
inline constexpr int kCount = 1063;
inline constexpr int kSelection = 1064;
inline constexpr int kSave = 1022;
// The thumbnail grid, made in code below the controls.
inline constexpr int kGrid = 1050;
}  // namespace browse_ids

// Control ids of the save dialog.
namespace save_ids {
inline constexpr int kChooseFolder = 1001;
inline constexpr int kFolder = 1007;
inline constexpr int kPrefix = 1010;
inline constexpr int kCount = 1009;
inline constexpr int kGif = 1042;
inline constexpr int kFormat = 1043;  // the newer formats, beside the check box
}  // namespace save_ids

}  // namespace kavelo::ui

#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "palette.h"
#include "picture_import.h"

class QCheckBox;
class QDialogButtonBox;
class QLabel;

namespace kavelo::widgets {
class PictureView;
}

namespace kavelo::ui {

// Object names of the replace dialog's controls.
namespace replace_names {
inline constexpr char kDialog[] = "replacePicture";
inline constexpr char kOld[] = "oldPicture";
inline constexpr char kNew[] = "newPicture";
inline constexpr char kSizes[] = "sizes";
inline constexpr char kCheck[] = "check";
inline constexpr char kNearest[] = "nearest";
}  // namespace replace_names

// "替换图片…": a file checked against the picture on show, the picture as
// it is beside the picture it becomes, with what the colour check found.
// "替换" is offered only for a file that passed the check and changes
// something; a colour the palette lacks can be mapped to the nearest one.
class CReplaceDlg : public QDialog {
    Q_OBJECT
public:
    // Checks the file, nearest or not, as CheckPicture does; throws its
    // errors.
    using Check = std::function<CheckedPicture(bool nearest)>;
    // current: the picture as it is shown now.
    CReplaceDlg(QWidget* owner, std::int32_t number, const std::string& file, const PictureImage& current,
                Check check, const Palette& global);
    ~CReplaceDlg() override;

    // The file as last checked, when it passed.
    std::optional<CheckedPicture>& checked() { return checked_; }
    std::string CheckText() const;

private:
    void RunCheck(bool nearest);

    Check check_;
    const Palette& global_;
    std::optional<CheckedPicture> checked_;
    // The colour check failed for a colour the palette lacks.
    bool missingColour_ = false;

    widgets::PictureView* old_;
    widgets::PictureView* new_;
    QLabel* sizes_;
    QLabel* checkText_;
    QCheckBox* nearest_;
    QDialogButtonBox* buttons_;
};

}  // namespace kavelo::ui

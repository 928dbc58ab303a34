#pragma once

#include <QDialog>

class QLabel;

namespace kavelo::ui {

// Object names of the import question's controls.
namespace import_names {
inline constexpr char kDialog[] = "importQuestion";
inline constexpr char kText[] = "text";
inline constexpr char kAccept[] = "accept";
}  // namespace import_names

// A question before an import goes on: what it would do (or what stops
// it), a button that goes on with the text given, and "取消".
class CImportDlg : public QDialog {
    Q_OBJECT
public:
    CImportDlg(QWidget* owner, const QString& text, const QString& acceptText);
    QString text() const;

private:
    QLabel* text_;
};

}  // namespace kavelo::ui

// The browse page's import of a folder of edited pictures.

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>

#include "browse_page.h"
#include "import_dlg.h"
#include "pack_error.h"
#include "picture_reader.h"
#include "res/strings.h"
#include "widgets/translate.h"
#include "widgets/user_dialogs.h"

namespace kavelo::ui {

namespace {
// Takes a folder of edited pictures through three stages: collecting its files as sources,
// checking them on the batch runner's thread, and asking before the importer writes. The stages
// are chained by callbacks, so control returns to the caller while the check still runs and the
// rest happens in the finish handler. A check that fails on a colour may start over once with
// nearest-colour matching. Failures end the chain with a message, a cancelled check ends it
// silently, and nothing is handed to the importer before the user accepts.
QString Tr(const char* source) { return QCoreApplication::translate("kavelo", source); }

// The prefix the page's files are named with: the one kept in the save
// dialog, else the files' default.
std::string ImportPrefix(const SaveSettings& settings) {
    return settings.prefix.empty() ? kDefaultPrefix : settings.prefix;
}

// What checking the files on the batch runner's thread ended with.
struct CheckOutcome {
    // At most one of the three is filled; a cancelled check leaves them all empty and is told
    // through the BatchResult instead.
    std::optional<ImportPlan> plan;
    std::optional<PackError> error;
    std::string failure;  // any other error
};
}  // namespace

void CBrowsePage::SetImporter(Importer* importer) {
    importer_ = importer;
    UpdateImport();
}

void CBrowsePage::UpdateImport() {
    // The button's enabled state is also the gate both ImportFolder methods read. The runner is
    // shared with other pages, so they refresh it before reading.
    import_->setEnabled(importer_ != nullptr && model_.edition() != -1 && !batches_.running());
}

void CBrowsePage::ImportFolder() {
    UpdateImport();
    if (!import_->isEnabled()) return;
    const auto folder = widgets::CurrentDialogs().ChooseFolder(this, saveSettings_.folder);
    if (folder) ImportFolder(*folder);
}

void CBrowsePage::ImportFolder(const std::string& folder) {
    UpdateImport();
    // Asked again because this overload can be called directly, and the state may have changed
    // while the folder dialog was open. Passing it also means the edition is not -1, which the
    // cast below relies on.
    if (!import_->isEnabled()) return;
    const auto set = static_cast<DataSet>(model_.edition());
    std::vector<ImportSource> sources;
    try {
        sources = CollectSources({std::filesystem::path(folder)}, ImportPrefix(saveSettings_), set,
                                 PictureCount(archives_->table(), set));
    } catch (const std::exception& error) {
        Tell(error.what());
        return;
    }
    CheckImport(set, std::move(sources), false);
}

void CBrowsePage::CheckImport(DataSet set, std::vector<ImportSource> sources, bool nearest) {
    if (importer_ == nullptr) return;
    // Shared by the job, which fills it, and the finish handler, which reads it after this method
    // has returned.
    auto outcome = std::make_shared<CheckOutcome>();
    auto shared = std::make_shared<const std::vector<ImportSource>>(std::move(sources));
    // A copy, so that choosing another global palette during the check does not change the colours
    // the job is matching against.
    auto global = std::make_shared<const Palette>(globalPalette_);
    const auto total = static_cast<std::int32_t>(shared->size());
    // The job captures no page pointer: it works on its own copies and on archives, whose shared
    // pointer keeps the installation alive until the check is done.
    batches_.Start(
        this, Tr(QT_TRANSLATE_NOOP("kavelo", "正在检查图片...")).toStdString(), total,
        [outcome, shared, global, nearest, set, archives = archives_, root = importer_->gameRoot()](
            BatchProgress& progress) {
            BatchResult result;
            try {
                outcome->plan = PlanImport(root, archives->table(), set, *shared, *global, nearest, true,
                                           [&progress](std::size_t done, std::size_t all) {
                                               progress.progress(static_cast<std::int32_t>(done),
                                                                 static_cast<std::int32_t>(all));
                                               // Returning false asks PlanImport to stop, which
                                               // arrives below as ImportCancelled.
                                               return !progress.cancelled();
                                           });
            } catch (const ImportCancelled&) {
                result.cancelled = true;
            } catch (const PackError& error) {
                outcome->error = error;
            } catch (const std::exception& error) {
                outcome->failure = error.what();
            }
            return result;
        },
        [this, outcome, shared, set, nearest](const BatchResult& result) {
            if (result.cancelled) return;
            if (outcome->error) {
                // The size test guards the four indexed arguments. Since the retry passes nearest
                // as true, this question cannot come up a second time for the same import.
                const PackError& error = *outcome->error;
                // A colour the palette lacks may be mapped to the nearest.
                if (error.code() == PackMessage::ColourNotInPalette && !nearest && error.args().size() == 4) {
                    const auto& a = error.args();
                    // The four strings go in through one arg call, so a "%2" inside a file name
                    // stays text and is not taken for a placeholder.
                    CImportDlg question(this,
                                        Tr(QT_TRANSLATE_NOOP("kavelo", "%1: x %2, y %3 处的颜色 %4 不在图片的调色板中。"))
                                            .arg(QString::fromStdString(a[0]), QString::fromStdString(a[1]),
                                                 QString::fromStdString(a[2]), QString::fromStdString(a[3])),
                                        Tr(QT_TRANSLATE_NOOP("kavelo", "换成最接近的颜色")));
                    if (widgets::CurrentDialogs().RunModal(question) == QDialog::Accepted)
                        CheckImport(set, *shared, true);
                    // Declining ends the import here without a further message.
                    return;
                }
                Tell(error.what());
                return;
            }
            if (!outcome->failure.empty()) {
                Tell(outcome->failure);
                return;
            }
            // Reached only once cancellation, error and failure are ruled out, since the plan is
            // dereferenced without a test of its own.
            ConfirmImport(set, std::move(*outcome->plan));
        });
}

void CBrowsePage::ConfirmImport(DataSet set, ImportPlan plan) {
    const std::int32_t changed = plan.Changed();
    // With 12 pictures in the plan and 3 changed, 9 are reported as unchanged.
    const auto unchanged = static_cast<std::int32_t>(plan.pictures.size()) - changed;
    if (changed == 0) {
        Tell(Tr(QT_TRANSLATE_NOOP("kavelo", "这 %1 幅图片与安装中的相同, 没有要导入的。")).arg(unchanged).toStdString());
        return;
    }
    // Summed in 64 bits over every picture of the plan, unchanged ones included.
    std::int64_t nearestPixels = 0;
    for (const CheckedPicture& picture : plan.pictures) nearestPixels += picture.nearestPixels;
    QString text = Tr(QT_TRANSLATE_NOOP("kavelo", "将把 %1 幅图片导入%2(另有 %3 幅未改变)。"))
                       .arg(changed)
                       .arg(widgets::Translated(EditionLabels[static_cast<std::size_t>(set)]))
                       .arg(unchanged);
    if (nearestPixels > 0)
        text += QLatin1Char('\n') +
                Tr(QT_TRANSLATE_NOOP("kavelo", "%1 个像素换成了调色板中最接近的颜色。")).arg(nearestPixels);
    text += QLatin1Char('\n') + Tr(QT_TRANSLATE_NOOP(
        "kavelo", "写入之前, 原来的索引会备份到游戏文件夹的 kavelo-backup 中; 用 kavelo-cli restore 可以恢复。"));
    CImportDlg question(this, text, Tr(QT_TRANSLATE_NOOP("kavelo", "导入")));
    // The importer is tested after the dialog closes, because SetImporter may have cleared it
    // while the dialog was open.
    if (widgets::CurrentDialogs().RunModal(question) != QDialog::Accepted || importer_ == nullptr) return;
    // The plan is moved away here, so the handler carries its own copy of the changed count for
    // the closing note.
    importer_->Write(this, std::move(plan), [this, changed](const ImportOutcome& outcome) {
        if (!outcome.failure.empty()) {
            Tell(outcome.failure);
            return;
        }
        // The note now speaks of an import, so the folder of an earlier save must not stay
        // attached to it.
        savedFolder_.clear();
        saveNote_->setText(Tr(QT_TRANSLATE_NOOP("kavelo", "已导入 %1 幅图片; 备份: %2"))
                               .arg(changed)
                               .arg(QString::fromStdString(outcome.backupName))
                               .toHtmlEscaped());
    });
}

}  // namespace kavelo::ui

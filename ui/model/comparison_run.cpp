/*
 * Carries a comparison from its job to an outcome, and words the lines that tell of it.
 * RunComparison opens the older side, has it compare the installation's edition, then packs the
 * result and that side into one WindowComparison. A failure travels as the caught exception
 * itself, and FailureText turns it into words when the text is asked for. The text functions keep
 * no state, so calling them again after a change of language gives the new wording.
 */
#include "comparison_run.h"

#include "archive_error.h"
#include "compare_error.h"
#include "native_path.h"
#include "texts.h"

namespace kavelo::viewer {

namespace {

// The other folder opened with the global palette of the open one, so that
// a picture without its own palette is coloured alike on both sides; a
// folder without a palette of that name takes its first one.
std::unique_ptr<ComparisonSide> OpenSide(const ComparisonJob& job) {
    const auto path = PathFromUtf8(job.other);
    if (!job.paletteName.empty()) {
        try {
            return ComparisonSide::Open(path, job.paletteName, job.jobs);
        } catch (const CompareError& failure) {
            // Just a missing palette leads to the second opening below, with an empty name; other
            // CompareErrors go on to RunComparison's handlers.
            if (failure.code() != CompareMessage::PaletteNotLoaded) throw;
        }
    }
    return ComparisonSide::Open(path, {}, job.jobs);
}

}  // namespace

ComparisonOutcome RunComparison(const ComparisonJob& job, const std::atomic<bool>* stop) {
    ComparisonOutcome outcome;
    // Set before anything can fail or stop, so those outcomes carry their generation too.
    outcome.generation = job.generation;
    const auto stopped = [&] { return stop != nullptr && stop->load(); };
    try {
        std::shared_ptr<ComparisonSide> side = OpenSide(job);
        if (!side->HasEdition(job.set))
            throw CompareError(CompareMessage::EditionNotOpen, {std::to_string(static_cast<int>(job.set))});
        // OpenSide is given no stop flag, so a stop set while it ran is noticed here, before the
        // comparing starts.
        if (stopped()) {
            outcome.stopped = true;
            return outcome;
        }
        // Stands in when the job has no global palette; declared here so that it outlives the
        // CompareWith call.
        const Palette none;
        EditionComparison result = side->CompareWith(
            {job.installation->table(), job.global != nullptr ? *job.global : none}, job.set, {job.jobs, {}, stop});
        // CompareWith may have ended early on the same flag, so its result is not used before this
        // test.
        if (stopped()) {
            outcome.stopped = true;
            return outcome;
        }
        auto comparison = std::make_shared<WindowComparison>();
        comparison->installation = job.installation;
        comparison->set = job.set;
        comparison->other = job.other;
        comparison->result = std::move(result);
        // What the window keeps of a folder is its files, for old pictures,
        // not its fingerprints.
        side->Forget(job.set);
        // Comes after Forget, since the move leaves side null.
        comparison->side = std::move(side);
        outcome.comparison = std::move(comparison);
    } catch (const CompareError&) {
        outcome.failure = std::current_exception();
    } catch (const ArchiveError&) {
        outcome.failure = std::current_exception();
    }
    return outcome;
}

std::string FailureText(const std::exception_ptr& failure) {
    if (failure == nullptr) return {};
    try {
        std::rethrow_exception(failure);
    } catch (const CompareError& error) {
        return error.Text(CurrentLanguage());
    } catch (const ArchiveError& error) {
        return error.Text(CurrentLanguage());
    } catch (const std::exception& error) {
        return error.what();
    }
}

std::string ComparingText(const std::string& other) {
    return model::FillIn(model::Tr(QT_TRANSLATE_NOOP("kavelo", "正在与 %1 对比…")), {other});
}

std::string ComparisonText(const WindowComparison& comparison) {
    const EditionComparison& result = comparison.result;
    const auto count = [&](PictureStatus status) { return std::to_string(result.Count(status)); };
    const char* pattern = comparison.snapshot()
                              ? QT_TRANSLATE_NOOP("kavelo",
                                                  "对比快照 %1：新增 %2，像素 %3，调色板 %4，字段 %5，损坏 %6，删除 %7")
                              : QT_TRANSLATE_NOOP("kavelo",
                                                  "对比文件夹 %1：新增 %2，像素 %3，调色板 %4，字段 %5，损坏 %6，删除 %7");
    // The values follow the placeholders' order, the same in both patterns: with 3 added and 1
    // removed, %2 becomes 3 and %7 becomes 1.
    return model::FillIn(model::Tr(pattern),
                         {comparison.other, count(PictureStatus::Added), count(PictureStatus::Pixels),
                          count(PictureStatus::Palette), count(PictureStatus::Fields), count(PictureStatus::Damaged),
                          count(PictureStatus::Removed)});
}

std::string ComparisonFailedText(const std::string& other, const std::exception_ptr& failure) {
    return model::FillIn(model::Tr(QT_TRANSLATE_NOOP("kavelo", "无法与 %1 对比：%2")), {other, FailureText(failure)});
}

}  // namespace kavelo::viewer

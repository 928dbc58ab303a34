// The picture page's stepping: the model and the picture view together
// (read, decode, build the view's image, paint at 4×) against painting an
// already-built image of the same size at 4×; and the time from a key
// press in the number box to the painted picture, on Qt's offscreen
// platform. Run with scripts/bench.sh.
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

#include "bench_data.h"
#include "catalogue.h"
#include "ctrl_sheet.h"
#include "paired.h"
#include "picture_browser.h"
#include "picture_writer.h"
#include "widgets/picture_view.h"
#include "ratio_reporter.h"
#include "sample_game.h"
#include "view_picture.h"

namespace kavelo::bench {
namespace {

constexpr double kRound = 2e-3;
constexpr int kZoom = 4;
// The view's size: the picture page's frame in a window of about 900 × 600.
constexpr int kViewWidth = 700;
constexpr int kViewHeight = 530;
constexpr int kKeySteps = 300;

// A game folder of one picture, and the view that shows it.
class ViewCase {
public:
    ViewCase(int width, int height, const std::vector<std::uint8_t>& pixels)
        : root_(std::filesystem::temp_directory_path() /
                ("kavelo-view-bench-" + std::to_string(::getpid()) + "-" + std::to_string(width))) {
        demo::PictureArchiveWriter writer;
        writer.Add(demo::MakeInfo(0, width, height, -width / 2, -height), demo::MakePictureRecord(1, pixels));
        writer.Save(root_ / demo::kSampleArchiveNames[0], root_ / demo::kSampleArchiveNames[1]);
        // An edition opens only with all four of its files: no animations here.
        for (int i : {2, 3}) demo::WriteFile(root_ / demo::kSampleArchiveNames[i], {});
        game_.Open(root_.string());
        for (std::size_t k = 0; k < global_.size(); ++k)
            global_[k] = PaletteEntry(static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(255 - k), 128);
        browser_.ChooseEdition(DataSet::Base);

        view_ = new widgets::PictureView(&host_);
        view_->setGeometry(0, 0, kViewWidth, kViewHeight);
        host_.resize(kViewWidth, kViewHeight);
        host_.show();
        view_->SetZoom(kZoom);
        target_ = QImage(view_->viewport()->size(), QImage::Format_ARGB32_Premultiplied);

        // The reference: the same picture, built once, painted where the
        // view paints it.
        Load();
        prebuilt_ = view_->picture()->Rendered(true).copy();
        origin_ = view_->PictureOrigin();
    }
    ~ViewCase() {
        std::error_code error;
        std::filesystem::remove_all(root_, error);
    }

    // Steps to the picture again: read, decode, the view's image, paint.
    void Step() {
        Load();
        view_->viewport()->render(&target_);
    }
    void PaintPrebuilt() {
        QPainter painter(&target_);
        painter.drawImage(QRect(origin_, prebuilt_.size() * kZoom), prebuilt_);
    }
    std::int64_t pixels() const { return std::int64_t{prebuilt_.width()} * prebuilt_.height(); }

private:
    void Load() {
        browser_.Step(0);
        browser_.Load();
        const PictureInfo& info = browser_.current().info;
        view_->SetPicture(
            ui::MakeViewPicture(browser_.current(), browser_.DisplayPalette(), QPoint(-info.offsetX, -info.offsetY)));
    }

    std::filesystem::path root_;
    ArchiveTable table_;
    GameFolder game_{table_};
    Palette global_ = Palette(kFullPaletteSize);
    viewer::PictureBrowser browser_{table_, global_};
    QWidget host_;
    widgets::PictureView* view_ = nullptr;
    QImage target_;
    QImage prebuilt_;
    QPoint origin_;
};

void RunView(benchmark::State& state, ViewCase& c) {
    RunRounds(state,
              {{"view", [&] { c.Step(); }, c.pixels()}, {"prebuilt", [&] { c.PaintPrebuilt(); }, c.pixels()}},
              {{"view", "prebuilt"}}, Clock::ThreadCpu, kRound);
}

// The cases hold widgets: they must go before the application does, not
// among the static objects at exit.
std::vector<std::unique_ptr<ViewCase>>& Cases() {
    static std::vector<std::unique_ptr<ViewCase>> cases;
    return cases;
}
ViewCase& MakeCase(int width, int height, std::vector<std::uint8_t> pixels) {
    Cases().push_back(std::make_unique<ViewCase>(width, height, std::move(pixels)));
    return *Cases().back();
}

void BM_ViewSprite(benchmark::State& state) {
    static ViewCase& c = MakeCase(64, 96, SpritePixels(64, 96));
    RunView(state, c);
}
void BM_ViewPicture640(benchmark::State& state) {
    static ViewCase& c = MakeCase(640, 480, ScenePixels(640, 480));
    RunView(state, c);
}
BENCHMARK(BM_ViewSprite)->MinTime(1.0);
BENCHMARK(BM_ViewPicture640)->MinTime(1.0);

// Paints of the view's drawing area.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget& area) { area.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
    bool painted = false;
};

// The up arrow pressed in the number box of the picture page, as a user
// steps through the sprites of a sample installation, until the view has
// painted the next picture: the posted load, the model, the view and the
// paint, on the wall clock.
void BM_KeyToPaint(benchmark::State& state) {
    const auto& sample = ScaledSample();
    const auto ini = sample.root / "bench-Kavelo.ini";
    for (auto _ : state) {
        std::vector<double> milliseconds;
        {
            viewer::LaunchOptions options;
            options.gameFolder = sample.root.string() + "/";
            options.dataSet = DataSet::Base;
            options.picture = 0;
            options.zoom = kZoom;
            ui::CCtrlSheet sheet(ini, options);
            sheet.resize(900, 600);
            sheet.show();
            for (int i = 0; i < 20; ++i) QApplication::processEvents();
            QWidget* number = sheet.picturePage().findChild<QWidget*>(ui::picture_names::kNumber);
            number->setFocus();
            PaintWatch watch(*sheet.picturePage().view()->viewport());
            for (int step = 0; step < kKeySteps; ++step) {
                watch.painted = false;
                const auto start = std::chrono::steady_clock::now();
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
                QApplication::sendEvent(number, &press);
                QApplication::sendEvent(number, &release);
                const auto limit = start + std::chrono::seconds(2);
                while (!watch.painted && std::chrono::steady_clock::now() < limit) QApplication::processEvents();
                milliseconds.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            }
        }
        std::sort(milliseconds.begin(), milliseconds.end());
        state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
        state.counters["p90_ms"] = milliseconds[milliseconds.size() * 9 / 10];
    }
}
BENCHMARK(BM_KeyToPaint)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kavelo::bench

int main(int argc, char** argv) {
    // Headless unless a display is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    using kavelo::bench::RatioReporter;
    constexpr double kMpixel = 1e6;
    constexpr double kMaxKeyToPaintMs = 10;
    RatioReporter reporter(
        {
            {"picture page step (read, decode, view image, paint 4×), sprite 64 × 96", "BM_ViewSprite", "view_rate",
             "Mpixel/s", kMpixel},
            {"painting the prebuilt image at 4×, sprite 64 × 96", "BM_ViewSprite", "prebuilt_rate", "Mpixel/s",
             kMpixel},
            {"picture page step (read, decode, view image, paint 4×), 640 × 480", "BM_ViewPicture640", "view_rate",
             "Mpixel/s", kMpixel},
            {"painting the prebuilt image at 4×, 640 × 480", "BM_ViewPicture640", "prebuilt_rate", "Mpixel/s",
             kMpixel},
            {"key press to painted picture, median of 300 steps", "BM_KeyToPaint", "median_ms", "ms", 1,
             kMaxKeyToPaintMs},
            {"key press to painted picture, 90th percentile", "BM_KeyToPaint", "p90_ms", "ms"},
        },
        {
            {"picture page step vs painting a prebuilt image, sprite", "BM_ViewSprite", "view_vs_prebuilt"},
            {"picture page step vs painting a prebuilt image, 640 × 480", "BM_ViewPicture640", "view_vs_prebuilt"},
        });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    kavelo::bench::Cases().clear();
    return 0;
}

// Measures, in the real window, how long the frames of View > Grow and View > Draw On take:
// for every frame shown, the time from the start of its drawing to the end of the paint that
// shows it. Not installed; run on a virtual X display, for one:
//
//   xvfb-run -s "-screen 0 1700x900x24" env QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1.25
//       ramivex-animation-timing koch-20=samples/koch-curve.rvl:20:grow
//
// (one command line).
//
// Usage: ramivex-animation-timing NAME=FILE:ITERATIONS:grow|draw-on...
// For each workload in turn the window reads the definition file with its iterations
// replaced (with branches on, which the plants need and the other samples read the same
// with) and plays it to its last frame. Every frame painted prints "FRAME NAME INDEX MS";
// each play ends with "PLAYED NAME FRAMES SHOWN SKIPPED MEDIAN_MS SLOWEST_MS", and after the
// last "DONE".

#include "tools/workload_lines.h"
#include "ui/animation_player.h"
#include "ui/bitmap_view.h"
#include "ui/definition_box.h"
#include "ui/menu_item.h"
#include "ui/qt_dialogs.h"
#include "ui/tf_ramivex.h"
#include "ui/ui_text.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <vector>

namespace {

using ramivex::TfRamivex;

struct Workload {
    QString name;
    QString file;
    int iterations = 0;
    bool grow = true;
};

class Probe final : public QObject {
public:
    Probe(TfRamivex& window, std::vector<Workload> workloads)
        : window_(window)
        , workloads_(std::move(workloads))
    {
        clock_.start();
        window_.imDraw->installEventFilter(this);
        connect(window_.Player(), &ramivex::AnimationPlayer::frameShown, this, [this] {
            shownAt_ = clock_.nsecsElapsed();
            drawnMs_ = window_.Player()->LastFrameMs();
            awaitingPaint_ = true;
        });
    }

    void Next()
    {
        window_.Player()->Stop();
        if (next_ == workloads_.size()) {
            std::printf("DONE\n");
            std::fflush(stdout);
            QApplication::quit();
            return;
        }
        const Workload& workload = workloads_[next_++];
        const std::optional<QStringList> lines
            = ramivex::WorkloadLines(workload.file, workload.iterations);
        if (!lines) {
            std::printf("FAIL cannot read %s\n", qPrintable(workload.file));
            QApplication::exit(1);
            return;
        }
        window_.edFractal->SetLines(*lines);
        name_ = workload.name;
        times_.clear();
        if (workload.grow)
            window_.mViewGrowClick();
        else
            window_.mViewDrawOnClick();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // After the paint: the filter sees it before the view paints.
        if (event->type() == QEvent::Paint && awaitingPaint_)
            QTimer::singleShot(0, this, [this] { Painted(); });
        return false;
    }

private:
    void Painted()
    {
        if (!awaitingPaint_)
            return;
        awaitingPaint_ = false;
        const double paintMs = static_cast<double>(clock_.nsecsElapsed() - shownAt_) / 1e6;
        const ramivex::AnimationPlayer& player = *window_.Player();
        const double frameMs = drawnMs_ + paintMs;
        times_.push_back(frameMs);
        std::printf("FRAME %s %d %.2f\n", qPrintable(name_), player.ShownFrame(), frameMs);
        if (player.ShownFrame() < player.Frames() - 1)
            return;
        std::vector<double> sorted = times_;
        std::sort(sorted.begin(), sorted.end());
        std::printf("PLAYED %s %d %zu %llu %.2f %.2f\n", qPrintable(name_), player.Frames(),
            times_.size(), static_cast<unsigned long long>(player.FramesSkipped()),
            sorted[sorted.size() / 2], sorted.back());
        std::fflush(stdout);
        QTimer::singleShot(0, this, [this] { Next(); });
    }

    TfRamivex& window_;
    std::vector<Workload> workloads_;
    std::size_t next_ = 0;
    QElapsedTimer clock_;
    QString name_;
    std::vector<double> times_;
    qint64 shownAt_ = 0;
    double drawnMs_ = 0;
    bool awaitingPaint_ = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    std::vector<Workload> workloads;
    for (const QString& argument : application.arguments().mid(1)) {
        const QStringList nameAndRest = argument.split(u'=');
        const QStringList parts = nameAndRest.value(1).split(u':');
        if (nameAndRest.size() != 2 || parts.size() != 3
            || (parts[2] != QStringLiteral("grow") && parts[2] != QStringLiteral("draw-on"))) {
            std::fprintf(
                stderr, "usage: ramivex-animation-timing NAME=FILE:ITERATIONS:grow|draw-on...\n");
            return 64;
        }
        workloads.push_back(
            { nameAndRest[0], parts[0], parts[1].toInt(), parts[2] == QStringLiteral("grow") });
    }
    ramivex::QtDialogs dialogs;
    TfRamivex window(dialogs, {});
    dialogs.SetParent(&window);
    window.show();
    window.activateWindow();
    window.mOptionsAlphabetBranches->SetChecked(true);
    Probe probe(window, std::move(workloads));
    QTimer::singleShot(500, &probe, [&probe] { probe.Next(); });
    return QApplication::exec();
}

// Measures, in the real window, how long a step takes while exploring: from the event that
// moves the view to the end of the paint that shows the new view. The steps are a wheel
// notch or a drag over the drawing area, a click or a drag in the overview inset, and
// View > Nearest Line by its key (Ctrl+L). Used by real_window_explore.sh, which sends the
// events with xdotool; not installed.
//
// Usage: ramivex-explore-timing [--steps N] NAME=FILE:ITERATIONS...
// For each workload in turn the window reads the definition file with its iterations
// replaced (with branches on, which the plants need and the other samples read the same
// with) and shows the whole drawing, then prints "INSET NAME X Y WIDTH HEIGHT" (the overview
// inset in device pixels from the drawing area's corner), "WHOLE NAME VIEW_MS OVERVIEW_MS"
// (from asking for the whole drawing to its view painted, and to its overview painted after
// it) and "READY NAME", and waits for events. Every step that ends with the newest view painted,
// and the mouse button up again, prints "TIMING NAME KIND EVENT_TO_PICTURE_MS", KIND one of wheel,
// drag, overview-click, overview-drag and nearest; a nearest step adds how far the view moved and
// whether the view it left showed no line ("moved=PX blank=0|1"), and the time the search alone
// takes on the window's thread ("search=MS"). After N steps (12 unless given) it goes on with the
// next workload; after the last it prints "DONE" and ends.

#include "engine/explore_view.h"
#include "tools/workload_lines.h"
#include "ui/bitmap_view.h"
#include "ui/definition_box.h"
#include "ui/explore_controller.h"
#include "ui/menu_item.h"
#include "ui/qt_dialogs.h"
#include "ui/tf_ramivex.h"
#include "ui/ui_text.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace {

using ramivex::TfRamivex;

constexpr int kDefaultSteps = 12;

struct Workload {
    QString name;
    QString file;
    int iterations = 0;
};

class Probe final : public QObject {
public:
    Probe(TfRamivex& window, std::vector<Workload> workloads, int steps)
        : window_(window)
        , workloads_(std::move(workloads))
        , stepsEach_(steps)
    {
        clock_.start();
        // On the application, before the window's own filters: the area's events, and the key,
        // which comes to the widget with the focus and goes to the menu item as a shortcut.
        QApplication::instance()->installEventFilter(this);
        connect(window_.Explorer(), &ramivex::ExploreController::viewShown, this,
            [this] { awaitingPaint_ = true; });
    }

    void Next()
    {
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
        steps_ = 0;
        ready_ = false;
        wholeAt_ = clock_.nsecsElapsed();
        wholeViewAt_ = -1;
        window_.mViewWholeClick();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != window_.imDraw) {
            if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
                const auto* key = static_cast<QKeyEvent*>(event);
                if (key->key() == Qt::Key_L && key->modifiers() == Qt::ControlModifier)
                    Begin("nearest");
            }
            return false;
        }
        switch (event->type()) {
        case QEvent::Wheel:
            Begin("wheel");
            break;
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                buttonDown_ = true;
                if (InOverview(static_cast<QMouseEvent*>(event)->position()))
                    Begin("overview-click");
            }
            break;
        case QEvent::MouseMove:
            if (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton) {
                if (eventAt_ >= 0 && std::string_view(kind_) == "overview-click")
                    kind_ = "overview-drag";
                else
                    Begin("drag");
            }
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                buttonDown_ = false;
                // The newest view may be painted already.
                if (eventAt_ >= 0 && !awaitingPaint_ && paintedAt_ > eventAt_
                    && !window_.Explorer()->ViewDrawing())
                    QTimer::singleShot(0, this, [this] { End(paintedAt_); });
            }
            break;
        case QEvent::Paint:
            // After the paint: the filter sees it before the view paints.
            if (awaitingPaint_ || !ready_)
                QTimer::singleShot(0, this, [this] { Painted(); });
            break;
        default:
            break;
        }
        return false;
    }

private:
    void Begin(const char* kind)
    {
        if (!ready_ || eventAt_ >= 0)
            return;
        kind_ = kind;
        eventAt_ = clock_.nsecsElapsed();
        const ramivex::ExploreController& explorer = *window_.Explorer();
        before_ = explorer.Target().view.value_or(ramivex::ExploreView {});
        blankBefore_ = explorer.ShowsNoLine();
    }

    // Whether the logical point `position` of the area lies in the overview inset.
    bool InOverview(QPointF position) const
    {
        return window_.Explorer()->Exploring()
            && window_.imDraw->OverviewRect().contains(
                window_.imDraw->ToDevice(position).toPoint());
    }

    void Painted()
    {
        const qint64 paintedAt = clock_.nsecsElapsed();
        const ramivex::ExploreController& explorer = *window_.Explorer();
        if (!ready_) {
            // The whole drawing's view is shown first, then its overview.
            if (awaitingPaint_ && wholeViewAt_ < 0 && !explorer.ViewDrawing())
                wholeViewAt_ = paintedAt;
            awaitingPaint_ = false;
            if (wholeViewAt_ < 0 || explorer.Drawing() || window_.imDraw->OverviewRect().isEmpty())
                return;
            ready_ = true;
            const QRect inset = window_.imDraw->OverviewRect();
            std::printf("INSET %s %d %d %d %d\n", qPrintable(name_), inset.x(), inset.y(),
                inset.width(), inset.height());
            std::printf("WHOLE %s %.1f %.1f\n", qPrintable(name_),
                static_cast<double>(wholeViewAt_ - wholeAt_) / 1e6,
                static_cast<double>(paintedAt - wholeAt_) / 1e6);
            std::printf("READY %s\n", qPrintable(name_));
            std::fflush(stdout);
            return;
        }
        if (!awaitingPaint_)
            return;
        awaitingPaint_ = false;
        paintedAt_ = paintedAt;
        if (eventAt_ < 0 || buttonDown_ || explorer.ViewDrawing())
            return;
        End(paintedAt);
    }

    // The step that began at `eventAt_` ended with the paint at `paintedAt`.
    void End(qint64 paintedAt)
    {
        if (eventAt_ < 0)
            return;
        std::printf("TIMING %s %s %.1f", qPrintable(name_), kind_,
            static_cast<double>(paintedAt - eventAt_) / 1e6);
        if (std::string_view(kind_) == "nearest")
            PrintNearest();
        std::printf("\n");
        std::fflush(stdout);
        eventAt_ = -1;
        if (++steps_ == stepsEach_)
            QTimer::singleShot(0, this, [this] { Next(); });
    }

    // How far the nearest line moved the view, in device pixels, and the search alone, timed
    // again here from the centre the step started at.
    void PrintNearest()
    {
        const ramivex::ExploreController& explorer = *window_.Explorer();
        const ramivex::ExploreView after = explorer.Target().view.value_or(before_);
        const auto dx = static_cast<double>((after.origin.x - before_.origin.x) * after.scale);
        const auto dy = static_cast<double>((after.origin.y - before_.origin.y) * after.scale);
        const ramivex::Vector2 centre {
            before_.origin.x + static_cast<ramivex::Coordinate>(before_.width) / 2 / before_.scale,
            before_.origin.y + static_cast<ramivex::Coordinate>(before_.height) / 2 / before_.scale
        };
        QElapsedTimer search;
        search.start();
        ramivex::NearestPoint nearest;
        ramivex::NearestLinePoint(explorer.Target().job, centre, nearest);
        std::printf(" moved=%.0f blank=%d search=%.1f", std::hypot(dx, dy), blankBefore_ ? 1 : 0,
            static_cast<double>(search.nsecsElapsed()) / 1e6);
    }

    TfRamivex& window_;
    std::vector<Workload> workloads_;
    std::size_t next_ = 0;
    QElapsedTimer clock_;
    QString name_;
    const char* kind_ = "";
    int stepsEach_;
    int steps_ = 0;
    bool ready_ = false;
    bool awaitingPaint_ = false;
    bool buttonDown_ = false;
    qint64 eventAt_ = -1;
    qint64 paintedAt_ = -1;
    qint64 wholeAt_ = -1;
    qint64 wholeViewAt_ = -1;
    ramivex::ExploreView before_;
    bool blankBefore_ = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    std::vector<Workload> workloads;
    QStringList arguments = application.arguments().mid(1);
    int steps = kDefaultSteps;
    if (arguments.size() >= 2 && arguments[0] == QStringLiteral("--steps")) {
        steps = arguments[1].toInt();
        arguments = arguments.mid(2);
    }
    for (const QString& argument : arguments) {
        const QStringList nameAndRest = argument.split(u'=');
        const QStringList fileAndDepth = nameAndRest.value(1).split(u':');
        if (nameAndRest.size() != 2 || fileAndDepth.size() != 2) {
            std::fprintf(
                stderr, "usage: ramivex-explore-timing [--steps N] NAME=FILE:ITERATIONS...\n");
            return 64;
        }
        workloads.push_back({ nameAndRest[0], fileAndDepth[0], fileAndDepth[1].toInt() });
    }
    ramivex::QtDialogs dialogs;
    TfRamivex window(dialogs, {});
    dialogs.SetParent(&window);
    window.show();
    window.activateWindow();
    window.mOptionsAlphabetBranches->SetChecked(true);
    Probe probe(window, std::move(workloads), steps);
    QTimer::singleShot(500, &probe, [&probe] { probe.Next(); });
    return QApplication::exec();
}

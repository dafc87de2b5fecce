// Measures, in the real window, how long a zoom or pan step takes while exploring: from the
// wheel or drag event the drawing area receives to the end of the paint that shows the new
// view. Used by real_window_explore.sh, which sends the events with xdotool; not installed.
//
// Usage: ramivex-explore-timing NAME=FILE:ITERATIONS...
// For each workload in turn the window reads the definition file with its iterations
// replaced (with branches on, which the plants need and the other samples read the same
// with) and shows the whole drawing, then prints "READY NAME" and waits for events over
// the drawing area. Every wheel or drag step that ends with a new view painted prints
// "TIMING NAME KIND EVENT_TO_PICTURE_MS"; after `kSteps` of them it goes on with the next
// workload; after the last it prints "DONE" and ends.

#include "codec/definition_file.h"
#include "codec/file_access.h"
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
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTimer>

#include <clocale>
#include <cstdio>

namespace {

using ramivex::TfRamivex;

constexpr int kSteps = 12;

struct Workload {
    QString name;
    QString file;
    int iterations = 0;
};

class Probe final : public QObject {
public:
    Probe(TfRamivex& window, std::vector<Workload> workloads)
        : window_(window)
        , workloads_(std::move(workloads))
    {
        clock_.start();
        window_.imDraw->installEventFilter(this);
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
        std::string bytes;
        if (!ramivex::ReadFileBytes(workload.file.toStdString(), bytes).Ok()) {
            std::printf("FAIL cannot read %s\n", qPrintable(workload.file));
            QApplication::exit(1);
            return;
        }
        QStringList lines;
        for (const std::string& line : ramivex::DecodeDefinitionFile(bytes).lines)
            lines.append(ramivex::FromUtf8(line));
        static const QRegularExpression iterations(QStringLiteral("^\\s*iterations\\s*=.*$"));
        lines.replaceInStrings(
            iterations, QStringLiteral("iterations = %1").arg(workload.iterations));
        window_.edFractal->SetLines(lines);
        name_ = workload.name;
        steps_ = 0;
        ready_ = false;
        window_.mViewWholeClick();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Wheel:
            Begin("wheel");
            break;
        case QEvent::MouseMove:
            if (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton)
                Begin("drag");
            break;
        case QEvent::Paint:
            // After the paint: the filter sees it before the view paints.
            if (awaitingPaint_)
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
    }

    void Painted()
    {
        if (!awaitingPaint_)
            return;
        awaitingPaint_ = false;
        const qint64 paintedAt = clock_.nsecsElapsed();
        if (!ready_) {
            if (window_.Explorer()->Drawing())
                return;
            ready_ = true;
            std::printf("READY %s\n", qPrintable(name_));
            std::fflush(stdout);
            return;
        }
        if (eventAt_ < 0 || window_.Explorer()->Drawing())
            return;
        std::printf("TIMING %s %s %.1f\n", qPrintable(name_), kind_,
            static_cast<double>(paintedAt - eventAt_) / 1e6);
        std::fflush(stdout);
        eventAt_ = -1;
        if (++steps_ == kSteps)
            QTimer::singleShot(0, this, [this] { Next(); });
    }

    TfRamivex& window_;
    std::vector<Workload> workloads_;
    std::size_t next_ = 0;
    QElapsedTimer clock_;
    QString name_;
    const char* kind_ = "";
    int steps_ = 0;
    bool ready_ = false;
    bool awaitingPaint_ = false;
    qint64 eventAt_ = -1;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    std::vector<Workload> workloads;
    for (const QString& argument : application.arguments().mid(1)) {
        const QStringList nameAndRest = argument.split(u'=');
        const QStringList fileAndDepth = nameAndRest.value(1).split(u':');
        if (nameAndRest.size() != 2 || fileAndDepth.size() != 2) {
            std::fprintf(stderr, "usage: ramivex-explore-timing NAME=FILE:ITERATIONS...\n");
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
    Probe probe(window, std::move(workloads));
    QTimer::singleShot(500, &probe, [&probe] { probe.Next(); });
    return QApplication::exec();
}

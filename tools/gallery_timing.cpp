// Measures, in the window, how long View > Samples ... takes to show every thumbnail: from the
// menu item's click to the end of the first paint of the gallery's list after the last
// thumbnail came in. Runs on whatever platform Qt is given (offscreen, or xcb on a display);
// the samples folder is the current folder's, or the installed one. Not installed.
//
// Usage: ramivex-gallery-timing [ROUNDS [PICTURE.png]]
// With PICTURE.png, the gallery of the last round is saved there as it was painted.
// Prints "TIMING ROUND SAMPLES ALL_SHOWN_MS PAINTED_MS" for each round (the gallery is opened
// anew each time), then "MEDIAN ..." and "SLOWEST ..." of the painted times, and ends.

#include "ui/menu_item.h"
#include "ui/qt_dialogs.h"
#include "ui/sample_gallery.h"
#include "ui/tf_ramivex.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QListWidget>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

using ramivex::SampleGallery;
using ramivex::TfRamivex;

class Probe final : public QObject {
public:
    Probe(TfRamivex& window, int rounds, QString picture)
        : window_(window)
        , rounds_(rounds)
        , picture_(std::move(picture))
    {
    }

    void Next()
    {
        if (static_cast<int>(painted_.size()) == rounds_) {
            Finish();
            return;
        }
        allShownAt_ = -1;
        clock_.start();
        window_.mViewSamples->Click();
        gallery_ = window_.findChild<SampleGallery*>(QStringLiteral("dlgSamples"));
        if (gallery_.isNull()) {
            std::printf("FAIL no gallery opened\n");
            QApplication::exit(1);
            return;
        }
        gallery_->List()->viewport()->installEventFilter(this);
        connect(gallery_, &SampleGallery::allShown, this, [this] {
            allShownAt_ = clock_.nsecsElapsed();
            gallery_->List()->viewport()->update();
        });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // After the paint: the filter sees it before the list paints.
        if (event->type() == QEvent::Paint && allShownAt_ >= 0)
            QTimer::singleShot(0, this, [this] { Painted(); });
        return false;
    }

private:
    void Painted()
    {
        if (allShownAt_ < 0 || gallery_.isNull())
            return;
        const qint64 paintedAt = clock_.nsecsElapsed();
        painted_.push_back(static_cast<double>(paintedAt) / 1e6);
        std::printf("TIMING %zu %zu %.1f %.1f\n", painted_.size(), gallery_->Samples().size(),
            static_cast<double>(allShownAt_) / 1e6, painted_.back());
        std::fflush(stdout);
        allShownAt_ = -1;
        if (!picture_.isEmpty() && static_cast<int>(painted_.size()) == rounds_)
            gallery_->grab().save(picture_);
        gallery_->close();
        QTimer::singleShot(100, this, [this] { Next(); });
    }

    void Finish()
    {
        std::vector<double> sorted = painted_;
        std::sort(sorted.begin(), sorted.end());
        std::printf("MEDIAN %.1f\nSLOWEST %.1f\n", sorted[sorted.size() / 2], sorted.back());
        std::fflush(stdout);
        QApplication::quit();
    }

    TfRamivex& window_;
    int rounds_;
    QString picture_;
    QPointer<SampleGallery> gallery_;
    QElapsedTimer clock_;
    qint64 allShownAt_ = -1;
    std::vector<double> painted_;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 10;
    ramivex::QtDialogs dialogs;
    TfRamivex window(dialogs, {});
    dialogs.SetParent(&window);
    window.show();
    window.activateWindow();
    Probe probe(window, rounds, argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
    QTimer::singleShot(500, &probe, [&probe] { probe.Next(); });
    return QApplication::exec();
}

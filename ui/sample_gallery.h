#pragma once

#include "engine/alphabet.h"
#include "engine/colour.h"
#include "engine/rewriting.h"
#include "ui/worker_task.h"

#include <QDialog>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QListWidget;
class QListWidgetItem;

namespace ramivex {

// One definition file of the gallery: its name, its first comment line, and its whole view
// drawn small, or the message that says why it could not be drawn.
struct SampleThumbnail {
    QString path; // as listed, absolute
    QString name; // the file's name
    QString comment; // the text of the file's first comment line, trimmed; empty without one
    QImage image; // the whole view; null where the file could not be read or drawn
    QString message; // why there is no image; empty where there is one
};

// The definition files of `folder` that the gallery shows: its *.rvl files but hidden ones,
// sorted by name as a file dialog sorts them, as absolute paths. Empty where the folder has
// none or is missing.
QStringList SampleFiles(const QString& folder);

// The text of the first line of `lines` that is a comment ("#" as its first character after
// spaces), without the "#" and trimmed; empty where no line is.
QString FirstCommentLine(const QStringList& lines);

// Reads the definition file `path` and draws its whole view at `size` device pixels as
// Fractal > Open and Whole Drawing would show it: with the colour codes removed when
// `alphabet` has them off, branches and all letters on where the definition needs them (as
// answering Open's question with Yes turns them on), the file's seed, and the colours of
// `scheme`. A file that cannot be read, or a definition with a fault, gives the message the
// window would show for it instead of an image. Safe on any thread; gives up, with neither
// image nor message, once `progress` returns false.
SampleThumbnail DrawSampleThumbnail(const QString& path, const AlphabetOptions& alphabet,
    ColourScheme scheme, QSize size, const ProgressCallback& progress = {});

// View > Samples ...: the definitions of the samples folder as thumbnails, each with its
// file's name and first comment line, in a window-modal dialog titled "Samples". The
// thumbnails are drawn in the background, on worker threads, and each is shown as it is
// done. A click on one, or Enter, chooses it: the dialog closes and `chosen` runs with its
// path. Escape closes the dialog without choosing. Closing stops the drawing; the dialog is
// deleted once closed.
class SampleGallery final : public QDialog {
    Q_OBJECT

public:
    // The size of a thumbnail in logical pixels; drawn at the screen's scale.
    static constexpr QSize kThumbnailSize { 200, 130 };

    SampleGallery(const QString& folder, const AlphabetOptions& alphabet, ColourScheme scheme,
        QWidget* parent);
    // Stops the drawing and waits for the worker threads.
    ~SampleGallery() override;

    SampleGallery(const SampleGallery&) = delete;
    SampleGallery& operator=(const SampleGallery&) = delete;

    // Runs with the path of the file chosen, after the dialog has closed.
    std::function<void(const QString& path)> chosen;

    // The files shown, in order, with what is known of them so far.
    const std::vector<SampleThumbnail>& Samples() const { return samples_; }

    // True once every file has its thumbnail or its message.
    bool AllShown() const { return shown_ == samples_.size(); }

    QListWidget* List() const { return list_; }

signals:
    // Every file has its thumbnail or its message.
    void allShown();

private:
    // One file drawn on a worker: its result is written there and read once the task ended.
    struct Drawing {
        std::size_t index = 0;
        SampleThumbnail result;
        std::unique_ptr<WorkerTask> task;
    };

    void StartNext();
    void Ended(Drawing& drawing);
    void Show(std::size_t index, SampleThumbnail thumbnail);
    void Choose(QListWidgetItem* item);

    QListWidget* list_;
    std::vector<SampleThumbnail> samples_;
    std::size_t shown_ = 0;
    bool choosing_ = false;
    AlphabetOptions alphabet_;
    ColourScheme scheme_ {};
    std::size_t next_ = 0; // the next file to draw
    std::vector<std::unique_ptr<Drawing>> drawings_;
};

} // namespace ramivex

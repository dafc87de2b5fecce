#include "ui/sample_gallery.h"

#include "canvas/view_bands.h"
#include "codec/definition_file.h"
#include "codec/file_access.h"
#include "commands/definition_text_edits.h"
#include "commands/task_failure.h"
#include "engine/definition_reader.h"
#include "engine/explore_view.h"
#include "engine/rewriting.h"
#include "ui/explore_image.h"
#include "ui/ui_text.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace ramivex {

namespace {

// The item's text: the file's name, and its comment below it.
QString ItemText(const SampleThumbnail& sample)
{
    return sample.comment.isEmpty() ? sample.name : sample.name + u'\n' + sample.comment;
}

// What the item shows in the thumbnail's place: the thumbnail, a blank one while it is drawn,
// or the message written into a box of its size.
QImage ItemImage(const SampleThumbnail& sample, QSize size, qreal ratio, const QPalette& palette)
{
    if (!sample.image.isNull())
        return sample.image;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(palette.color(QPalette::Base));
    if (sample.message.isEmpty())
        return image;
    QPainter painter(&image);
    painter.setPen(palette.color(QPalette::Text));
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    const QRectF box(QPointF(0, 0), QSizeF(size) / ratio);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.drawText(
        box.adjusted(6, 6, -6, -6), Qt::AlignCenter | Qt::TextWordWrap, sample.message);
    return image;
}

} // namespace

QStringList SampleFiles(const QString& folder)
{
    const QDir directory(folder);
    QStringList files;
    for (const QFileInfo& file : directory.entryInfoList({ QStringLiteral("*.rvl") },
             QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase))
        files.append(file.absoluteFilePath());
    return files;
}

QString FirstCommentLine(const QStringList& lines)
{
    for (const QString& line : lines) {
        const QString text = line.trimmed();
        if (text.startsWith(u'#'))
            return text.mid(1).trimmed();
    }
    return {};
}

SampleThumbnail DrawSampleThumbnail(const QString& path, const AlphabetOptions& alphabet,
    ColourScheme scheme, QSize size, const std::atomic<bool>& stop)
{
    SampleThumbnail sample;
    sample.path = path;
    sample.name = QFileInfo(path).fileName();
    std::string bytes;
    if (const FileResult result = ReadFileBytes(NativePath(path), bytes); !result.Ok()) {
        sample.message = QStringLiteral("The file \"%1\" could not be read: %2.")
                             .arg(sample.name, FromUtf8(result.error));
        return sample;
    }
    std::vector<std::string> lines = ReplaceInvalidSequences(DecodeDefinitionFile(bytes));
    sample.comment = FirstCommentLine(FromUtf8(lines));
    if (!alphabet.colourCodes)
        RemoveColorCodes(lines);
    // Branches and all letters as Open's question turns them on, and only then: a definition
    // that needs neither reads as the menu has it.
    AlphabetOptions withBoth = alphabet;
    withBoth.branches = true;
    withBoth.letters = true;
    FractalDefinition definition = ReadDefinition(lines, withBoth);
    if (definition.error.IsError())
        definition = ReadDefinition(lines, alphabet);
    DefinitionError error = definition.error;
    const ProgressCallback progress = [&stop](std::uint64_t) { return !stop.load(); };
    try {
        const FractalJob job = JobOf(definition, 0, 0, 0, scheme);
        if (!error.IsError())
            error = Rewriting(job, Rewriting::Use::Draw, false).Budget();
        if (error.IsError()) {
            sample.message = FromUtf8(error.message);
            return sample;
        }
        PathBox box;
        if (WholePathBox(job, box, progress) != DrawOutcome::Finished)
            return sample;
        QImage image;
        if (DrawExploreImage(image, job, WholeView(box, size.width(), size.height()), progress)
            != DrawOutcome::Finished)
            return sample;
        sample.image = std::move(image);
    } catch (...) {
        sample.message = QStringLiteral("The view could not be drawn: %1.")
                             .arg(QString::fromLocal8Bit(FailureReason(std::current_exception())));
    }
    return sample;
}

SampleGallery::SampleGallery(
    const QString& folder, const AlphabetOptions& alphabet, ColourScheme scheme, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgSamples"));
    setWindowTitle(QStringLiteral("Samples"));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lvSamples"));
    list_->setViewMode(QListView::IconMode);
    list_->setMovement(QListView::Static);
    list_->setResizeMode(QListView::Adjust);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setWordWrap(true);
    list_->setUniformItemSizes(true);
    list_->setIconSize(kThumbnailSize);
    const int textHeight = 3 * list_->fontMetrics().lineSpacing();
    list_->setGridSize(
        QSize(kThumbnailSize.width() + 24, kThumbnailSize.height() + textHeight + 16));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    // Five thumbnails a row and three rows, within the screen.
    resize(5 * list_->gridSize().width() + 48, 3 * list_->gridSize().height() + 40);

    const qreal ratio = devicePixelRatioF();
    const QSize device(
        qRound(kThumbnailSize.width() * ratio), qRound(kThumbnailSize.height() * ratio));
    for (const QString& path : SampleFiles(folder)) {
        SampleThumbnail sample;
        sample.path = path;
        sample.name = QFileInfo(path).fileName();
        auto* item = new QListWidgetItem(
            QIcon(QPixmap::fromImage(ItemImage(sample, device, ratio, palette()))),
            ItemText(sample), list_);
        item->setData(Qt::UserRole, path);
        item->setToolTip(path);
        samples_.push_back(std::move(sample));
    }
    if (!samples_.empty())
        list_->setCurrentRow(0);
    connect(list_, &QListWidget::itemClicked, this, &SampleGallery::Choose);
    connect(list_, &QListWidget::itemActivated, this, &SampleGallery::Choose);

    // The workers take the files in order, one at a time; each view draws in bands of its own.
    QStringList paths;
    for (const SampleThumbnail& sample : samples_)
        paths.append(sample.path);
    const std::size_t count = samples_.size();
    const unsigned threads = std::min<unsigned>(UsableCores(), static_cast<unsigned>(count));
    for (unsigned i = 0; i < threads; ++i) {
        workers_.emplace_back([this, paths, alphabet, scheme, device, ratio, count] {
            for (std::size_t index = next_++; index < count && !stop_.load(); index = next_++) {
                SampleThumbnail thumbnail = DrawSampleThumbnail(
                    paths[static_cast<qsizetype>(index)], alphabet, scheme, device, stop_);
                if (stop_.load())
                    return;
                thumbnail.image.setDevicePixelRatio(ratio);
                // Delivered on the dialog's thread; dropped if the dialog is gone by then.
                QMetaObject::invokeMethod(
                    this,
                    [this, index, thumbnail = std::move(thumbnail)]() mutable {
                        Show(index, std::move(thumbnail));
                    },
                    Qt::QueuedConnection);
            }
        });
    }
}

SampleGallery::~SampleGallery()
{
    stop_.store(true);
    for (std::thread& worker : workers_)
        worker.join();
}

void SampleGallery::Show(std::size_t index, SampleThumbnail thumbnail)
{
    SampleThumbnail& sample = samples_[index];
    sample = std::move(thumbnail);
    QListWidgetItem* item = list_->item(static_cast<int>(index));
    const qreal ratio = devicePixelRatioF();
    const QSize device(
        qRound(kThumbnailSize.width() * ratio), qRound(kThumbnailSize.height() * ratio));
    item->setIcon(QIcon(QPixmap::fromImage(ItemImage(sample, device, ratio, palette()))));
    item->setText(ItemText(sample));
    item->setToolTip(sample.message.isEmpty() ? sample.comment : sample.message);
    if (++shown_ == samples_.size())
        emit allShown();
}

void SampleGallery::Choose(QListWidgetItem* item)
{
    if (choosing_ || item == nullptr)
        return;
    choosing_ = true;
    const QString path = item->data(Qt::UserRole).toString();
    const auto whenChosen = chosen;
    close();
    if (whenChosen)
        whenChosen(path);
}

} // namespace ramivex

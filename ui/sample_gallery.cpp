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
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace ramivex {

namespace {

// The message of a thumbnail whose drawing ended with `failure`, as the explore view's.
QString FailureMessage(const std::exception_ptr& failure)
{
    return QStringLiteral("The view could not be drawn: %1.")
        .arg(QString::fromLocal8Bit(FailureReason(failure)));
}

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

// Paints an item as the thumbnail with the file's name in bold below it and then its comment,
// wrapped on up to two lines and elided after them; a chosen item is framed in the highlight
// colour, so that its thumbnail keeps its colours.
class SampleItemDelegate final : public QStyledItemDelegate {
public:
    SampleItemDelegate(QSize grid, QObject* parent)
        : QStyledItemDelegate(parent)
        , grid_(grid)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return grid_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override
    {
        constexpr int kMargin = 6;
        painter->save();
        const QRect cell = option.rect;
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        const QPalette& palette = option.palette;
        if (selected) {
            QColor fill = palette.color(QPalette::Highlight);
            fill.setAlpha(60);
            painter->fillRect(cell.adjusted(1, 1, -1, -1), fill);
            painter->setPen(QPen(palette.color(QPalette::Highlight), 2));
            painter->drawRect(cell.adjusted(1, 1, -1, -1));
        }
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        const QSize iconSize = SampleGallery::kThumbnailSize;
        const QRect iconRect(cell.left() + (cell.width() - iconSize.width()) / 2,
            cell.top() + kMargin, iconSize.width(), iconSize.height());
        icon.paint(painter, iconRect);

        const QString text = index.data(Qt::DisplayRole).toString();
        const qsizetype lineEnd = text.indexOf(u'\n');
        const QString name = lineEnd < 0 ? text : text.left(lineEnd);
        const QString comment = lineEnd < 0 ? QString() : text.mid(lineEnd + 1);
        const int width = cell.width() - 2 * kMargin;
        painter->setPen(palette.color(QPalette::Text));
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        const QFontMetrics boldMetrics(bold);
        int y = iconRect.bottom() + 4;
        painter->drawText(QRect(cell.left() + kMargin, y, width, boldMetrics.height()),
            Qt::AlignHCenter | Qt::AlignTop, boldMetrics.elidedText(name, Qt::ElideMiddle, width));
        y += boldMetrics.lineSpacing();

        painter->setFont(option.font);
        const QFontMetrics metrics(option.font);
        QTextLayout layout(comment, option.font);
        layout.beginLayout();
        for (int line = 0; line < 2; ++line) {
            QTextLine textLine = layout.createLine();
            if (!textLine.isValid())
                break;
            textLine.setLineWidth(width);
            QString shown = comment.mid(textLine.textStart(), textLine.textLength()).trimmed();
            if (line == 1 && textLine.textStart() + textLine.textLength() < comment.size())
                shown
                    = metrics.elidedText(comment.mid(textLine.textStart()), Qt::ElideRight, width);
            painter->drawText(QRect(cell.left() + kMargin, y, width, metrics.height()),
                Qt::AlignHCenter | Qt::AlignTop, shown);
            y += metrics.lineSpacing();
        }
        layout.endLayout();
        painter->restore();
    }

private:
    QSize grid_;
};

} // namespace

QStringList SampleFiles(const QString& folder)
{
    const QDir directory(folder);
    QStringList files;
    for (const QFileInfo& file : directory.entryInfoList(
             { QStringLiteral("*.rvl") }, QDir::Files, QDir::Name | QDir::IgnoreCase))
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
    ColourScheme scheme, QSize size, const ProgressCallback& progress)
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
    if (definition.error.IsError()) {
        sample.message = FromUtf8(definition.error.message);
        return sample;
    }
    try {
        const FractalJob job = JobOf(definition, 0, 0, 0, scheme);
        if (const DefinitionError budget = Rewriting(job, Rewriting::Use::Draw, false).Budget();
            budget.IsError()) {
            sample.message = FromUtf8(budget.message);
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
        sample.message = FailureMessage(std::current_exception());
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
    list_->setUniformItemSizes(true);
    list_->setIconSize(kThumbnailSize);
    // The name in bold and two lines of the comment below the thumbnail.
    QFont bold = list_->font();
    bold.setBold(true);
    const int textHeight
        = QFontMetrics(bold).lineSpacing() + 2 * list_->fontMetrics().lineSpacing();
    list_->setGridSize(
        QSize(kThumbnailSize.width() + 24, kThumbnailSize.height() + textHeight + 20));
    list_->setItemDelegate(new SampleItemDelegate(list_->gridSize(), list_));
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

    alphabet_ = alphabet;
    scheme_ = scheme;
    for (unsigned i = 0; i < UsableCores() && next_ < samples_.size(); ++i)
        StartNext();
}

// Each file is drawn by a task of its own, and the next one starts as one ends, so that as
// many are drawn at once as there are cores; each view draws in bands of its own.
void SampleGallery::StartNext()
{
    const std::size_t index = next_++;
    auto drawing = std::make_unique<Drawing>();
    Drawing* const drawn = drawing.get();
    drawn->index = index;
    const qreal ratio = devicePixelRatioF();
    const QSize device(
        qRound(kThumbnailSize.width() * ratio), qRound(kThumbnailSize.height() * ratio));
    drawn->task = std::make_unique<WorkerTask>(
        [drawn, path = samples_[index].path, alphabet = alphabet_, scheme = scheme_, device, ratio](
            const ProgressCallback& progress) {
            drawn->result = DrawSampleThumbnail(path, alphabet, scheme, device, progress);
            drawn->result.image.setDevicePixelRatio(ratio);
            return true;
        },
        [this, drawn] { Ended(*drawn); });
    drawings_.push_back(std::move(drawing));
}

// The task has ended: what it wrote is complete. It is kept until the dialog goes, as this
// runs from the task's own delivery of its end.
void SampleGallery::Ended(Drawing& drawing)
{
    // Only a worker thread that could not be started ends without finishing.
    if (!drawing.task->Finished()) {
        drawing.result = samples_[drawing.index];
        drawing.result.message = FailureMessage(drawing.task->Failure());
    }
    Show(drawing.index, std::move(drawing.result));
    if (next_ < samples_.size())
        StartNext();
}

// The tasks cancel their work and wait for their threads as they go.
SampleGallery::~SampleGallery() = default;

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

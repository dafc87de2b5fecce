// The View menu: exploring the whole drawing with zoom and pan, and saving what it shows.

#include "canvas/animation_video.h"
#include "canvas/view_picture.h"
#include "codec/atomic_file_writer.h"
#include "codec/file_names.h"
#include "commands/definition_text_edits.h"
#include "engine/definition_reader.h"
#include "ui/animation_player.h"
#include "ui/bitmap_view.h"
#include "ui/data_folder.h"
#include "ui/dialogs.h"
#include "ui/explore_controller.h"
#include "ui/explore_navigation.h"
#include "ui/layout_pixels.h"
#include "ui/menu_item.h"
#include "ui/sample_gallery.h"
#include "ui/tf_ramivex.h"
#include "ui/ui_text.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <array>
#include <charconv>

namespace ramivex {

namespace {

const QString kPictureCaption = QStringLiteral("Save picture as");
const QString kAnimationCaption = QStringLiteral("Save animation as");
const QString kAnimationFilter = QStringLiteral(
    "WebM video (*.webm);;MP4 video (*.mp4);;GIF image (*.gif);;Animated PNG image (*.apng)");

// The formats of the animation filter's entries in their order.
constexpr VideoFormat kAnimationFormats[]
    = { VideoFormat::WebM, VideoFormat::Mp4, VideoFormat::Gif, VideoFormat::Apng };
// The formats of the dialog, the same as for the designed picture.
const QString kExploreFilter
    = QStringLiteral("PNG image (*.png);;SVG image (*.svg);;PDF document (*.pdf)");

// The formats of the filter's entries in their order.
constexpr PictureFormat kExploreFormats[]
    = { PictureFormat::Png, PictureFormat::Svg, PictureFormat::Pdf };

// The format of a path whose extension names one (PictureTypeOf), else that of the filter
// entry.
PictureFormat ExploreFormatOf(const QString& path, int filterIndex)
{
    const PictureFormat named = PictureTypeOf(ToUtf8(path));
    if (named != PictureFormat::None)
        return named;
    const auto index
        = filterIndex >= 0 && filterIndex < 3 ? static_cast<std::size_t>(filterIndex) : 0;
    return kExploreFormats[index];
}

// `text` as one word of a POSIX shell: as it is when it holds only safe characters, else in
// single quotes.
std::string ShellWord(const std::string& text)
{
    const bool safe = !text.empty()
        && text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                  "_-+=./,:@%")
            == std::string::npos;
    if (safe)
        return text;
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

} // namespace

void TfRamivex::CreateExplore()
{
    mView = new QMenu(QStringLiteral("View"), mMenu);
    mView->setObjectName(QStringLiteral("mView"));
    mView->menuAction()->setObjectName(QStringLiteral("mView"));
    mMenu->insertMenu(mHelp->menuAction(), mView);
    const auto item = [this](const char* name, const QString& caption, void (TfRamivex::*handler)(),
                          const QKeySequence& keys) {
        auto* menuItem = new MenuItem(QString::fromLatin1(name), caption, mView);
        menuItem->OnClick([this, handler] { (this->*handler)(); });
        menuItem->setShortcut(keys);
        mView->addAction(menuItem);
        return menuItem;
    };
    mViewWhole = item("mViewWhole", QStringLiteral("Whole Drawing"), &TfRamivex::mViewWholeClick,
        QKeySequence(Qt::CTRL | Qt::Key_0));
    mViewZoomIn = item("mViewZoomIn", QStringLiteral("Zoom In"), &TfRamivex::mViewZoomInClick,
        QKeySequence(QKeySequence::ZoomIn));
    mViewZoomOut = item("mViewZoomOut", QStringLiteral("Zoom Out"), &TfRamivex::mViewZoomOutClick,
        QKeySequence(QKeySequence::ZoomOut));
    mViewNearest = item("mViewNearest", QStringLiteral("Nearest Line"),
        &TfRamivex::mViewNearestClick, QKeySequence(Qt::CTRL | Qt::Key_L));
    mViewOverview = item("mViewOverview", QStringLiteral("Overview"),
        &TfRamivex::mViewOverviewClick, QKeySequence());
    mViewOverview->SetChecked(true);
    mViewDesigned = item("mViewDesigned", QStringLiteral("Back to the Designed Picture"),
        &TfRamivex::mViewDesignedClick, QKeySequence());
    mViewDesigned->SetEnabled(false);
    mViewCopy = item(
        "mViewCopy", QStringLiteral("Copy View"), &TfRamivex::mViewCopyClick, QKeySequence());
    mViewCopy->SetEnabled(false);
    mViewGrow
        = item("mViewGrow", QStringLiteral("Grow"), &TfRamivex::mViewGrowClick, QKeySequence());
    mViewDrawOn = item(
        "mViewDrawOn", QStringLiteral("Draw On"), &TfRamivex::mViewDrawOnClick, QKeySequence());
    mViewSaveAnimation = item("mViewSaveAnimation", QStringLiteral("Save Animation As ..."),
        &TfRamivex::mViewSaveAnimationClick, QKeySequence());
    mViewSamples = item("mViewSamples", QStringLiteral("Samples ..."),
        &TfRamivex::mViewSamplesClick, QKeySequence());
    // The width of the lines of views, a pair of which one is checked: after every designed
    // item and the samples.
    mViewThin
        = item("mViewThin", QStringLiteral("Thin"), &TfRamivex::mViewThinClick, QKeySequence());
    mViewThin->SetChecked(true);
    mViewWidths = item("mViewWidths", QStringLiteral("Width from the Definition"),
        &TfRamivex::mViewWidthsClick, QKeySequence());
    // The timeline lies in the gap between the drawing area and the window's lower edge.
    player_ = new AnimationPlayer(*imDraw,
        LayoutToLogical(QRect { kDrawingArea.left(), kDrawingArea.top() + kDrawingArea.height(),
            kDrawingArea.width(), kClientHeight - kDrawingArea.top() - kDrawingArea.height() }),
        this);
    player_->setObjectName(QStringLiteral("player_"));

    explore_ = new ExploreController(*imDraw, dialogs_, this);
    explore_->setObjectName(QStringLiteral("explore_"));
    explore_->readJob = [this]() -> std::optional<FractalJob> {
        const FractalDefinition definition = ReadBoxDefinition();
        DefinitionError error = definition.error;
        if (!error.IsError())
            error = Rewriting(JobOf(definition), Rewriting::Use::Draw, false).Budget();
        if (error.IsError()) {
            ShowError(FromUtf8(ErrorCaption(error.kind)), FromUtf8(error.message));
            return std::nullopt;
        }
        return JobOf(definition);
    };
    explore_->drawnJob = [this]() -> std::optional<FractalJob> {
        if (!MayRun() || !drawnPicture_)
            return std::nullopt;
        return drawnPicture_->job;
    };
    explore_->scheme = [this] { return ColourScheme { iDrawColor, iBackColor }; };
    explore_->colours = [this] { return viewColours_; };
    CreateColourMenus();
    explore_->stateChanged = [this] { ExploreStateChanged(); };
}

void TfRamivex::ExploreStateChanged()
{
    const bool exploring = explore_->Exploring();
    mViewDesigned->SetEnabled(exploring);
    mViewCopy->SetEnabled(exploring);
    mFractalSavePicture->SetEnabled(exploring || drawnPicture_.has_value());
}

// Whole Drawing reads the definition as Draw does and reports its faults as Draw does; the
// boxes play no part in a view.
void TfRamivex::mViewWholeClick()
{
    if (MayRun())
        explore_->ShowWhole();
}

void TfRamivex::mViewZoomInClick()
{
    if (MayRun())
        explore_->ZoomBy(kMenuZoom);
}

void TfRamivex::mViewZoomOutClick()
{
    if (MayRun())
        explore_->ZoomBy(1.0 / kMenuZoom);
}

// Pans to the line nearest to the view's centre; over a designed picture it starts exploring
// there, as the zoom items do.
void TfRamivex::mViewNearestClick()
{
    if (MayRun())
        explore_->CentreOnNearestLine();
}

void TfRamivex::mViewOverviewClick()
{
    const bool checked = !mViewOverview->Checked();
    mViewOverview->SetChecked(checked);
    explore_->SetOverviewShown(checked);
}

// Thin lines, one pixel wide, as designed; or each line at the width the definition gives it
// (its width and width factor lines and "!"), in views, the overview and saved views.
void TfRamivex::mViewThinClick()
{
    mViewThin->SetChecked(true);
    mViewWidths->SetChecked(false);
    explore_->SetLineWidths(false);
}

void TfRamivex::mViewWidthsClick()
{
    mViewThin->SetChecked(false);
    mViewWidths->SetChecked(true);
    explore_->SetLineWidths(true);
}

void TfRamivex::mViewDesignedClick()
{
    if (MayRun()) {
        player_->Stop();
        explore_->Leave();
    }
}

double TfRamivex::AnimationLineWidth(const FractalJob& job) const
{
    return explore_->LineWidths() ? job.lineWidth : 0;
}

// Grow and Draw On read the definition as Whole Drawing does and play it in the area, from
// generation 0 to the definition's iterations (then held) or with the path drawn on, their
// lines as thin or as wide as View > Thin or Width from the Definition draws the views.
void TfRamivex::mViewGrowClick()
{
    PlayAnimation(AnimationKind::Grow);
}

void TfRamivex::mViewDrawOnClick()
{
    PlayAnimation(AnimationKind::DrawOn);
}

void TfRamivex::PlayAnimation(AnimationKind kind)
{
    if (!MayRun())
        return;
    if (const std::optional<FractalJob> job = explore_->readJob()) {
        explore_->Leave();
        FractalJob shown = *job;
        shown.drawColour = iDrawColor;
        shown.backColour = iBackColor;
        player_->Play(shown, kind, viewColours_, AnimationLineWidth(shown));
    }
}

// The samples folder as Open's dialog first shows it: in the current folder, else where the
// program is installed. The gallery is window-modal; the file chosen opens once it has closed,
// with Open's questions.
void TfRamivex::mViewSamplesClick()
{
    if (!MayRun())
        return;
    auto* gallery
        = new SampleGallery(DataPath(QStringLiteral("samples"), QDir::currentPath(), dataDir_),
            Alphabet(), { iDrawColor, iBackColor }, this);
    gallery->chosen = [this](const QString& path) {
        if (MayRun())
            OpenChosenFile(path);
    };
    gallery->open();
}

// The renderer's command line that draws the view as Save Picture As saves it as a PNG: the
// alphabet's switches, the view's options, and the definition file's name.
void TfRamivex::mViewCopyClick()
{
    const std::optional<DefinitionView> line = explore_->LineOfView();
    if (!line)
        return;
    std::string command = "ramivex-render";
    if (const std::string alphabet = AlphabetArguments(Alphabet()); !alphabet.empty())
        command += ' ' + alphabet;
    const std::string file = sFractalFile.isEmpty() ? "fractal.rvl" : ToUtf8(sFractalFile);
    command += ' ' + ViewArguments(*line);
    // Lines at their width: the renderer's with the first width the window draws.
    if (explore_->LineWidths()) {
        std::array<char, 32> width {};
        const auto end = std::to_chars(
            width.data(), width.data() + width.size(), explore_->Target().job.lineWidth)
                             .ptr;
        command += " --line-width " + std::string(width.data(), end);
    }
    command += ColourArguments() + " -o " + ShellWord(ProposedPictureName(file)) + ' '
        + ShellWord(file);
    QGuiApplication::clipboard()->setText(FromUtf8(command));
}

// The view is drawn again into the file, streamed to a temporary one that replaces the target
// only when complete; cancelling leaves no file.
void TfRamivex::SaveExplorePicture()
{
    const FileDialogRequest request { kPictureCaption,
        pictureDir_.isEmpty() ? sFractalDir : pictureDir_,
        FromUtf8(ProposedPictureName(ToUtf8(sFractalFile))), kExploreFilter, QString() };
    const std::optional<FileChoice> chosen = dialogs_.SaveFileOfType(request);
    if (!chosen)
        return;
    const PictureFormat format = ExploreFormatOf(chosen->path, chosen->filterIndex);
    const QString path = PictureTypeOf(ToUtf8(chosen->path)) == format
        ? chosen->path
        : chosen->path + FromUtf8("." + std::string(PictureFormatName(format)));
    if (!ConfirmOverwrite(kPictureCaption, path))
        return;

    AtomicFileWriter writer(NativePath(path));
    if (const FileResult opened = writer.Open(); !opened.Ok()) {
        ShowWriteError(kPictureCaption, path, opened.error);
        return;
    }
    std::ostream& stream = writer.Stream();
    // The picture has the drawing area's size in picture pixels whatever the screen's scale:
    // the view the area shows at its device size, resized to that.
    // A view opened from a view line that has not moved since is drawn from the line, as the
    // renderer draws it.
    ExploreTarget target = explore_->Target();
    if (target.line && target.box)
        target.view.reset();
    else if (target.view)
        target.view = ResizedView(*target.view, kDrawingWidth, kDrawingHeight);
    target.width = kDrawingWidth;
    target.height = kDrawingHeight;
    // The picture keeps the definition with the view's line.
    const PdfDocumentInfo info = PictureInfo(explore_->LineOfView(), target.job);
    PictureResult result;
    result.outcome = DrawOutcome::Cancelled;
    RunLongTask(kPictureCaption, QStringLiteral("Saving %1 ...").arg(QFileInfo(path).fileName()),
        GenerationLength(target.job.axiom, target.job.rules, target.job.iterations), true,
        [&](const ProgressCallback& progress) {
            const auto report = [&](std::uint64_t done) { return stream.good() && progress(done); };
            if (ResolveView(target, report) != DrawOutcome::Finished)
                return false;
            // A PDF document is titled with the definition file's name, as the renderer's.
            result = WriteViewPicture(stream, format, target.job,
                { .view = *target.view,
                    .progress = report,
                    .colours = target.colours,
                    .background = pictureBackground_,
                    .lineWidth = TargetLineWidth(target),
                    .anchor = &target.anchor },
                Smoothing::Antialiased, info);
            return result.outcome == DrawOutcome::Finished && result.error.empty();
        });
    if (!result.error.empty()) {
        ShowWriteError(kPictureCaption, path, result.error);
        return;
    }
    // Cancelled by the user; a failed write shows in the stream, and Commit reports it.
    if (result.outcome != DrawOutcome::Finished && stream.good())
        return;
    if (const FileResult committed = writer.Commit(); !committed.Ok()) {
        ShowWriteError(kPictureCaption, path, committed.error);
        return;
    }
    pictureDir_ = FromUtf8(DirectoryWithoutSeparator(ToUtf8(path)));
}

// The animation playing, or the growth of the definition, at the drawing area's size and the
// player's frames and rate, into a video written through a temporary file that replaces the
// target only when complete; cancelling leaves no file.
void TfRamivex::mViewSaveAnimationClick()
{
    if (!MayRun())
        return;
    std::optional<FractalJob> job = player_->Active() ? player_->Job() : explore_->readJob();
    if (!job)
        return;
    const AnimationKind kind = player_->Active() ? player_->Kind() : AnimationKind::Grow;
    const double lineWidth = player_->Active() ? player_->LineWidth() : AnimationLineWidth(*job);
    job->drawColour = player_->Active() ? job->drawColour : iDrawColor;
    job->backColour = player_->Active() ? job->backColour : iBackColor;
    // The picture's name with the video's extension: "fractal.webm" for "fractal.png".
    std::string proposed = ProposedPictureName(ToUtf8(sFractalFile));
    proposed.resize(proposed.size() - 4);
    const FileDialogRequest request { kAnimationCaption,
        pictureDir_.isEmpty() ? sFractalDir : pictureDir_, FromUtf8(proposed + ".webm"),
        kAnimationFilter, QString() };
    const std::optional<FileChoice> chosen = dialogs_.SaveFileOfType(request);
    if (!chosen)
        return;
    const VideoFormat named = VideoFormatOf(ToUtf8(chosen->path));
    const VideoFormat format = named != VideoFormat::None ? named
        : chosen->filterIndex >= 0 && chosen->filterIndex < 4
        ? kAnimationFormats[static_cast<std::size_t>(chosen->filterIndex)]
        : VideoFormat::WebM;
    const QString path = named == format
        ? chosen->path
        : chosen->path + FromUtf8("." + std::string(VideoFormatName(format)));
    if (!ConfirmOverwrite(kAnimationCaption, path))
        return;
    if (const std::string missing = VideoEncoder::Missing(format); !missing.empty()) {
        ShowWriteError(kAnimationCaption, path, missing);
        return;
    }
    AtomicFileWriter writer(NativePath(path));
    if (const FileResult opened = writer.Open(); !opened.Ok()) {
        ShowWriteError(kAnimationCaption, path, opened.error);
        return;
    }
    const int count = AnimationPlayer::FrameCount(kind, job->iterations);
    AnimationVideoResult result { DrawOutcome::Cancelled, {} };
    RunLongTask(kAnimationCaption, QStringLiteral("Saving %1 ...").arg(QFileInfo(path).fileName()),
        static_cast<std::uint64_t>(count), false, [&](const ProgressCallback& progress) {
            const Rewriting rewriting(job->axiom, job->rules, job->iterations);
            AnimationFrames frames(*job, rewriting,
                { kind, kDrawingWidth, kDrawingHeight, count, Smoothing::Antialiased, UsableCores(),
                    1, viewColours_, {}, lineWidth });
            result = WriteAnimationVideo(
                writer.Stream(), format, frames, AnimationPlayer::kFramesPerSecond, progress);
            return result.outcome == DrawOutcome::Finished && result.error.empty();
        });
    if (!result.error.empty()) {
        ShowWriteError(kAnimationCaption, path, result.error);
        return;
    }
    if (result.outcome != DrawOutcome::Finished)
        return;
    if (const FileResult committed = writer.Commit(); !committed.Ok()) {
        ShowWriteError(kAnimationCaption, path, committed.error);
        return;
    }
    pictureDir_ = FromUtf8(DirectoryWithoutSeparator(ToUtf8(path)));
}

} // namespace ramivex

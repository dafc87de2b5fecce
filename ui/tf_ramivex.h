#pragma once

#include "codec/definition_file.h"
#include "codec/file_names.h"
#include "codec/pdf_writer.h"
#include "commands/draw_job.h"
#include "engine/colour.h"
#include "engine/definition_reader.h"
#include "engine/drawing_area.h"
#include "engine/rewriting.h"
#include "engine/view_colours.h"
#include "raster/bitmap.h"

#include <QMainWindow>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QLabel;
class QMimeData;
class QMenu;
class QMenuBar;
class QPushButton;

namespace ramivex {

struct FractalDefinition;
enum class AnimationKind;
class BitmapView;
class DefinitionBox;
class DefinitionHighlighter;
class Dialogs;
class EditingDoneFilter;
class AnimationPlayer;
class ExploreController;
class FaultStatusLine;
class LiveDrawing;
class MenuItem;
class NumberBox;
class TaskProgress;

// The program's one window: the drawing area, the three number boxes, the definition box,
// the Draw and Fit buttons and the menu, with the state kept between commands and every
// command's handler. The handlers run on the GUI thread; the long part of drawing, fitting and
// saving a picture runs on a worker thread while the handler waits for it with the event
// loop running, so the window repaints and the task can be cancelled. Every dialog goes
// through the Dialogs given to the constructor.
//
// The controls and the menu items are public so that the handlers' effects can be observed from
// outside, as a test does; the state kept between commands is read through const accessors and
// set by a test only through ForTesting().
class TfRamivex final : public QMainWindow {
    Q_OBJECT

public:
    // Builds the window at its size and position and runs FormCreate. `arguments`
    // are the command-line arguments after the program's name; only the first one is used.
    TfRamivex(Dialogs& dialogs, const QStringList& arguments, QWidget* parent = nullptr);
    ~TfRamivex() override;

    // Controls.
    QLabel* StaticText1;
    BitmapView* imDraw;
    QLabel* Label1;
    QLabel* Label2;
    NumberBox* edX0;
    QLabel* Label3;
    NumberBox* edY0;
    QLabel* Label5;
    NumberBox* edD;
    QLabel* Label4;
    DefinitionBox* edFractal;
    QPushButton* btDraw;
    QPushButton* btFit;
    // Under the definition box: the fault found while typing or by Draw, with Draw While Typing.
    FaultStatusLine* lbFault;

    // Menu.
    QMenuBar* mMenu;
    QMenu* mFractal;
    MenuItem* mFractalNew;
    MenuItem* mFractalOpen;
    MenuItem* mFractalSaveAs;
    MenuItem* mFractalSavePicture;
    MenuItem* mFractalExit;
    QMenu* mOptions;
    QMenu* mOptionsAlphabet;
    MenuItem* mOptionsAlphabetSwapTurn;
    MenuItem* mOptionsAlphabetChangeMove;
    MenuItem* mOptionsAlphabetColors;
    MenuItem* mOptionsAlphabetBranches;
    MenuItem* mOptionsAlphabetLetters;
    QMenu* mOptionsDrawing;
    MenuItem* mOptionsDrawing1;
    MenuItem* mOptionsDrawing2;
    MenuItem* mOptionsDrawing3;
    MenuItem* mOptionsDrawing4;
    MenuItem* mOptionsDrawingFit;
    QMenu* mView;
    MenuItem* mViewWhole;
    MenuItem* mViewZoomIn;
    MenuItem* mViewZoomOut;
    MenuItem* mViewDesigned;
    MenuItem* mViewNearest;
    MenuItem* mViewOverview;
    MenuItem* mViewCopy;
    MenuItem* mViewGrow;
    MenuItem* mViewDrawOn;
    MenuItem* mViewSaveAnimation;
    MenuItem* mViewSamples;
    MenuItem* mViewThin;
    MenuItem* mViewWidths;
    // View > Colours and View > Background of Saved Pictures, at the end of the View menu.
    QMenu* mViewColours;
    MenuItem* mViewColoursScheme;
    MenuItem* mViewColoursPath;
    MenuItem* mViewColoursDepth;
    MenuItem* mViewPaletteViridis;
    MenuItem* mViewPaletteRainbow;
    MenuItem* mViewPaletteFade;
    QMenu* mViewCycles;
    std::array<MenuItem*, 5> mViewCyclesItems;
    QMenu* mViewBackground;
    MenuItem* mViewBackgroundScheme;
    MenuItem* mViewBackgroundColour;
    MenuItem* mViewBackgroundNone;
    MenuItem* mOptionsDrawWhileTyping;
    QMenu* mHelp;
    MenuItem* mHelpLSystems;
    MenuItem* mHelpHelp;
    MenuItem* mHelpAbout;

    // Start-up, New and Exit.
    void FormCreate();
    void FormActivate();
    void ClearFractal(Colour backColor);
    void mFractalNewClick();
    void mFractalExitClick();

    // Draw and Fit.
    void btDrawClick();
    void btFitClick();

    // Save Picture As: the drawing area as a PNG image, or the drawing as an SVG document.
    void mFractalSavePictureClick();

    // Definition files.
    void mFractalOpenClick();
    void mFractalSaveAsClick();
    void RemoveColorCodes();

    // The origin and displacement boxes.
    void edX0EditingDone();
    void edY0EditingDone();
    void edDEditingDone();

    // Options and help.
    void mOptionsAlphabetSwapTurnClick();
    void mOptionsAlphabetChangeMoveClick();
    void mOptionsAlphabetColorsClick();
    void mOptionsAlphabetBranchesClick();
    void mOptionsAlphabetLettersClick();
    void mOptionsDrawing1Click();
    void mOptionsDrawing2Click();
    void mOptionsDrawing3Click();
    void mOptionsDrawing4Click();
    void mViewWholeClick();
    void mViewZoomInClick();
    void mViewZoomOutClick();
    void mViewDesignedClick();
    void mViewNearestClick();
    void mViewOverviewClick();
    void mViewCopyClick();
    void mViewGrowClick();
    void mViewDrawOnClick();
    void mViewSaveAnimationClick();
    // The samples folder's definitions as thumbnails (SampleGallery); the one chosen opens as
    // Open opens a file.
    void mViewSamplesClick();
    void mViewThinClick();
    void mViewWidthsClick();
    void mHelpLSystemsClick();
    void mHelpHelpClick();
    void mHelpAboutClick();

    // Live editing: Draw While Typing, and Alt+Up and Alt+Down, which raise or lower the
    // iterations by `step` on their line and draw; Alt+Right and Alt+Left do the same with
    // the seed line's number.
    void mOptionsDrawWhileTypingClick();
    void StepIterations(int step);
    void StepSeed(int step);
    // Puts a stepped line in place of the line at `index` and draws; nothing without a line.
    void ReplaceStepped(qsizetype index, const std::optional<std::string>& line);

    // What the drawing area shows, for Save Picture As: the job last drawn and how far its
    // drawing got (a cancelled drawing shows part of it).
    struct ShownPicture {
        FractalJob job;
        DrawResult result;
    };

    // The state kept between commands; only the handlers change it.
    const QString& FractalDir() const { return sFractalDir; }

    const QString& FractalFile() const { return sFractalFile; }

    bool OpenOnActivate() const { return bOpenOnActivate; }

    Colour DrawColor() const { return iDrawColor; }

    Colour BackColor() const { return iBackColor; }

    const std::optional<Bitmap>& DrawBitmap() const { return bmDraw; }

    // Empty while the area is blank.
    const std::optional<ShownPicture>& DrawnPicture() const { return drawnPicture_; }

    const QString& PictureDir() const { return pictureDir_; }

    const QString& DataDir() const { return dataDir_; }

    int ProgressDelayMs() const { return progressDelayMs_; }

    // The explorer behind the View menu, and the drawing that follows the typing.
    ExploreController* Explorer() const { return explore_; }

    AnimationPlayer* Player() const { return player_; }

    LiveDrawing* Live() const { return liveDrawing_; }

    // The state a test sets before it drives the window, as a file dialog, an installed
    // program or a slow or failing task would have left it; the program never uses it.
    struct TestingAccess {
        QString& sFractalFile;
        QString& sFractalDir;
        QString& dataDir;
        int& progressDelayMs;
        std::function<void()>& beforeTaskWork;
    };

    TestingAccess ForTesting()
    {
        return { sFractalFile, sFractalDir, dataDir_, progressDelayMs_, beforeTaskWork_ };
    }

    // The size of the client area below the menu bar, and the drawing area's bounds in it, in
    // layout pixels (ui/layout_pixels.h). The drawing bitmap has the drawing area's size.
    static constexpr int kClientWidth = 1600;
    static constexpr int kClientHeight = 713;
    static constexpr QRect kDrawingArea { 10, 56, kDrawingWidth, kDrawingHeight };

protected:
    bool event(QEvent* event) override;
    // A .rvl file dropped anywhere on the window is opened as Open opens it; other drops of
    // local files are refused, also on the definition box. Drops that carry no local file
    // are the definition box's to take as text, and refused elsewhere. While a long task
    // runs, every drop is refused.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closing the window during a drawing cancels it; the window closes as it ends.
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    void CreateMenu();
    // The View menu, after Options, and the explorer it drives.
    void CreateExplore();
    // View > Colours and View > Background of Saved Pictures (tf_ramivex_colours.cpp).
    void CreateColourMenus();
    void ChooseLineColours(LineColours by);
    void ChoosePalette(PaletteName palette);
    void ChooseCycles(std::uint32_t cycles);
    void ChooseBackground(ViewBackground::Kind kind);
    void CheckColourItems();
    // The renderer's options for the colours and background chosen, empty at their start.
    std::string ColourArguments() const;
    ViewColours viewColours_;
    ViewBackground pictureBackground_;
    // The View items and Save Picture As as exploring starts or ends.
    void ExploreStateChanged();
    // Save Picture As while exploring: the view asked for last, as a PNG image of the drawing
    // area's size (1000 x 650) at every screen scale, or an SVG or PDF document of it.
    void SaveExplorePicture();
    void CreateLiveEditing();

    // Reads a definition file into the definition box and keeps its encoding. A failure, or
    // bytes that are not valid in the file's encoding, are reported in one dialog naming the
    // file. False when the file could not be read; the box is then left as it was.
    bool LoadFractalFile(const QString& path);

    // Opens `path` as Open does once its dialog has given it: the file becomes sFractalFile,
    // its definition replaces the box (without colour codes when they are off), and its folder
    // becomes the dialogs' folder.
    void OpenChosenFile(const QString& path);

    // After a definition file was loaded: when its axiom or rules hold "[" or "]" while
    // branches are off, or letters, "|" or a steps or moves line while all letters are off,
    // one question whether to turn what it needs on. The text stays as it is.
    void OfferAlphabetSwitches();

    // The five switches of Options > Alphabet.
    AlphabetOptions Alphabet() const;

    // The width of the first line of an animation of `job`: its width where the views draw
    // the widths, 0 for thin lines.
    double AnimationLineWidth(const FractalJob& job) const;
    // Plays the definition read as Whole Drawing reads it, as Grow or Draw On.
    void PlayAnimation(AnimationKind kind);

    // Where Save As starts: sFractalDir, unless that is a folder the user cannot write to or
    // lies in the installed data folder (the installed samples), where a save would fail or
    // change the installed program; then the user's home folder.
    QString SaveDialogFolder() const;

    // The .rvl file a drag carries: exactly one local file whose extension is ".rvl". Empty
    // for anything else, and while a long task runs.
    QString DroppedDefinitionFile(const QMimeData* dragged) const;

    // Writes the definition box to `path`, through a temporary file that replaces the
    // target only when complete. A failure is reported in one dialog naming the file.
    bool SaveFractalFile(const QString& path);

    // Replaces every line of the definition box for which `rewrite` gives a new text.
    void RewriteLines(
        const std::function<std::optional<std::string>(std::string_view line)>& rewrite);

    // Checks the scheme item `index` of Options > Drawing (0 to 3, in menu order), unchecks
    // the others, and takes that scheme's colours.
    void ChooseScheme(std::size_t index);
    void OpenHelpPage(const QString& name);
    void ShowError(const QString& caption, const QString& text);

    // Asks whether to replace the file at `path` when one is there; true when there is none
    // or the user answers Yes.
    bool ConfirmOverwrite(const QString& caption, const QString& path);

    // The one dialog for a file that could not be written, naming it and `reason`.
    void ShowWriteError(const QString& caption, const QString& path, const std::string& reason);

    // False while a long task is open: then no command runs, for the definition, the boxes,
    // the drawing and the files must not change under the task. The window takes no input
    // meanwhile (RunLongTask), so the user reaches no command but closing the window, which
    // cancels the task and closes the window as it ends; but a timer, a queued signal or a
    // caller of a handler still reaches them, so Draw, Fit, Save Picture As, the View menu
    // (and the drawing the explorer starts from), Alt+Up and Alt+Down, drops and live redraws
    // ask here first.
    bool MayRun() const { return activeTask_ == nullptr; }

    // Runs `work` on a worker thread and returns when it has ended. Meanwhile the event loop
    // runs: the window repaints but takes no input, and once the work has taken
    // progressDelayMs_ a progress dialog with `caption` shows `action` and the symbols done of
    // `total` (per walk when `walks` is set). `work` gets the callback to hand to the engine,
    // which turns false once the user cancels or the window closes, and returns false when
    // it stopped early. Returns what `work` returned. An exception from it, or a worker thread
    // that cannot be started, is reported in one error dialog with `caption` and gives false,
    // as a cancelled task does: the user keeps the window and the unsaved definition.
    bool RunLongTask(const QString& caption, const QString& action, std::uint64_t total, bool walks,
        const std::function<bool(const ProgressCallback& progress)>& work);

    // Reads the definition box with the alphabet options of the menu. When the box holds no
    // definition the focus goes to it.
    FractalDefinition ReadBoxDefinition();

    // Draws `job` on the worker and shows the picture: all of it, or what was drawn until the
    // user cancelled.
    void DrawAndShow(const FractalJob& job, const Rewriting& rewriting);

    // Shows `canvas`, on which `job` was drawn as far as `result` says, in the drawing area.
    void ShowDrawing(const FractalJob& job, Bitmap&& canvas, const DrawResult& result);

    // With Draw While Typing: shows `error` under the definition box and marks its line, or
    // clears both when it is no error. Without, nothing.
    void ShowLiveFault(const DefinitionError& error);

    // The picture files; false after a failure, which is reported in one dialog.
    bool WritePicturePng(const QString& path);
    // What a saved picture says about itself: the PDF title, and the definition of the box with
    // the view line of `view` where it is a view (else the start point of `designed`) and the
    // options, so that Ramivex opens it again.
    PdfDocumentInfo PictureInfo(
        const std::optional<DefinitionView>& view, const FractalJob& designed);
    bool WritePictureDocument(const QString& path, PictureFormat type);

    // Window state.
    QString sFractalDir; // where the file dialogs start
    QString sFractalFile; // the current definition file; empty for a new definition
    bool bOpenOnActivate = false; // a command-line file waits to be loaded
    Colour iDrawColor = kBlack;
    Colour iBackColor = kBlack; // equal to iDrawColor in colour mode
    std::optional<Bitmap> bmDraw; // the blank bitmap the drawing area's picture was copied from
    // The encoding definition files are written in: that of the last opened file with a
    // byte-order mark, until a file without one is opened.
    TextEncoding fractalEncoding_ = TextEncoding::Utf8;

    std::optional<ShownPicture> drawnPicture_; // empty while the area is blank
    QString pictureDir_; // where the picture dialog starts; at first where the file dialogs do
    // The installed samples and help pages, used when the current folder has none.
    QString dataDir_;
    // How long a drawing, fit or picture save runs before its progress dialog opens; with 0
    // the dialog opens before the work starts.
    int progressDelayMs_ = 300;
    // Runs on the worker thread before the work of every long task; empty in the program. A
    // test sets it to make the work fail as a lack of memory would.
    std::function<void()> beforeTaskWork_;
    // Exploring the drawing with zoom and pan over the drawing area (the View menu).
    ExploreController* explore_;
    // Playing the growth or the draw-on of the definition in the drawing area (the View menu).
    AnimationPlayer* player_ = nullptr;
    // Redraws as the definition and the boxes are edited, while Draw While Typing is checked.
    LiveDrawing* liveDrawing_;

    Dialogs& dialogs_;
    TaskProgress* activeTask_ = nullptr; // the long task running, if any
    QStringList arguments_;
    QWidget* client_;
    EditingDoneFilter* edX0Done_;
    EditingDoneFilter* edY0Done_;
    EditingDoneFilter* edDDone_;
    DefinitionHighlighter* highlighter_;
};

} // namespace ramivex

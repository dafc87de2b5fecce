// View > Colours: how explore views colour their lines (by the scheme, along the path, by
// branch depth) and with which palette; View > Background of Saved Pictures: what Save
// Picture As draws a view on (the scheme's background, a chosen colour, or none).

#include "ui/dialogs.h"
#include "ui/explore_controller.h"
#include "ui/menu_item.h"
#include "ui/tf_ramivex.h"
#include "ui/ui_text.h"

#include <QMenu>

#include <cstdio>

namespace ramivex {

namespace {

constexpr std::array<std::uint32_t, 5> kCycles { 1, 2, 3, 5, 10 };

std::string HexColour(Colour colour)
{
    char text[8];
    std::snprintf(
        text, sizeof text, "#%02x%02x%02x", RedOf(colour), GreenOf(colour), BlueOf(colour));
    return text;
}

} // namespace

void TfRamivex::CreateColourMenus()
{
    const auto item
        = [](QMenu* menu, const char* name, const QString& caption, std::function<void()> handler) {
              auto* menuItem = new MenuItem(QString::fromLatin1(name), caption, menu);
              menuItem->OnClick(std::move(handler));
              menu->addAction(menuItem);
              return menuItem;
          };
    const auto submenu = [this](QMenu* parent, const char* name, const QString& caption) {
        auto* menu = new QMenu(caption, parent);
        menu->setObjectName(QString::fromLatin1(name));
        menu->menuAction()->setObjectName(QString::fromLatin1(name));
        parent->addMenu(menu);
        return menu;
    };
    mViewColours = submenu(mView, "mViewColours", QStringLiteral("Colours"));
    mViewColoursScheme = item(mViewColours, "mViewColoursScheme", QStringLiteral("From the Scheme"),
        [this] { ChooseLineColours(LineColours::Scheme); });
    mViewColoursPath = item(mViewColours, "mViewColoursPath", QStringLiteral("Along the Path"),
        [this] { ChooseLineColours(LineColours::Path); });
    mViewColoursDepth = item(mViewColours, "mViewColoursDepth", QStringLiteral("By Branch Depth"),
        [this] { ChooseLineColours(LineColours::Depth); });
    mViewPaletteViridis = item(mViewColours, "mViewPaletteViridis", QStringLiteral("Viridis"),
        [this] { ChoosePalette(PaletteName::Viridis); });
    mViewPaletteRainbow = item(mViewColours, "mViewPaletteRainbow", QStringLiteral("Rainbow"),
        [this] { ChoosePalette(PaletteName::Rainbow); });
    mViewPaletteFade = item(mViewColours, "mViewPaletteFade",
        QStringLiteral("Fade to a Colour ..."), [this] { ChoosePalette(PaletteName::Fade); });
    mViewCycles = submenu(mViewColours, "mViewCycles", QStringLiteral("Cycles"));
    for (std::size_t i = 0; i < kCycles.size(); ++i) {
        const std::string name = "mViewCycles" + std::to_string(kCycles[i]);
        mViewCyclesItems[i] = item(mViewCycles, name.c_str(), QString::number(kCycles[i]),
            [this, cycles = kCycles[i]] { ChooseCycles(cycles); });
    }
    mViewBackground
        = submenu(mView, "mViewBackground", QStringLiteral("Background of Saved Pictures"));
    mViewBackgroundScheme
        = item(mViewBackground, "mViewBackgroundScheme", QStringLiteral("From the Scheme"),
            [this] { ChooseBackground(ViewBackground::Kind::Scheme); });
    mViewBackgroundColour = item(mViewBackground, "mViewBackgroundColour",
        QStringLiteral("A Colour ..."), [this] { ChooseBackground(ViewBackground::Kind::Chosen); });
    mViewBackgroundNone
        = item(mViewBackground, "mViewBackgroundNone", QStringLiteral("None (Transparent)"),
            [this] { ChooseBackground(ViewBackground::Kind::None); });
    CheckColourItems();
}

void TfRamivex::ChooseLineColours(LineColours by)
{
    viewColours_.by = by;
    CheckColourItems();
    explore_->Recolour();
}

void TfRamivex::ChoosePalette(PaletteName palette)
{
    if (palette == PaletteName::Fade) {
        const std::optional<Colour> to
            = dialogs_.ChooseColour(QStringLiteral("Fade to a Colour"), viewColours_.fadeTo);
        if (!to) {
            CheckColourItems();
            return;
        }
        viewColours_.fadeTo = *to;
    }
    viewColours_.palette = palette;
    CheckColourItems();
    explore_->Recolour();
}

void TfRamivex::ChooseCycles(std::uint32_t cycles)
{
    viewColours_.cycles = cycles;
    CheckColourItems();
    explore_->Recolour();
}

void TfRamivex::ChooseBackground(ViewBackground::Kind kind)
{
    if (kind == ViewBackground::Kind::Chosen) {
        const std::optional<Colour> colour = dialogs_.ChooseColour(
            QStringLiteral("Background of Saved Pictures"), pictureBackground_.colour);
        if (!colour) {
            CheckColourItems();
            return;
        }
        pictureBackground_.colour = *colour;
    }
    pictureBackground_.kind = kind;
    CheckColourItems();
}

void TfRamivex::CheckColourItems()
{
    mViewColoursScheme->SetChecked(viewColours_.by == LineColours::Scheme);
    mViewColoursPath->SetChecked(viewColours_.by == LineColours::Path);
    mViewColoursDepth->SetChecked(viewColours_.by == LineColours::Depth);
    mViewPaletteViridis->SetChecked(viewColours_.palette == PaletteName::Viridis);
    mViewPaletteRainbow->SetChecked(viewColours_.palette == PaletteName::Rainbow);
    mViewPaletteFade->SetChecked(viewColours_.palette == PaletteName::Fade);
    for (std::size_t i = 0; i < kCycles.size(); ++i)
        mViewCyclesItems[i]->SetChecked(viewColours_.cycles == kCycles[i]);
    mViewBackgroundScheme->SetChecked(pictureBackground_.kind == ViewBackground::Kind::Scheme);
    mViewBackgroundColour->SetChecked(pictureBackground_.kind == ViewBackground::Kind::Chosen);
    mViewBackgroundNone->SetChecked(pictureBackground_.kind == ViewBackground::Kind::None);
}

std::string TfRamivex::ColourArguments() const
{
    std::string arguments;
    if (viewColours_.by != LineColours::Scheme) {
        arguments += viewColours_.by == LineColours::Path ? " --colours path" : " --colours depth";
        if (viewColours_.palette != PaletteName::Viridis || viewColours_.cycles != 1) {
            std::string palette(PaletteText(viewColours_.palette));
            if (viewColours_.palette == PaletteName::Fade)
                palette += ':' + HexColour(viewColours_.fadeTo);
            if (viewColours_.cycles != 1)
                palette += ':' + std::to_string(viewColours_.cycles);
            arguments += " --palette " + palette;
        }
    }
    // A word that starts with "#" is a comment in a shell: that colour goes in quotes.
    if (pictureBackground_.kind == ViewBackground::Kind::Chosen)
        arguments += " --background '" + HexColour(pictureBackground_.colour) + "'";
    else if (pictureBackground_.kind == ViewBackground::Kind::None)
        arguments += " --background none";
    return arguments;
}

} // namespace ramivex

// The origin and displacement boxes: leaving one writes its value into the definition text.

#include "commands/definition_text_edits.h"
#include "ui/definition_box.h"
#include "ui/number_box.h"
#include "ui/tf_ramivex.h"
#include "ui/ui_text.h"

namespace ramivex {

void TfRamivex::RewriteLines(
    const std::function<std::optional<std::string>(std::string_view line)>& rewrite)
{
    const QStringList lines = edFractal->Lines();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const std::optional<std::string> rewritten = rewrite(ToUtf8(lines[i])))
            edFractal->ReplaceLine(i, FromUtf8(*rewritten));
    }
}

void TfRamivex::edX0EditingDone()
{
    if (edFractal->IsEmpty() || edX0->Text().isEmpty())
        return;
    const std::string x = ToUtf8(edX0->Text());
    RewriteLines([&x](std::string_view line) { return RewriteOriginX(line, x); });
}

void TfRamivex::edY0EditingDone()
{
    if (edFractal->IsEmpty() || edY0->Text().isEmpty())
        return;
    const std::string y = ToUtf8(edY0->Text());
    RewriteLines([&y](std::string_view line) { return RewriteOriginY(line, y); });
}

void TfRamivex::edDEditingDone()
{
    if (edFractal->IsEmpty() || edD->Text().isEmpty())
        return;
    const std::string displacement = ToUtf8(edD->Text());
    RewriteLines(
        [&displacement](std::string_view line) { return RewriteDisplacement(line, displacement); });
}

} // namespace ramivex

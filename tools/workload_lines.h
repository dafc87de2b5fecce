#pragma once

// The timing probes' workloads: a definition file read as Open reads it, with its iterations
// line set to the workload's count.

#include "codec/definition_file.h"
#include "codec/file_access.h"
#include "ui/ui_text.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

namespace ramivex {

// The lines of `file` with every iterations line replaced by `iterations`; nothing when the
// file cannot be read.
inline std::optional<QStringList> WorkloadLines(const QString& file, int iterations)
{
    std::string bytes;
    if (!ReadFileBytes(file.toStdString(), bytes).Ok())
        return std::nullopt;
    QStringList lines;
    for (const std::string& line : DecodeDefinitionFile(bytes).lines)
        lines.append(FromUtf8(line));
    static const QRegularExpression kIterations(QStringLiteral("^\\s*iterations\\s*=.*$"));
    lines.replaceInStrings(kIterations, QStringLiteral("iterations = %1").arg(iterations));
    return lines;
}

} // namespace ramivex

#include "ui/data_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ramivex {

QString InstalledDataFolder()
{
    // Set by the build, "../share/ramivex" for the usual layout.
    return QDir::cleanPath(
        QCoreApplication::applicationDirPath() + u'/' + QStringLiteral(RAMIVEX_DATA_FROM_BIN));
}

QString DataPath(const QString& name, const QString& currentFolder, const QString& installedFolder)
{
    const QString current = QDir(currentFolder).absoluteFilePath(name);
    if (QFileInfo::exists(current) || installedFolder.isEmpty())
        return current;
    const QString installed = QDir(installedFolder).absoluteFilePath(name);
    return QFileInfo::exists(installed) ? installed : current;
}

QIcon InstalledIcon(const QString& dataFolder)
{
    QIcon icon;
    // Cleaned first: the data folder itself need not exist (the build tree has only icons).
    const QDir hicolor(
        QDir::cleanPath(QDir(dataFolder).absoluteFilePath(QStringLiteral("../icons/hicolor"))));
    for (const QString& sizeFolder : hicolor.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString path
            = hicolor.absoluteFilePath(sizeFolder + QStringLiteral("/apps/ramivex.png"));
        if (QFileInfo::exists(path))
            icon.addFile(path);
    }
    return icon;
}

} // namespace ramivex

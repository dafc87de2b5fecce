#pragma once

#include <QIcon>
#include <QString>

namespace ramivex {

// The folder the samples and help pages are installed in: the program's own folder followed
// by the path from the installed programs' folder to the installed data folder, as the build
// was configured. The folder need not exist (a program run from its build folder has none).
QString InstalledDataFolder();

// Where the program finds `name`, a file or folder of its data (the samples folder, a help
// page): in `currentFolder` where it exists there, as the program has always looked for it;
// otherwise in `installedFolder` where it exists there; otherwise in `currentFolder` again,
// so that a missing page or folder is named where the program looked first. An absolute path
// with "/" separators.
QString DataPath(const QString& name, const QString& currentFolder, const QString& installedFolder);

// The program's icon as installed beside `dataFolder` (share/ramivex): every PNG size of it
// in share/icons/hicolor/*/apps/ramivex.png. Empty where there is none, as for a program
// run from its build folder.
QIcon InstalledIcon(const QString& dataFolder);

} // namespace ramivex

// The window program: one main window and the event loop.

#include "cli/window_arguments.h"
#include "ui/qt_dialogs.h"
#include "ui/tf_ramivex.h"

#include <QApplication>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char* argv[])
{
    // Numbers in definitions use the decimal separator of the user's locale.
    std::setlocale(LC_ALL, "");
    // A save beyond the file size limit must fail and be reported like a full disk, not end
    // the program with the user's work in it.
    std::signal(SIGXFSZ, SIG_IGN);
    // Answered before Qt starts, so without a window and without a display.
    if (const auto status = ramivex::AnswerWindowQuery(
            std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr))
        return *status;
    const std::vector<std::string> qtArguments(argv + 1, argv + argc);
    if (!ramivex::HasDisplay(
            qtArguments, [](const char* name) -> const char* { return std::getenv(name); })) {
        std::cerr << ramivex::kNoDisplayMessage;
        return ramivex::kExitNoDisplay;
    }
    QApplication application(argc, argv);

    ramivex::QtDialogs dialogs;
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    ramivex::TfRamivex fRamivex(dialogs, arguments);
    dialogs.SetParent(&fRamivex);
    fRamivex.show();
    fRamivex.activateWindow();
    return QApplication::exec();
}

#include "app/StartUp.h"

#include "app/MainWindow.h"
#include "app/Vantrell.h"
#include "batch/BatchLinks.h"
#include "core/FileTypes1.h"
#include "core/GlobalProperties.h"
#include "editors/EditorLinks.h"
#include "engine/encoderEngine.h"
#include "imaging/Image.h"
#include "preview/PreviewLinks.h"
#include "updater/CheckUpdate.h"

namespace StartUp {

void _ApplicationAddMenuHandlers() {
    Vantrell* app = App();
    if (!app) return;
    app->AddMenuHandler(QStringLiteral("Preferences"), [app] { return app->_Preferences_Action(); });
    app->AddMenuHandler(QStringLiteral("About"), [app] { return app->_About_Action(); });
    app->AddMenuHandler(QStringLiteral("FileCheckUpDate"), [app] { return app->_FileCheckUpDate_Action(); });
    app->AddMenuHandler(QStringLiteral("HelpVisitDravellewebsite"),
                        [app] { return app->_HelpVisitDravellewebsite_Action(); });
}

int _Main(int argc, char** argv) {
    // The image libraries are set up once, before any window or worker thread can use them.
    imaging::ensureVips();
    FileTypes1::_Initialize();
    Vantrell app(argc, argv);
    _ApplicationAddMenuHandlers();
    updater::installCheckUpdate();
    if (!app.Event_Open()) return 0;
    batch::installLinks();
    editors::installLinks();
    preview::installLinks();
    MainWindow::instance();
    const int code = app.exec();
    // A stopped batch may still be finishing its files when the window closes: its thread ends
    // before the application and the program's statics it uses are torn down.
    encoderEngine::endBatch();
    return code;
}

} // namespace StartUp

#include "AppMain.h"
#include "AppPaths.h"
#include "DiagnosticLog.h"
#include "InitLanguage.h"
#include "MyApplication.h"
#include "TreeLock.h"
#include "UiFont.h"
#include "WidgetMap.h"

int main(int argc, char **argv)
{
    UiFont::MatchFontsInEnglish();
    SendDiagnosticsToLog();
    CInitLanguage *language = CInitLanguage::Instance();
    language->Init(CAppPaths::AppDir());
    language->SetCurInterfaceSolution(CAppPaths::GlobalConfigFile());
    // Made before the application object, so that the tree is given back
    // only once the guard has stopped listening: a restart that takes the
    // tree then listens under the guard's name without the ending instance
    // removing it.
    CTreeLock treeLock(QStringLiteral("watchdesk"));
    CMyApplication app(argc, argv);
    if (app.HandedOver())
        return CMyApplication::kHandedOverExitCode;
    CWidgetMap::StartIfAsked();
    return RunApplication(app, &treeLock);
}

#include "AppMain.h"
#include "AppPaths.h"
#include "DiagnosticLog.h"
#include "InitLanguage.h"
#include "MyApplication.h"
#include "WidgetMap.h"

int main(int argc, char **argv)
{
    SendDiagnosticsToLog();
    CInitLanguage *language = CInitLanguage::Instance();
    language->Init(CAppPaths::AppDir());
    language->SetCurInterfaceSolution(CAppPaths::GlobalConfigFile());
    CMyApplication app(argc, argv);
    if (app.HandedOver())
        return CMyApplication::kHandedOverExitCode;
    CWidgetMap::StartIfAsked();
    return RunApplication(app);
}

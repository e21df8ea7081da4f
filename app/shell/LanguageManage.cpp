#include "LanguageManage.h"

#include "LazyInstance.h"
#include "UiFont.h"

#include <QApplication>

namespace {
CLazyInstance<CLanguageManage> g_languageManage;
} // namespace

CLanguageManage *CLanguageManage::Instance()
{
    return g_languageManage.Get([] { return new CLanguageManage(QCoreApplication::instance()); });
}

CLanguageManage::CLanguageManage(QObject *parent)
    : QObject(parent)
{
}

void CLanguageManage::translationUI(LanguageType type)
{
    if (type != LANGUAGE_CHINESE)
        qApp->setStyleSheet(
            QStringLiteral("QWidget{font-family:%1;font-size:12;}").arg(QLatin1String(UiFont::kLatinFamily)));
    else
        qApp->setStyleSheet(QStringLiteral("QWidget{font-family:%1;font-size:12;}QWidget#checked{font:bold }")
                                .arg(QLatin1String(UiFont::kChineseFamily)));
    emit translation(type);
}

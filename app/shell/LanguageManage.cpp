#include "LanguageManage.h"

#include <QApplication>

CLanguageManage::CLanguageManage(QObject *parent)
    : QObject(parent)
{
}

void CLanguageManage::translationUI(LanguageType type)
{
    if (type != LANGUAGE_CHINESE)
        qApp->setStyleSheet(QStringLiteral("QWidget{font-family:arial;font-size:12;}"));
    else
        qApp->setStyleSheet(QStringLiteral("QWidget{font-family:Microsoft YaHei;font-size:12;}"
                                           "QWidget#checked{font:bold }"));
    emit translation(type);
}

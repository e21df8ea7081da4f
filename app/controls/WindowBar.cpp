#include "WindowBar.h"

#include "AppPaths.h"
#include "GlobalAppData.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

namespace {

// The title's distance from the logo.
constexpr int kWindowBarTitleIndent = 4;
// The bar's height when the skin has no logo.
constexpr int kWindowBarHeight = 40;

} // namespace

QLabel *WindowBar::Dress(QWidget *logo, QWidget *bar, const QString &title)
{
    const QString picture = CAppPaths::ResourcesDir() + QStringLiteral("/NVRLogoText.png");
    const QPixmap shown(picture);
    const int height = shown.isNull() ? kWindowBarHeight : shown.height();
    if (!shown.isNull())
        logo->setFixedSize(shown.size());
    logo->setStyleSheet(
        QStringLiteral("QWidget{background-image:url(%1);background-repeat:no-repeat;}").arg(picture));
    bar->setFixedHeight(height);
    CGlobalAppData *app = CGlobalAppData::Instance();
    bar->setStyleSheet(QStringLiteral("QWidget#%1{background-image:url(%2);}")
                           .arg(bar->objectName(),
                                app->GetIconPath(QStringLiteral("titleBack"), QStringLiteral("MainWnd"))));

    auto *label = bar->findChild<QLabel *>(QStringLiteral("TitleTextLabel"), Qt::FindDirectChildrenOnly);
    if (!label) {
        label = new QLabel(bar);
        label->setObjectName(QStringLiteral("TitleTextLabel"));
        auto *row = new QHBoxLayout(bar);
        row->setContentsMargins(kWindowBarTitleIndent, 0, 0, 0);
        row->addWidget(label);
        row->addStretch();
    }
    label->setStyleSheet(QStringLiteral("QLabel#TitleTextLabel{color:%1;font-size:15px;font-weight:bold;}")
                             .arg(app->Skin().mainColorText));
    label->setText(title);
    return label;
}

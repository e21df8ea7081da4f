// Under OEM type 2 the login dialog and the live page's "more" tools give
// their picture buttons a face through a style sheet that selects the button
// by its class name ("CPictureButton{...}"), not through the skin's picture
// lists: the face shows only while the selector matches the button's class.

#include "AppPaths.h"
#include "GlobalAppData.h"
#include "LoginDialog.h"
#include "PictureButton.h"
#include "SkinFiles.h"
#include "ToolsMoreWidget.h"
#include "UiHarness.h"

#include <QImage>
#include <QSettings>
#include <gtest/gtest.h>

#include <string>

namespace {

const QColor kLoginFace(200, 30, 60);
const QColor kOffFace(30, 160, 70);
const QColor kOnFace(40, 60, 210);

// The colour in the button's top-left corner, clear of its text, as #rrggbb.
std::string Face(CPictureButton *button)
{
    const QImage shot = button->grab().toImage();
    return shot.isNull() ? std::string() : shot.pixelColor(3, 3).name().toStdString();
}

} // namespace

TEST(OemButtonFaces, PictureButtonsTakeTheFaceTheirStyleSheetSelectsByClass)
{
    ASSERT_TRUE(ui::OwnCopyOfTree());
    {
        QSettings config(CAppPaths::GlobalConfigFile(), QSettings::IniFormat);
        config.setValue(QStringLiteral("UIStyle/OEMType"), QStringLiteral("OEM_Tarvo"));
    }
    ui::ReloadSkin();
    CGlobalAppData *app = CGlobalAppData::Instance();
    ASSERT_EQ(app->GetOEMType(), CGlobalAppData::OEM_TARVO);
    ASSERT_TRUE(WriteSkinPicture(CAppPaths::ResourcesDir() + QStringLiteral("/buttons/Tarvo_login.png"), kLoginFace,
                                 QSize(81, 31)));
    ASSERT_TRUE(WriteSkinPicture(app->GetIconPath(QStringLiteral("off"), QStringLiteral("MainWnd")), kOffFace,
                                 QSize(97, 27)));
    ASSERT_TRUE(WriteSkinPicture(app->GetIconPath(QStringLiteral("on"), QStringLiteral("MainWnd")), kOnFace,
                                 QSize(97, 27)));

    LoginDialog login;
    CToolsMoreWidget more;
    const struct
    {
        const char *button;
        QWidget *page;
        bool checked;
        QColor face;
    } rows[] = {
        {"m_OKBtn", &login, false, kLoginFace},
        {"m_CancelBtn", &login, false, kLoginFace},
        {"m_btnStoragePlan", &more, false, kOffFace},
        {"m_btnStoragePlan", &more, true, kOnFace}, // the ":checked" rule of the same selector
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.button);
        auto *button = ui::Find<CPictureButton>(r.page, QString::fromLatin1(r.button));
        ASSERT_NE(button, nullptr);
        button->setChecked(r.checked);
        EXPECT_EQ(Face(button), r.face.name().toStdString()) << "checked " << r.checked;
    }
}

// tvwallshot: writes <folder>/tvwall.png, the TV-wall page with three
// monitors (one decoder on four screens, one on a single screen, one monitor
// without a decoder), and checks it is not one colour. Exit code 0 when the
// picture is good. Run it on a real screen server (the tvwall_shot target
// uses a 1920x1080 virtual one).
#include "AppPaths.h"
#include "AppStyle.h"
#include "DataCenter.h"
#include "FixedText.h"
#include "GridPanel.h"
#include "GridPanelItem.h"
#include "LanguageManage.h"
#include "ShellStage.h"
#include "TVWall.h"
#include "TVWallPage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QWindow>

#include <iostream>

namespace {

bool WaitWallExposed(QWidget &widget)
{
    QElapsedTimer waited;
    waited.start();
    while (!(widget.windowHandle() && widget.windowHandle()->isExposed()) && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return widget.windowHandle() && widget.windowHandle()->isExposed();
}

bool IsOneColour(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRgb first = rgb.pixel(0, 0);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if (rgb.pixel(x, y) != first)
                return false;
    return true;
}

void StoreShotDecoder(int64_t id, const char *name, int division)
{
    _DEVICE_INFO info;
    info.id = id;
    info.groupId = 1;
    FixedText::Copy(info.name, name);
    FixedText::Copy(info.address, "127.0.0.1");
    info.port = 6036;
    info.devType = 4;
    CDataCenter::Instance()->StoreLoadedDevice(info);
    CDataCenter::Instance()->SetDevStatus(id, DEV_STATUS_ONLINE);
    CDataCenter::Instance()->SetDisplaySplit(id, division);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString staged = QDir(CAppPaths::AppDir()).absoluteFilePath(QStringLiteral(".."));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : staged + QStringLiteral("/business");
    if (!QDir().mkpath(out)) {
        std::cerr << "tvwallshot: cannot make " << out.toStdString() << '\n';
        return 1;
    }
    CShellStage stage(staged);
    if (!stage.IsValid()) {
        std::cerr << "tvwallshot: cannot stage a tree from " << staged.toStdString() << '\n';
        return 1;
    }
    new CLanguageManage(&app);
    AppStyle::Apply(app);

    StoreShotDecoder(20, "dec1", 4);
    StoreShotDecoder(21, "dec2", 1);
    CTVWallPage page;
    page.resize(1000, 760);
    CGridPanel *grid = page.wall()->grid();
    const struct
    {
        QRect rect;
        int decoder;
    } monitors[] = {
        {QRect(40, 40, 321, 241), 20},
        {QRect(380, 40, 241, 241), 21},
        {QRect(40, 320, 241, 181), 0},
    };
    for (const auto &m : monitors) {
        grid->setPendingRect(m.rect);
        CGridPanelItem *item = grid->createItem(false);
        if (!item) {
            std::cerr << "tvwallshot: a monitor was not created\n";
            return 1;
        }
        item->setcurrentDevID(m.decoder);
        item->setScreenNum(CDataCenter::Instance()->GetDisplaySplit(m.decoder));
    }
    grid->setPendingRect(QRect());
    page.show();
    if (!WaitWallExposed(page))
        return 1;
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);

    const QImage picture = page.grab().toImage();
    const QString path = out + QStringLiteral("/tvwall.png");
    bool good = !picture.isNull() && !IsOneColour(picture);
    if (!good)
        std::cerr << "tvwallshot: " << path.toStdString() << " is blank\n";
    if (!picture.save(path)) {
        std::cerr << "tvwallshot: cannot write " << path.toStdString() << '\n';
        good = false;
    }
    std::cout << "tvwallshot: " << (good ? "wrote " : "failed ") << path.toStdString() << '\n';
    return good ? 0 : 1;
}

/*
 * Runs a window's top bar on a generated form with a logo, a drag bar and a button area. Clicks
 * are only relayed as signals; the owning window then calls Maximise or Minimise, which act on the
 * top-level window around the bar. An event filter on the drag bar keeps the button area at its
 * right end. AddMenuButton must come before DressButtons for the menu button to get its picture.
 */
#include "WindowBar.h"

#include "AppPaths.h"
#include "GlobalAppData.h"
#include "PictureButton.h"
#include "ui_WindowBar.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

namespace {

// The title's distance from the logo.
constexpr int kWindowBarTitleIndent = 4;
// The bar's height when the skin has no logo.
constexpr int kWindowBarHeight = 40;

} // namespace

CWindowBar::CWindowBar(QWidget *parent) : QWidget(parent), m_ui(std::make_unique<Ui_CWindowBar>())
{
    m_ui->setupUi(this);
    m_ui->m_topWidget->installEventFilter(this);
    connect(m_ui->Minibtn, &QToolButton::clicked, this, &CWindowBar::sig_minimise);
    // The signal carries the button's checked state on to the window.
    connect(m_ui->maxBtn, &QToolButton::clicked, this, &CWindowBar::sig_maximise);
    connect(m_ui->closeBtn, &QToolButton::clicked, this, &CWindowBar::sig_close);
}

// Defined here, where Ui_CWindowBar is complete, as the unique_ptr needs for deleting it.
CWindowBar::~CWindowBar() = default;

CPictureButton *CWindowBar::AddMenuButton()
{
    // A second call must end here, since the stretch is already gone and its pointer null.
    if (m_menu)
        return m_menu;
    // No stretch before the buttons: the four spread over their area.
    delete m_ui->m_sysbtnLayout->takeAt(m_ui->m_sysbtnLayout->indexOf(m_ui->buttonStretch));
    // takeAt hands the layout item to its caller, so it was deleted above and the pointer must not
    // be left dangling.
    m_ui->buttonStretch = nullptr;
    // The form makes the key menu first of the buttons, so that it comes first
    // in the window's focus chain: a button made now would join the chain's
    // end, after every widget made before it.
    m_menu = m_ui->m_KeyMenu;
    m_menu->show();
    return m_menu;
}

QLabel *CWindowBar::ShowTitle(const QString &title)
{
    QWidget *logo = m_ui->TextLogoWidget;
    QWidget *bar = m_ui->m_topWidget;
    const QString picture = CAppPaths::ResourcesDir() + QStringLiteral("/NVRLogoText.png");
    const QPixmap shown(picture);
    // A logo 60 pixels high makes the bar 60 high; a picture that fails to load gives 40 and
    // leaves the logo's size alone.
    const int height = shown.isNull() ? kWindowBarHeight : shown.height();
    if (!shown.isNull())
        logo->setFixedSize(shown.size());
    logo->setStyleSheet(
        QStringLiteral("QWidget{background-image:url(%1);background-repeat:no-repeat;}").arg(picture));
    bar->setFixedHeight(height);
    CGlobalAppData *app = CGlobalAppData::Instance();
    // Selected by object name, so the label and other children do not repeat the bar's picture.
    bar->setStyleSheet(QStringLiteral("QWidget#%1{background-image:url(%2);}")
                           .arg(bar->objectName(),
                                app->GetIconPath(QStringLiteral("titleBack"), QStringLiteral("MainWnd"))));

    // The buttons stay where they are placed, outside the title's row.
    auto *label = bar->findChild<QLabel *>(QStringLiteral("TitleTextLabel"), Qt::FindDirectChildrenOnly);
    // Made on the first call only: a widget holds one layout, so later calls reuse the label and
    // just renew its style and text.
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

void CWindowBar::DressButtons()
{
    CGlobalAppData *app = CGlobalAppData::Instance();
    const QString pictures = CAppSkin::kPictureFile;
    app->SetBtnPicState(m_ui->Minibtn, QStringLiteral("MainWig_Min_Btn"), pictures);
    app->SetBtnPicState(m_ui->closeBtn, QStringLiteral("MainWig_Close_Btn"), pictures);
    app->SetBtnPicState(m_ui->maxBtn, QStringLiteral("MainWig_MaxNorm_Chk"), pictures);
    // Null until AddMenuButton has run.
    if (m_menu)
        app->SetBtnPicState(m_menu, QStringLiteral("MainWig_MenuNorm_Chk"), pictures);
    const CSkinValues &skin = app->Skin();
    // An empty size, with a width or height of zero or less, keeps the size the area already has.
    if (!skin.sysBtnSize.isEmpty())
        m_ui->sysButton->setFixedSize(skin.sysBtnSize);
    if (!skin.sysBtnSingleSize.isEmpty())
        for (CPictureButton *button : {m_ui->Minibtn, m_ui->closeBtn, m_ui->maxBtn})
            button->setFixedSize(skin.sysBtnSingleSize);
    m_ui->m_sysbtnLayout->setSpacing(skin.sysBtnSpace);
}

void CWindowBar::SetLogoMinimumSize(const QSize &size)
{
    m_ui->TextLogoWidget->setMinimumSize(size);
}

void CWindowBar::FilterLogoEvents(QObject *filter)
{
    m_ui->TextLogoWidget->installEventFilter(filter);
}

bool CWindowBar::IsLogo(const QObject *object) const
{
    return object && object == m_ui->TextLogoWidget;
}

void CWindowBar::SetButtonAreaGeometry(const QRect &geometry)
{
    // The next resize of the drag bar moves the area to the right end again; the size set here
    // stays.
    m_ui->sysButton->setGeometry(geometry);
}

CPictureButton *CWindowBar::ButtonOf(Button button) const
{
    return button == Button::Minimise ? m_ui->Minibtn : m_ui->maxBtn;
}

void CWindowBar::SetButtonEnabled(Button button, bool enabled)
{
    ButtonOf(button)->setEnabled(enabled);
}

bool CWindowBar::IsButtonChecked(Button button) const
{
    return ButtonOf(button)->isChecked();
}

void CWindowBar::SetButtonChecked(Button button, bool checked)
{
    CPictureButton *shown = ButtonOf(button);
    // setChecked does not emit clicked, so setting the state from code does not send sig_maximise
    // back to the window.
    shown->setChecked(checked);
    shown->setBackGround(checked ? CPictureButton::State_CheckNormal : CPictureButton::State_Normal);
}

void CWindowBar::Maximise(bool maximise)
{
    QWidget *shown = window();
    if (!maximise) {
        // Needs a geometry held by an earlier maximise or by SetNormalGeometry.
        shown->setGeometry(m_normalGeometry);
        return;
    }
    // Taken before the window grows, as afterwards the old geometry is lost. Callers alternate
    // maximise and restore, since a second maximise would hold the enlarged geometry.
    m_normalGeometry = shown->geometry();
    // The primary screen's, wherever the window is.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        shown->setGeometry(screen->availableGeometry());
}

void CWindowBar::Minimise()
{
    window()->showMinimized();
}

// Places the button area one pixel short of the bar's right edge: a bar 800 wide with buttons 120
// wide puts them at x 679.
bool CWindowBar::eventFilter(QObject *watched, QEvent *event)
{
    // The window buttons keep to the drag bar's right end.
    if (event->type() == QEvent::Resize && watched == m_ui->m_topWidget)
        m_ui->sysButton->move(m_ui->m_topWidget->width() - m_ui->sysButton->width() - 1, 0);
    // The base filter returns false, so the resize still reaches the drag bar.
    return QWidget::eventFilter(watched, event);
}

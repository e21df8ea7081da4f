#include "TipsDlg.h"

#include "ui_TipsDlg.h"

#include "DialogButtonStyle.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "Seams.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The text's width in the form, and the widest the box grows to before it
// wraps a line that is longer (a named file with its reason).
constexpr int kTipsMinWidth = 291;
constexpr int kTipsWideWidth = 640;
// The icon's side: a shorter text is centred beside it.
constexpr int kTipsIconSide = 91;

} // namespace

TipsDlg::TipsDlg(QWidget *parent)
    : CTitleDialog(parent)
    , m_ui(std::make_unique<Ui_TipsDlg>())
{
    m_ui->setupUi(this);
    // The text lies on the dialog's own background.
    m_ui->m_tipsArea->viewport()->setAutoFillBackground(false);
    m_ui->m_tipsContents->setAutoFillBackground(false);
    // The focused button shows the hover picture.
    const QString buttonStyle = DialogButtonStyleSheet(true);
    m_ui->m_OKBtn->setStyleSheet(buttonStyle);
    m_ui->m_CancelBtn->setStyleSheet(buttonStyle);
    translation();

    bodyLayout()->addWidget(m_ui->widget);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);

    connect(m_ui->m_OKBtn, &QToolButton::clicked, this, &TipsDlg::onOkClicked);
    connect(m_ui->m_CancelBtn, &QToolButton::clicked, this, &TipsDlg::onCancelClicked);
}

TipsDlg::~TipsDlg() = default;

void TipsDlg::translation()
{
    m_ui->m_CancelBtn->setText(Tr(QT_TR_NOOP("Cancel")));
    m_ui->m_OKBtn->setText(Tr(QT_TR_NOOP("OK")));
    FitDialogButton(m_ui->m_OKBtn);
    FitDialogButton(m_ui->m_CancelBtn);
}

int TipsDlg::ExecWithStyle(const QString &message, const QString &title, bool okOnly, TIPSTYPE kind)
{
    QString iconPath;
    if (kind == TIPS_WARNING || kind == TIPS_WARNING_1 || kind == TIPS_WARNING_2)
        iconPath =
            CGlobalAppData::Instance()->GetIconPath(QStringLiteral("Warning_tip"), QStringLiteral("MainWnd"));

    m_ui->m_Tips->setText(message);
    m_ui->m_lbPic->setPixmap(iconPath.isEmpty() ? QPixmap() : QPixmap(iconPath));
    if (okOnly)
        m_ui->m_CancelBtn->hide();
    if (!title.isEmpty())
        setTitle(title);
    FitToText();
    m_ui->m_OKBtn->setFocus();
    return CSeams::MessageBox().Exec(*this);
}

void TipsDlg::FitToText()
{
    QScrollArea *area = m_ui->m_tipsArea;
    QLabel *tips = m_ui->m_Tips;
    // The box is not shown yet, so a size change reaches no layout by itself:
    // each widget up to the box drops the size its parent's layout kept, and
    // each layout on the way is worked out again, nested ones included.
    const auto sizeAround = [this, area] {
        for (QWidget *widget = area; widget != this; widget = widget->parentWidget()) {
            widget->updateGeometry();
            if (QLayout *holder = widget->parentWidget()->layout()) {
                holder->invalidate();
                holder->activate();
            }
        }
        return layout()->totalSizeHint();
    };
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableGeometry().size() : QSize(800, 600);

    // What the box takes around its text: title, margins, icon and buttons.
    const QSize probe(kTipsMinWidth, kTipsIconSide);
    area->setFixedSize(probe);
    const QSize around = sizeAround() - probe;
    const int widest = std::max(kTipsMinWidth, available.width() - around.width());
    const int tallest = std::max(kTipsIconSide, available.height() - around.height());

    // As wide as its longest line up to kTipsWideWidth, wider only for a
    // word that would not fit, never wider than the screen; as tall as the
    // wrapped text, scrolled when the screen cannot hold it.
    const QFontMetrics metrics = tips->fontMetrics();
    const int margins = tips->contentsMargins().left() + tips->contentsMargins().right() + 2 * tips->margin();
    const QString text = tips->text();
    int width = std::clamp(
        metrics.boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), 0, text).width() + margins,
        kTipsMinWidth, std::min(kTipsWideWidth, widest));
    const int wrapped =
        metrics.boundingRect(QRect(0, 0, width - margins, QWIDGETSIZE_MAX), Qt::TextWordWrap, text).width();
    width = std::min(std::max(width, wrapped + margins), widest);
    int height = tips->heightForWidth(width);
    if (height > tallest) {
        width = std::min(width + area->verticalScrollBar()->sizeHint().width(), widest);
        height = tallest;
    }
    area->setFixedSize(width, std::max(height, kTipsIconSide));
    resize(sizeAround().expandedTo(minimumSize()));
}

int TipsDlg::Warn(QWidget *parent, const QString &text)
{
    return Warn(parent, text, Tr(QT_TR_NOOP("System.Prompt")));
}

int TipsDlg::Warn(QWidget *parent, const QString &text, const QString &title)
{
    TipsDlg box(parent);
    return box.ExecWithStyle(text, title, true, TIPS_WARNING);
}

void TipsDlg::onOkClicked()
{
    accept();
}

void TipsDlg::onCancelClicked()
{
    reject();
}

void TipsDlg::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return;
    if (m_ui->m_OKBtn->hasFocus())
        accept();
    else if (m_ui->m_CancelBtn->hasFocus())
        reject();
}

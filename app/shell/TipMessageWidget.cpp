#include "TipMessageWidget.h"

#include "ui_TipMessageWidget.h"

#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "Seams.h"
#include "controls/TipsDlg.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

const int kTickMs = 100;
const int kRiseTicks = 20;
const int kCloseTick = 61; // 6 seconds after the start

} // namespace

CTipMessageWidget::CTipMessageWidget(QWidget *parent)
    : CTitleDialog(parent)
    , m_ui(std::make_unique<Ui_CTipMessageWidget>())
    , m_timer(this)
{
    auto *panel = new QWidget(this);
    m_ui->setupUi(panel);
    panel->setObjectName(QStringLiteral("CTipMessageWidget"));
    panel->setStyleSheet(QStringLiteral("QWidget#CTipMessageWidget{border:1px;border-top:1px solid rgb(176, 176, "
                                        "176);%1}")
                             .arg(CGlobalAppData::Instance()->GetUIStyleSheet(
                                 QStringLiteral("/MultiView/POP_BKGround"), CAppSkin::kOemStyleFile)));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint);
    m_ui->textEdit->setAlignment(Qt::AlignJustify);
    bodyLayout()->addWidget(panel);

    connect(&m_timer, &QTimer::timeout, this, &CTipMessageWidget::slot_TimerOut);
    connect(m_ui->textEdit, &QTextEdit::selectionChanged, this, &CTipMessageWidget::slot_OpenUrl);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        m_available = screen->availableGeometry();
    if (!m_timer.isActive())
        m_timer.start(kTickMs);
}

CTipMessageWidget::~CTipMessageWidget()
{
    m_timer.stop();
}

void CTipMessageWidget::SetMessage(const QString &message)
{
    QTextCharFormat link;
    link.setFontUnderline(true);
    // Link-like, in the skin's highlighted text colour, which reads on the
    // pop-up's dark face where a plain blue does not.
    link.setForeground(QColor(CGlobalAppData::Instance()->Skin().sideItemSelColor));
    QTextDocument *document = m_ui->textEdit->document();
    document->clear();
    // A cursor of the document's own, so the text area's selection stays
    // empty.
    QTextCursor cursor(document);
    QTextBlockFormat block;
    block.setAlignment(Qt::AlignJustify);
    cursor.setBlockFormat(block);
    cursor.insertText(message, link);
}

void CTipMessageWidget::slot_TimerOut()
{
    if (m_tick <= kRiseTicks) {
        move(m_available.right() - m_geometry.width(),
             m_available.bottom() - m_tick * (m_geometry.height() / kRiseTicks));
    }
    ++m_tick;
    if (m_tick >= kCloseTick && !m_bHovered) {
        hide();
        m_timer.stop();
        accept();
        emit sig_TipMessageClose();
    }
}

void CTipMessageWidget::slot_Closewindow()
{
    hide();
    done(0);
    emit sig_TipMessageClose();
}

void CTipMessageWidget::slot_OpenUrl()
{
    // One selection opens the folder once: the rest of the gesture that
    // selected (a double click, a drag) still changes the selection.
    disconnect(m_ui->textEdit, &QTextEdit::selectionChanged, this, &CTipMessageWidget::slot_OpenUrl);
    const QString text = m_ui->textEdit->toPlainText();
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    QString path = slash < 0 ? text : text.left(slash);
    if (slash == 0)
        path = QStringLiteral("/");
    const QString folder = QFileInfo(path).absoluteFilePath();
    const bool opened = CSeams::Desktop().Open(folder);
    done(0);
    if (opened)
        return;
    // Told once the notice is gone, over the window it rose from: the rest
    // of the gesture that selected still reaches the notice.
    QPointer<QWidget> owner = parentWidget();
    QMetaObject::invokeMethod(
        qApp,
        [owner, folder] {
            TipsDlg::Warn(owner, Tr("Tip.The desktop could not open the folder %1.").arg(folder));
        },
        Qt::QueuedConnection);
}

void CTipMessageWidget::enterEvent(QEnterEvent *event)
{
    m_bHovered = true;
    QWidget::enterEvent(event);
}

void CTipMessageWidget::leaveEvent(QEvent *event)
{
    m_bHovered = false;
    QWidget::leaveEvent(event);
}

void CTipMessageWidget::resizeEvent(QResizeEvent *event)
{
    m_geometry = geometry();
    CTitleDialog::resizeEvent(event);
}

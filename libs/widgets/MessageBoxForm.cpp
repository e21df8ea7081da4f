#include "MessageBoxForm.h"

#include "ui_MessageBoxForm.h"

#include <QDialog>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include <algorithm>

namespace wdkit {

namespace {

// The least the box takes.
const QSize kTipsLeastBox(425, 180);
// The text's width in the form, and the widest the box grows to before it
// wraps a line that is longer (a named file with its reason).
constexpr int kTipsMinWidth = 291;
constexpr int kTipsWideWidth = 640;
// The icon's side: a shorter text is centred beside it.
constexpr int kTipsIconSide = 91;

// A run of text with no point a line may break at (a long file name) that is
// wider than room gets a zero-width break point between each two of its
// characters, so that it wraps instead of reaching past the box; every other
// run is kept as it is.
QString BreakableAnywhere(const QString &text, const QFontMetrics &metrics, int room)
{
    const QChar breakPoint(0x200B);
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    QString out;
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype to = lines.toNextBoundary();
        if (to < 0 || to > text.size())
            to = text.size();
        const QString run = text.mid(from, to - from);
        qsizetype shown = run.size();
        while (shown > 0 && run.at(shown - 1).isSpace())
            --shown;
        if (metrics.horizontalAdvance(run.left(shown)) <= room) {
            out += run;
        } else {
            QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, run);
            qsizetype at = 0;
            while (at < shown) {
                qsizetype next = letters.toNextBoundary();
                if (next < 0 || next > shown)
                    next = shown;
                out += run.mid(at, next - at);
                if (next < shown)
                    out += breakPoint;
                at = next;
            }
            out += run.mid(shown);
        }
        from = to;
    }
    return out;
}

} // namespace

bool ShowsWarningIcon(TIPSTYPE kind)
{
    return kind == TIPS_WARNING || kind == TIPS_WARNING_1 || kind == TIPS_WARNING_2;
}

CMessageBoxForm::CMessageBoxForm(QDialog &box, QVBoxLayout &body)
    : m_box(box)
    , m_ui(std::make_unique<Ui_MessageBoxForm>())
{
    auto *panel = new QWidget(&box);
    m_ui->setupUi(panel);
    // The text lies on the dialog's own background.
    m_ui->m_tipsArea->viewport()->setAutoFillBackground(false);
    m_ui->m_tipsContents->setAutoFillBackground(false);
    box.resize(kTipsLeastBox);
    box.setMinimumSize(kTipsLeastBox);
    body.addWidget(panel);
}

CMessageBoxForm::~CMessageBoxForm() = default;

QLabel *CMessageBoxForm::Text() const
{
    return m_ui->m_Tips;
}

QLabel *CMessageBoxForm::Icon() const
{
    return m_ui->m_lbPic;
}

QToolButton *CMessageBoxForm::Ok() const
{
    return m_ui->m_OKBtn;
}

QToolButton *CMessageBoxForm::Cancel() const
{
    return m_ui->m_CancelBtn;
}

void CMessageBoxForm::Show(const QString &message, const QPixmap &icon)
{
    m_ui->m_Tips->setText(message);
    m_ui->m_lbPic->setPixmap(icon);
    FitToText();
    m_ui->m_OKBtn->setFocus();
}

void CMessageBoxForm::FitToText()
{
    QScrollArea *area = m_ui->m_tipsArea;
    QLabel *tips = m_ui->m_Tips;
    QDialog *box = &m_box;
    // The box is not shown yet, so a size change reaches no layout by itself:
    // each widget up to the box drops the size its parent's layout kept, and
    // each layout on the way is worked out again, nested ones included.
    const auto sizeAround = [box, area] {
        for (QWidget *widget = area; widget != box; widget = widget->parentWidget()) {
            widget->updateGeometry();
            if (QLayout *holder = widget->parentWidget()->layout()) {
                holder->invalidate();
                holder->activate();
            }
        }
        return box->layout()->totalSizeHint();
    };
    const QScreen *screen = box->parentWidget() ? box->parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableGeometry().size() : QSize(800, 600);

    // What the box takes around its text: title, margins, icon and buttons.
    const QSize probe(kTipsMinWidth, kTipsIconSide);
    area->setFixedSize(probe);
    const QSize around = sizeAround() - probe;
    const int widest = std::max(kTipsMinWidth, available.width() - around.width());
    const int tallest = std::max(kTipsIconSide, available.height() - around.height());

    // As wide as its longest line up to kTipsWideWidth, wider only for a
    // word that would not fit, never wider than the screen (a word wider
    // than that wraps anywhere); as tall as the wrapped text, scrolled when
    // the screen cannot hold it.
    const QFontMetrics metrics = tips->fontMetrics();
    const int margins = tips->contentsMargins().left() + tips->contentsMargins().right() + 2 * tips->margin();
    QString text = tips->text();
    if (tips->textFormat() == Qt::PlainText || (tips->textFormat() == Qt::AutoText && !Qt::mightBeRichText(text))) {
        // Room for the text beside a scroll bar, should it need one.
        text = BreakableAnywhere(text, metrics, widest - margins - area->verticalScrollBar()->sizeHint().width());
        tips->setText(text);
    }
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
    box->resize(sizeAround().expandedTo(box->minimumSize()));
}

} // namespace wdkit

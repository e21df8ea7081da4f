#include "PageAudit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace pageaudit {

namespace {

double Luminance(const QColor &colour)
{
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
        0.0722 * channel(colour.blueF());
}

} // namespace

double Contrast(const QColor &a, const QColor &b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

namespace {

// Pixel pairs repeat: the ratio of each pair is worked out once.
class RatioCache {
public:
    double operator()(QRgb a, QRgb b)
    {
        a |= 0xFF000000u;
        b |= 0xFF000000u;
        if (a == b)
            return 1.0;
        const quint64 key = (quint64(std::min(a, b)) << 32) | std::max(a, b);
        const auto found = m_known.constFind(key);
        if (found != m_known.constEnd())
            return *found;
        const double ratio = Contrast(QColor::fromRgb(a), QColor::fromRgb(b));
        if (m_known.size() >= kMostKnown)
            m_known.clear();
        m_known.insert(key, ratio);
        return ratio;
    }

private:
    static constexpr qsizetype kMostKnown = 1 << 20;
    QHash<quint64, double> m_known;
};

RatioCache &Ratios()
{
    static RatioCache cache;
    return cache;
}

QString Name(const QWidget *widget)
{
    const QString own = widget->objectName();
    return own.isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : own;
}

// The widget's name with the nearest named widgets it lies in, so that the
// many unnamed labels of a page can be told apart.
QString Describe(const QWidget *widget)
{
    QStringList path{Name(widget)};
    int named = 0;
    for (const QWidget *w = widget->parentWidget(); w && named < 2; w = w->parentWidget()) {
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        path.prepend(w->objectName());
        ++named;
        if (w->isWindow())
            break;
    }
    return path.join(QLatin1Char('/'));
}

QString Hex(QRgb rgb)
{
    return QStringLiteral("#%1").arg(rgb & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
}

QString Quoted(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (text.size() > 40)
        text = text.left(38) + QStringLiteral("..");
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// ---------------------------------------------------------------- drawing

// A rectangle of a widget as its window draws it (with every ancestor's
// background), one image pixel per device pixel.
struct Shot {
    QImage image;
    qreal dpr = 1.0;
    QRect area; // in the widget's coordinates

    bool IsNull() const { return image.isNull(); }
    // A rectangle in the widget's coordinates as image pixels.
    QRect Px(const QRect &local) const
    {
        const QRectF r = QRectF(local.translated(-area.topLeft()));
        const QRect px(QPoint(qFloor(r.left() * dpr), qFloor(r.top() * dpr)),
                       QPoint(qCeil(r.right() * dpr) - 1, qCeil(r.bottom() * dpr) - 1));
        return px.intersected(image.rect());
    }
};

Shot Render(QWidget *widget, const QRect &local)
{
    Shot shot;
    QWidget *window = widget->window();
    const QRect inWindow =
        QRect(widget->mapTo(window, local.topLeft()), local.size()).intersected(window->rect());
    if (inWindow.isEmpty())
        return shot;
    shot.area = QRect(widget->mapFrom(window, inWindow.topLeft()), inWindow.size());
    const QPixmap pixmap = window->grab(inWindow);
    shot.image = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
    shot.dpr = pixmap.devicePixelRatio();
    return shot;
}

// The most common colour of an area, leaving out an inner rectangle.
QRgb MostCommon(const QImage &image, const QRect &px, const QRect &without = QRect())
{
    QHash<QRgb, int> counts;
    for (int y = px.top(); y <= px.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = px.left(); x <= px.right(); ++x)
            if (!without.contains(x, y))
                ++counts[line[x] | 0xFF000000u];
    }
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return best;
}

struct Ratio {
    double value = 0.0;
    QRgb fore = 0;
    QRgb back = 0;
    int pixels = 0; // the pixels that differ
};

// Where two drawings of the same area differ, the most the first stands out
// from the second: a text's core against what is behind it.
Ratio Over(const QImage &with, const QImage &without, const QRect &px)
{
    Ratio best;
    for (int y = px.top(); y <= px.bottom(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(with.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(without.constScanLine(y));
        for (int x = px.left(); x <= px.right(); ++x) {
            if ((a[x] | 0xFF000000u) == (b[x] | 0xFF000000u))
                continue;
            ++best.pixels;
            const double ratio = Ratios()(a[x], b[x]);
            if (ratio > best.value) {
                best.value = ratio;
                best.fore = a[x];
                best.back = b[x];
            }
        }
    }
    return best;
}

// The colour of an area farthest from a background colour.
Ratio Farthest(const QImage &image, const QRect &px, QRgb back)
{
    Ratio best;
    best.value = 1.0;
    best.back = back;
    best.fore = back;
    for (int y = px.top(); y <= px.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = px.left(); x <= px.right(); ++x) {
            const double ratio = Ratios()(line[x], back);
            if (ratio > best.value) {
                best.value = ratio;
                best.fore = line[x];
            }
        }
    }
    return best;
}

QString Reads(const Ratio &ratio)
{
    return QStringLiteral("%1:1 (%2 on %3)")
        .arg(ratio.value, 0, 'f', 2)
        .arg(Hex(ratio.fore), Hex(ratio.back));
}

// The widget's part that is neither scrolled away nor covered by a widget
// stacked above it or above one of the widgets it lies in.
QRegion Uncovered(const QWidget *widget)
{
    QRegion region = widget->visibleRegion().intersected(widget->rect());
    for (const QWidget *w = widget; w && !w->isWindow() && !region.isEmpty(); w = w->parentWidget()) {
        const QWidget *parent = w->parentWidget();
        const QObjectList &siblings = parent->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget *>(w)) + 1; i < siblings.size(); ++i) {
            const auto *above = qobject_cast<const QWidget *>(siblings.at(i));
            if (above && !above->isWindow() && above->isVisible())
                region -= QRect(widget->mapFrom(parent, above->pos()), above->size());
        }
    }
    return region;
}

QRect Shown(const QWidget *widget)
{
    return Uncovered(widget).boundingRect();
}

// ---------------------------------------------------------------- texts

// Where the shown part of a widget drawn as it is differs from it drawn once
// more after take() (give() undoes it): how much the one stands out from the
// other. No pixels when nothing differs or nothing shows.
Ratio OverWithout(QWidget *widget, const std::function<void()> &take, const std::function<void()> &give)
{
    const QRect area = Shown(widget);
    if (area.isEmpty())
        return {};
    const Shot with = Render(widget, area);
    take();
    const Shot without = Render(widget, area);
    give();
    if (with.IsNull() || without.IsNull() || with.image.size() != without.image.size())
        return {};
    return Over(with.image, without.image, with.image.rect());
}

// A control's text against what is drawn behind it: the area drawn with the
// text and once more without it. Empty when readable.
QString TextFault(QWidget *widget, const QString &text, const std::function<void()> &take,
                  const std::function<void()> &give)
{
    if (Shown(widget).isEmpty())
        return {};
    const Ratio ratio = OverWithout(widget, take, give);
    if (ratio.pixels == 0)
        return QStringLiteral("%1 %2: its text is not drawn (1:1)").arg(Describe(widget), Quoted(text));
    if (ratio.value < kTextRatio)
        return QStringLiteral("%1 %2 reads at %3").arg(Describe(widget), Quoted(text), Reads(ratio));
    return {};
}

QString LabelFault(QLabel *label)
{
    const QString text = label->text();
    if (text.trimmed().isEmpty() || !label->pixmap().isNull())
        return {};
    const QSignalBlocker quiet(label);
    return TextFault(
        label, text, [&] { label->setText(QString()); }, [&] { label->setText(text); });
}

// The text a control shows: its "text" property, which a control that draws
// its own text declares over the one of its base.
QString ShownText(const QWidget *widget)
{
    return widget->property("text").toString();
}

bool ShowsIconOnly(const QAbstractButton *button)
{
    if (button->icon().isNull())
        return false;
    if (ShownText(button).isEmpty())
        return true;
    const auto *tool = qobject_cast<const QToolButton *>(button);
    return tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly;
}

bool IsIndicatorButton(const QAbstractButton *button)
{
    return qobject_cast<const QCheckBox *>(button) || qobject_cast<const QRadioButton *>(button);
}

// A button's text against its face, drawn without its icon so that only the
// text differs.
Ratio ButtonTextRatio(QAbstractButton *button)
{
    const QString text = ShownText(button);
    const QSignalBlocker quiet(button);
    const QIcon icon = button->icon();
    button->setIcon(QIcon());
    const Ratio ratio = OverWithout(
        button, [&] { button->setProperty("text", QString()); }, [&] { button->setProperty("text", text); });
    button->setIcon(icon);
    return ratio;
}

// A button's text reads at 4.5:1; a disabled button's (not a check box's)
// at 3:1, as other states.
QString ButtonTextFault(QAbstractButton *button)
{
    const QString text = ShownText(button);
    if (text.trimmed().isEmpty() || ShowsIconOnly(button) || Shown(button).isEmpty())
        return {};
    const Ratio ratio = ButtonTextRatio(button);
    if (ratio.pixels == 0)
        return QStringLiteral("%1 %2: its text is not drawn (1:1)").arg(Describe(button), Quoted(text));
    const double least = button->isEnabled() || IsIndicatorButton(button) ? kTextRatio : kControlRatio;
    if (ratio.value < least)
        return QStringLiteral("%1 %2 reads at %3").arg(Describe(button), Quoted(text), Reads(ratio));
    return {};
}

// An icon-only button's picture against the button's face: 3:1.
QString IconFault(QAbstractButton *button)
{
    if (!ShowsIconOnly(button) || !button->isEnabled())
        return {};
    const QSignalBlocker quiet(button);
    const QIcon icon = button->icon();
    const Ratio ratio = OverWithout(
        button, [&] { button->setIcon(QIcon()); }, [&] { button->setIcon(icon); });
    if (ratio.pixels > 0 && ratio.value < kControlRatio)
        return QStringLiteral("%1: its icon stands out at %2").arg(Describe(button), Reads(ratio));
    return {};
}

// Swallows a widget's paint events: it is drawn as if it were not there.
class PaintSwallower : public QObject {
public:
    explicit PaintSwallower(QWidget *widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~PaintSwallower() override { m_widget->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::Paint; }

private:
    QWidget *m_widget;
};

// Whether a widget holds a shown widget: a row that holds other controls is
// shown by them.
bool HoldsShownWidget(const QWidget *widget)
{
    for (const QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->isVisible())
            return true;
    return false;
}

// What a widget draws against what is drawn behind it.
Ratio OverBehind(QWidget *widget)
{
    std::unique_ptr<PaintSwallower> absent;
    return OverWithout(
        widget, [&] { absent = std::make_unique<PaintSwallower>(widget); }, [&] { absent.reset(); });
}

// A button that shows only its picture: no text, no icon; a picture of its
// style sheet or of a picture button's states.
bool ShowsPictureOnly(const QAbstractButton *button)
{
    if (!ShownText(button).isEmpty() || !button->icon().isNull())
        return false;
    if (!button->styleSheet().contains(QLatin1String("image")) && !button->inherits("CPictureButton"))
        return false;
    return !HoldsShownWidget(button);
}

// Such a button's picture against what is drawn behind it: some of it
// stands out by 3:1.
QString PictureFault(QAbstractButton *button)
{
    if (!button->isEnabled() || !ShowsPictureOnly(button))
        return {};
    const Ratio ratio = OverBehind(button);
    if (ratio.pixels > 0 && ratio.value < kControlRatio)
        return QStringLiteral("%1: its picture stands out at %2").arg(Describe(button), Reads(ratio));
    return {};
}

// ---------------------------------------------------------------- indicators

// A state's indicator drawn by the control's style on a background colour.
QImage Indicator(const QWidget *widget, QStyle::PrimitiveElement element, QStyleOption &option,
                 QStyle::State state, QRgb back, qreal dpr)
{
    const QSize size = option.rect.size();
    QImage image((QSizeF(size) * dpr).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    image.fill(back);
    QPainter painter(&image);
    const QRect kept = option.rect;
    const QStyle::State keptState = option.state;
    option.rect = QRect(QPoint(0, 0), size);
    option.state = (option.state &
                    ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange |
                      QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_HasFocus)) |
        state;
    widget->style()->drawPrimitive(element, &option, &painter, widget);
    painter.end();
    option.rect = kept;
    option.state = keptState;
    return image;
}

// The indicator's outline against what is around it, and its checked state
// against its unchecked one: 3:1 each. Empty when both hold.
QStringList IndicatorFaults(const QString &what, const QWidget *widget, QStyle::PrimitiveElement element,
                            QStyleOption &option, QRgb back, qreal dpr)
{
    QStringList faults;
    const QImage off = Indicator(widget, element, option, QStyle::State_Off, back, dpr);
    const QImage on = Indicator(widget, element, option, QStyle::State_On, back, dpr);
    // A disabled box too: the operator reads its state all the same.
    const QString disabled =
        (option.state & QStyle::State_Enabled) ? QString() : QStringLiteral("disabled, ");
    const Ratio outline = Farthest(off, off.rect(), back);
    if (outline.value < kControlRatio)
        faults << QStringLiteral("%1: %2the unchecked box stands out at %3").arg(what, disabled, Reads(outline));
    const Ratio state = Over(on, off, on.rect());
    if (state.value < kControlRatio)
        faults << QStringLiteral("%1: %2checked and unchecked differ at %3").arg(what, disabled, Reads(state));
    return faults;
}

// A check box's or radio button's box as its style draws it, and the colour
// of what lies around it.
struct BoxLook {
    QStyleOptionButton option; // its rect the box's
    QStyle::PrimitiveElement element = QStyle::PE_IndicatorCheckBox;
    QRgb back = 0;
    qreal dpr = 1.0;
};

bool LookOfBox(QAbstractButton *button, BoxLook &look)
{
    const bool radio = qobject_cast<QRadioButton *>(button) != nullptr;
    if (!radio && !qobject_cast<QCheckBox *>(button))
        return false;
    const QRect shown = Shown(button);
    if (shown.isEmpty())
        return false;
    QStyleOptionButton &option = look.option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    const QRect indicator = button->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, button);
    // What lies around the box: the control without its text, a little wider.
    const QSignalBlocker quiet(button);
    const QString text = button->text();
    button->setText(QString());
    const Shot around = Render(button, shown.adjusted(-3, -3, 3, 3));
    button->setText(text);
    if (around.IsNull())
        return false;
    look.back = MostCommon(around.image, around.image.rect(), around.Px(indicator));
    look.dpr = around.dpr;
    look.element = radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox;
    option.rect = indicator;
    return true;
}

QStringList CheckableFaults(QAbstractButton *button)
{
    BoxLook look;
    if (!LookOfBox(button, look))
        return {};
    return IndicatorFaults(Describe(button), button, look.element, look.option, look.back, look.dpr);
}

QString SliderFault(QSlider *slider)
{
    if (!slider->isEnabled() || Shown(slider).isEmpty())
        return {};
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    option.upsideDown = slider->invertedAppearance() != (slider->orientation() == Qt::Vertical);
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    option.subControls = QStyle::SC_All;
    const QRect handle =
        slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    const Shot shot = Render(slider, slider->rect());
    if (shot.IsNull() || handle.isEmpty())
        return {};
    const QRgb back = MostCommon(shot.image, shot.image.rect(), shot.Px(handle));
    const Ratio ratio = Farthest(shot.image, shot.Px(handle), back);
    if (ratio.value < kControlRatio)
        return QStringLiteral("%1: the slider's handle stands out at %2").arg(Describe(slider), Reads(ratio));
    return {};
}

// ---------------------------------------------------------------- states

// The widgets whose being disabled disables this one: itself and the widgets
// it lies in that were disabled on their own, outermost first.
QList<QWidget *> DisabledRoots(QWidget *widget)
{
    QList<QWidget *> roots;
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->testAttribute(Qt::WA_ForceDisabled))
            roots.prepend(w);
        if (w->isWindow())
            break;
    }
    return roots;
}

// A picture button (CPictureButton) picks its face in its own slots, which
// its setEnabled and its toggled signal reach: with its signals blocked, the
// audit calls them as those would.
void Reface(QWidget *widget, const char *slot, const char *signature, bool on)
{
    if (widget->metaObject()->indexOfSlot(signature) >= 0)
        QMetaObject::invokeMethod(widget, slot, Qt::DirectConnection, Q_ARG(bool, on));
}

void SetEnabledAsProgram(QWidget *widget, bool on)
{
    Reface(widget, "on_Enabled", "on_Enabled(bool)", on);
    widget->setEnabled(on);
}

void SetCheckedAsProgram(QAbstractButton *button, bool on)
{
    button->setChecked(on);
    Reface(button, "on_clicked", "on_clicked(bool)", on);
}

// A control drawn in one state against itself in the other (the ratio of the
// two drawings): 3:1, or a fault in these words: "<state>, it is drawn as
// <alike>" when nothing differs, "<state> and <other> differ at" otherwise.
QString StateFault(const QWidget *widget, const QString &text, const Ratio &ratio, const char *state,
                   const char *alike, const char *other)
{
    if (ratio.pixels == 0)
        return QStringLiteral("%1 %2: %3, it is drawn as %4 (1:1)")
            .arg(Describe(widget), Quoted(text), QLatin1String(state), QLatin1String(alike));
    if (ratio.value < kControlRatio)
        return QStringLiteral("%1 %2: %3 and %4 differ at %5")
            .arg(Describe(widget), Quoted(text), QLatin1String(state), QLatin1String(other), Reads(ratio));
    return {};
}

// A disabled control against the same control enabled: some part of it (its
// face, outline, picture or text) differs by 3:1, or the operator cannot
// tell that it does not answer.
QString DisabledFault(QWidget *control)
{
    if (control->isEnabled() || Shown(control).isEmpty())
        return {};
    const QList<QWidget *> roots = DisabledRoots(control);
    if (roots.isEmpty())
        return {};
    std::vector<std::unique_ptr<QSignalBlocker>> quiet;
    for (QWidget *root : roots)
        quiet.push_back(std::make_unique<QSignalBlocker>(root));
    const Ratio ratio = OverWithout(
        control,
        [&] {
            for (QWidget *root : roots)
                SetEnabledAsProgram(root, true);
        },
        [&] {
            for (auto it = roots.rbegin(); it != roots.rend(); ++it)
                SetEnabledAsProgram(*it, false);
        });
    return StateFault(control, ShownText(control), ratio, "disabled", "when enabled", "enabled");
}

// A disabled control measured once more enabled: what measure() gives in
// each state.
std::pair<Ratio, Ratio> DimmedAndLit(QWidget *control, const QList<QWidget *> &roots,
                                     const std::function<Ratio()> &measure)
{
    std::vector<std::unique_ptr<QSignalBlocker>> quiet;
    quiet.push_back(std::make_unique<QSignalBlocker>(control));
    for (QWidget *root : roots)
        quiet.push_back(std::make_unique<QSignalBlocker>(root));
    const Ratio dim = measure();
    for (QWidget *root : roots)
        SetEnabledAsProgram(root, true);
    const Ratio lit = measure();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        SetEnabledAsProgram(*it, false);
    return {dim, lit};
}

// A disabled button against itself enabled, or the operator takes it for one
// that answers: its text stands out from its face less by kDimmedRatio (the
// floor it keeps is ButtonTextFault's); a check box's or radio button's box,
// an icon-only button's icon and a picture button's picture stand out no more
// than enabled.
QStringList DimmedFaults(QAbstractButton *button)
{
    if (button->isEnabled() || Shown(button).isEmpty())
        return {};
    const QList<QWidget *> roots = DisabledRoots(button);
    if (roots.isEmpty())
        return {};
    QStringList faults;
    const QString text = ShownText(button);
    BoxLook look;
    if (LookOfBox(button, look)) {
        const QImage off = Indicator(button, look.element, look.option, QStyle::State_Off, look.back, look.dpr);
        QStyleOptionButton enabled = look.option;
        enabled.state |= QStyle::State_Enabled;
        const QImage offEnabled = Indicator(button, look.element, enabled, QStyle::State_Off, look.back, look.dpr);
        const Ratio dim = Farthest(off, off.rect(), look.back);
        const Ratio lit = Farthest(offEnabled, offEnabled.rect(), look.back);
        if (dim.value > lit.value)
            faults << QStringLiteral("%1 %2: disabled, its box stands out at %3, more than enabled at %4")
                          .arg(Describe(button), Quoted(text), Reads(dim), Reads(lit));
    } else if (ShowsIconOnly(button)) {
        const QIcon icon = button->icon();
        const auto [dim, lit] = DimmedAndLit(button, roots, [&] {
            return OverWithout(
                button, [&] { button->setIcon(QIcon()); }, [&] { button->setIcon(icon); });
        });
        if (dim.pixels > 0 && dim.value > lit.value)
            faults << QStringLiteral("%1: disabled, its icon stands out at %2, more than enabled at %3")
                          .arg(Describe(button), Reads(dim), Reads(lit));
        return faults;
    } else if (ShowsPictureOnly(button)) {
        const auto [dim, lit] = DimmedAndLit(button, roots, [&] { return OverBehind(button); });
        if (dim.pixels > 0 && dim.value > lit.value)
            faults << QStringLiteral("%1: disabled, its picture stands out at %2, more than enabled at %3")
                          .arg(Describe(button), Reads(dim), Reads(lit));
        return faults;
    }
    if (text.trimmed().isEmpty())
        return faults;
    const auto [dim, lit] = DimmedAndLit(button, roots, [&] { return ButtonTextRatio(button); });
    if (dim.pixels > 0 && lit.pixels > 0 && lit.value < dim.value * kDimmedRatio)
        faults << QStringLiteral("%1 %2: disabled, its text reads at %3, enabled at %4, not dimmed by %5:1")
                      .arg(Describe(button), Quoted(text), Reads(dim), Reads(lit))
                      .arg(kDimmedRatio, 0, 'f', 1);
    return faults;
}

// One of the buttons of a tab strip or a selector: an exclusive group, or
// checkable buttons side by side.
bool InSelector(const QAbstractButton *button)
{
    if (const QButtonGroup *group = button->group(); group && group->exclusive() && group->buttons().size() > 1)
        return true;
    if (button->autoExclusive())
        return true;
    const QWidget *parent = button->parentWidget();
    if (!parent)
        return false;
    for (const QAbstractButton *other : parent->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly))
        if (other != button && other->isCheckable() && !other->isHidden() && !IsIndicatorButton(other))
            return true;
    return false;
}

// The chosen tab or item of a selector against itself not chosen, without
// its text: its face, outline or picture shows the choice by 3:1.
QString CheckedFault(QAbstractButton *button)
{
    if (IsIndicatorButton(button) || !button->isCheckable() || !button->isChecked() || !InSelector(button) ||
        Shown(button).isEmpty())
        return {};
    QButtonGroup *group = button->group();
    const bool exclusive = group && group->exclusive();
    const bool autoExclusive = button->autoExclusive();
    const QSignalBlocker quiet(button);
    std::unique_ptr<QSignalBlocker> quietGroup;
    if (group)
        quietGroup = std::make_unique<QSignalBlocker>(group);
    // An exclusive group keeps its checked button checked.
    if (exclusive)
        group->setExclusive(false);
    button->setAutoExclusive(false);
    const QString text = ShownText(button);
    button->setProperty("text", QString());
    const Ratio ratio = OverWithout(
        button, [&] { SetCheckedAsProgram(button, false); }, [&] { SetCheckedAsProgram(button, true); });
    button->setProperty("text", text);
    button->setAutoExclusive(autoExclusive);
    if (exclusive)
        group->setExclusive(true);
    return StateFault(button, text, ratio, "chosen", "the others", "not chosen");
}

// An item of a selector that says it is the chosen one (its "selected"
// property, which it draws) against itself not chosen: 3:1.
QString SelectedFault(QWidget *widget)
{
    const QVariant selected = widget->property("selected");
    if (selected.typeId() != QMetaType::Bool || !selected.toBool() || Shown(widget).isEmpty())
        return {};
    const QSignalBlocker quiet(widget);
    const Ratio ratio = OverWithout(
        widget, [&] { widget->setProperty("selected", false); }, [&] { widget->setProperty("selected", true); });
    return StateFault(widget, ShownText(widget), ratio, "selected", "the others", "not selected");
}

// A marker drawn as a shaped picture over what it marks (the play position
// on a timeline) against what is drawn behind it: 3:1.
QString MarkerFault(QWidget *widget)
{
    if (widget->isWindow() || widget->mask().isEmpty() || !ShownText(widget).isEmpty() ||
        qobject_cast<QAbstractButton *>(widget) || Shown(widget).isEmpty() || HoldsShownWidget(widget))
        return {};
    const Ratio ratio = OverBehind(widget);
    if (ratio.pixels > 0 && ratio.value < kControlRatio)
        return QStringLiteral("%1: the marker stands out at %2").arg(Describe(widget), Reads(ratio));
    return {};
}

// A number field's step arrows against the button face they lie on: 3:1
// each, or the field does not show that it steps.
QStringList SpinArrowFaults(QAbstractSpinBox *box)
{
    if (!box->isEnabled() || box->buttonSymbols() == QAbstractSpinBox::NoButtons || Shown(box).isEmpty())
        return {};
    // A date field with a calendar shows a drop-down arrow instead.
    if (auto *date = qobject_cast<QDateTimeEdit *>(box); date && date->calendarPopup())
        return {};
    QStyleOptionSpinBox option;
    option.initFrom(box);
    option.buttonSymbols = box->buttonSymbols();
    option.frame = box->hasFrame();
    option.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp |
        QStyle::SC_SpinBoxDown;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    const Shot shot = Render(box, box->rect());
    if (shot.IsNull())
        return {};
    QStringList faults;
    const std::pair<QStyle::SubControl, const char *> arrows[] = {{QStyle::SC_SpinBoxUp, "up"},
                                                                  {QStyle::SC_SpinBoxDown, "down"}};
    for (const auto &[control, which] : arrows) {
        const QRect button = box->style()->subControlRect(QStyle::CC_SpinBox, &option, control, box);
        if (button.width() < 4 || button.height() < 4)
            continue;
        // The arrow lies inside the button's own edges.
        const QRect px = shot.Px(button);
        const QRect inner = shot.Px(button.adjusted(2, 1, -2, -1));
        if (px.isEmpty() || inner.isEmpty())
            continue;
        const Ratio ratio = Farthest(shot.image, inner, MostCommon(shot.image, px));
        if (ratio.value < kControlRatio)
            faults << QStringLiteral("%1: the %2 arrow stands out at %3")
                          .arg(Describe(box), QLatin1String(which), Reads(ratio));
    }
    return faults;
}

// ---------------------------------------------------------------- fields

QRect ComboTextRect(const QComboBox *combo)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.currentText = combo->currentText();
    option.subControls = QStyle::SC_All;
    return combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
}

// A field's text by its colours: the most common colour of the field is its
// background, the colour farthest from it the text.
QString FieldFault(QWidget *field, const QString &text, const QRect &textArea)
{
    if (text.trimmed().isEmpty())
        return {};
    const QRect area = Shown(field).intersected(textArea);
    if (area.isEmpty())
        return {};
    const Shot shot = Render(field, area);
    if (shot.IsNull())
        return {};
    const Ratio ratio = Farthest(shot.image, shot.image.rect(), MostCommon(shot.image, shot.image.rect()));
    if (ratio.value < kTextRatio)
        return QStringLiteral("%1 %2 reads at %3").arg(Describe(field), Quoted(text), Reads(ratio));
    return {};
}

// ---------------------------------------------------------------- item views

// Draws every cell as the plain delegate does, without its text.
class NoTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text.clear();
    }
};

bool PlainDelegate(const QAbstractItemDelegate *delegate)
{
    return delegate && delegate->metaObject() == &QStyledItemDelegate::staticMetaObject;
}

// The rows of a view that show in its viewport, by their first column.
std::vector<QModelIndex> ShownRows(QAbstractItemView *view)
{
    std::vector<QModelIndex> rows;
    QAbstractItemModel *model = view->model();
    if (!model)
        return rows;
    const QRect port = view->viewport()->rect();
    const QModelIndex root = view->rootIndex();
    const int column = qobject_cast<QListView *>(view) ? qobject_cast<QListView *>(view)->modelColumn() : 0;
    if (auto *tree = qobject_cast<QTreeView *>(view)) {
        for (QModelIndex index = model->index(0, 0, root); index.isValid(); index = tree->indexBelow(index)) {
            const QRect rect = tree->visualRect(index);
            if (rect.top() > port.bottom())
                break;
            if (rect.bottom() >= port.top() && !tree->isRowHidden(index.row(), index.parent()))
                rows.push_back(index);
        }
        return rows;
    }
    auto *table = qobject_cast<QTableView *>(view);
    auto *list = qobject_cast<QListView *>(view);
    for (int row = 0; row < model->rowCount(root); ++row) {
        if ((table && table->isRowHidden(row)) || (list && list->isRowHidden(row)))
            continue;
        const QModelIndex index = model->index(row, column, root);
        const QRect rect = table
            ? QRect(port.left(), table->rowViewportPosition(row), port.width(), table->rowHeight(row))
            : view->visualRect(index);
        if (rect.intersects(port))
            rows.push_back(index);
    }
    return rows;
}

std::vector<int> ShownColumns(QAbstractItemView *view)
{
    std::vector<int> columns;
    QAbstractItemModel *model = view->model();
    if (!model)
        return columns;
    if (auto *list = qobject_cast<QListView *>(view))
        return {list->modelColumn()};
    auto *tree = qobject_cast<QTreeView *>(view);
    auto *table = qobject_cast<QTableView *>(view);
    for (int c = 0; c < model->columnCount(view->rootIndex()); ++c)
        if (!(tree && tree->isColumnHidden(c)) && !(table && table->isColumnHidden(c)))
            columns.push_back(c);
    return columns;
}

QString CellText(QAbstractItemView *view, const QModelIndex &index)
{
    const QVariant value = index.data(Qt::DisplayRole);
    if (!value.isValid())
        return {};
    if (auto *styled = qobject_cast<QStyledItemDelegate *>(view->itemDelegateForIndex(index)))
        return styled->displayText(value, view->locale());
    return value.toString();
}

bool CellChecks(const QModelIndex &index)
{
    return index.data(Qt::CheckStateRole).isValid() && (index.flags() & Qt::ItemIsUserCheckable);
}

// A cell's text has room: the delegate's size for it fits, or, in a view
// that wraps, its lines fit the cell's height.
bool CellFits(QAbstractItemView *view, const QModelIndex &index, const QString &text, const QRect &cell)
{
    const QSize hint = view->sizeHintForIndex(index);
    if (hint.width() <= cell.width())
        return true;
    const auto *table = qobject_cast<QTableView *>(view);
    if (!(table && table->wordWrap()) &&
        !(qobject_cast<QListView *>(view) && view->property("wordWrap").toBool()))
        return false;
    QFont font = view->font();
    if (const QVariant own = index.data(Qt::FontRole); own.canConvert<QFont>())
        font = own.value<QFont>();
    const QFontMetrics metrics(font);
    const int other = hint.width() - metrics.horizontalAdvance(text);
    const int room = cell.width() - other;
    if (room <= 0)
        return false;
    const QRect lines = metrics.boundingRect(QRect(0, 0, room, 100000), Qt::TextWordWrap, text);
    if (lines.width() > room)
        return false; // a word longer than the room
    return lines.height() + (hint.height() - metrics.height()) <= cell.height();
}

struct CellLook {
    QModelIndex index;
    QRect rect;
    bool selected = false;
    QRgb back = 0;
};

void ViewFaults(QAbstractItemView *view, QStringList &unreadable, QStringList &cut)
{
    QAbstractItemModel *model = view->model();
    QWidget *port = view->viewport();
    if (!model || Shown(port).isEmpty())
        return;
    const std::vector<QModelIndex> rows = ShownRows(view);
    const std::vector<int> columns = ShownColumns(view);
    if (rows.empty() || columns.empty())
        return;
    const QRect portRect = Shown(port);
    QAbstractItemDelegate *delegate = view->itemDelegate();
    const Shot with = Render(port, portRect);
    Shot without;
    if (PlainDelegate(delegate)) {
        NoTextDelegate bare;
        const QSignalBlocker quiet(view);
        view->setItemDelegate(&bare);
        without = Render(port, portRect);
        view->setItemDelegate(delegate);
    }
    if (with.IsNull())
        return;

    const QString name = Describe(view);
    std::set<int> reportedColumns;
    std::set<int> cutColumns;
    std::vector<CellLook> looks;
    std::set<std::pair<QRgb, bool>> checkedBacks; // and whether enabled
    QItemSelectionModel *selection = view->selectionModel();
    for (const QModelIndex &first : rows) {
        for (int column : columns) {
            const QModelIndex index = first.sibling(first.row(), column);
            if (!index.isValid() || view->indexWidget(index))
                continue;
            const QRect cell = view->visualRect(index).intersected(portRect);
            if (cell.width() < 4 || cell.height() < 4)
                continue;
            const QRect px = with.Px(cell.adjusted(1, 1, -1, -1));
            if (px.isEmpty())
                continue;
            const bool plain = !without.IsNull() && view->itemDelegateForIndex(index) == delegate;
            const QRgb back = MostCommon(plain ? without.image : with.image, px);
            if (index.flags() & Qt::ItemIsSelectable)
                looks.push_back({index, cell, selection && selection->isSelected(index), back});

            const QString text = CellText(view, index);
            if (!text.trimmed().isEmpty()) {
                if (!cutColumns.count(column) &&
                    !CellFits(view, index, text, view->visualRect(index))) {
                    cutColumns.insert(column);
                    cut << QStringLiteral("%1: row %2 column %3 %4 has no room in %5 px (needs %6)")
                                .arg(name)
                                .arg(index.row())
                                .arg(column)
                                .arg(Quoted(text))
                                .arg(view->visualRect(index).width())
                                .arg(view->sizeHintForIndex(index).width());
                }
                Ratio ratio;
                if (plain) {
                    ratio = Over(with.image, without.image, px);
                } else {
                    // By colours, leaving out the icon at the cell's start.
                    QRect textArea = cell.adjusted(1, 1, -1, -1);
                    if (!index.data(Qt::DecorationRole).isNull())
                        textArea.setLeft(textArea.left() + view->iconSize().width() + 2);
                    ratio = Farthest(with.image, with.Px(textArea), back);
                    ratio.pixels = 1;
                }
                // A cell the view has scrolled partly away is judged once it is in.
                const bool whole = portRect.contains(view->visualRect(index));
                const bool invisible = plain && ratio.pixels == 0;
                if (whole && (invisible || ratio.value < kTextRatio) && !reportedColumns.count(column)) {
                    reportedColumns.insert(column);
                    unreadable << QStringLiteral("%1: row %2 column %3 %4 %5")
                                      .arg(name)
                                      .arg(index.row())
                                      .arg(column)
                                      .arg(Quoted(text))
                                      .arg(invisible ? QStringLiteral("is not drawn (1:1)")
                                                     : QStringLiteral("reads at ") + Reads(ratio));
                }
            }
            const bool enabled = view->isEnabled() && (index.flags() & Qt::ItemIsEnabled);
            if (CellChecks(index) && !checkedBacks.count({back, enabled})) {
                checkedBacks.insert({back, enabled});
                QStyleOptionViewItem option;
                option.initFrom(view);
                if (!enabled)
                    option.state &= ~QStyle::State_Enabled;
                option.features = QStyleOptionViewItem::HasCheckIndicator;
                const int w = view->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view);
                const int h = view->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, view);
                option.rect = QRect(0, 0, w, h);
                unreadable << IndicatorFaults(
                    QStringLiteral("%1: the check box of row %2").arg(name).arg(index.row()), view,
                    QStyle::PE_IndicatorItemViewItemCheck, option, back, with.dpr);
            }
        }
    }

    // A selected row stands out from the rows beside it (in a view of
    // pictures, the picture fills the cell: its caption shows the choice).
    if (auto *list = qobject_cast<QListView *>(view); list && list->viewMode() == QListView::IconMode)
        return;
    std::set<QRgb> selectedBacks, otherBacks;
    for (const CellLook &look : looks)
        (look.selected ? selectedBacks : otherBacks).insert(look.back);
    for (QRgb selected : selectedBacks)
        for (QRgb other : otherBacks) {
            const double ratio = Ratios()(selected, other);
            if (ratio < kControlRatio) {
                unreadable << QStringLiteral(
                                  "%1: a selected row (%2) stands out from the others (%3) at %4:1")
                                  .arg(name, Hex(selected), Hex(other))
                                  .arg(ratio, 0, 'f', 2);
                return;
            }
        }
}

void HeaderFaults(QHeaderView *header, QStringList &unreadable, QStringList &cut)
{
    QAbstractItemModel *model = header->model();
    const QRegion uncovered = Uncovered(header->viewport());
    const QRect shown = uncovered.boundingRect();
    if (!model || shown.isEmpty() || !header->isVisible())
        return;
    const Shot shot = Render(header->viewport(), shown);
    if (shot.IsNull())
        return;
    const bool horizontal = header->orientation() == Qt::Horizontal;
    const QFontMetrics metrics(header->font());
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    bool reported = false;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical) || header->sectionSize(logical) <= 0)
            continue;
        const int from = header->sectionViewportPosition(logical);
        const int size = header->sectionSize(logical);
        const QRect section =
            horizontal ? QRect(from, 0, size, header->height()) : QRect(0, from, header->width(), size);
        // A section partly scrolled away or under a widget laid over the
        // header is not judged.
        if (!header->viewport()->rect().contains(section) ||
            uncovered.intersected(section) != QRegion(section))
            continue;
        const QString text = model->headerData(logical, header->orientation(), Qt::DisplayRole).toString();
        if (text.trimmed().isEmpty())
            continue;
        int needs = metrics.horizontalAdvance(text) + 2 * margin;
        if (header->isSortIndicatorShown() && header->sortIndicatorSection() == logical)
            needs += header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
        const int room = horizontal ? size : header->width();
        if (needs > room)
            cut << QStringLiteral("%1: section %2 %3 needs %4 px, has %5")
                        .arg(Describe(header))
                        .arg(logical)
                        .arg(Quoted(text))
                        .arg(needs)
                        .arg(room);
        const QRect px = shot.Px(uncovered.intersected(section).boundingRect().adjusted(2, 2, -2, -2));
        if (px.isEmpty() || reported)
            continue;
        const Ratio ratio = Farthest(shot.image, px, MostCommon(shot.image, px));
        if (ratio.value < kTextRatio) {
            reported = true;
            unreadable << QStringLiteral("%1: section %2 %3 reads at %4")
                              .arg(Describe(header))
                              .arg(logical)
                              .arg(Quoted(text), Reads(ratio));
        }
    }
}

// ---------------------------------------------------------------- clipping

// Whether an animation of its parent moves the widget now.
bool Moving(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    if (!parent)
        return false;
    for (const QPropertyAnimation *animation : parent->findChildren<QPropertyAnimation *>())
        if (animation->targetObject() == widget && animation->state() == QAbstractAnimation::Running &&
            (animation->propertyName() == "geometry" || animation->propertyName() == "pos"))
            return true;
    return false;
}

// The viewport of a scrolling view: what it holds may reach past it.
bool IsScrolledViewport(const QWidget *widget)
{
    const auto *area = qobject_cast<const QAbstractScrollArea *>(widget->parentWidget());
    return area && area->viewport() == widget;
}

// Where a label draws its plain text, in its own coordinates: aligned and,
// when it wraps, wrapped as the label draws it; a text larger than the label
// spills over its edges. Empty for rich text.
QRect LabelTextRect(const QLabel *label)
{
    const QString text = label->text();
    if (text.isEmpty() || label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        return {};
    const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
    return label->fontMetrics().boundingRect(label->contentsRect(), flags, text);
}

// A rectangle of a widget in its window's coordinates, cut by the widget and
// every widget it lies in.
QRect InWindow(const QWidget *widget, const QRect &rect)
{
    const QWidget *window = widget->window();
    QRect shown = (rect & widget->rect()).translated(widget->mapTo(window, QPoint(0, 0)));
    for (const QWidget *outer = widget->parentWidget(); outer && !widget->isWindow();
         outer = outer->parentWidget()) {
        shown &= QRect(outer->mapTo(window, QPoint(0, 0)), outer->size());
        if (outer == window)
            break;
    }
    return shown;
}

// A label's text drawn where a button of its window is, above or under it
// (a button under the label counts, though the label covers it).
QStringList TextUnderButtons(const QLabel *label, const QWidget &top)
{
    QStringList faults;
    const QRect text = InWindow(label, LabelTextRect(label));
    if (text.isEmpty())
        return faults;
    for (const QAbstractButton *button : top.findChildren<QAbstractButton *>()) {
        if (!button->isVisible() || button->window() != label->window() || button->isAncestorOf(label) ||
            label->isAncestorOf(button))
            continue;
        const QRect meet = text & InWindow(button, button->rect());
        if (!meet.isEmpty())
            faults << QStringLiteral("%1 %2: its text meets %3 on %4x%5")
                          .arg(Describe(label), Quoted(label->text()), Describe(button))
                          .arg(meet.width())
                          .arg(meet.height());
    }
    return faults;
}

// What of one control is cut: below its size hint, outside a widget it lies
// in, or a text wider or taller than the room for it.
QStringList CutParts(const QWidget *widget)
{
    QStringList cut;
    const QString name = Describe(widget);
    const QSize size = widget->size();
    const auto *label = qobject_cast<const QLabel *>(widget);
    const auto *button = qobject_cast<const QAbstractButton *>(widget);
    const QString text = ShownText(widget);
    const bool wraps = label && label->wordWrap();

    // A button without text or icon shows only its picture, scaled to it; one
    // with an icon alone needs room for the icon; a size the widget cannot
    // reach (above its maximum) is no hint.
    const bool pictureOnly = button && text.isEmpty() && button->icon().isNull();
    const QSize hint = widget->sizeHint().boundedTo(widget->maximumSize());
    if (pictureOnly) {
    } else if (button && ShowsIconOnly(button)) {
        const QSize icon = button->iconSize();
        if (icon.width() > size.width() || icon.height() > size.height())
            cut << QStringLiteral("%1: its %2x%3 icon on %4x%5")
                       .arg(name)
                       .arg(icon.width())
                       .arg(icon.height())
                       .arg(size.width())
                       .arg(size.height());
    } else if (wraps) {
        if (label->heightForWidth(label->width()) > size.height())
            cut << QStringLiteral("%1: wrapped text needs %2 px, has %3")
                       .arg(name)
                       .arg(label->heightForWidth(label->width()))
                       .arg(size.height());
        const int wide = LabelTextRect(label).width();
        if (wide > label->contentsRect().width())
            cut << QStringLiteral("%1: a word of its wrapped text needs %2 px, has %3")
                       .arg(name)
                       .arg(wide)
                       .arg(label->contentsRect().width());
    } else if (hint.isValid() && (size.width() < hint.width() || size.height() < hint.height())) {
        cut << QStringLiteral("%1 %2: %3x%4 below its size hint %5x%6")
                   .arg(name, Quoted(text))
                   .arg(size.width())
                   .arg(size.height())
                   .arg(hint.width())
                   .arg(hint.height());
    }

    // Whole inside each widget it lies in, up to its window or the view that
    // scrolls it; a control on its way (a running line) is judged at rest.
    for (const QWidget *outer = widget->parentWidget(); outer && !widget->isWindow() && !Moving(widget);
         outer = outer->parentWidget()) {
        if (IsScrolledViewport(outer))
            break;
        const QRect there(widget->mapTo(outer, QPoint(0, 0)), size);
        if (!outer->rect().contains(there)) {
            cut << QStringLiteral("%1 %2: %3,%4 %5x%6 outside %7 of %8x%9")
                       .arg(name, Quoted(text))
                       .arg(there.x())
                       .arg(there.y())
                       .arg(size.width())
                       .arg(size.height())
                       .arg(Name(outer))
                       .arg(outer->width())
                       .arg(outer->height());
            break;
        }
        if (outer->isWindow())
            break;
    }

    if (!text.isEmpty() && !wraps && !(label && label->textFormat() == Qt::RichText) &&
        !(button && ShowsIconOnly(button))) {
        const QFontMetrics metrics = widget->fontMetrics();
        const QStringList lines = text.split(QLatin1Char('\n'));
        int wide = 0;
        for (const QString &line : lines)
            wide = qMax(wide, metrics.horizontalAdvance(QString(line).remove(QLatin1Char('&'))));
        const int tall = metrics.height() * int(lines.size());
        const QRect room = label ? label->contentsRect() : widget->rect();
        if (wide > room.width() || tall > room.height())
            cut << QStringLiteral("%1: %2 needs %3x%4, has %5x%6")
                       .arg(name, Quoted(text))
                       .arg(wide)
                       .arg(tall)
                       .arg(room.width())
                       .arg(room.height());
    }
    return cut;
}

// A background picture of the widget's own style sheet is drawn at its own
// size: one larger than the widget is cut, one smaller is repeated (and its
// last copy cut) unless the sheet says no-repeat.
QStringList CutPictures(const QWidget *widget)
{
    QStringList cut;
    const QString sheet = widget->styleSheet();
    const bool repeats = !sheet.contains(QLatin1String("no-repeat"));
    static const QRegularExpression picture(
        QStringLiteral("background-image\\s*:\\s*url\\(\"?([^\")]+)\"?\\)"));
    for (auto it = picture.globalMatch(sheet); it.hasNext();) {
        const QString path = it.next().captured(1);
        const QSize own = QImageReader(path).size();
        if (!own.isValid())
            continue;
        const QSize size = widget->size();
        if (own.width() > size.width() || own.height() > size.height() ||
            (repeats && (own.width() < size.width() || own.height() < size.height())))
            cut << QStringLiteral("%1: picture %2 of %3x%4 on %5x%6")
                       .arg(Describe(widget), QFileInfo(path).fileName())
                       .arg(own.width())
                       .arg(own.height())
                       .arg(size.width())
                       .arg(size.height());
    }
    return cut;
}

// What a scroll area holds reaches past its view only the way the area
// scrolls: the rest would be out of the operator's reach.
QStringList ScrollCut(const QScrollArea *area)
{
    QStringList cut;
    const QWidget *held = area->widget();
    const QWidget *port = area->viewport();
    if (!held || !held->isVisible() || Shown(port).isEmpty())
        return cut;
    const struct {
        Qt::ScrollBarPolicy policy;
        int needs;
        int has;
        const char *way;
    } ways[] = {{area->horizontalScrollBarPolicy(), held->width(), port->width(), "across"},
                {area->verticalScrollBarPolicy(), held->height(), port->height(), "down"}};
    for (const auto &way : ways)
        if (way.policy == Qt::ScrollBarAlwaysOff && way.needs > way.has)
            cut << QStringLiteral("%1: holds %2 px in a view of %3 px that does not scroll %4")
                       .arg(Describe(area))
                       .arg(way.needs)
                       .arg(way.has)
                       .arg(QLatin1String(way.way));
    return cut;
}

QString ComboCut(const QComboBox *combo)
{
    if (combo->isEditable() || combo->currentText().isEmpty())
        return {};
    // The room the style draws the current text in.
    const QRect room = ComboTextRect(combo);
    int needs = combo->fontMetrics().horizontalAdvance(combo->currentText());
    if (!combo->itemIcon(combo->currentIndex()).isNull())
        needs += combo->iconSize().width() + 4;
    if (needs > room.width())
        return QStringLiteral("%1 %2 needs %3 px, has %4")
            .arg(Describe(combo), Quoted(combo->currentText()))
            .arg(needs)
            .arg(room.width());
    return {};
}

// The widgets of a page that show: visible, not wholly covered.
QList<QWidget *> ShownWidgets(QWidget &top)
{
    QList<QWidget *> shown{&top};
    for (QWidget *widget : top.findChildren<QWidget *>())
        if (widget->isVisible() && !Uncovered(widget).isEmpty())
            shown << widget;
    return shown;
}

void Collect(QWidget &top, QStringList &cut, QStringList &unreadable)
{
    for (QWidget *widget : ShownWidgets(top)) {
        if (!widget->isVisible())
            continue;
        auto *label = qobject_cast<QLabel *>(widget);
        auto *button = qobject_cast<QAbstractButton *>(widget);
        // A table's corner is part of its headers, no control.
        if (button && widget->inherits("QTableCornerButton"))
            button = nullptr;
        // A label of blanks shows nothing that could be cut.
        const bool blank = label && label->pixmap().isNull() && label->text().trimmed().isEmpty();
        if ((label || button) && !blank)
            cut << CutParts(widget) << CutPictures(widget);
        if (auto *area = qobject_cast<QScrollArea *>(widget))
            cut << ScrollCut(area);
        if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            cut << ComboCut(combo);
            if (!combo->isEditable())
                unreadable << FieldFault(combo, combo->currentText(), ComboTextRect(combo));
            unreadable << DisabledFault(combo);
        }
        if (label) {
            unreadable << LabelFault(label);
            cut << TextUnderButtons(label, top);
        } else if (button) {
            unreadable << ButtonTextFault(button) << IconFault(button) << PictureFault(button)
                       << CheckableFaults(button) << DimmedFaults(button) << CheckedFault(button);
            if (!IsIndicatorButton(button))
                unreadable << DisabledFault(button);
        } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            if (edit->echoMode() == QLineEdit::Normal)
                unreadable << FieldFault(edit, edit->text(), edit->contentsRect());
            // A spin box's own field is judged with the box.
            if (!qobject_cast<QAbstractSpinBox *>(edit->parentWidget()) &&
                !qobject_cast<QComboBox *>(edit->parentWidget()))
                unreadable << DisabledFault(edit);
        } else if (auto *slider = qobject_cast<QSlider *>(widget)) {
            unreadable << SliderFault(slider);
        } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(widget)) {
            unreadable << SpinArrowFaults(spin) << DisabledFault(spin);
        } else {
            unreadable << MarkerFault(widget);
        }
        unreadable << SelectedFault(widget);
    }
    // Item views and their headers, measured whole.
    QList<QAbstractItemView *> views = top.findChildren<QAbstractItemView *>();
    if (auto *self = qobject_cast<QAbstractItemView *>(&top))
        views.prepend(self);
    for (QAbstractItemView *view : views) {
        if (!view->isVisible())
            continue;
        if (auto *header = qobject_cast<QHeaderView *>(view))
            HeaderFaults(header, unreadable, cut);
        else
            ViewFaults(view, unreadable, cut);
    }
    cut.removeAll(QString());
    unreadable.removeAll(QString());
}

} // namespace

QStringList Faults(QWidget &top)
{
    // Judged as laid out: layouts still pending would show a control cut.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QStringList cut, unreadable;
    Collect(top, cut, unreadable);
    return cut + unreadable;
}

bool Report(QWidget &top, const QString &page)
{
    const QStringList faults = Faults(top);
    for (const QString &fault : faults)
        std::fprintf(stderr, "%s: %s\n", qPrintable(page), qPrintable(fault));
    return faults.isEmpty();
}

bool IsBlank(const QImage &image)
{
    if (image.isNull())
        return true;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb first = argb.pixel(0, 0);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (argb.pixel(x, y) != first)
                return false;
    return true;
}

bool SaveChecked(QWidget &widget, const QString &file, const QSize &least, const char *tool, const QString &page)
{
    QCoreApplication::processEvents();
    if (!widget.grab().toImage().save(file)) {
        std::fprintf(stderr, "%s: cannot write %s\n", tool, qPrintable(file));
        return false;
    }
    const QImage written(file);
    if (written.width() < least.width() || written.height() < least.height() || IsBlank(written)) {
        std::fprintf(stderr, "%s: %s is too small or blank\n", tool, qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return Report(widget, page.isEmpty() ? QFileInfo(file).baseName() : page);
}

} // namespace pageaudit

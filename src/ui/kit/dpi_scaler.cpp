/*
 * Records a window's widgets, layouts and spacers at their 96 DPI values on the first apply(),
 * then sets every minimum, maximum and icon size, margin, spacing and spacer size from those
 * recorded bases times dpi/96, along with the font, a scaled copy of the application style sheet
 * and the window size. Each rescale starts from the bases, not from the current values, so
 * repeated apply() calls never compound. Widgets that arrive later reach eventFilter through the
 * filter installed on each adopted widget and are adopted and scaled at the current scale. adopt()
 * returns the vector sizes from before it added anything, so scaleFrom() touches only the new
 * entries. m_known keeps objects from being recorded twice and drops each one when it is
 * destroyed.
 */
#include "dpi_scaler.h"

#include <array>
#include <cmath>

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QChildEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLayout>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QWidget>

#include "platform/debug_line.h"

namespace vantorix::ui {
namespace {

// AcceptedDpi passes only these values; over the base of 96 they give factors from 0.5 to 2.0 in
// steps of 0.25.
constexpr std::array<int, 7> kAcceptedDpi{48, 72, 96, 120, 144, 168, 192};
// apply() sets this dynamic property on the window, and scaleOf() reads it from any widget's
// window.
constexpr char kDpiProperty[] = "vxDpi";

// Rounds half away from zero: 5 at 1.25 is 6.25, giving 6, and 6 at 1.25 is 7.5, giving 8.
int scaled(int value, double factor)
{
    return static_cast<int>(std::lround(value * factor));
}

// A component at or above `limit` is kept, so a maximum of QWIDGETSIZE_MAX (no limit) stays
// unlimited instead of growing past the cap or becoming a real limit at factor 0.5.
QSize scaled(QSize size, double factor, int limit)
{
    auto one = [&](int v) { return v >= limit ? v : scaled(v, factor); };
    return QSize(one(size.width()), one(size.height()));
}

// Grid and form layouts keep separate horizontal and vertical spacing; other layouts keep one
// value, which is returned for both directions.
int horizontalSpacingOf(const QLayout* layout)
{
    if (auto* grid = qobject_cast<const QGridLayout*>(layout))
        return grid->horizontalSpacing();
    if (auto* form = qobject_cast<const QFormLayout*>(layout))
        return form->horizontalSpacing();
    return layout->spacing();
}

int verticalSpacingOf(const QLayout* layout)
{
    if (auto* grid = qobject_cast<const QGridLayout*>(layout))
        return grid->verticalSpacing();
    if (auto* form = qobject_cast<const QFormLayout*>(layout))
        return form->verticalSpacing();
    return layout->spacing();
}

// A box layout has a single spacing, so only `horizontal` is used, and a negative value leaves it
// untouched.
void setSpacing(QLayout* layout, int horizontal, int vertical)
{
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        grid->setHorizontalSpacing(horizontal);
        grid->setVerticalSpacing(vertical);
    } else if (auto* form = qobject_cast<QFormLayout*>(layout)) {
        form->setHorizontalSpacing(horizontal);
        form->setVerticalSpacing(vertical);
    } else if (horizontal >= 0) {
        layout->setSpacing(horizontal);
    }
}

} // namespace

// An unlisted value such as 100 writes `errorLine` and yields kBaseDpi.
int AcceptedDpi(int dpi, std::string_view errorLine)
{
    for (int accepted : kAcceptedDpi) {
        if (dpi == accepted)
            return dpi;
    }
    debugLine(errorLine);
    return kBaseDpi;
}

// Copies the text between matches unchanged and replaces each matched number by its product,
// rounded to an integer, with the unit kept. At 1.5, "3px" becomes "5px" (4.5 rounded) and "9.5pt"
// becomes "14pt". At 1.0 the sheet is returned untouched.
QString ScaleStyleSheet(const QString& sheet, double factor)
{
    if (factor == 1.0)
        return sheet;
    // The minus sign is outside the match, so "-4px" keeps its sign and only 4 is scaled; "\b"
    // rejects a unit followed directly by more word characters.
    static const QRegularExpression length(QStringLiteral("(\\d+(?:\\.\\d+)?)(px|pt)\\b"));
    QString result;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = length.globalMatch(sheet);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(sheet).mid(last, match.capturedStart() - last);
        const double value = match.captured(1).toDouble() * factor;
        result += QString::number(std::lround(value)) + match.captured(2);
        last = match.capturedEnd();
    }
    // Appends the text after the last match, or the whole sheet when nothing matched.
    result += QStringView(sheet).mid(last);
    return result;
}

DpiScaler::DpiScaler(QWidget* window) : m_window(window) {}

DpiScaler::~DpiScaler()
{
    // The window may go first (its children with it), or stay: a filter left
    // on it would point at a freed scaler.
    for (const WidgetBase& base : m_widgets)
        if (base.widget)
            base.widget->removeEventFilter(this);
}

// A widget in a window at 144 DPI gives 1.5; a null widget, or a window that apply() never
// reached, gives 1.0.
double DpiScaler::scaleOf(const QWidget* widget)
{
    if (!widget)
        return 1.0;
    const QVariant dpi = widget->window()->property(kDpiProperty);
    return dpi.isValid() ? dpi.toInt() / double(kBaseDpi) : 1.0;
}

// Recurses into nested layouts and records each spacer with its owning layout. Widgets held by
// layout items are not visited here, because adopt() finds them through findChildren.
void DpiScaler::recordLayout(QLayout* layout)
{
    if (!layout || m_known.contains(layout))
        return;
    m_known.insert(layout);
    connect(layout, &QObject::destroyed, this, [this](QObject* gone) { m_known.remove(gone); });
    m_layouts.push_back({layout, layout->contentsMargins(), horizontalSpacingOf(layout), verticalSpacingOf(layout)});
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        // The spacer is kept as a raw pointer; scaleFrom() uses it only while the guarded owner
        // layout is alive.
        if (QSpacerItem* spacer = item->spacerItem())
            m_spacers.push_back({layout, spacer, spacer->sizeHint(), spacer->sizePolicy()});
        else if (QLayout* inner = item->layout())
            recordLayout(inner);
    }
}

DpiScaler::Marks DpiScaler::adopt(QWidget* top)
{
    // Taken before any push_back, so the marks index the first new entries. The early return gives
    // marks equal to the current sizes, which makes scaleFrom() a no-op.
    const Marks marks{m_widgets.size(), m_layouts.size(), m_spacers.size()};
    if (!top || !m_window || top->window() != m_window)
        return marks;
    // findChildren is recursive and includes widgets of child windows, which the window check
    // below skips.
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    widgets.prepend(top);
    for (QWidget* widget : widgets) {
        if (m_known.contains(widget) || widget->window() != m_window)
            continue;
        m_known.insert(widget);
        connect(widget, &QObject::destroyed, this, [this](QObject* gone) { m_known.remove(gone); });
        // The filter on each adopted widget is what lets later ChildAdded and ChildPolished events
        // of its children reach eventFilter.
        widget->installEventFilter(this);
        auto* button = qobject_cast<QAbstractButton*>(widget);
        // A non-button gets an invalid QSize, which scaleFrom() reads as "not a button".
        m_widgets.push_back({widget, widget->minimumSize(), widget->maximumSize(),
                             button ? button->iconSize() : QSize()});
        recordLayout(widget->layout());
    }
    return marks;
}

void DpiScaler::adoptLater(QWidget* top)
{
    // A widget is announced while it is being built: take it once its
    // constructor has filled it.
    QPointer<QWidget> guarded(top);
    // The QPointer drops a widget deleted before the queued call runs; with `this` as the context,
    // the call is also dropped if the scaler is gone.
    QMetaObject::invokeMethod(this, [this, guarded] {
        if (guarded && m_recorded)
            scaleFrom(adopt(guarded), m_dpi / double(kBaseDpi));
    }, Qt::QueuedConnection);
}

// Runs once, from the first apply(), so the window's size, font and widget tree as they stand then
// become the 96 DPI base.
void DpiScaler::record()
{
    m_recorded = true;
    m_baseSize = m_window->size();
    m_baseFont = m_window->font();
    adopt(m_window);
}

bool DpiScaler::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ChildAdded && event->type() != QEvent::ChildPolished)
        return false;
    // Only children of adopted widgets count, and only after recording. When both ChildAdded and
    // ChildPolished arrive, whichever adopts first makes the other a no-op through m_known.
    if (m_recorded && m_known.contains(watched)) {
        auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child());
        if (!child || m_known.contains(child))
            return false;
        // Polished: about to be shown, so scale now, before it is laid out.
        if (event->type() == QEvent::ChildPolished)
            scaleFrom(adopt(child), m_dpi / double(kBaseDpi));
        else
            adoptLater(child);
    }
    // The event is never consumed.
    return false;
}

// Example: a base minimum of 100x30 at factor 1.25 becomes 125x38 (37.5 rounds to 38). Entries
// whose object has died are skipped.
void DpiScaler::scaleFrom(Marks from, double factor)
{
    for (std::size_t i = from.widgets; i < m_widgets.size(); ++i) {
        const WidgetBase& base = m_widgets[i];
        if (!base.widget)
            continue;
        base.widget->setMinimumSize(scaled(base.minimum, factor, QWIDGETSIZE_MAX));
        base.widget->setMaximumSize(scaled(base.maximum, factor, QWIDGETSIZE_MAX));
        if (base.iconSize.isValid())
            static_cast<QAbstractButton*>(base.widget.data())->setIconSize(scaled(base.iconSize, factor, QWIDGETSIZE_MAX));
    }
    for (std::size_t i = from.layouts; i < m_layouts.size(); ++i) {
        const LayoutBase& base = m_layouts[i];
        if (!base.layout)
            continue;
        const QMargins& m = base.margins;
        base.layout->setContentsMargins(scaled(m.left(), factor), scaled(m.top(), factor),
                                        scaled(m.right(), factor), scaled(m.bottom(), factor));
        // A negative base spacing is passed on as -1 instead of being scaled to -2 at factor 2.0.
        setSpacing(base.layout, base.horizontalSpacing < 0 ? -1 : scaled(base.horizontalSpacing, factor),
                   base.verticalSpacing < 0 ? -1 : scaled(base.verticalSpacing, factor));
    }
    for (std::size_t i = from.spacers; i < m_spacers.size(); ++i) {
        const SpacerBase& base = m_spacers[i];
        if (!base.owner)
            continue;
        base.spacer->changeSize(scaled(base.size.width(), factor), scaled(base.size.height(), factor),
                                base.policy.horizontalPolicy(), base.policy.verticalPolicy());
        // The owner is invalidated so that it recomputes its layout with the spacer's new size.
        base.owner->invalidate();
    }
}

void DpiScaler::apply(int dpi)
{
    // Any positive dpi is applied here; the values are checked against the accepted list only in
    // AcceptedDpi.
    if (!m_window || dpi <= 0)
        return;
    if (!m_recorded)
        record();
    // Stored before scaling, so widgets adopted later by eventFilter or adoptLater use the new
    // scale.
    m_dpi = dpi;
    const double factor = dpi / double(kBaseDpi);
    m_window->setProperty(kDpiProperty, dpi);
    // Starting from zero marks rescales every recorded entry from its base.
    scaleFrom({0, 0, 0}, factor);

    // A pixel-sized font is scaled and rounded; a point-sized font is multiplied without rounding,
    // so 9pt at 1.5 becomes 13.5pt.
    QFont font = m_baseFont;
    if (m_baseFont.pixelSize() > 0)
        font.setPixelSize(scaled(m_baseFont.pixelSize(), factor));
    else
        font.setPointSizeF(m_baseFont.pointSizeF() * factor);
    m_window->setFont(font);
    // Replaces the window's own style sheet with a scaled copy of the application sheet; at 1.0 it
    // is cleared, so the application sheet applies directly.
    m_window->setStyleSheet(factor == 1.0 ? QString() : ScaleStyleSheet(qApp->styleSheet(), factor));
    // A maximised window keeps the room its screen gives it.
    if (!m_window->isMaximized())
        m_window->resize(scaled(m_baseSize, factor, QWIDGETSIZE_MAX));
}

} // namespace vantorix::ui

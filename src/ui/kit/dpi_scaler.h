#pragma once

#include <string_view>
#include <vector>

#include <QFont>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QSizePolicy>
#include <QString>

class QLayout;
class QSpacerItem;
class QWidget;

namespace vantorix::ui {

inline constexpr int kBaseDpi = 96;

// The window DPI values a window accepts: 48, 72, 96, 120, 144, 168, 192.
// Any other writes `errorLine` as a debug line and gives 96.
int AcceptedDpi(int dpi, std::string_view errorLine);

// Multiplies every "px" and "pt" length of a style sheet.
QString ScaleStyleSheet(const QString& sheet, double factor);

// Scales a window built at 96 DPI to another DPI value: its size, the fixed,
// minimum and maximum sizes of its widgets, icon sizes, layout margins and
// spacing, spacers, its font and the application's style sheet lengths.
// The first apply() takes the window as it stands as the 96 DPI form. Widgets
// added to the window later (pages and items of a device plugged in after
// start-up) are taken in their 96 DPI form when they arrive and scaled at
// once to the window's scale, so every part of the window scales alike.
// Widgets of other windows (a child dialog, a menu) are left to their own.
class DpiScaler : public QObject {
public:
    explicit DpiScaler(QWidget* window);
    ~DpiScaler() override;

    void apply(int dpi);
    int dpi() const { return m_dpi; }

    // The scale a widget's window was given (1.0 when none).
    static double scaleOf(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct WidgetBase {
        QPointer<QWidget> widget;
        QSize minimum;
        QSize maximum;
        QSize iconSize; // invalid when not a button
    };
    struct LayoutBase {
        QPointer<QLayout> layout;
        QMargins margins;
        int horizontalSpacing;
        int verticalSpacing;
    };
    struct SpacerBase {
        QPointer<QLayout> owner;
        QSpacerItem* spacer;
        QSize size;
        QSizePolicy policy;
    };
    void record();
    // Takes the widgets of `top`'s tree that are not known yet; returns the
    // first new entries of m_widgets, m_layouts and m_spacers.
    struct Marks {
        std::size_t widgets, layouts, spacers;
    };
    Marks adopt(QWidget* top);
    void adoptLater(QWidget* top);
    void recordLayout(QLayout* layout);
    void scaleFrom(Marks from, double factor);

    QPointer<QWidget> m_window;
    QSet<const QObject*> m_known;
    bool m_recorded = false;
    int m_dpi = kBaseDpi;
    QSize m_baseSize;
    QFont m_baseFont;
    std::vector<WidgetBase> m_widgets;
    std::vector<LayoutBase> m_layouts;
    std::vector<SpacerBase> m_spacers;
};

} // namespace vantorix::ui

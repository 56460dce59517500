#pragma once

#include <string_view>
#include <vector>

#include <QFont>
#include <QMargins>
#include <QPointer>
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
// The first apply() takes the window as it stands as the 96 DPI form; widgets
// added later are not scaled.
class DpiScaler {
public:
    explicit DpiScaler(QWidget* window);

    void apply(int dpi);
    int dpi() const { return m_dpi; }

    // The scale a widget's window was given (1.0 when none).
    static double scaleOf(const QWidget* widget);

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
    void recordLayout(QLayout* layout);

    QPointer<QWidget> m_window;
    bool m_recorded = false;
    int m_dpi = kBaseDpi;
    QSize m_baseSize;
    QFont m_baseFont;
    std::vector<WidgetBase> m_widgets;
    std::vector<LayoutBase> m_layouts;
    std::vector<SpacerBase> m_spacers;
};

} // namespace vantorix::ui

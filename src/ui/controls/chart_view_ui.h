#pragma once

#include <QString>
#include <QVector>
#include <QWidget>

namespace vantorix::ui {

// A pie or bar chart of named values. Pie: a shadow disc, an outline and one
// slice per item in a colour of an 18-colour palette, with an optional
// legend. Bars ("histpgram"): one bar per item, its height the item's share
// of the largest value, drawn with the pillar image, over an optional shadow
// image along the bottom. The widget font draws the texts.
class CChartViewUI : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString view READ viewName WRITE setViewName)
    Q_PROPERTY(QString shadowimage READ shadowImage WRITE setShadowImage)
    Q_PROPERTY(int shadowimageheight READ shadowImageHeight WRITE setShadowImageHeight)
    Q_PROPERTY(QString pillarimage READ pillarImage WRITE setPillarImage)
    Q_PROPERTY(int pillarimagewidth READ pillarImageWidth WRITE setPillarImageWidth)
    Q_PROPERTY(bool showhtml READ showHtml WRITE setShowHtml)
    Q_PROPERTY(bool showtext READ showText WRITE setShowText)
public:
    enum class View { Pie, Bars };
    struct Item {
        QString name;
        double value;
    };
    static constexpr int kPaletteSize = 18;
    static constexpr int kLegendSquare = 18;

    explicit CChartViewUI(QWidget* parent = nullptr);

    void addItem(const QString& name, double value);
    void clearItems();
    const QVector<Item>& items() const { return m_items; }

    View view() const { return m_view; }
    QString viewName() const;
    // "pie" (the default) or "histpgram" (bars); anything else is a pie.
    void setViewName(const QString& name);

    QString shadowImage() const { return m_shadowImage; }
    void setShadowImage(const QString& image);
    int shadowImageHeight() const { return m_shadowHeight; }
    void setShadowImageHeight(int height);
    QString pillarImage() const { return m_pillarImage; }
    void setPillarImage(const QString& image);
    int pillarImageWidth() const { return m_pillarWidth; }
    void setPillarImageWidth(int width);
    bool showHtml() const { return m_showHtml; }
    void setShowHtml(bool on);
    bool showText() const { return m_showText; }
    void setShowText(bool on);

    static QColor PaletteColour(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintPie(QPainter& painter);
    void paintBars(QPainter& painter);
    void drawLabel(QPainter& painter, const QRect& area, const QString& text, int flags);

    QVector<Item> m_items;
    View m_view = View::Pie;
    QString m_shadowImage;
    int m_shadowHeight = 0;
    QString m_pillarImage;
    int m_pillarWidth = 20;
    bool m_showHtml = false;
    bool m_showText = false;
};

} // namespace vantorix::ui

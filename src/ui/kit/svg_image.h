#pragma once

#include <QString>
#include <QWidget>

class QSvgRenderer;

namespace vantorix::ui {

// A vector picture of the skin ("source", relative to the skin folder),
// drawn sharp at any size and kept in proportion, centred.
class SvgImage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString source READ source WRITE setSource)
public:
    explicit SvgImage(QWidget* parent = nullptr);
    ~SvgImage() override;

    QString source() const { return m_source; }
    void setSource(const QString& source);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_source;
    QSvgRenderer* m_renderer;
};

} // namespace vantorix::ui

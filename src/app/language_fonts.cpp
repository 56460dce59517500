#include "language_fonts.h"

#include <QApplication>

namespace vantorix::app {
namespace {

// Faces behind the language's own: the skin's Latin face, then one with
// every Chinese glyph, so no text ever shows as empty boxes.
const QStringList kFallbackFaces{QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei"),
                                 QStringLiteral("sans-serif")};

// Marks where the face rule starts in the application's style sheet; the
// rule is the sheet's last, so it wins over the skin's own face.
const QString kFaceRuleMark = QStringLiteral("\n/* window face */\n");

QFont fontOf(const WindowFont& format, const QStringList& families)
{
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(format.size);
    font.setUnderline(format.style == FontStyle::Underlined);
    font.setBold(format.style == FontStyle::Bold);
    return font;
}

QString faceRule(const QStringList& families)
{
    QStringList quoted;
    for (const QString& family : families)
        quoted << (family == QLatin1String("sans-serif") ? family : QLatin1Char('"') + family + QLatin1Char('"'));
    return kFaceRuleMark + QStringLiteral("QWidget { font-family: %1; }\n").arg(quoted.join(QStringLiteral(", ")));
}

} // namespace

void WindowFonts::SetWindowFonts(const QString& face)
{
    m_face = face;
    QStringList families{face};
    for (const QString& fallback : kFallbackFaces)
        if (fallback != face)
            families << fallback;
    for (std::size_t i = 0; i < kWindowFonts.size(); ++i)
        m_fonts[i] = fontOf(kWindowFonts[i], families);
    QApplication::setFont(font(kDefaultFontId));

    // The skin's style sheet names its faces for every widget; the rule of
    // the current face replaces the one a previous language put behind it.
    QString sheet = qApp->styleSheet();
    if (const qsizetype mark = sheet.indexOf(kFaceRuleMark); mark >= 0)
        sheet.truncate(mark);
    qApp->setStyleSheet(sheet + faceRule(families));
}

QFont WindowFonts::font(int id) const
{
    for (std::size_t i = 0; i < kWindowFonts.size(); ++i)
        if (kWindowFonts[i].id == id)
            return m_fonts[i];
    return m_fonts[0];
}

} // namespace vantorix::app

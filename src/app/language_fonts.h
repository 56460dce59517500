#pragma once

#include <array>
#include <string_view>

#include <QFont>
#include <QString>

namespace vantorix::app {

// The window fonts every window of the program shares. Their face follows
// the language: Chinese, Traditional Chinese and Thai texts read best in a
// face drawn for their script, every other language in the skin's own face.

enum class FontStyle { Normal, Underlined, Bold };

struct WindowFont {
    int id;   // kDefaultFontId for the default font
    int size; // pixels at 96 DPI
    FontStyle style;
};

inline constexpr int kDefaultFontId = -1;

inline constexpr auto kWindowFonts = std::to_array<WindowFont>({
    {kDefaultFontId, 14, FontStyle::Normal},
    {0, 15, FontStyle::Normal},
    {1, 14, FontStyle::Underlined},
    {2, 18, FontStyle::Normal},
    {3, 30, FontStyle::Normal},
    {4, 16, FontStyle::Normal},
    {5, 20, FontStyle::Normal},
    {6, 22, FontStyle::Normal},
    {7, 14, FontStyle::Normal},
    {8, 12, FontStyle::Normal},
    {9, 11, FontStyle::Normal},
    {10, 10, FontStyle::Normal},
    {11, 28, FontStyle::Normal},
    {50, 18, FontStyle::Bold},
});

// The languages (by index in the language list) that bring a face of their
// own, and that face. Each is a face a Linux desktop commonly has; when the
// machine lacks it the skin's faces stand in.
struct LanguageFace {
    int index;
    const char* face;
};
inline constexpr auto kLanguageFaces = std::to_array<LanguageFace>({
    {0, "WenQuanYi Micro Hei"}, // Simplified Chinese
    {2, "Noto Sans CJK TC"},    // Traditional Chinese
    {15, "Noto Sans Thai"},     // Thai
});

// The face of every other language: the skin's first face.
inline constexpr char kCommonFace[] = "DejaVu Sans";

// The current language index before the first language is applied.
inline constexpr int kNoLanguage = -1;

constexpr const char* FaceForLanguage(int index)
{
    for (const LanguageFace& own : kLanguageFaces)
        if (own.index == index)
            return own.face;
    return kCommonFace;
}

// Whether a change from language `current` to `next` rebuilds the fonts:
// when either side has a face of its own, and always at the first apply.
// Between two languages of the common face the fonts stay as they are.
constexpr bool FontsNeedRebuild(int current, int next)
{
    auto ownFace = [](int index) {
        for (const LanguageFace& own : kLanguageFaces)
            if (own.index == index)
                return true;
        return false;
    };
    return current == kNoLanguage || ownFace(current) || ownFace(next);
}

// The shared window fonts of one face.
class WindowFonts {
public:
    // Rebuilds every font of the table with `face` (the skin's faces behind
    // it for missing glyphs), makes the default one the application font and
    // puts the face first in the application's style sheet, so every window,
    // open or opened later, shows it.
    void SetWindowFonts(const QString& face);

    QString face() const { return m_face; }
    // The font with this id; the default font for an id not in the table.
    QFont font(int id) const;

private:
    QString m_face;
    std::array<QFont, kWindowFonts.size()> m_fonts;
};

} // namespace vantorix::app

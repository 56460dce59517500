#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vantorix {

struct PixelColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    // 0xRRGGBB, as colour swatches and options carry it.
    constexpr std::uint32_t word() const { return std::uint32_t{red} << 16 | std::uint32_t{green} << 8 | blue; }
    static constexpr PixelColour fromWord(std::uint32_t word)
    {
        return {static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 8),
                static_cast<std::uint8_t>(word)};
    }
    friend bool operator==(const PixelColour&, const PixelColour&) = default;
};

constexpr PixelColour kWhite{255, 255, 255};
constexpr PixelColour kBlack{0, 0, 0};

// One pixel of a frame: its colour and whether it was drawn (or imported)
// rather than being background.
struct ScreenCell {
    PixelColour colour;
    bool drawn = false;
    friend bool operator==(const ScreenCell&, const ScreenCell&) = default;
};

// One frame of the keyboard's screen: width x height cells in rows, row 0
// at the top, with the pen and background colours it was drawn with. The
// inversion marks travel with the frame but are not shown, saved or sent:
// what an inverted frame looks like is not settled yet.
class ScreenFrame {
public:
    ScreenFrame() = default;
    // A blank frame: every cell background.
    ScreenFrame(int width, int height, PixelColour background = kWhite);

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool contains(int row, int column) const
    {
        return row >= 0 && column >= 0 && row < m_height && column < m_width;
    }
    // Row-major; index = row * width + column.
    std::span<const ScreenCell> cells() const { return m_cells; }
    const ScreenCell& cell(int row, int column) const { return m_cells[index(row, column)]; }
    // Cells outside the frame are ignored.
    void setCell(int row, int column, ScreenCell cell);
    // The cell takes the pen colour and is drawn; its inversion mark is set.
    void paint(int row, int column);
    // A drawn cell goes back to the background; a background cell stays.
    void erase(int row, int column);

    PixelColour pen() const { return m_pen; }
    PixelColour background() const { return m_background; }
    void setPen(PixelColour colour) { m_pen = colour; }
    // Every cell not drawn takes the new background; drawn cells keep theirs.
    void setBackground(PixelColour colour);
    // Every cell becomes background.
    void clear();

    void toggleInversion();
    bool inverted(int row, int column) const { return m_marks[index(row, column)] != 0; }

    // Same size and cells (colours and marks aside).
    bool sameCells(const ScreenFrame& other) const
    {
        return m_width == other.m_width && m_height == other.m_height && m_cells == other.m_cells;
    }

private:
    std::size_t index(int row, int column) const
    {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(column);
    }

    int m_width = 0;
    int m_height = 0;
    std::vector<ScreenCell> m_cells;
    std::vector<std::uint8_t> m_marks;
    PixelColour m_pen = kBlack;
    PixelColour m_background = kWhite;
};

} // namespace vantorix

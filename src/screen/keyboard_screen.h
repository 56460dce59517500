#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "frame_store.h"
#include "picture_io.h"
#include "screen_frame.h"
#include "screen_geometry.h"

namespace vantorix {

// The frames of the keyboard's colour screen: the list of the current mode
// (each frame one thumbnail on the page), the current frame, and how many
// frames the list may still take. The page edits it on the UI thread; file
// work (loading, saving, importing) runs on the device's work queue. Every
// call is safe from any thread; a call that reads or writes files does so
// outside the model's lock, so the window never waits for a disk.
class KeyboardScreen {
public:
    // Told after the frames changed as a whole (loaded, imported, deleted),
    // on the thread that changed them.
    using Changed = std::function<void()>;
    void setChanged(Changed changed);

    // The keyboard's screen; nothing for a keyboard without one (every
    // operation then does nothing).
    void setGeometry(std::optional<ScreenGeometry> geometry);
    std::optional<ScreenGeometry> geometry() const;

    int mode() const;
    std::size_t frameCount() const;
    std::size_t currentIndex() const;
    int remainingCapacity() const;
    ScreenFrame frame(std::size_t index) const;
    ScreenFrame currentFrame() const;
    std::vector<ScreenFrame> frames() const;

    // --- Files ---------------------------------------------------------------
    // Reads the current mode's list and its frames (missing ones from the
    // default data); a frame file that holds no frame is left out. An empty
    // list gives one blank frame. Selects frame 0 and sets the remaining
    // capacity from the other list.
    void LoadFrames(const FrameStore& store);
    // The remaining capacity from the other mode's list: capacity minus its
    // frames, or minus 1 when it has no "Frame" array.
    void ReadRemainingCapacity(const FrameStore& store);
    // Switches to `mode` and loads its list; false when it is the mode already.
    bool ChangeScreenMode(int mode, const FrameStore& store);
    // -1, nothing changed, when only one frame is left or no frame is current.
    int DeleteFrame(const FrameStore& store);
    void DeleteAllFrames(const FrameStore& store);
    // The current frame to its file (a new frame is added to the list).
    bool SaveFrame(const FrameStore& store);
    // The list and every frame file written again, by up to five writers
    // over their ranges of frames (SaveRanges). False when a file could not
    // be written.
    bool SaveAllFrames(const FrameStore& store);

    // A picture into the current frame (every frame replaced by it when
    // `replace`), then saved. The picture is read first: a bad one changes
    // nothing.
    ImportError ImportImage(const FrameStore& store, const std::filesystem::path& path, bool replace);
    // A GIF or AVI in place of the list, at most the remaining capacity of
    // frames, then all saved. A bad file changes nothing.
    ImportError ImportFrames(const FrameStore& store, const std::filesystem::path& path);
    bool ExportPicture(const std::filesystem::path& path) const;
    bool ExportVideo(const std::filesystem::path& path, int intervalMs) const;

    // --- Editing (in memory) -----------------------------------------------------
    bool SelectFrame(std::size_t index);
    // A blank frame at the end while the list has room; false otherwise.
    bool AddFrame();
    void ClearFrame();
    void ClearAllFrames();
    void InvertFrame();
    void InvertAllFrames();
    void SetPenColour(PixelColour colour);
    // Cells not drawn take the colour; drawn cells keep theirs.
    void SetBackgroundColour(PixelColour colour);
    // The drawing window's canvas becomes the current frame.
    void SetCurrentFrame(const ScreenFrame& frame);

private:
    struct State {
        std::optional<ScreenGeometry> geometry;
        int mode = 0;
        std::vector<ScreenFrame> frames;
        // The list file's name of each frame; frames past its end are new.
        std::vector<std::string> names;
        std::size_t current = 0;
        int remaining = 0;
    };

    ScreenFrame blankFrame(const State& state) const;
    // Reads list `mode`: its frames and their names.
    static void readFrames(const FrameStore& store, const ScreenGeometry& geometry, int mode,
                           std::vector<ScreenFrame>& frames, std::vector<std::string>& names);
    int remainingFrom(const FrameStore& store, const ScreenGeometry& geometry, int otherMode) const;
    // Removes every frame file of the list and leaves one blank frame.
    void resetList(const FrameStore& store, std::vector<ScreenFrame> frames);
    void changed();

    mutable std::mutex m_mutex;
    State m_state;
    Changed m_changed;
};

} // namespace vantorix

/*
 * Keeps the frames of the keyboard's screen for the current mode behind one mutex and moves them
 * between memory and a FrameStore. Each method that touches files copies what it needs under the
 * lock, does the file work unlocked, then locks again to apply the result. LoadFrames checks at
 * that point that geometry and mode are unchanged. State.names runs parallel to State.frames for
 * frames that already have a file; frames past its end are unsaved. A new geometry, a completed
 * load, a deletion or an import ends with changed(); the in-memory edits at the end never call it.
 */
#include "keyboard_screen.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "save_ranges.h"

namespace vantorix {
namespace {

// The cells of `picture` in `frame`, whose pen and background stay.
void takeCells(ScreenFrame& frame, const ScreenFrame& picture)
{
    // Walks the frame's own size, so cells the picture has beyond it are never read; `contains`
    // decides which cells are copied.
    for (int row = 0; row < frame.height(); ++row)
        for (int column = 0; column < frame.width(); ++column)
            if (picture.contains(row, column))
                frame.setCell(row, column, picture.cell(row, column));
}

// A name for a new frame of list `mode` that no frame of the list has:
// after a deletion the next number may still be taken.
std::string freshName(const std::vector<std::string>& names, int mode)
{
    // Counting starts at the list's length, the first free number when nothing was deleted. For
    // example, with names numbered 0, 1 and 3 left after deleting 2, n starts at 3, finds it taken
    // and returns number 4.
    for (std::size_t n = names.size();; ++n) {
        std::string name = FrameStore::frameName(mode, n);
        if (std::find(names.begin(), names.end(), name) == names.end())
            return name;
    }
}

} // namespace

void KeyboardScreen::setChanged(Changed changed)
{
    std::lock_guard lock(m_mutex);
    m_changed = std::move(changed);
}

void KeyboardScreen::changed()
{
    // The callback is copied under the lock and called after the lock is released. A callback that
    // calls back into this object, which takes the non-recursive m_mutex, therefore does not
    // deadlock.
    Changed call;
    {
        std::lock_guard lock(m_mutex);
        call = m_changed;
    }
    if (call)
        call();
}

void KeyboardScreen::setGeometry(std::optional<ScreenGeometry> geometry)
{
    {
        std::lock_guard lock(m_mutex);
        // Setting the same geometry again keeps every frame and sends no notification.
        if (m_state.geometry == geometry)
            return;
        // Any other geometry discards mode, frames, names and selection: frames of one screen size
        // are not kept for another.
        m_state = State{};
        m_state.geometry = geometry;
        if (geometry) {
            // A screen starts with one blank frame and its whole capacity free; without a geometry
            // the frame list stays empty.
            m_state.frames.push_back(blankFrame(m_state));
            m_state.remaining = geometry->capacity;
        }
    }
    changed();
}

std::optional<ScreenGeometry> KeyboardScreen::geometry() const
{
    std::lock_guard lock(m_mutex);
    return m_state.geometry;
}

int KeyboardScreen::mode() const
{
    std::lock_guard lock(m_mutex);
    return m_state.mode;
}

std::size_t KeyboardScreen::frameCount() const
{
    std::lock_guard lock(m_mutex);
    return m_state.frames.size();
}

std::size_t KeyboardScreen::currentIndex() const
{
    std::lock_guard lock(m_mutex);
    return m_state.current;
}

int KeyboardScreen::remainingCapacity() const
{
    std::lock_guard lock(m_mutex);
    return m_state.remaining;
}

ScreenFrame KeyboardScreen::frame(std::size_t index) const
{
    std::lock_guard lock(m_mutex);
    // An index out of range gives a default-constructed frame rather than failing.
    return index < m_state.frames.size() ? m_state.frames[index] : ScreenFrame{};
}

ScreenFrame KeyboardScreen::currentFrame() const
{
    std::lock_guard lock(m_mutex);
    return m_state.current < m_state.frames.size() ? m_state.frames[m_state.current] : ScreenFrame{};
}

std::vector<ScreenFrame> KeyboardScreen::frames() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy, so the caller can use it after the lock is released.
    return m_state.frames;
}

ScreenFrame KeyboardScreen::blankFrame(const State& state) const
{
    // Called with m_state while the lock is held; a blank frame is the screen's size, filled with
    // kWhite.
    return state.geometry ? ScreenFrame(state.geometry->width, state.geometry->height, kWhite) : ScreenFrame{};
}

// --- Files ---------------------------------------------------------------------

void KeyboardScreen::readFrames(const FrameStore& store, const ScreenGeometry& geometry, int mode,
                                std::vector<ScreenFrame>& frames, std::vector<std::string>& names)
{
    // A frame whose file holds none is left out with its name, so every
    // frame shown keeps the name it is saved under.
    for (const std::string& name : store.readList(mode).value_or(std::vector<std::string>{})) {
        std::optional<ScreenFrame> frame = store.readFrame(name, geometry.width, geometry.height);
        if (!frame)
            continue;
        frames.push_back(std::move(*frame));
        names.push_back(name);
    }
}

int KeyboardScreen::remainingFrom(const FrameStore& store, const ScreenGeometry& geometry, int otherMode) const
{
    const std::optional<std::vector<std::string>> other = store.readList(otherMode);
    // The two mode lists share one capacity. With capacity 10 and another list of 4 frames, 6
    // remain; when the other list cannot be read, it counts as 1 frame, leaving 9.
    return geometry.capacity - (other ? static_cast<int>(other->size()) : 1);
}

void KeyboardScreen::LoadFrames(const FrameStore& store)
{
    std::optional<ScreenGeometry> geometry;
    int mode = 0;
    {
        std::lock_guard lock(m_mutex);
        geometry = m_state.geometry;
        mode = m_state.mode;
    }
    if (!geometry)
        return;
    std::vector<ScreenFrame> frames;
    std::vector<std::string> names;
    // Files are read without the lock, so the page keeps editing while the disk works.
    readFrames(store, *geometry, mode, frames, names);
    // 1 - mode maps 0 to 1 and 1 to 0; ChangeScreenMode keeps mode to these two values.
    const int remaining = remainingFrom(store, *geometry, 1 - mode);
    {
        std::lock_guard lock(m_mutex);
        if (m_state.geometry != geometry || m_state.mode != mode)
            return; // the screen or the mode changed meanwhile: that load wins
        // An empty or unreadable list still leaves one blank frame, so index 0 stays valid.
        if (frames.empty())
            frames.push_back(blankFrame(m_state));
        m_state.frames = std::move(frames);
        m_state.names = std::move(names);
        m_state.current = 0;
        m_state.remaining = remaining;
    }
    changed();
}

void KeyboardScreen::ReadRemainingCapacity(const FrameStore& store)
{
    std::optional<ScreenGeometry> geometry;
    int mode = 0;
    {
        std::lock_guard lock(m_mutex);
        geometry = m_state.geometry;
        mode = m_state.mode;
    }
    if (!geometry)
        return;
    const int remaining = remainingFrom(store, *geometry, 1 - mode);
    std::lock_guard lock(m_mutex);
    // Only the capacity changes; frames and selection stay, and no notification is sent.
    m_state.remaining = remaining;
}

bool KeyboardScreen::ChangeScreenMode(int mode, const FrameStore& store)
{
    // Any value other than 1 selects mode 0.
    mode = mode == 1 ? 1 : 0;
    {
        std::lock_guard lock(m_mutex);
        if (mode == m_state.mode || !m_state.geometry)
            return false;
        // The list being left becomes the other list, so the capacity comes from its in-memory
        // count while the new list loads: capacity 10 with 3 frames here gives 7.
        m_state.remaining = m_state.geometry->capacity - static_cast<int>(m_state.frames.size());
        m_state.mode = mode;
    }
    // LoadFrames replaces frames and capacity from the files; true is returned even if that load
    // is dropped because the screen changed meanwhile.
    LoadFrames(store);
    return true;
}

int KeyboardScreen::DeleteFrame(const FrameStore& store)
{
    std::string name;
    std::vector<std::string> names;
    int mode = 0;
    {
        std::lock_guard lock(m_mutex);
        // At least one frame always remains: with a single frame, or a current index past the end,
        // nothing is removed.
        if (m_state.frames.size() <= 1 || m_state.current >= m_state.frames.size())
            return -1;
        const auto at = static_cast<std::ptrdiff_t>(m_state.current);
        m_state.frames.erase(m_state.frames.begin() + at);
        // A frame never saved has no name, so only the in-memory frame goes and no file or list is
        // touched.
        if (m_state.current < m_state.names.size()) {
            name = m_state.names[m_state.current];
            m_state.names.erase(m_state.names.begin() + at);
        }
        // After any deletion, frame 0 becomes the current frame.
        m_state.current = 0;
        names = m_state.names;
        mode = m_state.mode;
    }
    // File work runs outside the lock, on copies of the name and list taken inside it.
    if (!name.empty()) {
        store.removeFrame(name);
        store.writeList(mode, names);
    }
    changed();
    return 1;
}

void KeyboardScreen::resetList(const FrameStore& store, std::vector<ScreenFrame> frames)
{
    std::vector<std::string> oldNames;
    int mode = 0;
    ScreenFrame blank;
    {
        std::lock_guard lock(m_mutex);
        oldNames = m_state.names;
        mode = m_state.mode;
        blank = blankFrame(m_state);
        if (frames.empty())
            frames.push_back(blank);
        // Copied, not moved, because frames.front() is written to its file after the lock is
        // released.
        m_state.frames = frames;
        m_state.names.clear();
        m_state.current = 0;
    }
    for (const std::string& name : oldNames)
        store.removeFrame(name);
    // The first frame is saved as number 0; any further frames passed in have no names and count
    // as new until saved.
    const std::string first = FrameStore::frameName(mode, 0);
    store.writeList(mode, {first});
    // Written too, so the default data's frame of that name cannot come back.
    store.writeFrame(first, frames.front());
    std::lock_guard lock(m_mutex);
    m_state.names = {first};
}

void KeyboardScreen::DeleteAllFrames(const FrameStore& store)
{
    // Without a screen, no file is removed and no notification is sent.
    if (!geometry())
        return;
    // An empty vector makes resetList put in one blank frame.
    resetList(store, {});
    changed();
}

bool KeyboardScreen::SaveFrame(const FrameStore& store)
{
    std::vector<std::pair<std::string, ScreenFrame>> writes;
    std::vector<std::string> names;
    bool listChanged = false;
    int mode = 0;
    {
        std::lock_guard lock(m_mutex);
        // No frames, as without a screen, means nothing to save.
        if (m_state.current >= m_state.frames.size())
            return false;
        mode = m_state.mode;
        // Frames added before the current one get their names too, so the
        // list keeps the order of the frames.
        while (m_state.names.size() <= m_state.current) {
            const std::size_t index = m_state.names.size();
            m_state.names.push_back(freshName(m_state.names, mode));
            // Example: with 2 names and current 4, frames 2 and 3 get names and are queued here;
            // frame 4 is queued after the loop.
            if (index != m_state.current)
                writes.emplace_back(m_state.names.back(), m_state.frames[index]);
            listChanged = true;
        }
        writes.emplace_back(m_state.names[m_state.current], m_state.frames[m_state.current]);
        names = m_state.names;
    }
    // The list is written only when a name was added. Every frame write is tried even after a
    // failure, and ok ends false if any write failed.
    bool ok = !listChanged || store.writeList(mode, names);
    for (const auto& [name, frame] : writes)
        ok = store.writeFrame(name, frame) && ok;
    return ok;
}

bool KeyboardScreen::SaveAllFrames(const FrameStore& store)
{
    std::vector<ScreenFrame> frames;
    std::vector<std::string> oldNames;
    int mode = 0;
    {
        std::lock_guard lock(m_mutex);
        if (!m_state.geometry)
            return false;
        frames = m_state.frames;
        oldNames = m_state.names;
        mode = m_state.mode;
    }
    std::vector<std::string> names;
    // New names are numbers 0..n-1 in list order, so a save renumbers frames whose files had other
    // numbers.
    for (std::size_t i = 0; i < frames.size(); ++i)
        names.push_back(FrameStore::frameName(mode, i));

    // Each writer is handed its range and a copy of the frames, so the page
    // goes on editing while they write; they are all joined before the
    // save counts as done.
    std::atomic<bool> allWritten{true};
    {
        // The jthreads join when this block ends, so the frames, names and flag they reference
        // outlive every writer.
        std::vector<std::jthread> writers;
        for (const IndexRange& range : SaveRanges(frames.size()))
            writers.emplace_back([&store, &frames, &names, &allWritten, range] {
                // Each range includes both its first and its last index.
                for (std::size_t i = range.first; i <= range.last; ++i)
                    if (!store.writeFrame(names[i], frames[i]))
                        allWritten.store(false);
            });
    }
    // The list is rewritten and the old files go only once the new ones are
    // written: a failed save leaves the frames the list names in place.
    bool ok = allWritten.load();
    if (ok) {
        ok = store.writeList(mode, names);
        // Only old names absent from the new list are removed, since the new files reuse names
        // such as number 0.
        for (const std::string& name : oldNames)
            if (ok && std::find(names.begin(), names.end(), name) == names.end())
                store.removeFrame(name);
    }
    {
        std::lock_guard lock(m_mutex);
        // Names are kept only if the mode is unchanged and the save succeeded. If frames were
        // removed meanwhile, only as many names as frames remain are taken: 5 saved and 4 left
        // keeps numbers 0..3.
        if (m_state.mode == mode && ok)
            m_state.names.assign(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(
                                                                     std::min(names.size(), m_state.frames.size())));
    }
    return ok;
}

ImportError KeyboardScreen::ImportImage(const FrameStore& store, const std::filesystem::path& path, bool replace)
{
    const std::optional<ScreenGeometry> shape = geometry();
    // Without a screen the import reports Unreadable and changes nothing.
    if (!shape)
        return ImportError::Unreadable;
    ScreenImport picture = ReadPicture(path, *shape);
    if (picture.error != ImportError::None)
        return picture.error;
    // With replace, every frame file is removed first, leaving one blank frame named number 0 to
    // receive the picture.
    if (replace)
        resetList(store, {});
    {
        std::lock_guard lock(m_mutex);
        if (m_state.current < m_state.frames.size())
            takeCells(m_state.frames[m_state.current], picture.frames.front());
    }
    // SaveFrame names the current frame if it has no name yet, so a picture put into a new frame
    // adds it to the list.
    SaveFrame(store);
    changed();
    return ImportError::None;
}

ImportError KeyboardScreen::ImportFrames(const FrameStore& store, const std::filesystem::path& path)
{
    std::optional<ScreenGeometry> shape;
    int room = 0;
    {
        std::lock_guard lock(m_mutex);
        shape = m_state.geometry;
        room = m_state.remaining;
    }
    if (!shape)
        return ImportError::Unreadable;
    // With no capacity left, the file is never opened.
    if (room <= 0)
        return ImportError::NoRoom;
    // The remaining capacity is the frame limit, so a longer animation is cut short rather than
    // refused.
    ScreenImport animation = ReadAnimation(path, *shape, static_cast<std::size_t>(room));
    if (animation.error != ImportError::None)
        return animation.error;
    {
        std::lock_guard lock(m_mutex);
        std::vector<ScreenFrame> frames;
        for (const ScreenFrame& picture : animation.frames) {
            // Each imported frame is laid onto a blank frame of the screen's size, so cells that
            // takeCells skips stay white.
            ScreenFrame frame = blankFrame(m_state);
            takeCells(frame, picture);
            frames.push_back(std::move(frame));
        }
        // names is left as it was; SaveAllFrames then writes every frame under numbers 0..n-1 and
        // removes old files it did not reuse.
        m_state.frames = std::move(frames);
        m_state.current = 0;
    }
    SaveAllFrames(store);
    changed();
    return ImportError::None;
}

bool KeyboardScreen::ExportPicture(const std::filesystem::path& path) const
{
    const ScreenFrame frame = currentFrame();
    // A frame of width 0, as when there is no screen, is not exported.
    return frame.width() > 0 && WritePicture(path, frame);
}

bool KeyboardScreen::ExportVideo(const std::filesystem::path& path, int intervalMs) const
{
    // Every frame of the list, copied under the lock, goes to the encoder.
    return WriteVideo(path, frames(), intervalMs);
}

// --- Editing -------------------------------------------------------------------

bool KeyboardScreen::SelectFrame(std::size_t index)
{
    std::lock_guard lock(m_mutex);
    // An index past the end leaves the selection unchanged.
    if (index >= m_state.frames.size())
        return false;
    m_state.current = index;
    return true;
}

bool KeyboardScreen::AddFrame()
{
    std::lock_guard lock(m_mutex);
    // remaining bounds this list's total, not the frames added: with remaining 6 and 6 frames, a
    // seventh is refused.
    if (!m_state.geometry || static_cast<int>(m_state.frames.size()) >= m_state.remaining)
        return false;
    m_state.frames.push_back(blankFrame(m_state));
    return true;
}

void KeyboardScreen::ClearFrame()
{
    std::lock_guard lock(m_mutex);
    // These edits touch the current frame only while its index is valid; none of them notifies.
    if (m_state.current < m_state.frames.size())
        m_state.frames[m_state.current].clear();
}

void KeyboardScreen::ClearAllFrames()
{
    std::lock_guard lock(m_mutex);
    for (ScreenFrame& frame : m_state.frames)
        frame.clear();
}

void KeyboardScreen::InvertFrame()
{
    std::lock_guard lock(m_mutex);
    if (m_state.current < m_state.frames.size())
        m_state.frames[m_state.current].toggleInversion();
}

void KeyboardScreen::InvertAllFrames()
{
    std::lock_guard lock(m_mutex);
    for (ScreenFrame& frame : m_state.frames)
        frame.toggleInversion();
}

void KeyboardScreen::SetPenColour(PixelColour colour)
{
    std::lock_guard lock(m_mutex);
    if (m_state.current < m_state.frames.size())
        m_state.frames[m_state.current].setPen(colour);
}

void KeyboardScreen::SetBackgroundColour(PixelColour colour)
{
    std::lock_guard lock(m_mutex);
    if (m_state.current < m_state.frames.size())
        m_state.frames[m_state.current].setBackground(colour);
}

void KeyboardScreen::SetCurrentFrame(const ScreenFrame& frame)
{
    std::lock_guard lock(m_mutex);
    // A canvas of another size is ignored, so every frame keeps the screen's size.
    if (m_state.current < m_state.frames.size() && m_state.frames[m_state.current].width() == frame.width() &&
        m_state.frames[m_state.current].height() == frame.height())
        m_state.frames[m_state.current] = frame;
}

} // namespace vantorix

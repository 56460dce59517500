#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "profiles/key_set_editor.h"

namespace vantorix::ui {

class DevicePageView;
class Skin;

// The key assignment editor of a keyboard or mouse page: the view of a
// KeySetEditor. Picking a key on the page shows that key's assignment on
// one of the function pages; every change the user makes is built into an
// assignment at once and stored in the device model and its profile, off
// the UI thread. "Save to device" writes the macros and the keys. A key
// pressed in the key field while it has the focus is captured (no grab of
// the keyboard beyond that field). Controls the layout lacks are skipped.
class CKeySetControlUI : public QWidget {
    Q_OBJECT
public:
    static constexpr char kLayoutFile[] = "XML/CustomControlXML/KeySetControl.ui";
    // Notices for the user (the macros do not fit, the only left button):
    // the finished text.
    using Tell = std::function<void(const QString& text)>;

    // The page must show a keyboard or a mouse and outlive the control (it
    // is a child of the page).
    CKeySetControlUI(DevicePageView& page, const Skin& skin, QWidget* parent = nullptr);
    ~CKeySetControlUI() override;

    // --- The editor's operations -------------------------------------------
    void InitControls();
    void SetPageKind(KeyPage page);
    void FillMacroList(std::vector<std::string> names);
    void AddMacroItem(const std::string& name);
    void RemoveMacroItem(int index);
    void RenameMacroItem(int index, const std::string& name);
    void LoadAssignment(const KeyAssignmentEntry& entry);
    void ShowDefault();
    void ShowCurrent();
    void SetCurrent(const KeyAssignment& assignment);
    KeyAssignmentEntry BuildAssignment();
    void ShowAssignment(const KeyAssignment& assignment);
    void SelectModifier(int n);
    int GetModifier() const;
    int FindFunctionItem(int type) const;
    int GetFunctionType(int item) const;
    void EnableButtons(bool enabled);

    // --- The page's side ---------------------------------------------------
    // The user picked key `key` on the page: the editor shows its assignment.
    void SelectKey(int key);
    int selectedKey() const { return m_selectedKey; }
    // Reads the key list and the macro names from the model again (not while
    // the page's writes are waiting: the editor then holds what the user
    // chose). The caller holds the model lock.
    void refresh();
    // A key from the single-key capture; false when it was ignored.
    bool captureKey(std::uint8_t scanCode, bool extended);
    // "Save to device": the macros the keys use and the keys, then the profile.
    void SaveKeys();

    // The box that tells the user the macros do not fit (tests answer it).
    void setTell(Tell tell) { m_tell = std::move(tell); }
    const KeySetEditor& editor() const { return m_editor; }
    const std::vector<KeyAssignmentEntry>& keys() const { return m_keys; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class T = QWidget>
    T* control(const QString& name) const;
    void connectInput();
    void fillItems();
    void readControls();
    void showState();
    // Build, store the result as the key's assignment (model and profile,
    // on the write queue) and enable the buttons.
    void apply();
    void functionPicked(int item);
    void playbackPicked(int item);
    void saveFinished();
    // A notice for the user (the test's teller when it set one).
    void tell(const QString& text);
    // The keyboard's key tool tips after a change; the caller holds the
    // model lock.
    void showKeyNames();

    DevicePageView& m_page;
    const Skin& m_skin;
    KeySetEditor m_editor;
    std::vector<KeyAssignmentEntry> m_keys;
    int m_selectedKey = -1;
    Tell m_tell;
    bool m_closing = false; // the controls are going
    // What the last save to the device gave, written by the device's work
    // queue and read once its job is back.
    struct SaveOutcome;
    std::shared_ptr<SaveOutcome> m_saveOutcome;
    mutable QHash<QString, QPointer<QWidget>> m_controls;
};

} // namespace vantorix::ui

#pragma once

#include <functional>
#include <memory>

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "macros/device_hook.h"
#include "macros/macro_editor.h"
#include "macros/macro_library.h"
#include "ui/kit/msg_wnd.h"


#include <QMenu>

namespace vantorix {
class TimerService;
}

namespace vantorix::ui {

class DevicePageView;
class Skin;

// The macro page of a keyboard or mouse: the device's macros (a
// MacroLibrary) on the left, the events of the selected one (a MacroEditor)
// on the right, with recording, row operations, hand-made insertions and
// the rows' context menu. Every change of the rows is saved to the macro's
// file at once. After the list changes the device reads its macro names
// again, on the page's write queue, and the key editor follows.
class CMacroControlUI : public QWidget {
    Q_OBJECT
public:
    static constexpr char kLayoutFile[] = "XML/CustomControlXML/MacroControl.ui";
    static constexpr int kRowHeight = 30;
    static constexpr int kDelayCellHeight = 25;

    CMacroControlUI(DevicePageView& page, const Skin& skin, QWidget* parent = nullptr);
    ~CMacroControlUI() override;

    // --- The list (each reads the list file again) ---------------------------
    void LoadList();
    void SelectMacro(int index);
    int selectedMacro() const;
    // The new macro's name; empty when refused (the user is told why).
    QString AddMacro();
    QString ImportMacro(const QString& file);
    bool ExportMacro(const QString& file);
    // Renames the selected macro to the name edit's text.
    MacroLibrary::RenameResult RenameMacro();
    // Asks, then deletes the selected macro from the list and every profile.
    MacroLibrary::DeleteStatus DeleteMacro();
    void SaveMacro();

    // --- Recording -------------------------------------------------------------
    void StartRecording(MacroEditor::DelayMode delayMode, HookMode place);
    void StopRecording();
    // A context menu item or button by its name; false when it is not one.
    bool runItem(const QString& name);

    MacroEditor& editor() { return m_editor; }
    const MacroLibrary& library() const { return m_library; }
    QMenu* contextMenu() const { return m_menu; }

    // --- Test seams --------------------------------------------------------------
    // Where recorded input comes from; null restores the window's grab.
    void setInputHook(InputHook* hook);
    // Puts a question (a language key) to the user: true to go on.
    using Ask = std::function<bool(const QString& key)>;
    void setAsk(Ask ask) { m_ask = std::move(ask); }
    // Tells the user something (a language key, or a finished text).
    using Tell = std::function<void(const QString& key)>;
    void setTell(Tell tell) { m_tell = std::move(tell); }

private:
    template <class T = QWidget>
    T* control(const QString& name) const;
    void connectControls();
    void buildMenu();
    void showRows();
    void showRowsLater();
    QWidget* rowWidget(int row);
    void showSelection();
    void enableEditing(bool enabled);
    void showRecordingLook(bool recording);
    void macroListChanged();
    void refuse(const QString& text, TextIs textIs = TextIs::Key);
    // A macro just added or imported: listed and selected, its name back;
    // a refusal told, nothing back.
    QString showAdded(const MacroLibrary::Added& added);
    bool ask(const QString& key);

    DevicePageView& m_page;
    const Skin& m_skin;
    std::unique_ptr<TimerService> m_clock;
    MacroLibrary m_library;
    MacroEditor m_editor;
    std::unique_ptr<InputHook> m_grab;
    InputHook* m_hookBackend = nullptr;
    std::unique_ptr<CDeviceHook> m_hook;
    mutable QHash<QString, QPointer<QWidget>> m_controls;
    QPointer<QMenu> m_menu;
    Ask m_ask;
    Tell m_tell;
    bool m_rowsPending = false;
    bool m_closing = false;
};

} // namespace vantorix::ui

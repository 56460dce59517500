#pragma once

#include <QApplication>
#include <QComboBox>
#include <QTimer>

#include "main_wnd_fixture.h"
#include "devices/device_manager.h"
#include "ui/kit/find_control.h"
#include "ui/kit/msg_wnd.h"
#include "ui/pages/device_list_view.h"
#include "ui/pages/device_option_ui.h"
#include "ui/pages/device_page_view.h"
#include "test_locations.h"

namespace vantorix::testing {

template <class T = QWidget>
T* pageControl(ui::DevicePageView* page, const char* name)
{
    return ui::findControl<T>(page, QLatin1String(name));
}

// The main window on simulated products, with helpers to reach a device's
// page once the device is ready.
class DevicePagesTest : public MainWndFixture {
protected:
    explicit DevicePagesTest(const char* products, std::optional<std::filesystem::path> simulatorMemory = {})
        : MainWndFixture(products, {}, std::move(simulatorMemory))
    {
    }

    // The page of the first shown device of `kind`, once its device is ready
    // (its effect list is on the panel) and no write is pending.
    ui::DevicePageView* readyPage(DeviceKind kind)
    {
        ui::DevicePageView* found = nullptr;
        waitFor([&] {
            bool ready = false;
            for (const auto& item : window->deviceManager().items())
                if (item.shown && item.device->objectKind() == kind) {
                    found = window->deviceList().pageOf(item.device);
                    ready = item.ready;
                }
            if (!found || !ready)
                return false;
            const CQuillonUSBDevice& device = found->device();
            auto* combo = pageControl<QComboBox>(found, "light_combo_modeSelect");
            return combo && combo->count() > 0 && !found->writes().busy() && device.work().idle()
                   && !found->refreshPending();
        });
        return found;
    }

    // Answers every message box as the user would, noting what it said.
    void answerBoxes()
    {
        answer.setInterval(5);
        QObject::connect(&answer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<ui::CMsgWnd*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            shown.push_back(box->messageLabel()->text());
            QTest::mouseClick(box->confirmButton(), Qt::LeftButton);
        });
        answer.start();
    }

    const std::filesystem::path kProjectData{VANTORIX_DEFAULT_DATA_DIR};
    QTimer answer;
    QStringList shown;

    void select(ui::DevicePageView* page)
    {
        const int item = window->deviceManager().itemOf(&page->device());
        window->deviceList().option(item)->selectButton()->click();
        ASSERT_TRUE(waitFor([&] { return window->deviceManager().CurrentDevice() == &page->device(); }));
    }

    std::vector<std::uint8_t> settingsArea(const char* product)
    {
        return sim->firmware(product)->area(sim::FirmwareArea::Settings);
    }
};

} // namespace vantorix::testing

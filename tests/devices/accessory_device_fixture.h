#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>

#include "devices/accessory_device.h"
#include "platform/manual_clock.h"
#include "profiles/json_file.h"
#include "simulator/simulated_backend.h"

namespace vantorix::testing {

struct AccessoryObserver : DeviceObserver {
    std::vector<PowerStatusBytes> statuses;
    std::vector<std::pair<DeviceMessage, int>> messages;
    int refreshes = 0;
    void powerStatusChanged(CQuillonUSBDevice&, const PowerStatusBytes& status) override
    {
        statuses.push_back(status);
    }
    void deviceMessage(CQuillonUSBDevice&, DeviceMessage message, int param) override
    {
        messages.emplace_back(message, param);
    }
    void refreshRequested(CQuillonUSBDevice&) override { ++refreshes; }
};

// The mode codes the fixture's name document gives both models: unlike the
// installed one, no code equals its index, so a record shows which it carries.
inline constexpr std::uint8_t kCodeBase = 20;
inline constexpr int kBuiltinEffects = 9;

// Where a model's catalogue row is and what it is called.
struct AccessoryModel {
    const char* product;  // simulated product
    const char* kindName; // data folder and default profile name
    int optionRow;        // its row in the catalogue; the model index follows from it
    int ledCount;
};

inline constexpr AccessoryModel kPadModel{"pad", "MousePad", 2, 15};
inline constexpr AccessoryModel kHeadsetModel{"hs", "HD", 3, 13};

// A pad or headset object on its simulated product, with a data folder and a
// default data folder of its own (factory profile and effect names written
// here), its lighting thread on the manual clock.
template <typename Device>
class AccessoryDeviceTest : public ::testing::Test {
protected:
    AccessoryDeviceTest(AccessoryModel model) : m_model(model)
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_root = std::filesystem::temp_directory_path()
            / (std::string("vantorix-accessory-") + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(dataFolder());
        std::filesystem::create_directories(defaultFolder());
        writeDefaults(factorySetting());
    }
    ~AccessoryDeviceTest() override
    {
        device.reset();
        std::filesystem::remove_all(m_root);
    }

    std::filesystem::path dataFolder() const { return m_root / m_model.kindName; }
    std::filesystem::path defaultFolder() const { return m_root / "DefaultData"; }

    static LightSetting factorySetting()
    {
        LightSetting setting;
        setting.selectItem = 3; // static
        setting.light = 4;
        setting.speed = 2;
        setting.multiColor = 0;
        setting.red = 255;
        setting.green = 0;
        setting.blue = 0;
        return setting;
    }

    static Json::Value lightInfo(const LightSetting& s)
    {
        Json::Value info;
        info["SelectItem"] = s.selectItem;
        info["Light"] = s.light;
        info["Speed"] = s.speed;
        info["Fx"] = s.fx;
        info["MultiColor"] = s.multiColor;
        info["Red"] = s.red;
        info["Green"] = s.green;
        info["Blue"] = s.blue;
        return info;
    }

    // The factory profile and the effect names (both models' entries).
    void writeDefaults(const LightSetting& factory, const std::function<void(Json::Value&)>& addToDevice = {})
    {
        Json::Value profile;
        profile["Device"][0]["LightInfo"] = lightInfo(factory);
        if (addToDevice)
            addToDevice(profile["Device"][0]);
        ASSERT_TRUE(writejsonFile(defaultFolder() / (std::string(m_model.kindName) + ".Json"), profile));

        Json::Value names;
        for (Json::ArrayIndex model = 0; model < 4; ++model) {
            for (int i = 0; i < kBuiltinEffects; ++i) {
                Json::Value effect;
                effect["LightName"] = "light_mode_" + std::to_string(i);
                effect["visible"] = i == 5 ? 0 : 1;
                effect["value"] = kCodeBase + i;
                names["DefaultLightName"][model].append(effect);
            }
            names["AreaLightName"][model][0]["LightName"] = "area_all";
        }
        ASSERT_TRUE(writejsonFile(defaultFolder() / "default_light.json", names));
    }

    // A user effect of this model, listed in the lighting config and kept in
    // its file beside it.
    void writeUserEffect(const std::string& name, const std::string& guid, const Json::Value& steps)
    {
        const auto model = static_cast<Json::ArrayIndex>(DeviceCatalogue::optionRow(m_model.optionRow)->lightIndex);
        Json::Value config;
        config["LightInfo"][model][0]["LightName"] = name;
        config["LightInfo"][model][0]["Guid"] = guid;
        ASSERT_TRUE(writejsonFile(dataFolder() / "orbex_light.config", config));
        Json::Value effect;
        effect["LEDEffectList"] = steps;
        ASSERT_TRUE(writejsonFile(dataFolder() / (guid + ".light"), effect));
    }

    // The device as the device manager sets it up, its channel open.
    Device& attach()
    {
        device = MakeDevice<Device>(DeviceServices{*sim, clock, {}, lightingClock});
        device->setObserver(&observer);
        device->setLedCount(m_model.ledCount);
        device->setKindName(m_model.kindName);
        device->setOptionRow(m_model.optionRow);
        device->setLightConfigName("orbex_light");
        device->setDataFolder(dataFolder());
        device->setDefaultDataFolder(defaultFolder());
        EXPECT_TRUE(device->channel().Attach(*sim->commandPath(m_model.product), kSelectKeep));
        return *device;
    }

    sim::FirmwareModel& firmware() { return *sim->firmware(m_model.product); }
    std::vector<std::uint8_t> settingsArea() { return firmware().area(sim::FirmwareArea::Settings); }

    // The profile file the device uses, as it is on disk.
    Json::Value savedLightInfo()
    {
        const Json::Value file = readjsonFile(device->profileData()->profilePath());
        return file["Device"][0]["LightInfo"];
    }

    // Moves manual time on by `span` a millisecond at a time, letting the
    // lighting thread go back to sleep before each move and at the end.
    void runLighting(std::chrono::milliseconds span)
    {
        using namespace std::chrono_literals;
        auto asleep = [&] { return clock.hasTimers(); };
        for (auto passed = 0ms; passed < span; passed += 1ms) {
            ASSERT_TRUE(clock.runUntil(asleep)) << "the lighting thread never went to sleep";
            clock.advance(1ms);
        }
        ASSERT_TRUE(clock.runUntil(asleep)) << "the lighting thread never went to sleep";
    }

    AccessoryModel m_model;
    std::filesystem::path m_root;
    ManualClock clock;
    TimerLightingClock lightingClock{clock};
    std::unique_ptr<sim::SimulatedBackend> sim = sim::SimulatedBackend::create("all");
    AccessoryObserver observer;
    std::unique_ptr<Device, DeviceDeleter> device;
};

} // namespace vantorix::testing

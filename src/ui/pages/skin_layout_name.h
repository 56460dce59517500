#pragma once

#include <QString>
#include <string_view>

namespace vantorix::ui {

// The skin file of a layout as the device tables name it:
// "XML\DeviceXml\keyboarddevice.xml" is "XML/DeviceXml/keyboarddevice.ui".
QString SkinLayoutName(std::string_view tableName);

} // namespace vantorix::ui

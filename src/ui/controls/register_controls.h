#pragma once

namespace vantorix::ui {

class ControlRegistry;

// Adds every control class of this library to the table the skin loader
// creates controls from, under its class name.
void registerControls(ControlRegistry& registry);

} // namespace vantorix::ui

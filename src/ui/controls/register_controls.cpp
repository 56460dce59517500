/*
 * Registers thirteen control classes with the registry, each keyed by a string, so that a lookup
 * by that string creates that widget type.
 */
#include "register_controls.h"

#include "audio_record_ui.h"
#include "chart_view_ui.h"
#include "circle_progress_ui.h"
#include "cloud_share_list_item_ui.h"
#include "color_pallet_ui.h"
#include "combo_edit_container_element_ui.h"
#include "device_key_button_ui.h"
#include "hand_img_button_ui.h"
#include "hand_img_select_button_ui.h"
#include "magic_control_ui.h"
#include "redio_macro_button_ui.h"
#include "select_panel_ui.h"
#include "ui/kit/control_registry.h"
#include "wnd_ui.h"

namespace vantorix::ui {

void registerControls(ControlRegistry& registry)
{
    // The keys are the full C++ class names such as "CWndUI", not the shorter kClassName values
    // that some of these classes declare.
    registry.add<CCircleProgressUI>(QStringLiteral("CCircleProgressUI"));
    registry.add<CChartViewUI>(QStringLiteral("CChartViewUI"));
    registry.add<CWndUI>(QStringLiteral("CWndUI"));
    registry.add<CSelectPanelUI>(QStringLiteral("CSelectPanelUI"));
    registry.add<CDeviceKeyButtonUI>(QStringLiteral("CDeviceKeyButtonUI"));
    registry.add<CCloudShareListItemUI>(QStringLiteral("CCloudShareListItemUI"));
    registry.add<CComboEditContainerElementUI>(QStringLiteral("CComboEditContainerElementUI"));
    registry.add<CHandImgButtonUI>(QStringLiteral("CHandImgButtonUI"));
    registry.add<CHandImgSelectButtonUI>(QStringLiteral("CHandImgSelectButtonUI"));
    registry.add<CRedioMacroButtonUI>(QStringLiteral("CRedioMacroButtonUI"));
    registry.add<CMagicControlUI>(QStringLiteral("CMagicControlUI"));
    registry.add<CColorPalletUI>(QStringLiteral("CColorPalletUI"));
    registry.add<CAudioRecordUI>(QStringLiteral("CAudioRecordUI"));
}

} // namespace vantorix::ui

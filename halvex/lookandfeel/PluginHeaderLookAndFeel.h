#pragma once

#include "halvex/lookandfeel/HalvexFlatLookAndFeel.h"

namespace halvex
{

/** The header and footer bars. The editor keeps editorHeight and editorWidth equal to its own
    size, so the popup menus grow with the editor. */
class PluginHeaderLookAndFeel : public HalvexFlatLookAndFeel
{
public:
    PluginHeaderLookAndFeel();

    float getPopupMenuFontHeight() override;

    /** The popup-menu font height as a share of the editor height. */
    float popupMenuFontFactor = 0.033333335f;
};

} // namespace halvex

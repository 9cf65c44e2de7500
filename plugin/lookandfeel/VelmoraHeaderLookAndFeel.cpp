/*
 * Supplies only a defaulted constructor; all styling comes from the base class.
 */
#include "plugin/lookandfeel/VelmoraHeaderLookAndFeel.h"

VelmoraHeaderLookAndFeel::VelmoraHeaderLookAndFeel() = default;

#pragma once

#include "halvex/lookandfeel/PluginHeaderLookAndFeel.h"

/** The product's header bar: the framework header style with the product accent. The header
    layout it replaces arrives with the header bar. */
class VelmoraHeaderLookAndFeel : public halvex::PluginHeaderLookAndFeel
{
public:
    VelmoraHeaderLookAndFeel();
};

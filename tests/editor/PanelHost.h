#pragma once

#include "plugin/editor/VelmoraMainComponent.h"
#include "plugin/processor/VelmoraProcessor.h"

#include <memory>

/** Stands in for the editor: owns the change watcher (polled by hand), hands the panel what it
    uses from the processor, and places it at a given size. */
struct PanelHost : juce::Component
{
    explicit PanelHost (VelmoraProcessor& p, int w = 900, int h = 300)
        : processor (p), context (VelmoraMainComponent::contextFor (p, watcher)), panel (std::make_unique<VelmoraMainComponent> (context))
    {
        setLookAndFeel (&lookAndFeel.getObject());
        addAndMakeVisible (*panel);
        setSize (w, h);
    }

    ~PanelHost() override
    {
        panel.reset();
        setLookAndFeel (nullptr);
    }

    void resized() override { panel->setBounds (getLocalBounds()); }

    float plain (const char* id) const
    {
        auto* p = processor.getValueTreeState().getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    }

    juce::SharedResourcePointer<VelmoraLookAndFeel> lookAndFeel; // as the editor shares it
    VelmoraProcessor& processor;
    halvex::ChangeWatcher watcher { 1000000 };
    halvex::ParamWidgetContext context;
    std::unique_ptr<VelmoraMainComponent> panel;
};

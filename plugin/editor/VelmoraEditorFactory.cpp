#include "plugin/editor/VelmoraEditorFactory.h"

juce::AudioProcessorEditor* createVelmoraEditor (VelmoraProcessor& processor)
{
    // Until the product's own editor lands, JUCE's generic one shows every parameter.
    return new juce::GenericAudioProcessorEditor (processor);
}

// The host-facing factory: the product processor with its state set up, and its editor.
#include "plugin/editor/VelmoraEditorFactory.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    VelmoraProcessor::Options options;
    options.createEditor = createVelmoraEditor;
    return VelmoraProcessor::create (options).release();
}

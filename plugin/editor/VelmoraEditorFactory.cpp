/*
 * Builds the editor and runs finishOpening on it before returning it.
 */
#include "plugin/editor/VelmoraEditorFactory.h"

#include "plugin/editor/VelmoraEditor.h"

juce::AudioProcessorEditor* createVelmoraEditor (VelmoraProcessor& processor)
{
    auto* editor = new VelmoraEditor (processor);
    editor->finishOpening();
    return editor;
}

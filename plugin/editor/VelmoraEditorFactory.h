#pragma once

#include "plugin/processor/VelmoraProcessor.h"

/** The editor the plug-in formats open for a processor. Message thread. */
juce::AudioProcessorEditor* createVelmoraEditor (VelmoraProcessor&);

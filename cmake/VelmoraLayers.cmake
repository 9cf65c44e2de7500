# One static library per layer of the code. Each links only the layers it may use, so an
# include that crosses a layer the wrong way (DSP reaching into state, anything below the
# editor reaching into the screen) fails to link.
#
#   halvex_dsp        framework filters                 JUCE audio basics
#   halvex_state      parameters, state, presets, ...   JUCE
#   halvex_gui        framework editor parts            halvex_state
#   velmora_dsp       delay lines, algorithms, LFO      halvex_dsp, kissfft
#   velmora_processor parameters and chain              velmora_dsp, halvex_state
#   velmora_editor    the product's editor              velmora_processor, halvex_gui
#
# velmora_add_layer(name SOURCES ... [LINKS ...])
function(velmora_add_layer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  # Built when something links it: a build without editor tests or plug-ins (the
  # ThreadSanitizer stage) compiles no GUI layer.
  add_library(${name} STATIC EXCLUDE_FROM_ALL ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC velmora_juce ${ARG_LINKS} PRIVATE velmora_warnings velmora_hidden_symbols)
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  # PIC code may otherwise not inline our own functions into each other (the per-sample
  # steps into their block loops): nothing here is meant to be interposed. Hidden symbols
  # imply it; this keeps it so for anything a header marks visible.
  target_compile_options(${name} PRIVATE -fno-semantic-interposition)
endfunction()

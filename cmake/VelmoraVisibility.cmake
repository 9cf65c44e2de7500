# A host loads many plug-ins into one process, and two built on halvex each carry a copy of
# its classes. Symbols the dynamic loader can see would bind one binary's calls to the other's
# copy, so everything that goes into a plug-in binary is compiled with hidden symbols:
# velmora_add_layer links velmora_hidden_symbols PRIVATE into each layer, and any other
# library of ours that a plug-in links does the same. (JUCE's own targets, velmora_juce and
# the juce_add_plugin targets, set the same themselves.)
add_library(velmora_hidden_symbols INTERFACE)
target_compile_options(velmora_hidden_symbols INTERFACE -fvisibility=hidden -fvisibility-inlines-hidden)

# The shared objects a host loads export their format's entry points and nothing else: the
# standard library's template instances stay visible whatever the compiler flags say, and a
# library someone forgets to hide must not leak either.
function(velmora_export_only target)
  list(JOIN ARGN ";\n    " symbols)
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}.exports")
  file(CONFIGURE OUTPUT "${script}" CONTENT "{\n  global:\n    ${symbols};\n  local: *;\n};\n" @ONLY)
  target_link_options(${target} PRIVATE "LINKER:--version-script=${script}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${script}")
endfunction()

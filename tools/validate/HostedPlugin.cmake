# The plug-in loading code shared by velmora-validate and the host tests: JUCE's hosting of
# any bundle and the map of its code (the harness), and where this build's Velmora bundles are. Either user may be
# configured first (the tools can be switched off), so whoever comes first defines it.
if(TARGET velmora_hosted_plugin)
  return()
endif()

# CodeMap reads a loaded plug-in's symbol table with libelf, for the real-time watch.
add_library(validate_hosting STATIC
  ${CMAKE_CURRENT_LIST_DIR}/harness/HostedPlugin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/harness/CodeMap.cpp)
target_include_directories(validate_hosting PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(validate_hosting PUBLIC velmora_juce PRIVATE PkgConfig::LIBELF velmora_warnings)

add_library(velmora_hosted_plugin STATIC ${CMAKE_CURRENT_LIST_DIR}/velmora/BuiltPlugin.cpp)
target_include_directories(velmora_hosted_plugin PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(velmora_hosted_plugin PUBLIC validate_hosting PRIVATE velmora_warnings)
target_compile_definitions(velmora_hosted_plugin PRIVATE
  VELMORA_VST3_BUNDLE="$<GENEX_EVAL:$<TARGET_PROPERTY:Velmora_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
  VELMORA_LV2_BUNDLE="$<GENEX_EVAL:$<TARGET_PROPERTY:Velmora_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>"
  VELMORA_LV2_URI="${VELMORA_LV2_URI}")
# Whatever hosts the binaries needs them built first.
add_dependencies(velmora_hosted_plugin Velmora_VST3 Velmora_LV2)

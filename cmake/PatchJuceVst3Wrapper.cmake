# JUCE 7.0.5's VST3 client wrapper (juce_VST3_Wrapper.cpp, compiled into every
# VST3 plug-in of this build) reads the private data it appends to a plug-in's
# state without checking the sizes in it: a saved state whose last bytes are
# damaged makes setState read outside the stream and crash the host. The
# wrapper is built here from a copy in the build folder with a small patch
# (juce_VST3_Wrapper-state-trailer.patch, next to this file) that checks the
# trailer's size and never parses its damaged contents. Debian's module sources
# stay as they are; configuring fails when the patch no longer applies (a
# different JUCE), so the check is never silently lost.

set(FERRULO_JUCE_WRAPPER_PATCH ${CMAKE_CURRENT_LIST_DIR}/juce_VST3_Wrapper-state-trailer.patch)

# ferrulo_patch_juce_vst3_wrapper(): points JUCE's VST3 wrapper target
# (juce_audio_plugin_client_VST3) at the patched copy.
function(ferrulo_patch_juce_vst3_wrapper)
  get_target_property(sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
  list(FILTER sources INCLUDE REGEX "/juce_audio_plugin_client_VST3\\.cpp$")
  list(LENGTH sources found)
  if(NOT found EQUAL 1)
    message(FATAL_ERROR "JUCE's VST3 wrapper source not found among juce_audio_plugin_client_VST3's sources")
  endif()
  set(original ${sources})
  get_filename_component(module_dir ${original} DIRECTORY)

  # The copy keeps the module's folder layout, so the wrapper's relative
  # includes ("../utility/...") find the same headers.
  set(copy_dir ${CMAKE_BINARY_DIR}/juce_patched/juce_audio_plugin_client)
  file(COPY ${original} ${module_dir}/utility DESTINATION ${copy_dir})
  # The module's files have CR LF line ends; the patch is kept with LF ones.
  # Patched beside the copy and moved over it only when it differs, so that a
  # new configure does not rebuild the plug-in.
  set(patched ${CMAKE_BINARY_DIR}/juce_patched/juce_VST3_Wrapper.cpp.new)
  file(READ ${module_dir}/VST3/juce_VST3_Wrapper.cpp wrapper)
  string(REPLACE "\r\n" "\n" wrapper "${wrapper}")
  file(WRITE ${patched} "${wrapper}")

  find_program(FERRULO_PATCH_PROGRAM patch REQUIRED)
  execute_process(
    COMMAND ${FERRULO_PATCH_PROGRAM} --batch --forward --no-backup-if-mismatch --quiet
            -i ${FERRULO_JUCE_WRAPPER_PATCH} ${patched}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "The VST3 wrapper patch does not apply to ${module_dir}:\n${output}")
  endif()
  file(MAKE_DIRECTORY ${copy_dir}/VST3)
  file(COPY_FILE ${patched} ${copy_dir}/VST3/juce_VST3_Wrapper.cpp ONLY_IF_DIFFERENT)
  file(REMOVE ${patched})
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${FERRULO_JUCE_WRAPPER_PATCH} ${module_dir}/VST3/juce_VST3_Wrapper.cpp)

  get_target_property(all_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
  list(TRANSFORM all_sources REPLACE "^${original}$" "${copy_dir}/juce_audio_plugin_client_VST3.cpp")
  set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${all_sources}")
endfunction()

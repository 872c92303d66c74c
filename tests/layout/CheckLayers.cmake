cmake_policy(SET CMP0057 NEW)
# Fails when a source or header of a layer includes a header of a layer above
# it. The layers, bottom first, are the folders LAYERS_FILE lists in
# FERRULO_LAYERS (cmake/Layers.cmake); an include names its file from ROOT,
# as every include of ours does.
#   cmake -DROOT=<sources> -DLAYERS_FILE=<file> -P CheckLayers.cmake
if(NOT ROOT OR NOT LAYERS_FILE)
  message(FATAL_ERROR "CheckLayers.cmake needs ROOT and LAYERS_FILE")
endif()
include("${LAYERS_FILE}")
if(NOT FERRULO_LAYERS)
  message(FATAL_ERROR "${LAYERS_FILE} sets no FERRULO_LAYERS")
endif()

list(LENGTH FERRULO_LAYERS layer_count)
set(offences)
set(file_count 0)
set(rank 0)
foreach(layer IN LISTS FERRULO_LAYERS)
  if(NOT IS_DIRECTORY "${ROOT}/${layer}")
    message(FATAL_ERROR "no folder ${ROOT}/${layer}")
  endif()
  # The layers above this one.
  math(EXPR rank "${rank} + 1")
  set(above)
  if(rank LESS layer_count)
    list(SUBLIST FERRULO_LAYERS ${rank} -1 above)
  endif()

  file(GLOB_RECURSE files "${ROOT}/${layer}/*.h" "${ROOT}/${layer}/*.hpp" "${ROOT}/${layer}/*.cpp")
  list(LENGTH files count)
  math(EXPR file_count "${file_count} + ${count}")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^/\">]+/")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^/\">]+)/.*" "\\1" folder "${line}")
      if(folder IN_LIST above)
        file(RELATIVE_PATH shown "${ROOT}" "${file}")
        list(APPEND offences "  ${shown} (${layer}): ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(offences)
  list(JOIN offences "\n" text)
  message(FATAL_ERROR "includes of a higher layer (layers from the bottom: ${FERRULO_LAYERS}):\n${text}")
endif()
message(STATUS "${file_count} files in ${rank} layers, none includes a higher layer")

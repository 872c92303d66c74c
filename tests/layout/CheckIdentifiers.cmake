cmake_policy(SET CMP0057 NEW)
# Fails when a source or header under one of the folders in SOURCE_DIRS (a
# list, separated by '|') declares a juce::Identifier from a text: tree type
# and property names are declared once, in foundation/shared/Identifiers.h. The
# page document keys have their own single list (handlers/export/DocumentKeys.h).
#   cmake -DROOT=<repository> -DSOURCE_DIRS=<a|b|c> -P CheckIdentifiers.cmake
if(NOT ROOT OR NOT SOURCE_DIRS)
  message(FATAL_ERROR "CheckIdentifiers.cmake needs ROOT and SOURCE_DIRS")
endif()
string(REPLACE "|" ";" folders "${SOURCE_DIRS}")
set(allowed "foundation/shared/Identifiers.h" "handlers/export/DocumentKeys.h")

set(offences)
foreach(folder IN LISTS folders)
  if(NOT IS_DIRECTORY "${ROOT}/${folder}")
    message(FATAL_ERROR "no folder ${ROOT}/${folder}")
  endif()
  file(GLOB_RECURSE files "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.hpp" "${ROOT}/${folder}/*.cpp")
  foreach(file IN LISTS files)
    file(RELATIVE_PATH shown "${ROOT}" "${file}")
    if(shown IN_LIST allowed)
      continue()
    endif()
    file(STRINGS "${file}" lines
         REGEX "juce::Identifier[ \t]+[A-Za-z_][A-Za-z_0-9]*[ \t]*[{(=][ \t]*\"")
    foreach(line IN LISTS lines)
      list(APPEND offences "  ${shown}: ${line}")
    endforeach()
  endforeach()
endforeach()

if(offences)
  list(JOIN offences "\n" text)
  message(FATAL_ERROR "Identifiers declared outside foundation/shared/Identifiers.h:\n${text}")
endif()

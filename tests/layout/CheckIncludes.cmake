# Fails when a source or header under SOURCE_DIR includes a file under the
# folder FORBIDDEN (written from the repository root, as every include is).
#   cmake -DSOURCE_DIR=<folder> -DFORBIDDEN=<folder/> -P CheckIncludes.cmake
if(NOT SOURCE_DIR OR NOT FORBIDDEN)
  message(FATAL_ERROR "CheckIncludes.cmake needs SOURCE_DIR and FORBIDDEN")
endif()
if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "no folder ${SOURCE_DIR}")
endif()

file(GLOB_RECURSE files "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.hpp" "${SOURCE_DIR}/*.cpp")
list(LENGTH files file_count)
if(file_count EQUAL 0)
  message(FATAL_ERROR "no sources under ${SOURCE_DIR}")
endif()

string(REPLACE "/" "\\/" forbidden_pattern "${FORBIDDEN}")
set(offences)
foreach(file IN LISTS files)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]${forbidden_pattern}")
  foreach(line IN LISTS lines)
    file(RELATIVE_PATH shown "${SOURCE_DIR}/.." "${file}")
    list(APPEND offences "  ${shown}: ${line}")
  endforeach()
endforeach()

if(offences)
  list(JOIN offences "\n" text)
  message(FATAL_ERROR "includes of ${FORBIDDEN} under ${SOURCE_DIR}:\n${text}")
endif()
message(STATUS "${file_count} files under ${SOURCE_DIR}, none includes ${FORBIDDEN}")

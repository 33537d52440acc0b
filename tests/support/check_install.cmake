# Installs the build tree BUILD_DIR into a fresh PREFIX and checks that the
# three programs land in PREFIX/bin, and nothing else anywhere, and that an
# installed program runs: in a directory without output/ it stops at its
# first file with status 1.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}): ${out}${err}")
endif()

file(GLOB_RECURSE installed RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT installed)
set(expected bin/seropositives bin/texreport bin/texreport2)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed '${installed}', expected '${expected}'")
endif()

set(work "${PREFIX}/../install-check-run")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
execute_process(COMMAND "${PREFIX}/bin/texreport" WORKING_DIRECTORY "${work}"
                RESULT_VARIABLE status ERROR_VARIABLE err)
file(REMOVE_RECURSE "${work}")
if(NOT status EQUAL 1 OR NOT err MATCHES "^texreport: cannot open output/latex_sero.txt: ")
  message(FATAL_ERROR "installed texreport: status ${status}, standard error '${err}'")
endif()

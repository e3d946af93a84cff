# cmake -DSOURCE=... -DWORK=... -P lean_configure_test.cmake
# The build with tests off configures with the test packages hidden from
# CMake, and never looks for them.
file(REMOVE_RECURSE ${WORK})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -DORVANE_BUILD_TESTS=OFF
          -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_GMock=ON
          -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON
          -DPKG_CONFIG_EXECUTABLE=/nonexistent/pkg-config --trace-expand
  RESULT_VARIABLE result
  OUTPUT_VARIABLE out
  ERROR_VARIABLE trace)
file(REMOVE_RECURSE ${WORK})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configure with tests off failed:\n${out}")
endif()
string(REGEX MATCH "${SOURCE}/[^\n]*(find_package\\((GTest|GMock|benchmark|PkgConfig)|pkg_check_modules)[^\n]*"
       looked "${trace}")
if(looked)
  message(FATAL_ERROR "with tests off the build still looks for a test package: ${looked}")
endif()
message(STATUS "lean configure: no test package looked for")

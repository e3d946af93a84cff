# The hello door built against an install of this build: the test program
# installs into a temporary prefix with this CMake and builds the example.
if(TARGET test_e2e_install)
  find_program(ORVANE_PKG_CONFIG_BIN NAMES pkg-config REQUIRED)
  target_compile_definitions(test_e2e_install PRIVATE
    ORV_BINARY_DIR="${CMAKE_BINARY_DIR}"
    ORV_CMAKE_BIN="${CMAKE_COMMAND}"
    ORV_CTEST_BIN="${CMAKE_CTEST_COMMAND}"
    ORV_CXX_COMPILER="${CMAKE_CXX_COMPILER}"
    ORV_PKG_CONFIG_BIN="${ORVANE_PKG_CONFIG_BIN}"
    ORV_INSTALL_LIBDIR="${CMAKE_INSTALL_LIBDIR}"
    ORV_READELF_BIN="${CMAKE_READELF}")
  # A sanitizer's runtime links objects of its own, debug information and all.
  if(ORV_SANITIZE)
    target_compile_definitions(test_e2e_install PRIVATE ORV_SANITIZED=1)
  endif()
  # lastcall and orvboard linked wholly static: no dynamic linker at start;
  # a door may be linked so too.
  if(ORVANE_DOORS_STATIC_RUNTIME AND ORV_STATIC_PROGRAMS)
    target_compile_definitions(test_e2e_install PRIVATE ORV_STATIC_PROGRAMS=1)
  endif()
  if(ORVANE_DOORS_STATIC_RUNTIME)
    target_compile_definitions(test_e2e_install PRIVATE ORV_STATIC_DOORS=1)
  endif()
endif()

# The demo's way in: a configure with tests off never needs a test package,
# and the headless demo ends by itself showing the final screen.
add_test(NAME Build.LeanConfigureNeedsNoTestPackage
         COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}
                 -DWORK=${CMAKE_BINARY_DIR}/lean-configure-test
                 -P ${CMAKE_SOURCE_DIR}/tests/build/lean_configure_test.cmake)
set_tests_properties(Build.LeanConfigureNeedsNoTestPackage PROPERTIES TIMEOUT 120)
if(TARGET sample_board)
  add_test(NAME Build.HeadlessDemoEndsWithTheFinalScreen
           COMMAND ${CMAKE_SOURCE_DIR}/tests/build/demo_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(Build.HeadlessDemoEndsWithTheFinalScreen PROPERTIES TIMEOUT 90)
endif()
# The one set-up step, against stand-ins for the package tools.
add_test(NAME Build.DepsInstallsOnlyWhatIsMissing
         COMMAND ${CMAKE_SOURCE_DIR}/tests/build/deps_test.sh)
set_tests_properties(Build.DepsInstallsOnlyWhatIsMissing PROPERTIES TIMEOUT 60)
# The README's quick start on a machine without make, against the same stand-ins.
add_test(NAME Build.QuickStartNeedsNoMakeFirst
         COMMAND ${CMAKE_SOURCE_DIR}/tests/build/quick_start_test.sh)
set_tests_properties(Build.QuickStartNeedsNoMakeFirst PROPERTIES TIMEOUT 60)
# The Makefile starts a failed or half-made configure over by itself.
add_test(NAME Build.MakefileRecoversFromAFailedConfigure
         COMMAND ${CMAKE_SOURCE_DIR}/tests/build/makefile_recovery_test.sh)
set_tests_properties(Build.MakefileRecoversFromAFailedConfigure PROPERTIES TIMEOUT 120)

# The hello door built against an install of this build: the test program
# installs into a temporary prefix with this CMake and builds the example.
if(TARGET test_e2e_install)
  find_program(ORVANE_PKG_CONFIG_BIN NAMES pkg-config REQUIRED)
  target_compile_definitions(test_e2e_install PRIVATE
    ORV_BINARY_DIR="${CMAKE_BINARY_DIR}"
    ORV_CMAKE_BIN="${CMAKE_COMMAND}"
    ORV_CXX_COMPILER="${CMAKE_CXX_COMPILER}"
    ORV_PKG_CONFIG_BIN="${ORVANE_PKG_CONFIG_BIN}")
endif()

# libFuzzer targets: one per *_fuzz.cpp, each linked with the kit built with
# the same instrumentation. "fuzz_targets" builds them all; seed corpora are
# the folders of tests/fuzz/corpus/ named after the targets.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "ORV_FUZZ needs clang++ (libFuzzer)")
endif()

set(FUZZ_DIR ${CMAKE_SOURCE_DIR}/tests/fuzz)
add_library(fuzz_support STATIC ${FUZZ_DIR}/fuzz_support.cpp)
target_link_libraries(fuzz_support PUBLIC lastcall_lib)

file(GLOB FUZZ_SOURCES CONFIGURE_DEPENDS ${FUZZ_DIR}/*_fuzz.cpp)
add_custom_target(fuzz_targets)
foreach(src ${FUZZ_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE fuzz_support)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzz_targets ${name})
endforeach()

# The board tool's readers, without its main, for orvboard_fuzz.
list(FILTER ORVBOARD_SOURCES EXCLUDE REGEX "/main\\.cpp$")
add_library(orvboard_fuzz_lib STATIC ${ORVBOARD_SOURCES})
target_link_libraries(orvboard_fuzz_lib PUBLIC lastcall_lib)
target_link_libraries(orvboard_fuzz PRIVATE orvboard_fuzz_lib)

# The door API's tests: a test door on the API, run end to end, and the
# helpers of the other end-to-end suites that play the board and the sysop.
if(TARGET test_api)
  add_executable(api_end_door ${CMAKE_SOURCE_DIR}/tests/api/doors/end_door.cpp)
  target_link_libraries(api_end_door PRIVATE doorkit)
  add_dependencies(test_api api_end_door)
  target_sources(test_api PRIVATE ${CMAKE_SOURCE_DIR}/tests/e2e_faults/door_process.cpp
                                  ${CMAKE_SOURCE_DIR}/tests/e2e_console/pty_terminal.cpp)
  target_compile_definitions(test_api PRIVATE ORV_API_END_DOOR="$<TARGET_FILE:api_end_door>")
  add_executable(api_output_door ${CMAKE_SOURCE_DIR}/tests/api/doors/output_door.cpp)
  target_link_libraries(api_output_door PRIVATE doorkit)
  add_dependencies(test_api api_output_door)
  target_compile_definitions(test_api PRIVATE ORV_API_OUTPUT_DOOR="$<TARGET_FILE:api_output_door>")
endif()
# The one-liners wall and the test door are built against an install too.
if(TARGET test_e2e_install)
  target_sources(test_e2e_install PRIVATE ${CMAKE_SOURCE_DIR}/tests/e2e_faults/door_process.cpp)
endif()
# Print's format checked when a door is compiled.
if(ORVANE_BUILD_TESTS)
  add_test(NAME Build.PrintFormatIsCheckedWhenTheDoorIsCompiled
           COMMAND ${CMAKE_SOURCE_DIR}/tests/build/print_format_check.sh ${CMAKE_CXX_COMPILER}
                   ${CMAKE_SOURCE_DIR})
  set_tests_properties(Build.PrintFormatIsCheckedWhenTheDoorIsCompiled PROPERTIES TIMEOUT 120)
endif()
# A door's UTF-8 text converted to CP437 when the door is compiled.
if(ORVANE_BUILD_TESTS)
  add_test(NAME Build.Cp437TextIsConvertedWhenTheDoorIsCompiled
           COMMAND ${CMAKE_SOURCE_DIR}/tests/build/cp437_literal_check.sh ${CMAKE_CXX_COMPILER}
                   ${CMAKE_SOURCE_DIR})
  set_tests_properties(Build.Cp437TextIsConvertedWhenTheDoorIsCompiled PROPERTIES TIMEOUT 120)
endif()
# The door of the waits and the terminal probe.
if(TARGET test_api)
  add_executable(api_terminal_door ${CMAKE_SOURCE_DIR}/tests/api/doors/terminal_door.cpp)
  target_link_libraries(api_terminal_door PRIVATE doorkit)
  add_dependencies(test_api api_terminal_door)
  target_compile_definitions(test_api PRIVATE
                             ORV_API_TERMINAL_DOOR="$<TARGET_FILE:api_terminal_door>")
endif()
# Every C++ example of docs/door-api.md compiles.
if(ORVANE_BUILD_TESTS)
  add_test(NAME Build.DoorApiExamplesCompile
           COMMAND ${CMAKE_SOURCE_DIR}/tests/build/door_api_examples_check.sh ${CMAKE_CXX_COMPILER}
                   ${CMAKE_SOURCE_DIR})
  set_tests_properties(Build.DoorApiExamplesCompile PROPERTIES TIMEOUT 120)
endif()

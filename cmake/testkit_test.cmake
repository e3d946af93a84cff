# The door test kit's own tests: the example doors of the tree, a door that
# names its keys, and one that misbehaves on purpose, each run through the kit.
if(TARGET test_e2e_testkit)
  add_executable(guess ${CMAKE_SOURCE_DIR}/examples/guess/main.cpp)
  target_link_libraries(guess PRIVATE doorkit)
  add_executable(testkit_key_door ${CMAKE_SOURCE_DIR}/tests/e2e_testkit/doors/key_door.cpp)
  target_link_libraries(testkit_key_door PRIVATE doorkit)
  add_executable(testkit_misbehaving_door
                 ${CMAKE_SOURCE_DIR}/tests/e2e_testkit/doors/misbehaving_door.cpp)
  target_link_libraries(test_e2e_testkit PRIVATE testing)
  add_dependencies(test_e2e_testkit hello_door oneliners guess testkit_key_door
                   testkit_misbehaving_door)
  target_compile_definitions(test_e2e_testkit PRIVATE
    ORV_HELLO_DOOR_BIN="$<TARGET_FILE:hello_door>"
    ORV_ONELINERS_BIN="$<TARGET_FILE:oneliners>"
    ORV_GUESS_BIN="$<TARGET_FILE:guess>"
    ORV_KEY_DOOR_BIN="$<TARGET_FILE:testkit_key_door>"
    ORV_MISBEHAVING_DOOR_BIN="$<TARGET_FILE:testkit_misbehaving_door>")
endif()
# The message wall, its screens checked against libvterm as well.
if(TARGET test_e2e_testkit)
  add_executable(lightbar ${CMAKE_SOURCE_DIR}/examples/lightbar/main.cpp)
  target_link_libraries(lightbar PRIVATE doorkit)
  add_dependencies(test_e2e_testkit lightbar)
  target_compile_definitions(test_e2e_testkit PRIVATE ORV_LIGHTBAR_BIN="$<TARGET_FILE:lightbar>")
endif()

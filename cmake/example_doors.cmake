# The hello door and the one-liners wall built in the tree as well, so the
# end-to-end tests of the drop files and the local mode run doors a door
# author would write.
add_executable(hello_door ${CMAKE_SOURCE_DIR}/examples/hello_door/main.cpp)
target_link_libraries(hello_door PRIVATE doorkit)
# As a door built against the install is linked: SQLite only where the store is used.
target_link_options(hello_door PRIVATE -Wl,--as-needed)
add_executable(oneliners ${CMAKE_SOURCE_DIR}/examples/oneliners/main.cpp)
target_link_libraries(oneliners PRIVATE doorkit)
if(TARGET test_e2e_dropfiles)
  add_dependencies(test_e2e_dropfiles hello_door oneliners)
  target_compile_definitions(test_e2e_dropfiles PRIVATE
    ORV_HELLO_DOOR_BIN="$<TARGET_FILE:hello_door>"
    ORV_ONELINERS_BIN="$<TARGET_FILE:oneliners>")
endif()
if(TARGET test_e2e_comm)
  add_dependencies(test_e2e_comm hello_door)
  target_compile_definitions(test_e2e_comm PRIVATE ORV_HELLO_DOOR_BIN="$<TARGET_FILE:hello_door>")
endif()
# The teleconference: several nodes of one door talking through its store.
add_executable(teleconf ${CMAKE_SOURCE_DIR}/examples/teleconf/main.cpp)
target_link_libraries(teleconf PRIVATE doorkit)
if(TARGET test_e2e_store)
  add_dependencies(test_e2e_store teleconf)
  target_compile_definitions(test_e2e_store PRIVATE ORV_TELECONF_BIN="$<TARGET_FILE:teleconf>")
endif()

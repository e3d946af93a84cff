# What `cmake --install` puts under the prefix: the door and its tool, their
# manual pages, the kit's libraries and headers, a pkg-config file and the
# CMake package OrvaneDoorKit.
include(CMakePackageConfigHelpers)

set(ORVANE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/OrvaneDoorKit)
set(ORVANE_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(TARGETS lastcall RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET orvboard)
  install(TARGETS orvboard RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
file(GLOB ORVANE_MAN_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/*.1)
install(FILES ${ORVANE_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(TARGETS util platform doorkit store_server store_no_server testing EXPORT OrvaneDoorKitTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
# Debug information stays in the build: carried into the install it made every
# door linked against the kit ten times its size. A Debug build keeps it.
if(CMAKE_STRIP AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(ORVANE_STRIPPED
      "${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:lastcall>"
      "${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:util>"
      "${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:platform>"
      "${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:doorkit>"
      "${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:store_server>"
      "${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:store_no_server>"
      "${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:testing>")
  if(TARGET orvboard)
    list(APPEND ORVANE_STRIPPED "${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:orvboard>")
  endif()
  install(CODE "
    foreach(file ${ORVANE_STRIPPED})
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${file}\"
                      RESULT_VARIABLE stripped)
      if(NOT stripped EQUAL 0)
        message(FATAL_ERROR \"stripping the debug information of \${file} failed\")
      endif()
    endforeach()
  ")
endif()

# What a door author and a sysop read, beside the manual pages.
file(GLOB ORVANE_DOCS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md
     ${CMAKE_SOURCE_DIR}/docs/*.svg)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${ORVANE_DOCS}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orvane)
# Headers keep their paths from the root orvane/, as the kit's sources include
# them; the hooks only the tests use (testing.h) and the pieces a folder shares
# only among its own sources (*_internal.h) stay out.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/orvane DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h"
        PATTERN "testing.h" EXCLUDE PATTERN "*_testing.h" EXCLUDE PATTERN "*_internal.h" EXCLUDE)
# The root's testing.h is no folder's hooks: it is the door test kit.
install(FILES ${CMAKE_SOURCE_DIR}/orvane/testing.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orvane)

install(EXPORT OrvaneDoorKitTargets NAMESPACE OrvaneDoorKit:: DESTINATION ${ORVANE_CMAKE_DIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/OrvaneDoorKitConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/OrvaneDoorKitConfig.cmake
                              INSTALL_DESTINATION ${ORVANE_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/OrvaneDoorKitConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/OrvaneDoorKitConfig.cmake
              ${CMAKE_BINARY_DIR}/OrvaneDoorKitConfigVersion.cmake
        DESTINATION ${ORVANE_CMAKE_DIR})

# The .pc file finds the prefix from its own place, so an install moved or
# made with --prefix or DESTDIR still works.
file(RELATIVE_PATH ORVANE_PC_TO_PREFIX /prefix/${ORVANE_PKGCONFIG_DIR} /prefix)
set(ORVANE_PC_RUNTIME "")
if(ORVANE_DOORS_STATIC_RUNTIME)
  set(ORVANE_PC_RUNTIME "-static-libstdc++ -static-libgcc -Wl,--as-needed")
endif()
configure_file(${CMAKE_SOURCE_DIR}/cmake/orvane-doorkit.pc.in
               ${CMAKE_BINARY_DIR}/orvane-doorkit.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/orvane-doorkit.pc DESTINATION ${ORVANE_PKGCONFIG_DIR})
# A door linked wholly static: only where the programs carry their runtime.
if(ORVANE_DOORS_STATIC_RUNTIME)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/orvane-doorkit-static.pc.in
                 ${CMAKE_BINARY_DIR}/orvane-doorkit-static.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/orvane-doorkit-static.pc DESTINATION ${ORVANE_PKGCONFIG_DIR})
endif()
configure_file(${CMAKE_SOURCE_DIR}/cmake/orvane-doorkit-testing.pc.in
               ${CMAKE_BINARY_DIR}/orvane-doorkit-testing.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/orvane-doorkit-testing.pc DESTINATION ${ORVANE_PKGCONFIG_DIR})

# The telnet service (examples/telnet) under share/orvane: the script and the
# guest's drop file it reads, and the inetd line and systemd units that run it.
# The examples name /usr/local; the installed copies name the prefix they are
# installed under, which `cmake --install --prefix` sets only at install time.
set(ORVANE_TELNET_DIR ${CMAKE_SOURCE_DIR}/examples/telnet)
install(FILES ${ORVANE_TELNET_DIR}/guest-door32.sys DESTINATION ${CMAKE_INSTALL_DATADIR}/orvane)
# The sample board's source, for `orvboard build` of the board the service serves.
install(FILES ${CMAKE_SOURCE_DIR}/examples/board/board.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/orvane)
install(CODE "
  set(bindir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  set(datadir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/orvane\")
  foreach(name lastcall-telnet.sh inetd.conf orvane-lastcall.socket orvane-lastcall@.service)
    file(READ \"${ORVANE_TELNET_DIR}/\${name}\" text)
    string(REPLACE \"/usr/local/share/orvane\" \"\${datadir}\" text \"\${text}\")
    string(REPLACE \"/usr/local/bin\" \"\${bindir}\" text \"\${text}\")
    message(STATUS \"Installing: \$ENV{DESTDIR}\${datadir}/\${name}\")
    file(WRITE \"\$ENV{DESTDIR}\${datadir}/\${name}\" \"\${text}\")
  endforeach()
  file(CHMOD \"\$ENV{DESTDIR}\${datadir}/lastcall-telnet.sh\"
       PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                   WORLD_READ WORLD_EXECUTE)
")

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

install(TARGETS util platform doorkit EXPORT OrvaneDoorKitTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
# Headers keep their paths from the root orvane/, as the kit's sources include
# them; the hooks only the tests use stay out.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/orvane DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h" PATTERN "testing.h" EXCLUDE PATTERN "*_testing.h" EXCLUDE)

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
configure_file(${CMAKE_SOURCE_DIR}/cmake/orvane-doorkit.pc.in
               ${CMAKE_BINARY_DIR}/orvane-doorkit.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/orvane-doorkit.pc DESTINATION ${ORVANE_PKGCONFIG_DIR})

# The telnet service (examples/telnet) under share/orvane: the script and the
# guest's drop file it reads, and the inetd line and systemd units that run it.
# The examples name /usr/local; the installed copies name the prefix they are
# installed under, which `cmake --install --prefix` sets only at install time.
set(ORVANE_TELNET_DIR ${CMAKE_SOURCE_DIR}/examples/telnet)
install(FILES ${ORVANE_TELNET_DIR}/guest-door32.sys DESTINATION ${CMAKE_INSTALL_DATADIR}/orvane)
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

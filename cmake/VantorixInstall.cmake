# Where `cmake --install` and the .deb put the programs and their data. The
# programs find DefaultData and the skin in ../share/vantorix beside their
# own folder, so any prefix works.
include(GNUInstallDirs)

set(VANTORIX_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/vantorix)
configure_file(${PROJECT_SOURCE_DIR}/packaging/org.vantorix.Vantorix.metainfo.xml
               ${CMAKE_BINARY_DIR}/packaging/org.vantorix.Vantorix.metainfo.xml @ONLY)

install(TARGETS vantorix-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET vantorix)
  install(TARGETS vantorix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The picture codec, which the programs load from the library folder beside
# their own.
install(TARGETS vantorix_picture_codec LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/vantorix)
# The audio capture companion, which the program looks for beside itself.
if(TARGET vantorix-audio-capture)
  install(TARGETS vantorix-audio-capture RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/DefaultData DESTINATION ${VANTORIX_DATA_DESTINATION}
        PATTERN ".gitattributes" EXCLUDE)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/skin DESTINATION ${VANTORIX_DATA_DESTINATION}
        PATTERN "README.md" EXCLUDE)
# udev reads lib/udev/rules.d under the system prefix only.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/70-vantorix.rules DESTINATION lib/udev/rules.d)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/org.vantorix.Vantorix.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/org.vantorix.Vantorix.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# What the program and its companion answer on the session bus, for the
# programs that talk to them.
install(FILES ${PROJECT_SOURCE_DIR}/src/app/dbus/org.vantorix.Vantorix.xml
              ${PROJECT_SOURCE_DIR}/src/app/dbus/org.vantorix.Vantorix.GameEvent.xml
              ${PROJECT_SOURCE_DIR}/src/app/dbus/org.vantorix.AudioCapture.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/dbus-1/interfaces)
install(FILES ${PROJECT_SOURCE_DIR}/skin/images/app.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME org.vantorix.Vantorix.svg)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vantorix)
# The service file names the program by its installed path, which is known
# only when installing (the .deb installs under /usr whatever the build's
# prefix). It is made then and installed with file(INSTALL), which lists it
# in the install manifest like every other file.
install(CODE "
  set(VANTORIX_INSTALLED_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/vantorix\")
  configure_file(\"${PROJECT_SOURCE_DIR}/packaging/org.vantorix.Vantorix.service.in\"
                 \"${CMAKE_BINARY_DIR}/packaging/installed/org.vantorix.Vantorix.service\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/dbus-1/services\" TYPE FILE
       FILES \"${CMAKE_BINARY_DIR}/packaging/installed/org.vantorix.Vantorix.service\")
")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantorix)
set(CPACK_PACKAGE_VENDOR "Vantorix")
set(CPACK_PACKAGE_CONTACT "Vantorix developers <developers@vantorix.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Configure gaming keyboards, mice, mouse pads and headsets")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "udev, dbus-user-session")
# Our own scripts: the udev rule takes effect for devices already attached.
# They also keep CPack from adding ldconfig calls for the private picture
# codec module, which no other program links against.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/postinst ${PROJECT_SOURCE_DIR}/packaging/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)

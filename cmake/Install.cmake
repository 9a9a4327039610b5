# Installing Lumidex into a desktop: the executables, the menu entry that
# also handles lumidex:// links, the icon and the AppStream metadata; and a
# Debian package of the same files (cpack -G DEB).
include(GNUInstallDirs)

set(LUMIDEX_APP_ID org.lumidex.Lumidex)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
configure_file(${packaging}/${LUMIDEX_APP_ID}.metainfo.xml
    ${PROJECT_BINARY_DIR}/packaging/${LUMIDEX_APP_ID}.metainfo.xml @ONLY)

if(TARGET lumidex)
    # The libraries are the system's: no run path of our own.
    set_target_properties(lumidex lumidex-cli PROPERTIES INSTALL_RPATH "")
    install(TARGETS lumidex lumidex-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT applications)
endif()
# The data files form their own component, so they can be installed and
# checked without the executables.
install(FILES ${packaging}/${LUMIDEX_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT desktop)
install(FILES ${packaging}/lumidex.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT desktop)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${LUMIDEX_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT desktop)

# The installed menu entry and metadata pass the desktop's own validators.
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(APPSTREAMCLI appstreamcli)
if(DESKTOP_FILE_VALIDATE AND APPSTREAMCLI)
    add_test(NAME install_desktop_files
        COMMAND ${CMAKE_COMMAND}
            -DBUILD_DIR=${PROJECT_BINARY_DIR}
            -DPREFIX=${PROJECT_BINARY_DIR}/install-check
            -DDESKTOP_FILE_VALIDATE=${DESKTOP_FILE_VALIDATE}
            -DAPPSTREAMCLI=${APPSTREAMCLI}
            -DAPP_ID=${LUMIDEX_APP_ID}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckInstall.cmake)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumidex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Lumidex")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Personal notes on small linked cards")
set(CPACK_PACKAGE_CONTACT "Lumidex developers <lumidex@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Shared libraries come from dpkg-shlibdeps; the QML modules and the icon
# font are loaded at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-layouts, qml6-module-qtquick-window, qml6-module-qtqml-workerscript, qml6-module-qtquick-templates, qml6-module-qtquick-dialogs, qml6-module-qt-labs-platform, qml6-module-qt-labs-folderlistmodel, qt6-qpa-plugins, fonts-material-design-icons-iconfont")
include(CPack)

# Installing Lumidex into a desktop: the executables, the menu entry that
# also handles lumidex:// links, the icon and the AppStream metadata; and a
# Debian package of the same files (cpack -G DEB).
include(GNUInstallDirs)

set(LUMIDEX_APP_ID org.lumidex.Lumidex)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
configure_file(${packaging}/${LUMIDEX_APP_ID}.metainfo.xml
    ${PROJECT_BINARY_DIR}/packaging/${LUMIDEX_APP_ID}.metainfo.xml @ONLY)

# The project's own shared libraries are private to it: they go into their
# own folder, found by the executables through a run path relative to them.
set(LUMIDEX_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/lumidex)
set(private_libraries lumidex_core lumidex_markup lumidex_latex lumidex_fonts lumidex_app)
if(TARGET lumidex)
    file(RELATIVE_PATH to_libraries /${CMAKE_INSTALL_BINDIR} /${LUMIDEX_PRIVATE_LIBDIR})
    set_target_properties(lumidex lumidex-cli PROPERTIES INSTALL_RPATH "$ORIGIN/${to_libraries}")
    # The libraries find each other in their own folder.
    set_target_properties(${private_libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS lumidex lumidex-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT applications)
    install(TARGETS ${private_libraries} LIBRARY DESTINATION ${LUMIDEX_PRIVATE_LIBDIR}
        NAMELINK_SKIP COMPONENT applications)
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
    add_test(NAME install_check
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
# The package carries no debugging information.
set(CPACK_STRIP_FILES ON)
# Shared libraries come from dpkg-shlibdeps; the QML modules and the icon
# font are loaded at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/src/core
    ${PROJECT_BINARY_DIR}/src/core/markup ${PROJECT_BINARY_DIR}/src/app
    ${PROJECT_BINARY_DIR}/src/app/latex ${PROJECT_BINARY_DIR}/src/app/fonts)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-layouts, qml6-module-qtquick-window, qml6-module-qtqml-workerscript, qml6-module-qtquick-templates, qml6-module-qtquick-dialogs, qml6-module-qt-labs-platform, qml6-module-qt-labs-folderlistmodel, qt6-qpa-plugins, fonts-material-design-icons-iconfont")
include(CPack)

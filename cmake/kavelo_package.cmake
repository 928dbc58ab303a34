# The Debian package (scripts/package.sh): both programs, kavelo-demo, the
# desktop entry, icon, metainfo and translations, as the install rules lay
# them out under /usr. The libraries it needs are found by dpkg-shlibdeps.

# Translations that lrelease leaves in the build folder, when there are any;
# a build without them installs none.
install(CODE "
  file(GLOB kavelo_qm_files \"${CMAKE_BINARY_DIR}/ui/*.qm\" \"${CMAKE_BINARY_DIR}/ui/i18n/*.qm\")
  if(kavelo_qm_files)
    file(INSTALL \${kavelo_qm_files} DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/kavelo/translations\")
  endif()")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kavelo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kavelo")
set(CPACK_PACKAGE_CONTACT "Kavelo developers" CACHE STRING "Maintainer of the Debian package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer and exporter for a game's graphic archives")
set(CPACK_PACKAGE_DESCRIPTION
    "Kavelo opens the picture and animation archives of the four editions of an online role-playing game's data, shows any picture with its index fields, plays any animation at its own speed, and writes pictures and animations as BMP, GIF, PNG and APNG files and sprite sheets. The package holds the window (kavelo), the command-line program (kavelo-cli) and the writer of a sample game installation (kavelo-demo).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt opens no window without its platform plugins, which its libraries only
# recommend; the Chinese texts need a font with the characters, and Qt's own
# dialogs take their texts from Qt's translations.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk, qt6-translations-l10n")

include(CPack)

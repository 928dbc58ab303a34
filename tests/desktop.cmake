# The desktop entry and the AppStream metainfo as they are installed: each
# file valid on its own, and the metainfo together with the desktop entry it
# launches and the icon, in a tree installed from this build.
if(TARGET kavelo AND NOT WIN32)
  find_program(KAVELO_DESKTOP_FILE_VALIDATE desktop-file-validate)
  find_program(KAVELO_APPSTREAMCLI appstreamcli)
  if(NOT KAVELO_DESKTOP_FILE_VALIDATE)
    set(KAVELO_DESKTOP_FILE_VALIDATE desktop-file-validate)
  endif()
  if(NOT KAVELO_APPSTREAMCLI)
    set(KAVELO_APPSTREAMCLI appstreamcli)
  endif()
  add_test(NAME InstalledDesktopEntryAndMetainfoAreValid
    COMMAND sh -c [[
      set -e
      tree="$1"
      rm -rf "$tree"
      "$2" --install "$3" --prefix "$tree/usr" >/dev/null
      "$4" "$tree/usr/share/applications/kavelo.desktop"
      "$5" validate --no-net "$tree"/usr/share/metainfo/*.metainfo.xml
      "$5" validate-tree --no-net "$tree"
      test -f "$tree/usr/share/icons/hicolor/scalable/apps/kavelo.svg"
      rm -rf "$tree"
    ]] sh ${CMAKE_CURRENT_BINARY_DIR}/installed-tree ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR}
       ${KAVELO_DESKTOP_FILE_VALIDATE} ${KAVELO_APPSTREAMCLI})
endif()

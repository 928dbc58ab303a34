# What a Windows build adds to the programs: the application manifest
# (UTF-8 as the code page of the narrow calls, long paths), and for the
# window the Qt DLLs, plugins and translations beside kavelo.exe.
enable_language(RC)

set(kavelo_manifest_rc ${CMAKE_BINARY_DIR}/generated/kavelo_manifest.rc)
# 1 is the manifest of a program, 24 the type of a manifest resource.
file(WRITE ${kavelo_manifest_rc}.in "1 24 \"${CMAKE_CURRENT_LIST_DIR}/windows/kavelo.manifest\"\n")
configure_file(${kavelo_manifest_rc}.in ${kavelo_manifest_rc} COPYONLY)

# Embeds the manifest in a program.
function(kavelo_windows_manifest target)
  target_sources(${target} PRIVATE ${kavelo_manifest_rc})
endfunction()

# Lays out beside the window what it loads, so that its folder runs as it
# is, copied anywhere: the Qt DLLs and the C++ runtime they need, the
# windows and offscreen platform plugins, the style and image plugins, Qt's
# own Chinese translations, and qt.conf, which points Qt at that folder
# rather than at the place the toolkit was built for. Kavelo's translations
# are compiled into the program.
function(kavelo_windows_deploy target)
  # A window of its own, no console beside it when double-clicked.
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  set(qt_prefix ${Qt6_DIR}/../../..)
  get_filename_component(qt_prefix ${qt_prefix} ABSOLUTE)
  set(qt_translations ${KAVELO_QT_TRANSLATIONS})
  if(NOT qt_translations)
    set(qt_translations /usr/share/qt6/translations)
  endif()
  set(dir $<TARGET_FILE_DIR:${target}>)
  set(qt_conf ${CMAKE_BINARY_DIR}/generated/qt.conf)
  file(WRITE ${qt_conf} "[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n")
  # A target of its own rather than a step of the window's build, so that
  # ui/ needs nothing for Windows.
  add_custom_target(${target}_windows_files ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}/platforms ${dir}/styles ${dir}/imageformats ${dir}/translations
    COMMAND ${CMAKE_COMMAND} -E copy_if_different
            ${qt_prefix}/bin/Qt6Core.dll ${qt_prefix}/bin/Qt6Gui.dll ${qt_prefix}/bin/Qt6Widgets.dll
            ${qt_prefix}/bin/libstdc++-6.dll ${qt_prefix}/bin/libgcc_s_seh-1.dll ${qt_prefix}/bin/libwinpthread-1.dll
            ${qt_conf} ${dir}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different
            ${qt_prefix}/plugins/platforms/qwindows.dll ${qt_prefix}/plugins/platforms/qoffscreen.dll ${dir}/platforms
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${qt_prefix}/plugins/styles/qwindowsvistastyle.dll ${dir}/styles
    COMMAND ${CMAKE_COMMAND} -E copy_if_different
            ${qt_prefix}/plugins/imageformats/qgif.dll ${qt_prefix}/plugins/imageformats/qico.dll ${dir}/imageformats
    COMMAND ${CMAKE_COMMAND} -E copy_if_different
            ${qt_translations}/qt_zh_CN.qm ${qt_translations}/qtbase_zh_CN.qm ${dir}/translations
    VERBATIM)
  add_dependencies(${target}_windows_files ${target})
endfunction()

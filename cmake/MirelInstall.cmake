# The install step. It lays the product out as the build does: one program
# folder with the programs and libraries beside skin/, config/ and the
# reader's style.css, the render side in webext/. It also registers MirelReader
# with the desktop for .mr documents: a desktop entry, the MIME type and the
# icon under share/.
#
#   cmake --install build/release --prefix /opt/mirel
#
# With DESTDIR unset, the desktop's MIME, application and icon caches of the
# prefix are brought up to date afterwards; packages run those triggers
# themselves.

set(MIREL_INSTALL_PROGRAM_DIR "lib/mirel" CACHE STRING
  "The program folder, relative to the install prefix")
set(program_dir ${MIREL_INSTALL_PROGRAM_DIR})

# Programs and libraries find the product's own libraries beside them.
foreach(target IN ITEMS MirelDesk MirelReader MirelUni)
  if(TARGET ${target})
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${target} RUNTIME DESTINATION ${program_dir})
  endif()
endforeach()
foreach(target IN ITEMS Grablet lame_enc)
  if(TARGET ${target})
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${target} LIBRARY DESTINATION ${program_dir} NAMELINK_SKIP)
  endif()
endforeach()
foreach(target IN ITEMS MirelDeskRender)
  if(TARGET ${target})
    install(TARGETS ${target} LIBRARY DESTINATION ${program_dir}/webext)
  endif()
endforeach()

foreach(data IN ITEMS skin config)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${data})
    install(DIRECTORY ${CMAKE_SOURCE_DIR}/${data}/ DESTINATION ${program_dir}/${data})
  endif()
endforeach()

if(TARGET MirelReader)
  install(FILES ${CMAKE_SOURCE_DIR}/reader/style.css DESTINATION ${program_dir})
  install(FILES ${CMAKE_SOURCE_DIR}/reader/desktop/mirel-reader.xml
    DESTINATION share/mime/packages)
  install(FILES ${CMAKE_SOURCE_DIR}/reader/desktop/mirel-reader.svg
    DESTINATION share/icons/hicolor/scalable/apps)
  # The entry names the installed program, so it is written with the prefix
  # of the install run (cmake --install --prefix), not of the configure run.
  install(CODE "set(MIREL_DESKTOP_TEMPLATE \"${CMAKE_SOURCE_DIR}/reader/desktop/mirel-reader.desktop.in\")
set(MIREL_DESKTOP_WORK \"${CMAKE_BINARY_DIR}/install-work\")
set(MIREL_PROGRAM_DIR \"${program_dir}\")")
  install(CODE [[
    set(program "${CMAKE_INSTALL_PREFIX}/${MIREL_PROGRAM_DIR}/MirelReader")
    # A quoted argument of the entry's Exec key: \ " ` $ escaped inside the
    # quotes, then every \ doubled for the key's string value.
    string(REGEX REPLACE "([\\\"`$])" "\\\\\\1" quoted "${program}")
    string(REPLACE "\\" "\\\\" quoted "${quoted}")
    set(MIREL_READER_EXEC "\"${quoted}\"")
    configure_file(${MIREL_DESKTOP_TEMPLATE} ${MIREL_DESKTOP_WORK}/mirel-reader.desktop @ONLY)
    file(INSTALL ${MIREL_DESKTOP_WORK}/mirel-reader.desktop
      DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications")
  ]])
  install(CODE [[
    if("$ENV{DESTDIR}" STREQUAL "")
      set(share "${CMAKE_INSTALL_PREFIX}/share")
      find_program(MIREL_UPDATE_MIME update-mime-database)
      find_program(MIREL_UPDATE_DESKTOP update-desktop-database)
      find_program(MIREL_UPDATE_ICONS gtk-update-icon-cache)
      if(MIREL_UPDATE_MIME)
        execute_process(COMMAND ${MIREL_UPDATE_MIME} "${share}/mime" RESULT_VARIABLE failed)
        if(failed)
          message(WARNING "update-mime-database failed; .mr files may not open with the reader")
        endif()
      endif()
      if(MIREL_UPDATE_DESKTOP)
        execute_process(COMMAND ${MIREL_UPDATE_DESKTOP} -q "${share}/applications")
      endif()
      if(MIREL_UPDATE_ICONS)
        execute_process(COMMAND ${MIREL_UPDATE_ICONS} -q -t -f "${share}/icons/hicolor"
                        OUTPUT_QUIET ERROR_QUIET)
      endif()
    endif()
  ]])
endif()

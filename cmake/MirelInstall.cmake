# The install step. It lays the product out as the build does: one program
# folder with the programs and libraries beside skin/, config/ and the
# reader's style.css, the render side in webext/. It also registers MirelReader
# with the desktop for .mr documents (a desktop entry, the MIME type and the
# icon under share/) and puts menu entries for MirelDesk and the uninstaller
# MirelUni beside the reader's. Last, it writes the uninstall record
# "uninstall.record" into the program folder: the install location, every
# file laid out and the folders of the prefix made for them, which is what
# MirelUni removes.
#
#   cmake --install build/release --prefix /opt/mirel
#
# With DESTDIR unset, the desktop's MIME, application and icon caches of the
# prefix are brought up to date afterwards; packages run those triggers
# themselves.

set(MIREL_INSTALL_PROGRAM_DIR "lib/mirel" CACHE STRING
  "The program folder, relative to the install prefix")
cmake_path(SET program_dir NORMALIZE "${MIREL_INSTALL_PROGRAM_DIR}")
string(REGEX REPLACE "(.)/+$" "\\1" program_dir "${program_dir}")

# The folders of the prefix the install lays files into.
set(prefix_folders "${program_dir}" share/applications share/mime/packages
  share/icons/hicolor/scalable/apps share/icons/hicolor/48x48/apps)
install(CODE "set(MIREL_PREFIX_FOLDERS \"${prefix_folders}\")
set(MIREL_DESKTOP_ENTRY_MODULE \"${CMAKE_SOURCE_DIR}/cmake/desktop_entry.cmake\")")

# The menu entries and the uninstall record name the prefix. A line break
# would end a record line or an entry's key, and CMake reads ";" as a list
# separator, which would scatter the install's file list: a prefix with
# either is refused before anything is laid out. So is a prefix that is not
# absolute and plain (a relative one, a leading space, ".", ".." or an empty
# part): the files, the menu entries and the record would each take it in a
# different way (the working folder, a ".." after a link), and no entry or
# record could name where the files went. Trailing slashes are dropped, so
# that every step below names the one same prefix.
install(CODE [[
  if(CMAKE_INSTALL_PREFIX MATCHES "[\n\r;]")
    message(FATAL_ERROR "The install prefix \"${CMAKE_INSTALL_PREFIX}\" holds a line break "
      "or \";\", which the menu entries and the uninstall record cannot hold; nothing was "
      "installed. Choose a prefix without them.")
  endif()
  if(CMAKE_INSTALL_PREFIX MATCHES "\\\\")
    message(FATAL_ERROR "The install prefix \"${CMAKE_INSTALL_PREFIX}\" holds a \"\\\", which "
      "the install step reads as \"/\", so the files would not go where the menu entries "
      "and the uninstall record name them; nothing was installed. Choose a prefix without it.")
  endif()
  string(REGEX REPLACE "(.)/+$" "\\1" mirel_prefix "${CMAKE_INSTALL_PREFIX}")
  if(NOT mirel_prefix MATCHES "^/" OR mirel_prefix MATCHES "//|/\\.\\.?(/|$)")
    message(FATAL_ERROR "The install prefix \"${CMAKE_INSTALL_PREFIX}\" is not an absolute "
      "path without \".\", \"..\" or empty parts, so the menu entries and the uninstall "
      "record could not name where the files go; nothing was installed. Choose such a "
      "prefix, for example /opt/mirel.")
  endif()
  # A desktop entry is UTF-8 text without control characters: a prefix of
  # other bytes gives entries the desktop does not start. The programs name
  # their folder as they find it running, with its links resolved (the
  # autostart entry MirelDesk writes, the uninstaller's messages and log),
  # so each folder the install lays files into must be such text too with
  # its links resolved, as far as it exists.
  include("${MIREL_DESKTOP_ENTRY_MODULE}")
  mirel_is_entry_text("${mirel_prefix}" fits)
  if(NOT fits)
    message(FATAL_ERROR "The install prefix \"${CMAKE_INSTALL_PREFIX}\" holds a control "
      "character or bytes that are not UTF-8, which a menu entry cannot hold; nothing was "
      "installed. Choose a prefix of UTF-8 text without control characters.")
  endif()
  if("$ENV{DESTDIR}" STREQUAL "")
    foreach(relative IN LISTS MIREL_PREFIX_FOLDERS)
      set(existing "${mirel_prefix}/${relative}")
      if(IS_ABSOLUTE "${relative}")
        set(existing "${relative}")
      endif()
      while(NOT EXISTS "${existing}")
        cmake_path(GET existing PARENT_PATH existing)
      endwhile()
      file(REAL_PATH "${existing}" real)
      mirel_is_entry_text("${real}" fits)
      if(NOT fits)
        message(FATAL_ERROR "The install prefix \"${CMAKE_INSTALL_PREFIX}\" leads through "
          "links to the folder \"${real}\", whose path holds a control character or bytes "
          "that are not UTF-8, which a menu entry cannot hold; nothing was installed. Choose "
          "a prefix whose folders have UTF-8 names without control characters.")
      endif()
    endforeach()
  endif()
  set(CMAKE_INSTALL_PREFIX "${mirel_prefix}")
]])

# The uninstaller accepts a record only for the program folder of the
# record's own prefix, so it has to know where an install puts that folder.
foreach(target IN ITEMS mirel_uninstall_record uninstall_record_fuzz)
  if(TARGET ${target})
    target_compile_definitions(${target} PRIVATE MIREL_INSTALL_PROGRAM_DIR="${program_dir}")
  endif()
endforeach()

# The folders of the prefix the install lays files into that are not there
# before the install are its own: the record names them, and the
# uninstaller removes them again once nothing else is in them. Noted before
# anything is laid out; a package build (DESTDIR) leaves them to the package.
install(CODE [[
  set(MIREL_MADE_FOLDERS)
  if("$ENV{DESTDIR}" STREQUAL "")
    cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_PREFIX NORMALIZE OUTPUT_VARIABLE made_prefix)
    string(REGEX REPLACE "(.)/+$" "\\1" made_prefix "${made_prefix}")
    foreach(relative IN LISTS MIREL_PREFIX_FOLDERS)
      if(IS_ABSOLUTE "${relative}")
        continue()
      endif()
      set(folder "${made_prefix}")
      string(REPLACE "/" ";" parts "${relative}")
      foreach(part IN LISTS parts)
        cmake_path(APPEND folder "${part}")
        list(FIND MIREL_MADE_FOLDERS "${folder}" known)
        if(NOT IS_DIRECTORY "${folder}" AND known EQUAL -1)
          list(APPEND MIREL_MADE_FOLDERS "${folder}")
        endif()
      endforeach()
    endforeach()
  endif()
]])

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

foreach(data IN ITEMS skin config erroinfo)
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
endif()

if(TARGET MirelDesk)
  # The program's own window and tray picture names its menu entry too.
  install(FILES ${CMAKE_SOURCE_DIR}/skin/MirelDesk/mainWnd/tray_icon.png
    DESTINATION share/icons/hicolor/48x48/apps RENAME mirel-desk.png)
endif()

# The menu entries: template, program, entry file.
set(entries)
if(TARGET MirelReader)
  list(APPEND entries "${CMAKE_SOURCE_DIR}/reader/desktop/mirel-reader.desktop.in|MirelReader|mirel-reader.desktop")
endif()
if(TARGET MirelDesk)
  list(APPEND entries "${CMAKE_SOURCE_DIR}/desk/program/desktop/mirel-desk.desktop.in|MirelDesk|mirel-desk.desktop")
endif()
if(TARGET MirelUni)
  list(APPEND entries "${CMAKE_SOURCE_DIR}/uninstall/desktop/mirel-uninstall.desktop.in|MirelUni|mirel-uninstall.desktop")
endif()

install(CODE "set(MIREL_DESKTOP_ENTRIES \"${entries}\")
set(MIREL_DESKTOP_WORK \"${CMAKE_BINARY_DIR}/install-work\")
set(MIREL_PROGRAM_DIR \"${program_dir}\")")
# The entries name the installed programs, so they are written with the
# prefix of the install run (cmake --install --prefix), not of the configure
# run.
install(CODE [[
  include("${MIREL_DESKTOP_ENTRY_MODULE}")
  foreach(entry IN LISTS MIREL_DESKTOP_ENTRIES)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 template)
    list(GET parts 1 program_name)
    list(GET parts 2 entry_file)
    mirel_write_desktop_entry("${template}" "${CMAKE_INSTALL_PREFIX}/${MIREL_PROGRAM_DIR}"
      "${program_name}" "${CMAKE_INSTALL_PREFIX}/share/applications/${entry_file}"
      "${MIREL_DESKTOP_WORK}/${entry_file}")
    file(INSTALL ${MIREL_DESKTOP_WORK}/${entry_file}
      DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications")
  endforeach()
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

# The uninstall record, after everything else: the files of this install run
# as CMake counted them (without DESTDIR), with the prefix written the same
# way, so that the uninstaller can tell each file's place from its text, the
# folders the install made, and last the files' number. The desktop's caches
# are shared with other programs and are not listed. The record is written
# by mirel_install_record (uninstall/install_record.cpp), the uninstaller's
# own record code, which also takes the folders an earlier install into the
# same place made from its record, or from the last-step file of an
# uninstall a kill cut short, when that file is whole: the folders stay the
# install's own until the last of them has gone.
if(TARGET MirelUni)
  install(CODE "set(MIREL_RECORD_WRITER \"$<TARGET_FILE:mirel_install_record>\")")
  install(CODE [[
    cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_PREFIX NORMALIZE OUTPUT_VARIABLE prefix)
    string(REGEX REPLACE "(.)/+$" "\\1" prefix "${prefix}")
    cmake_path(APPEND prefix "${MIREL_PROGRAM_DIR}" OUTPUT_VARIABLE location)
    cmake_path(NORMAL_PATH location)
    string(REGEX REPLACE "(.)/+$" "\\1" location "${location}")
    set(files "")
    foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
      cmake_path(ABSOLUTE_PATH file NORMALIZE)
      string(APPEND files "${file}\n")
    endforeach()
    set(file_list "${MIREL_DESKTOP_WORK}/uninstall-files")
    file(WRITE "${file_list}" "${files}")
    set(record "$ENV{DESTDIR}${location}/uninstall.record")
    set(last_step "$ENV{DESTDIR}${location}/uninstall.finishing")
    set(arguments)
    foreach(folder IN LISTS MIREL_MADE_FOLDERS)
      list(APPEND arguments --made "${folder}")
    endforeach()
    foreach(earlier IN ITEMS "${record}" "${last_step}")
      if("$ENV{DESTDIR}" STREQUAL "" AND EXISTS "${earlier}" AND NOT IS_SYMLINK "${earlier}")
        list(APPEND arguments --earlier "${earlier}")
      endif()
    endforeach()
    if(NOT EXISTS "${MIREL_RECORD_WRITER}")
      message(FATAL_ERROR "${MIREL_RECORD_WRITER} is missing, so the uninstall record cannot "
        "be written and the uninstaller would refuse this install. Build the project whole, "
        "then install again.")
    endif()
    execute_process(COMMAND "${MIREL_RECORD_WRITER}" "${record}" "${location}" "${prefix}"
                            "${file_list}" ${arguments}
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "The uninstall record ${record} could not be written (see above), "
        "so the uninstaller would refuse this install. Remove the cause, then install again.")
    endif()
    # The new record describes the install whole: a last step cut short
    # before it has nothing left to finish.
    if(NOT IS_DIRECTORY "${last_step}")
      file(REMOVE "${last_step}")
    endif()
    message(STATUS "Uninstall record: ${record}")
  ]])
endif()

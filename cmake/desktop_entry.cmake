# The desktop entries of the suite's programs, written from their templates
# (reader/desktop, desk/program/desktop, uninstall/desktop) for programs in a
# given folder: by the install step for the installed programs, and by
# tools/run.sh for the run's own MirelReader.
#
#   include(desktop_entry.cmake)
#   mirel_write_desktop_entry(<template> <folder> <program> <entry> <output>)
#
# or as a script:
#
#   cmake -DTEMPLATE=<template> -DFOLDER=<folder> -DPROGRAM=<program>
#         -DENTRY=<entry> [-DOUTPUT=<output>] -P cmake/desktop_entry.cmake
#
# <entry> is where the entry will stand (the uninstaller's entry names
# itself); <output> is the file written (<entry> when not given). The
# template's @MIREL_EXEC@, @MIREL_READER_EXEC@, @MIREL_EXEC_FOLDER@ and
# @MIREL_EXEC_ENTRY@ become quoted arguments of the entry's Exec key.

# Whether `text` may stand in a desktop entry: UTF-8 without control
# characters (an entry of other bytes is one the desktop does not start, and
# a line break would end the key). The bytes are matched as hexadecimal
# text, since CMake's expressions have no byte classes: a printable ASCII
# character, or a UTF-8 sequence that is not overlong and no surrogate.
function(mirel_is_entry_text text result)
  string(CONCAT entry_text
    "[2-6][0-9a-f]|7[0-9a-e]|c[2-9a-f][89ab][0-9a-f]|d[0-9a-f][89ab][0-9a-f]"
    "|e0[ab][0-9a-f][89ab][0-9a-f]|e[1-9a-ce-f][89ab][0-9a-f][89ab][0-9a-f]"
    "|ed[89][0-9a-f][89ab][0-9a-f]|f0[9ab][0-9a-f][89ab][0-9a-f][89ab][0-9a-f]"
    "|f[1-3][89ab][0-9a-f][89ab][0-9a-f][89ab][0-9a-f]|f48[0-9a-f][89ab][0-9a-f][89ab][0-9a-f]")
  string(HEX "${text}" hex)
  if(hex MATCHES "^(${entry_text})*$")
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

function(mirel_write_desktop_entry template folder program_name entry output)
  foreach(text IN ITEMS "${folder}" "${entry}")
    mirel_is_entry_text("${text}" fits)
    if(NOT fits)
      message(FATAL_ERROR "\"${text}\" holds a control character or bytes that are not "
        "UTF-8, which a desktop entry cannot hold; no entry was written.")
    endif()
  endforeach()
  set(MIREL_EXEC "${folder}/${program_name}")
  set(MIREL_EXEC_FOLDER "${folder}")
  set(MIREL_EXEC_ENTRY "${entry}")
  foreach(argument IN ITEMS MIREL_EXEC MIREL_EXEC_FOLDER MIREL_EXEC_ENTRY)
    # A quoted argument of the entry's Exec key: \ " ` $ escaped inside
    # the quotes and % written %% (the launcher expands field codes inside
    # quotes too), then every \ doubled for the key's string value.
    string(REGEX REPLACE "([\\\"`$])" "\\\\\\1" quoted "${${argument}}")
    string(REPLACE "%" "%%" quoted "${quoted}")
    string(REPLACE "\\" "\\\\" quoted "${quoted}")
    set(${argument} "\"${quoted}\"")
  endforeach()
  # The launcher looks the program up by the Exec key's first word before
  # it expands "%%", so a program whose path holds "%" is started by the
  # shell, with its path as an argument.
  if(NOT program_name STREQUAL "MirelUni" AND "${folder}" MATCHES "%")
    set(MIREL_EXEC "/bin/sh -c \"exec \\\\\"\\\\$0\\\\\" \\\\\"\\\\$@\\\\\"\" ${MIREL_EXEC}")
  endif()
  set(MIREL_READER_EXEC "${MIREL_EXEC}")
  configure_file("${template}" "${output}" @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  foreach(required IN ITEMS TEMPLATE FOLDER PROGRAM ENTRY)
    if(NOT DEFINED ${required})
      message(FATAL_ERROR "desktop_entry.cmake: -D${required}=... is missing")
    endif()
  endforeach()
  if(NOT DEFINED OUTPUT)
    set(OUTPUT "${ENTRY}")
  endif()
  mirel_write_desktop_entry("${TEMPLATE}" "${FOLDER}" "${PROGRAM}" "${ENTRY}" "${OUTPUT}")
endif()

# Writes the man page of tracto-cli from its --help texts (cmake -P, run at build time):
#   cmake -DCLI=path/to/tracto-cli -DOUT=tracto-cli.1 -DVERSION=3.70 -P make_man_page.cmake
# The overview's command list names the commands; each command's --help becomes a section.

function(run_help out_var)
  execute_process(COMMAND ${CLI} ${ARGN} --help
    OUTPUT_VARIABLE text ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${CLI} ${ARGN} --help failed (${rc}): ${err}")
  endif()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# Help text as literal roff: backslashes escaped, lines that would read as requests
# guarded, blank lines kept.
function(roff_literal out_var text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  string(REGEX REPLACE "\n+$" "" text "${text}")
  set(${out_var} ".nf\n${text}\n.fi\n" PARENT_SCOPE)
endfunction()

run_help(overview)
string(REGEX MATCH "Commands:\n(( +[a-z-]+ +[^\n]*\n)+)" _ "${overview}")
set(list_block "${CMAKE_MATCH_1}")
if(list_block STREQUAL "")
  message(FATAL_ERROR "no command list in the output of ${CLI} --help")
endif()
string(REGEX MATCHALL " +[a-z-]+ +[^\n]*\n" lines "${list_block}")

set(page ".TH TRACTO-CLI 1 \"\" \"Tracto ${VERSION}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\ntracto\\-cli \\- Tracto's work from the command line\n")
string(APPEND page ".SH SYNOPSIS\n.B tracto\\-cli\n.I COMMAND\n[\\fIOPTIONS\\fR]\n")
string(APPEND page ".SH DESCRIPTION\n")
roff_literal(block "${overview}")
string(APPEND page "${block}")
string(APPEND page ".SH COMMANDS\n")
foreach(line IN LISTS lines)
  string(REGEX MATCH "^ +([a-z-]+)" _ "${line}")
  set(name "${CMAKE_MATCH_1}")
  run_help(help ${name})
  roff_literal(block "${help}")
  string(APPEND page ".SS ${name}\n${block}")
endforeach()
string(APPEND page ".SH FILES\n")
string(APPEND page "Tracto's settings files \\fIdefault_values.ini\\fR and \\fIvcf132.ini\\fR are read from "
                   "\\fI$XDG_DATA_HOME/Tracto\\fR (else \\fI~/.local/share/Tracto\\fR).\n")
string(APPEND page ".SH SEE ALSO\n.BR Tracto (1)\nand the user manual in \\fI/usr/share/doc/tracto/manual/\\fR.\n")

file(WRITE "${OUT}.tmp" "${page}")
file(RENAME "${OUT}.tmp" "${OUT}")

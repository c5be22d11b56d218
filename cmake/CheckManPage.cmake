# cmake -DPAGE=file.1 -P CheckManPage.cmake
# Fails unless the man page renders with no warning at all.
execute_process(COMMAND groff -k -man -ww -Tutf8 -z "${PAGE}"
  RESULT_VARIABLE failed ERROR_VARIABLE warnings)
if(failed OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "${PAGE} does not render cleanly:\n${warnings}")
endif()

# Read by cpack: the package's file times are SOURCE_DATE_EPOCH, and when
# that is not set, the time of the last commit, so that two builds of one
# commit give the same package.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_PACKAGE_SOURCE_TREE}" log -1 --format=%ct
    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  if(failed OR commit_time STREQUAL "")
    message(WARNING "neither SOURCE_DATE_EPOCH nor a git checkout: the package takes the time of the build")
  else()
    set(ENV{SOURCE_DATE_EPOCH} "${commit_time}")
  endif()
endif()

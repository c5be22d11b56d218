# cmake -DBINARY=file -DNEEDED="libc.so.6;libm.so.6" -P CheckNeeded.cmake
# Fails unless the ELF file needs the first of these shared libraries, and
# none but these: a later one may be left out where the compiler built in
# all it was needed for, as it builds in sqrt on ppc64el. The dynamic
# loader may be named beside them, on some targets for the stack
# protector's guard: whatever its name, ld.so.1 (mips), ld-linux.so.3
# (armel), ld-linux-aarch64.so.1 (arm64), ld64.so.1 (s390x) and the like.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND readelf -d "${BINARY}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "readelf could not read ${BINARY}")
endif()
string(REGEX MATCHALL "Shared library: \\[[^]]*\\]" entries "${dynamic}")
set(found "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "Shared library: \\[(.*)\\]" "\\1" library "${entry}")
  if(NOT library MATCHES "^(ld\\.so|ld-linux|ld64\\.so)")
    list(APPEND found "${library}")
  endif()
endforeach()
list(GET NEEDED 0 first)
set(unexpected "${found}")
list(REMOVE_ITEM unexpected ${NEEDED})
if(NOT first IN_LIST found OR unexpected)
  message(FATAL_ERROR "${BINARY} needs ${found}, expected ${first} and at most ${NEEDED}")
endif()
message(STATUS "${BINARY} needs ${found}")

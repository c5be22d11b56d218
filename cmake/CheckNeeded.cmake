# cmake -DBINARY=file -DNEEDED="libm.so.6;libc.so.6" -P CheckNeeded.cmake
# Fails unless the ELF file needs exactly these shared libraries. The
# dynamic loader may be named beside them, on some targets for the stack
# protector's guard: whatever its name, ld.so.1 (mips), ld-linux.so.3
# (armel), ld-linux-aarch64.so.1 (arm64), ld64.so.1 (s390x) and the like.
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
list(SORT found)
list(SORT NEEDED)
if(NOT found STREQUAL NEEDED)
  message(FATAL_ERROR "${BINARY} needs ${found}, expected ${NEEDED}")
endif()
message(STATUS "${BINARY} needs ${found}")

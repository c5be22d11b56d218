# Included by cmake --install and cpack with gzip_source, gzip_destination
# and gzip_name set: writes gzip_source, compressed as gzip -9n does it
# (with no file name or time inside, so that every build gives the same),
# to gzip_destination/gzip_name.gz under the install prefix.
set(gzipped "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${gzip_destination}/${gzip_name}.gz")
message(STATUS "Installing: ${gzipped}")
get_filename_component(directory "${gzipped}" DIRECTORY)
file(MAKE_DIRECTORY "${directory}")
execute_process(COMMAND gzip -9n -c "${gzip_source}" OUTPUT_FILE "${gzipped}" COMMAND_ERROR_IS_FATAL ANY)
file(CHMOD "${gzipped}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${gzipped}")

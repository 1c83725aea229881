# Puts the starter camera models (SOURCE) at DESTINATION, beside the program, when no
# model file is there. Whatever is there, even an empty file or a link, is the user's
# and stays: the copy is renamed into place only where nothing is.
#   cmake -DSOURCE=<models> -DDESTINATION=<folder>/Camera2.dat -P place-models.cmake
if(EXISTS "${DESTINATION}" OR IS_SYMLINK "${DESTINATION}")
  return()
endif()
set(copy "${DESTINATION}.starter-copy")
file(COPY_FILE "${SOURCE}" "${copy}")
# Owner-only, as the program writes its data files.
file(CHMOD "${copy}" PERMISSIONS OWNER_READ OWNER_WRITE)
file(RENAME "${copy}" "${DESTINATION}" NO_REPLACE RESULT placed)
file(REMOVE "${copy}")

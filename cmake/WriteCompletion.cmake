# Writes OUTPUT with what "PROGRAM completion SHELL" prints. The program starts as it always does,
# creating its configuration file in the home folder if there is none: here the home is a folder of
# the build's own, so that building leaves the builder's home untouched.
get_filename_component(folder ${OUTPUT} DIRECTORY)
set(ENV{HOME} ${folder}/home)
file(MAKE_DIRECTORY $ENV{HOME})
execute_process(COMMAND ${PROGRAM} completion ${SHELL}
  OUTPUT_FILE ${OUTPUT}.new
  RESULT_VARIABLE status
  ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT}.new)
  message(FATAL_ERROR "${PROGRAM} completion ${SHELL} failed (${status}): ${errors}")
endif()
file(RENAME ${OUTPUT}.new ${OUTPUT})

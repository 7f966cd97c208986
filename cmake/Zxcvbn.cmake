# zxcvbn (Debian's libzxcvbn-dev, the C port) for the password strength. A
# shared one is loaded by its SONAME when a strength is first shown, not at
# every start. Without it (the Windows build) the strength is the plain
# estimate of src/core/PasswordStrength.cpp.
set(VORPASS_ZXCVBN_SONAME "")
find_path(ZXCVBN_INCLUDE_DIR zxcvbn.h)
find_library(ZXCVBN_LIBRARY NAMES zxcvbn)
if(ZXCVBN_INCLUDE_DIR AND ZXCVBN_LIBRARY MATCHES "\\.so" AND CMAKE_OBJDUMP)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${ZXCVBN_LIBRARY} OUTPUT_VARIABLE zxcvbn_dump ERROR_QUIET)
  if(zxcvbn_dump MATCHES "SONAME +([^ \n]+)")
    set(VORPASS_ZXCVBN_SONAME ${CMAKE_MATCH_1})
    # The file it names, for the package's dependencies (packaging/).
    get_filename_component(zxcvbn_dir ${ZXCVBN_LIBRARY} DIRECTORY)
    set_property(GLOBAL PROPERTY VORPASS_ZXCVBN_FILE ${zxcvbn_dir}/${VORPASS_ZXCVBN_SONAME})
  endif()
endif()
if(VORPASS_ZXCVBN_SONAME)
  message(STATUS "Password strength loads ${VORPASS_ZXCVBN_SONAME}")
else()
  message(STATUS "Password strength without zxcvbn: the plain estimate (Debian: libzxcvbn-dev)")
endif()

# libsodium as the imported target Sodium::Sodium: Debian's libsodium-dev, or
# for Windows the static build that scripts/windows makes from Debian's source
# (VORPASS_SODIUM_PREFIX).
if(TARGET Sodium::Sodium)
  return()
endif()
set(VORPASS_SODIUM_PREFIX "" CACHE PATH "A libsodium installed outside the system (the Windows build's)")
if(VORPASS_SODIUM_PREFIX)
  set(sodium_where PATHS ${VORPASS_SODIUM_PREFIX} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  # Only the static library there: no DLL to ship beside the program.
  set(sodium_names libsodium.a)
else()
  set(sodium_where)
  set(sodium_names sodium)
endif()
find_path(SODIUM_INCLUDE_DIR sodium.h PATH_SUFFIXES include ${sodium_where})
find_library(SODIUM_LIBRARY NAMES ${sodium_names} PATH_SUFFIXES lib ${sodium_where})
if(NOT SODIUM_INCLUDE_DIR OR NOT SODIUM_LIBRARY)
  message(FATAL_ERROR "libsodium not found (Debian: libsodium-dev, installed by scripts/deps; "
    "Windows: scripts/windows sodium)")
endif()
add_library(Sodium::Sodium UNKNOWN IMPORTED)
set_target_properties(Sodium::Sodium PROPERTIES IMPORTED_LOCATION ${SODIUM_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${SODIUM_INCLUDE_DIR})
if(VORPASS_SODIUM_PREFIX)
  # sodium.h declares its functions as DLL imports unless told it is static.
  set_target_properties(Sodium::Sodium PROPERTIES INTERFACE_COMPILE_DEFINITIONS SODIUM_STATIC)
endif()

# A shared libsodium is loaded when a sealed file is first opened or made, not
# at every start: the program asks the system for it by its SONAME, read off
# the library found here. A static one (Windows) is linked in.
set(VORPASS_SODIUM_SONAME "")
if(NOT VORPASS_SODIUM_PREFIX AND SODIUM_LIBRARY MATCHES "\\.so" AND CMAKE_OBJDUMP)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${SODIUM_LIBRARY} OUTPUT_VARIABLE sodium_dump ERROR_QUIET)
  if(sodium_dump MATCHES "SONAME +([^ \n]+)")
    set(VORPASS_SODIUM_SONAME ${CMAKE_MATCH_1})
    # The file it names, for the package's dependencies (packaging/).
    get_filename_component(sodium_dir ${SODIUM_LIBRARY} DIRECTORY)
    set_property(GLOBAL PROPERTY VORPASS_SODIUM_FILE ${sodium_dir}/${VORPASS_SODIUM_SONAME})
  endif()
endif()
# Its declarations alone, for the code that loads it.
add_library(Sodium::Headers INTERFACE IMPORTED)
set_target_properties(Sodium::Headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${SODIUM_INCLUDE_DIR})

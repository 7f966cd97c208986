# The libraries the KeePass database reader loads when a database is opened
# (not at every start): libcrypto (AES), libargon2, zlib, and libsodium beside
# the sealed file's. Each is asked for by its SONAME, read off the library
# found here. Without all of them (a static Windows build) the reader is not
# built: VORPASS_KDBX is OFF.
set(VORPASS_KDBX OFF CACHE INTERNAL "")
set(kdbx_defines "")
function(vorpass_soname library out)
  set(${out} "" PARENT_SCOPE)
  if(library MATCHES "\\.so" AND CMAKE_OBJDUMP)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library} OUTPUT_VARIABLE dump ERROR_QUIET)
    if(dump MATCHES "SONAME +([^ \n]+)")
      set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
    endif()
  endif()
endfunction()

find_path(KDBX_ARGON2_INCLUDE_DIR argon2.h)
find_library(KDBX_ARGON2_LIBRARY NAMES argon2)
find_path(KDBX_CRYPTO_INCLUDE_DIR openssl/evp.h)
find_library(KDBX_CRYPTO_LIBRARY NAMES crypto)
find_path(KDBX_ZLIB_INCLUDE_DIR zlib.h)
find_library(KDBX_ZLIB_LIBRARY NAMES z)
vorpass_soname("${KDBX_ARGON2_LIBRARY}" kdbx_argon2)
vorpass_soname("${KDBX_CRYPTO_LIBRARY}" kdbx_crypto)
vorpass_soname("${KDBX_ZLIB_LIBRARY}" kdbx_zlib)
if(VORPASS_SODIUM_SONAME AND kdbx_argon2 AND kdbx_crypto AND kdbx_zlib)
  set(VORPASS_KDBX ON CACHE INTERNAL "")
  add_library(Kdbx::Headers INTERFACE IMPORTED)
  set_target_properties(Kdbx::Headers PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${KDBX_ARGON2_INCLUDE_DIR};${KDBX_CRYPTO_INCLUDE_DIR};${KDBX_ZLIB_INCLUDE_DIR};${SODIUM_INCLUDE_DIR}"
    INTERFACE_COMPILE_DEFINITIONS "VORPASS_KDBX_SODIUM=\"${VORPASS_SODIUM_SONAME}\";VORPASS_KDBX_ARGON2=\"${kdbx_argon2}\";VORPASS_KDBX_CRYPTO=\"${kdbx_crypto}\";VORPASS_KDBX_ZLIB=\"${kdbx_zlib}\"")
  # The files they name, for the package's dependencies (packaging/).
  set(kdbx_files "")
  foreach(pair "${KDBX_ARGON2_LIBRARY};${kdbx_argon2}" "${KDBX_CRYPTO_LIBRARY};${kdbx_crypto}" "${KDBX_ZLIB_LIBRARY};${kdbx_zlib}")
    list(GET pair 0 library)
    list(GET pair 1 soname)
    get_filename_component(dir ${library} DIRECTORY)
    list(APPEND kdbx_files ${dir}/${soname})
  endforeach()
  set_property(GLOBAL PROPERTY VORPASS_KDBX_FILES "${kdbx_files}")
  message(STATUS "KeePass reader loads ${VORPASS_SODIUM_SONAME} ${kdbx_argon2} ${kdbx_crypto} ${kdbx_zlib}")
else()
  message(STATUS "KeePass reader not built: needs shared libsodium, libargon2, libcrypto and zlib (Debian: libargon2-dev libssl-dev zlib1g-dev)")
endif()

# The fuzz targets, shared by the libFuzzer build (fuzz/) and the corpus
# replay that every test build runs (tests/faults/).
set(VORPASS_FUZZ_TARGETS store commatext entryrow scramble leadingint numberlist csv sealedheader merge)
# The KeePass reader, where its libraries are found.
if(VORPASS_KDBX)
  list(APPEND VORPASS_FUZZ_TARGETS kdbx)
endif()
set(VORPASS_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})

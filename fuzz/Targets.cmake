# The fuzz targets, shared by the libFuzzer build (fuzz/) and the corpus
# replay that every test build runs (tests/faults/).
set(VORPASS_FUZZ_TARGETS store commatext entryrow scramble leadingint numberlist csv sealedheader)
set(VORPASS_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})

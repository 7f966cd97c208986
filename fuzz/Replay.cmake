# Replays each fuzz target's corpus (the seeds and every input fuzzing found)
# as a test, with whatever compiler and sanitizers the build uses.
include(${CMAKE_CURRENT_LIST_DIR}/Targets.cmake)
foreach(t IN LISTS VORPASS_FUZZ_TARGETS)
  add_executable(replay_${t} ${VORPASS_FUZZ_DIR}/${t}.cpp ${VORPASS_FUZZ_DIR}/Replay.cpp)
  set_target_properties(replay_${t} PROPERTIES AUTOMOC OFF)
  target_include_directories(replay_${t} PRIVATE ${VORPASS_FUZZ_DIR})
  target_link_libraries(replay_${t} PRIVATE core sealed)
  add_test(NAME replay_${t} COMMAND replay_${t} ${VORPASS_FUZZ_DIR}/corpus/${t})
  set_tests_properties(replay_${t} PROPERTIES LABELS "faults;fuzz" TIMEOUT 300
    ENVIRONMENT "${VORPASS_CORE_TEST_ENV}")
endforeach()

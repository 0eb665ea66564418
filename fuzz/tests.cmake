# Each fuzz target as ordinary tests: its source built with the normal compiler
# and run once over every checked-in seed (FuzzReplay.*), and the clang-built
# fuzzer from the `fuzz` preset run for a bounded count (FuzzShort.*), skipped
# when that build is not there.
include(${PROJECT_SOURCE_DIR}/fuzz/targets.cmake)

set(DIALER_FUZZ_SHORT_RUNS 50000)

foreach(name IN LISTS DIALER_FUZZ_TARGETS DIALER_FUZZ_STORE_TARGETS)
  add_executable(${name}_replay
    ${PROJECT_SOURCE_DIR}/fuzz/${name}_fuzz.cpp ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
  set_target_properties(${name}_replay PROPERTIES AUTOMOC OFF)
  dialer_test_program(${name}_replay)
  if(name IN_LIST DIALER_FUZZ_STORE_TARGETS)
    target_link_libraries(${name}_replay PRIVATE dialer_store dialer_strict)
  else()
    target_link_libraries(${name}_replay PRIVATE dialer_core dialer_strict)
  endif()
  target_include_directories(${name}_replay PRIVATE ${PROJECT_SOURCE_DIR}/tests)

  add_test(NAME FuzzReplay.${name}
           COMMAND ${name}_replay ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
  set_tests_properties(FuzzReplay.${name} PROPERTIES LABELS fuzz TIMEOUT 120)

  # The journal's and the workbook's targets write and read files for each
  # input: fewer of them (the workbook's 50,000 took over the test's two
  # minutes on a loaded machine).
  set(runs ${DIALER_FUZZ_SHORT_RUNS})
  if(name STREQUAL journal_reader)
    set(runs 1000)
  elseif(name STREQUAL xlsx_list_reader)
    set(runs 10000)
  endif()
  add_test(NAME FuzzShort.${name}
           COMMAND ${PROJECT_SOURCE_DIR}/fuzz/run_short.sh
                   ${PROJECT_SOURCE_DIR}/build-fuzz/bin/${name}_fuzz
                   ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name} ${runs})
  set_tests_properties(FuzzShort.${name} PROPERTIES LABELS fuzz SKIP_RETURN_CODE 77 TIMEOUT 120
    COST 30)
endforeach()

# How the test programs are built, on Linux and cross-built for Windows.
#
# Most of a test file's compile time is parsing GoogleTest and the headers it
# tests, and optimising test bodies nobody times. So a test program's files
# are compiled a few to a unit (CMake's unity build), and the test code is
# built with -Og and line tables only. What the tests exercise (the core, the
# store, the front ends) is built as the program is.
#
# Files that share a unit must not clash: each test file keeps its helpers in
# a namespace named after the file (`namespace dialer { namespace
# batch_dialer_test { ... } }`), never in an unnamed one.
function(dialer_test_program target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Og -g1>)
endfunction()

# How the test programs are built, on Linux and cross-built for Windows.
#
# Test bodies are compiled with -Og and line tables only: optimising code
# nobody times is most of what is left of a test file's compile time once its
# headers are parsed once per unit. What the tests exercise (the core, the
# store, the front ends) is built as the program is.
#
# Test files of one program share a unit too; each keeps its helpers in a
# namespace named after the file (`namespace dialer { namespace
# batch_dialer_test { ... } }`), never in an unnamed one, so that two files'
# `Rig` or `Enter` never meet.
function(dialer_test_program target)
  target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Og -g1>)
endfunction()

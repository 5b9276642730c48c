include(GoogleTest)

# The programs of the tests labelled "threads", so that a ThreadSanitizer build can
# build only those (target tatebon_thread_tests, made once every test is known).
function(tatebon_note_thread_test name labels)
  if("threads" IN_LIST labels)
    set_property(GLOBAL APPEND PROPERTY TATEBON_THREAD_TEST_PROGRAMS ${name})
  endif()
endfunction()

# tatebon_add_test(NAME SOURCES ... LIBS ... [LABELS ...])
# One GoogleTest program; each test case becomes its own CTest test. Tests run with
# FONTCONFIG_FILE pointed at the project's own configuration so that font results do
# not depend on what else the machine has installed, and with TATEBON_SOURCE_DIR so
# that fixtures are found from any build folder. CTest passes a discovered test only the
# first of these variables, so the programs' main (tests/support/TestMain.cpp) sets the
# others' defaults itself.
function(tatebon_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE tatebon_test_support ${T_LIBS} tatebon_test_main)
  set(labels "")
  if(T_LABELS)
    set(labels LABELS "${T_LABELS}")
  endif()
  tatebon_note_thread_test(${name} "${T_LABELS}")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      ${labels}
      ENVIRONMENT "TATEBON_SOURCE_DIR=${PROJECT_SOURCE_DIR};TATEBON_BINARY_DIR=${PROJECT_BINARY_DIR};FONTCONFIG_FILE=${PROJECT_SOURCE_DIR}/tests/fonts/fonts.conf")
endfunction()

# tatebon_add_program_test(NAME SOURCES ... LIBS ... [ENVIRONMENT ...] [LABELS ...])
# One test program with a main of its own (a QtTest class, a check that drives other
# programs), registered as one CTest test with the environment of tatebon_add_test and
# the ENVIRONMENT given. Exit status 77 counts as skipped.
function(tatebon_add_program_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENVIRONMENT;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE tatebon_test_support ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    SKIP_RETURN_CODE 77
    ENVIRONMENT "TATEBON_SOURCE_DIR=${PROJECT_SOURCE_DIR};TATEBON_BINARY_DIR=${PROJECT_BINARY_DIR};FONTCONFIG_FILE=${PROJECT_SOURCE_DIR}/tests/fonts/fonts.conf;${T_ENVIRONMENT}")
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
  tatebon_note_thread_test(${name} "${T_LABELS}")
endfunction()

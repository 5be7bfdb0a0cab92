# Included in a sanitizer build with the windows, by each folder whose tests
# open windows. LeakSanitizer checks every test program when it exits. The
# display tests run Qt, whose system libraries keep some allocations for the
# life of the process (lsan_suppressions.txt names them): only those are
# suppressed, so a leak of our own still fails the test. The test names are
# known only once ctest has read the lists that gtest_discover_tests makes
# after the build, hence a file that ctest includes after them.
#   oscarel_suppress_system_leaks(<the gtest_discover_tests lists of this folder>)
function(oscarel_suppress_system_leaks)
  set(sanitize_file ${CMAKE_CURRENT_BINARY_DIR}/display_tests_sanitize.cmake)
  file(WRITE ${sanitize_file}
"foreach(test_list ${ARGN})
  if(DEFINED \${test_list})
    set_tests_properties(\${\${test_list}} PROPERTIES
      ENVIRONMENT \"LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitize/lsan_suppressions.txt\")
  endif()
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${sanitize_file})
endfunction()

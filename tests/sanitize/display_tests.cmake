# Included from tests/CMakeLists.txt in a sanitizer build with the windows.
# LeakSanitizer checks every test program when it exits. The display tests run
# Qt, whose system libraries keep some allocations for the life of the process
# (lsan_suppressions.txt names them): only those are suppressed, so a leak of
# our own still fails the test. The test names are known only once ctest has
# read the lists that gtest_discover_tests makes after the build, hence a file
# that ctest includes after them.
set(oscarel_display_sanitize_file ${CMAKE_CURRENT_BINARY_DIR}/display_tests_sanitize.cmake)
file(WRITE ${oscarel_display_sanitize_file}
"foreach(test_list gui_test_TESTS binary_test_TESTS)
  if(DEFINED \${test_list})
    set_tests_properties(\${\${test_list}} PROPERTIES
      ENVIRONMENT \"LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan_suppressions.txt\")
  endif()
endforeach()
")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${oscarel_display_sanitize_file})

# The tests of the Windows build, run under wine: the unit tests that need
# no Linux host, and the Windows host's own. Debian has no GoogleTest for
# mingw-w64: it is built here from Debian's sources.
set(NATALBOX_GTEST_SOURCE /usr/src/googletest CACHE PATH
    "GoogleTest's sources, built with the program's compiler")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${NATALBOX_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest
                 EXCLUDE_FROM_ALL)
include(GoogleTest)

set(unit_tests
  src/base/str255_test.cc
  src/host/shared/cp437_test.cc
  src/host/shared/frame_encoder_test.cc
  src/host/shared/key_decoder_test.cc
  src/host/win/console_cells_test.cc
  src/host/win/console_keys_test.cc
  src/host/win/file_system_test.cc
  src/host/win/signals_test.cc
  src/host/win/std_out_test.cc
  src/host/win/wide_path_test.cc
  src/host/win/win_error_test.cc
  src/program/logo_test.cc
  src/support/ansi_test.cc
  src/support/command_line_test.cc
  src/support/console_test.cc
  src/support/date_text_test.cc
  src/support/number_text_test.cc
  src/support/std_output_test.cc
  src/config/config_file_test.cc
  src/config/edit_field_test.cc
  src/door/callers_log_test.cc
  src/door/door_faults_test.cc
  src/door/gift_list_test.cc
  src/door/prerequisites_test.cc
  src/door/time_grant_test.cc
  src/program/setup_check_test.cc)
# The second process of the host's tests of locks and endings.
add_executable(win_other_run src/testing/win_other_run.cc)
target_link_libraries(win_other_run PRIVATE natalbox_core)
target_link_options(win_other_run PRIVATE -static)

foreach(test_source ${unit_tests})
  get_filename_component(test_name ${test_source} NAME_WE)
  # Two hosts' tests may share a name.
  if(test_source MATCHES "^src/host/win/")
    set(test_name win_${test_name})
  endif()
  add_executable(${test_name} ${test_source})
  target_link_libraries(${test_name} PRIVATE natalbox_core GTest::gmock GTest::gtest_main)
  target_link_options(${test_name} PRIVATE -static)
  add_dependencies(${test_name} win_other_run)
  # The list is asked when the tests run, each start of wine being dear.
  gtest_discover_tests(${test_name} DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST)
endforeach()

add_test(NAME windows_zip
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/win/zip_test.sh
                 ${CMAKE_BINARY_DIR}/natalbox-${PROJECT_VERSION}-win${windows_bits}.zip
                 ${CMAKE_SOURCE_DIR} ${CMAKE_OBJDUMP} ${windows_bits})
# A DOS BBS's door entry, as the guide gives it, run by wine's cmd.
add_test(NAME windows_batch_road
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/win/batch_road_test.sh
                 $<TARGET_FILE:natalbox> ${CMAKE_SOURCE_DIR}
                 ${CMAKE_CROSSCOMPILING_EMULATOR})

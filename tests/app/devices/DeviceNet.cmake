# The device page's network changes: the address helpers, the requests on a
# fake pinger, and the whole way through the hub to the simulator (on
# loopback, and in network namespaces when run as root).
file(GLOB wddevicenet_test_sources CONFIGURE_DEPENDS *Test.cpp)
wd_add_test(wddevicenet_ui_tests LABEL ui QT_MAIN SLOW TIMEOUT 300
  SOURCES ${wddevicenet_test_sources}
  LIBS wddevices wdlogic wddevsim_launcher Qt6::Test ${CMAKE_DL_LIBS})
target_include_directories(wddevicenet_ui_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/app/logic)
target_compile_definitions(wddevicenet_ui_tests PRIVATE WD_TEST_PLUGIN_DIR="${CMAKE_BINARY_DIR}/tests/plugins"
  WD_STAGED_SDK_DIR="${WD_BIN_DIR}/SDK" WD_LINKCORE_LIB="$<TARGET_FILE:LinkCore>")
add_dependencies(wddevicenet_ui_tests wd_fixtures)
if(TARGET KQSDK)
  add_dependencies(wddevicenet_ui_tests KQSDK)
endif()

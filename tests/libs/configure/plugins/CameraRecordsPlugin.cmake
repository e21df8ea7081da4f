# Lets a test or tool load the camera records plug-in (built in
# tests/libs/configure): depends on it, knows its path as WD_CAMERA_PLUGIN
# and includes CameraRecordsPlugin.h.
function(wd_use_camera_plugin target)
  add_dependencies(${target} wdtest_netsdk_camera)
  target_compile_definitions(${target} PRIVATE WD_CAMERA_PLUGIN="$<TARGET_FILE:wdtest_netsdk_camera>")
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/libs/configure/plugins)
  target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
endfunction()

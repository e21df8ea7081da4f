# A simulated device's record files, made from the media fixtures with
# mkframed at build time, in the device's own layout (devsim --disk):
#   ${WD_FIXTURE_DIR}/simdisk/<yyyy-mm-dd>/<ccc>/<name>
set(disk ${WD_FIXTURE_DIR}/simdisk)
set(simdisk_outputs)

# name (relative to the disk) framing video audio type start [mkframed arguments]
function(wd_simdisk_recording name framing video audio type start)
  get_filename_component(dir ${disk}/${name} DIRECTORY)
  add_custom_command(OUTPUT ${disk}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND mkframed -f ${framing} -v ${WD_FIXTURE_DIR}/${video} -a ${WD_FIXTURE_DIR}/${audio} -t ${type}
            -s ${start} -o ${disk}/${name} ${ARGN}
    DEPENDS mkframed ${WD_FIXTURE_DIR}/${video} ${WD_FIXTURE_DIR}/${audio} VERBATIM)
  set(simdisk_outputs ${simdisk_outputs} ${disk}/${name} PARENT_SCOPE)
endfunction()

wd_simdisk_recording("2024-01-01/001/10.00.00-10.00.04[R][@1][0].h264" A v704.h264 a.alaw alaw "2024-01-01 10:00:00")
wd_simdisk_recording("2024-01-01/001/10.10.00-10.10.04[M][@2][0].h264" B vcif.h264 a.mulaw mulaw "2024-01-01 10:10:00")
wd_simdisk_recording("2024-01-01/001/10.20.00-10.20.06[A][@3][0].h264" A v720.h264 a.alaw alaw "2024-01-01 10:20:00")
wd_simdisk_recording("2024-01-01/002/10.00.00-10.00.04[R][@4][0].h264" A vcif.h264 a.ima ima "2024-01-01 10:00:00")
wd_simdisk_recording("2023-12-31/001/23.59.58-00.00.02[R][@5][0].h264" B vcif.h264 a.mulaw mulaw "2023-12-31 23:59:58")
set(picture "2024-01-01/001/10.30.00[A][@6][0].jpg")
add_custom_command(OUTPUT ${disk}/${picture}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${disk}/2024-01-01/001
  COMMAND ${WD_FFMPEG} -nostdin -hide_banner -v error -y -f lavfi -i testsrc2=size=704x576 -frames:v 1
          -c:v mjpeg -f mjpeg ${disk}/${picture}
  VERBATIM)
list(APPEND simdisk_outputs ${disk}/${picture})

include(${CMAKE_CURRENT_LIST_DIR}/SimDiskDay.cmake)

add_custom_target(linkcore_simdisk ALL DEPENDS ${simdisk_outputs})
add_dependencies(linkcore_simdisk wd_fixtures mkframed)

# One busy day on the simulated device, 2024-03-05: recordings of a minute or
# more on four channels, of several types and overlapping in time, each
# channel from a test picture of its own so that no channel's video passes for
# another's; and pictures of two types. Included by SimDisk.cmake.
set(dayfx ${WD_FIXTURE_DIR}/simday)

# name source: a 64 s, 176x144 H.264 stream of a lavfi test source.
function(wd_simday_video name source)
  add_custom_command(OUTPUT ${dayfx}/${name}.h264
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dayfx}
    COMMAND ${WD_FFMPEG} -nostdin -hide_banner -v error -y -f lavfi -i ${source}=size=176x144:rate=25 -t 64
            -c:v libx264 -preset veryfast -threads 2 -g 50 -bf 0 -x264-params aud=1:repeat-headers=1 -f h264
            ${dayfx}/${name}.h264
    VERBATIM)
endfunction()

wd_simday_video(ch1 testsrc2)
wd_simday_video(ch2 smptebars)
wd_simday_video(ch3 rgbtestsrc)
wd_simday_video(ch4 testsrc)

# name (relative to the disk) framing video type start
function(wd_simday_recording name framing video start)
  get_filename_component(dir ${disk}/${name} DIRECTORY)
  add_custom_command(OUTPUT ${disk}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND mkframed -f ${framing} -v ${dayfx}/${video}.h264 -a ${WD_FIXTURE_DIR}/a.alaw -t alaw
            -s ${start} -o ${disk}/${name}
    DEPENDS mkframed ${dayfx}/${video}.h264 ${WD_FIXTURE_DIR}/a.alaw VERBATIM)
  set(simdisk_outputs ${simdisk_outputs} ${disk}/${name} PARENT_SCOPE)
endfunction()

wd_simday_recording("2024-03-05/001/09.00.00-09.01.04[R][@11][0].h264" A ch1 "2024-03-05 09:00:00")
wd_simday_recording("2024-03-05/001/09.30.00-09.31.04[M][@12][0].h264" A ch1 "2024-03-05 09:30:00")
wd_simday_recording("2024-03-05/002/09.00.30-09.01.34[A][@13][0].h264" B ch2 "2024-03-05 09:00:30")
wd_simday_recording("2024-03-05/002/09.40.00-09.41.04[R][@14][0].h264" B ch2 "2024-03-05 09:40:00")
wd_simday_recording("2024-03-05/003/09.07.00-09.08.04[R][@15][0].h264" A ch3 "2024-03-05 09:07:00")
wd_simday_recording("2024-03-05/003/09.20.00-09.21.04[H][@16][0].h264" A ch3 "2024-03-05 09:20:00")
wd_simday_recording("2024-03-05/004/09.00.40-09.01.44[M][@17][0].h264" B ch4 "2024-03-05 09:00:40")
wd_simday_recording("2024-03-05/004/09.50.00-09.51.04[R][@18][0].h264" B ch4 "2024-03-05 09:50:00")

foreach(shot "001/09.05.00[A][@19][0].jpg;testsrc2" "002/09.06.00[M][@1a][0].jpg;smptebars")
  list(GET shot 0 name)
  list(GET shot 1 source)
  get_filename_component(dir ${disk}/2024-03-05/${name} DIRECTORY)
  add_custom_command(OUTPUT ${disk}/2024-03-05/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${WD_FFMPEG} -nostdin -hide_banner -v error -y -f lavfi -i ${source}=size=704x576 -frames:v 1
            -c:v mjpeg -f mjpeg ${disk}/2024-03-05/${name}
    VERBATIM)
  list(APPEND simdisk_outputs ${disk}/2024-03-05/${name})
endforeach()

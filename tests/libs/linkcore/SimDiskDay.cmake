# One busy day on the simulated device: recordings of a minute or more on four
# channels, of several types and overlapping in time, each channel from a test
# picture of its own so that no channel's video passes for another's; and
# pictures of two types.
#
# Included by SimDisk.cmake, it puts the day on the tests' disk as 2024-03-05.
# Run as a script by the target run_disk (scripts/run), it puts the same day,
# dated today, on the run's disk ${WD_RUN_DISK}, made anew when the date has
# changed since it was made:
#   cmake -DWD_RUN_DISK=DIR -DWD_FIXTURE_DIR=DIR -DWD_MKFRAMED=FILE -DWD_FFMPEG=FILE -P SimDiskDay.cmake

# Per recording: its name in the day's folder, its framing and its channel's
# video (simday/<video>.h264); it starts at the time its name begins with.
set(simday_recordings
  "001/09.00.00-09.01.04[R][@11][0].h264" A ch1
  "001/09.30.00-09.31.04[M][@12][0].h264" A ch1
  "002/09.00.30-09.01.34[A][@13][0].h264" B ch2
  "002/09.40.00-09.41.04[R][@14][0].h264" B ch2
  "003/09.07.00-09.08.04[R][@15][0].h264" A ch3
  "003/09.20.00-09.21.04[H][@16][0].h264" A ch3
  "004/09.00.40-09.01.44[M][@17][0].h264" B ch4
  "004/09.50.00-09.51.04[R][@18][0].h264" B ch4)
# Per picture: its name in the day's folder and its lavfi test source.
set(simday_pictures
  "001/09.05.00[A][@19][0].jpg" testsrc2
  "002/09.06.00[M][@1a][0].jpg" smptebars)

# Writes the day's files into ${disk}/${day}: build steps in a project, run at
# once in a script.
function(wd_simday_files disk day)
  set(ff ${WD_FFMPEG} -nostdin -hide_banner -v error -y)
  if(CMAKE_SCRIPT_MODE_FILE)
    set(mkframed ${WD_MKFRAMED})
  else()
    set(mkframed mkframed)
  endif()
  set(outputs)
  # file command... [DEPENDS file...]
  macro(simday_step file)
    get_filename_component(dir ${file} DIRECTORY)
    cmake_parse_arguments(step "" "" "COMMAND;DEPENDS" ${ARGN})
    if(CMAKE_SCRIPT_MODE_FILE)
      file(MAKE_DIRECTORY ${dir})
      execute_process(COMMAND ${step_COMMAND} COMMAND_ERROR_IS_FATAL ANY)
    else()
      add_custom_command(OUTPUT ${file}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND ${step_COMMAND}
        DEPENDS ${step_DEPENDS} VERBATIM)
      list(APPEND outputs ${file})
    endif()
  endmacro()

  list(LENGTH simday_recordings count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 3)
    math(EXPR j "${i} + 1")
    math(EXPR k "${i} + 2")
    list(GET simday_recordings ${i} name)
    list(GET simday_recordings ${j} framing)
    list(GET simday_recordings ${k} video)
    string(SUBSTRING ${name} 4 8 clock)
    string(REPLACE "." ":" clock ${clock})
    set(in ${WD_FIXTURE_DIR}/simday/${video}.h264)
    simday_step(${disk}/${day}/${name}
      COMMAND ${mkframed} -f ${framing} -v ${in} -a ${WD_FIXTURE_DIR}/a.alaw -t alaw -s "${day} ${clock}"
              -o ${disk}/${day}/${name}
      DEPENDS mkframed ${in} ${WD_FIXTURE_DIR}/a.alaw)
  endforeach()

  list(LENGTH simday_pictures count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET simday_pictures ${i} name)
    list(GET simday_pictures ${j} source)
    simday_step(${disk}/${day}/${name}
      COMMAND ${ff} -f lavfi -i ${source}=size=704x576 -frames:v 1 -c:v mjpeg -f mjpeg ${disk}/${day}/${name})
  endforeach()
  set(simday_outputs ${outputs} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  # The local date, as the program's day picker shows it.
  string(TIMESTAMP today "%Y-%m-%d")
  if(NOT IS_DIRECTORY ${WD_RUN_DISK}/${today})
    # Made aside and then put in place, so that a run stopped halfway leaves
    # no day that looks complete.
    file(REMOVE_RECURSE ${WD_RUN_DISK}.new)
    wd_simday_files(${WD_RUN_DISK}.new ${today})
    file(REMOVE_RECURSE ${WD_RUN_DISK})
    file(RENAME ${WD_RUN_DISK}.new ${WD_RUN_DISK})
    message(STATUS "The simulated device's recordings of ${today} are in ${WD_RUN_DISK}")
  endif()
  return()
endif()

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

wd_simday_files(${disk} 2024-03-05)
list(APPEND simdisk_outputs ${simday_outputs})

# The run's disk (scripts/run): the day dated today, checked at every build of
# the target and made again when the date has changed.
add_custom_target(run_disk
  COMMAND ${CMAKE_COMMAND} -DWD_RUN_DISK=${CMAKE_BINARY_DIR}/run/disk -DWD_FIXTURE_DIR=${WD_FIXTURE_DIR}
          -DWD_MKFRAMED=$<TARGET_FILE:mkframed> -DWD_FFMPEG=${WD_FFMPEG} -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${dayfx}/ch1.h264 ${dayfx}/ch2.h264 ${dayfx}/ch3.h264 ${dayfx}/ch4.h264 ${WD_FIXTURE_DIR}/a.alaw
  VERBATIM)
add_dependencies(run_disk mkframed wd_fixtures)

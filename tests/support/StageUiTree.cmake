cmake_minimum_required(VERSION 3.21)

# Brings the interface tests' staged tree (-DTREE=) in line with the build's
# Resources/ and Language/ (-DSTAGE=) and the test language (-DTEST_LANGUAGE=,
# staged as Language/Test.ini): a file that differs is copied, a file no
# longer made is removed, and the rest is left as it is, so that a build that
# changes nothing disturbs no test running meanwhile.
function(wd_stage_folder from to)
  file(GLOB_RECURSE wanted RELATIVE ${from} ${from}/*)
  set(present)
  if(IS_DIRECTORY ${to})
    file(GLOB_RECURSE present RELATIVE ${to} ${to}/*)
  endif()
  foreach(file IN LISTS wanted)
    get_filename_component(folder ${to}/${file} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(COPY_FILE ${from}/${file} ${to}/${file} ONLY_IF_DIFFERENT)
  endforeach()
  foreach(file IN LISTS present)
    if(NOT file IN_LIST wanted AND NOT file IN_LIST ARGN)
      file(REMOVE ${to}/${file})
    endif()
  endforeach()
endfunction()

wd_stage_folder(${STAGE}/Resources ${TREE}/Resources)
wd_stage_folder(${STAGE}/Language ${TREE}/Language Test.ini)
file(COPY_FILE ${TEST_LANGUAGE} ${TREE}/Language/Test.ini ONLY_IF_DIFFERENT)

# wd_ini_seeds(<out var> <INI file> <name>): the file cut at configure time
# into seeds of at most 1 KiB, each cut at a line's end and beginning with the
# heading of the section its first line is in, written to
# fuzz/seeds/<name>/ of the build; <out var> gets that folder. The reader's
# time grows with its input, and libFuzzer's inputs take the length of the
# seeds they come from: with the whole language file (61 KB) as one seed a run
# took 37 ms of CPU, with a piece of 1 KiB under 1 ms, and the pieces hold
# every line of it (the same coverage).
function(wd_ini_seeds outvar file name)
  set(dir ${CMAKE_BINARY_DIR}/fuzz/seeds/${name})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(READ ${file} text)
  string(LENGTH "${text}" left)
  set(heading "")
  set(count 0)
  while(left GREATER 0)
    string(LENGTH "${heading}" room)
    math(EXPR room "1024 - ${room}")
    string(SUBSTRING "${text}" 0 ${room} piece)
    string(LENGTH "${piece}" length)
    if(length LESS left)
      # Up to the last line's end that fits; a longer line is cut where it must.
      string(FIND "${piece}" "\n" end REVERSE)
      if(end GREATER -1)
        math(EXPR length "${end} + 1")
        string(SUBSTRING "${piece}" 0 ${length} piece)
      endif()
    endif()
    math(EXPR count "${count} + 1")
    file(WRITE ${dir}/${count}.ini "${heading}${piece}")
    # The section the next seed goes on in: the last heading of this one.
    string(REGEX MATCHALL "(^|\n)\\[[^]\n]*\\]" headings "${piece}")
    if(headings)
      list(GET headings -1 last)
      string(STRIP "${last}" last)
      set(heading "${last}\n")
    endif()
    string(SUBSTRING "${text}" ${length} -1 text)
    math(EXPR left "${left} - ${length}")
  endwhile()
  set(${outvar} ${dir} PARENT_SCOPE)
endfunction()

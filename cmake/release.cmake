# The release's version and time are written once, in the top entry of
# packaging/changelog, in the form of Debian's changelogs:
#
#   html-tavu (1.0.1) unstable; urgency=medium
#
#     * What changed, for users.
#
#    -- html_tavu developers <html-tavu@users.noreply.invalid>  Sun, 13 Dec 2026 12:00:00 +0000
#
# The build takes everything else from there: project()'s version, and so
# the packages' names and metadata and the Windows readme; the time every
# file in the packages and the source tarball bears, as dpkg takes a
# release's time from the same line; and the month and version the man
# page's footer must show (tests/release_copies_test.sh). The changelog
# itself is packaged as it stands.
#
# tavu_read_release(FILE PREFIX) reads FILE's top entry and sets, in the
# caller's scope:
#   PREFIX_VERSION  numbers and dots, as project() takes them (1 to 4)
#   PREFIX_TIME     the closing line's time, in seconds since 1970 (UTC)
#   PREFIX_MONTH    its month and year as the entry gives them: "December 2026"
#   PREFIX_ERROR    empty, or "FILE:LINE: what is wrong" for an entry that
#                   cannot be read; then the others are empty, so that no
#                   package is made with a version or time half read.
# The file is read a line at a time with string(): as a CMake list, a line's
# ";" or "[" would split or join lines.

set(tavu_month_abbreviations Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(tavu_month_names January February March April May June July August September October
                     November December)
set(tavu_weekdays Sun Mon Tue Wed Thu Fri Sat)

function(tavu_read_release file prefix)
  foreach(field VERSION TIME MONTH ERROR)
    set(${prefix}_${field} "" PARENT_SCOPE)
  endforeach()
  set(form_of_header "html-tavu (VERSION) unstable; urgency=medium")
  set(form_of_date "Sun, 13 Dec 2026 12:00:00 +0000")
  # The messages name the file as given; a relative name is relative to
  # the current folder, as in script mode.
  get_filename_component(path "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT EXISTS "${path}" OR IS_DIRECTORY "${path}")
    set(${prefix}_ERROR "${file}: no such file" PARENT_SCOPE)
    return()
  endif()
  file(READ "${path}" text)

  # The header: the first line.
  _tavu_next_line(text header)
  if(NOT header MATCHES "^html-tavu \\(([^()]*)\\) [^ ;][^;]*; urgency=[a-z]+$")
    string(CONCAT message "the top entry does not begin with a line of the form "
                  "\"${form_of_header}\"")
    _tavu_release_error("${file}" 1 "${message}")
  endif()
  set(version "${CMAKE_MATCH_1}")
  # A number has no leading zero, as 1.01 and 1.1 are the same version to
  # dpkg but not to a reader.
  set(number "(0|[1-9][0-9]*)")
  if(NOT version MATCHES "^${number}(\\.${number})?(\\.${number})?(\\.${number})?$")
    string(CONCAT message "the version \"${version}\" is not one to four numbers without "
                  "leading zeros, joined by dots, such as 1.0.1")
    _tavu_release_error("${file}" 1 "${message}")
  endif()

  # The closing line: the first that starts with " -- ", before the next
  # entry's header (a line that starts in the first column) or the end.
  set(line_number 1)
  set(closed FALSE)
  set(where "")
  while(NOT text STREQUAL "")
    _tavu_next_line(text line)
    math(EXPR line_number "${line_number} + 1")
    if(line MATCHES "^ -- ")
      set(closed TRUE)
      break()
    elseif(line MATCHES "^[^ ]")
      set(where " before line ${line_number}")
      break()
    endif()
  endwhile()
  if(NOT closed)
    string(CONCAT message "the top entry has no closing line of the form \" -- Name <address>  "
                  "${form_of_date}\"${where}")
    _tavu_release_error("${file}" 1 "${message}")
  endif()
  if(NOT line MATCHES "^ -- [^ <][^<]* <[^<>]+>  (.*)$")
    string(CONCAT message "the closing line is not of the form \" -- Name <address>  "
                  "${form_of_date}\"")
    _tavu_release_error("${file}" ${line_number} "${message}")
  endif()
  set(date "${CMAKE_MATCH_1}")
  string(JOIN "|" weekdays ${tavu_weekdays})
  string(JOIN "|" months ${tavu_month_abbreviations})
  string(CONCAT date_form "^(${weekdays}), ([0-9][0-9]?) (${months}) ([0-9][0-9][0-9][0-9]) "
                "([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([+-][0-9][0-9][0-9][0-9])$")
  if(NOT date MATCHES "${date_form}")
    set(message "the date \"${date}\" is not of the form \"${form_of_date}\"")
    _tavu_release_error("${file}" ${line_number} "${message}")
  endif()
  set(weekday ${CMAKE_MATCH_1})
  set(day ${CMAKE_MATCH_2})
  set(month_abbreviation ${CMAKE_MATCH_3})
  list(FIND tavu_month_abbreviations ${month_abbreviation} month_index)
  math(EXPR month "${month_index} + 1")
  set(year ${CMAKE_MATCH_4})
  set(hours ${CMAKE_MATCH_5})
  set(minutes ${CMAKE_MATCH_6})
  set(seconds ${CMAKE_MATCH_7})
  string(SUBSTRING ${CMAKE_MATCH_8} 0 1 sign)
  string(SUBSTRING ${CMAKE_MATCH_8} 1 2 zone_hours)
  string(SUBSTRING ${CMAKE_MATCH_8} 3 2 zone_minutes)
  # CMake's numbers have no leading zeros to trip over, but the messages
  # should say 9, not 09.
  math(EXPR day "${day}")

  _tavu_days_in_month(${year} ${month} last_day)
  if(day LESS 1 OR day GREATER last_day)
    string(CONCAT message "the date \"${date}\": ${month_abbreviation} ${year} has no day "
                  "${day}")
    _tavu_release_error("${file}" ${line_number} "${message}")
  elseif(hours GREATER 23 OR minutes GREATER 59 OR seconds GREATER 59 OR zone_minutes
                                                                          GREATER 59)
    set(message "the date \"${date}\" has no such time of day or time zone")
    _tavu_release_error("${file}" ${line_number} "${message}")
  endif()

  _tavu_days_since_1970(${year} ${month} ${day} days)
  # 1 January 1970 was a Thursday; the remainder of a day before it is
  # negative, so a week is added.
  math(EXPR weekday_index "((${days} + 4) % 7 + 7) % 7")
  list(GET tavu_weekdays ${weekday_index} true_weekday)
  if(NOT weekday STREQUAL true_weekday)
    string(CONCAT message "the date \"${date}\": ${day} ${month_abbreviation} ${year} is a "
                  "${true_weekday}, not a ${weekday}")
    _tavu_release_error("${file}" ${line_number} "${message}")
  endif()
  # The time of day is local to the zone: east of Greenwich (+), UTC is
  # earlier.
  math(EXPR zone "${zone_hours} * 3600 + ${zone_minutes} * 60")
  if(sign STREQUAL "-")
    math(EXPR zone "-${zone}")
  endif()
  math(EXPR time "${days} * 86400 + ${hours} * 3600 + ${minutes} * 60 + ${seconds} - (${zone})")
  if(time LESS 0)
    string(CONCAT message "the date \"${date}\" is before 1970, which a package's time stamps "
                  "cannot show")
    _tavu_release_error("${file}" ${line_number} "${message}")
  endif()
  list(GET tavu_month_names ${month_index} month_name)

  set(${prefix}_VERSION "${version}" PARENT_SCOPE)
  set(${prefix}_TIME "${time}" PARENT_SCOPE)
  set(${prefix}_MONTH "${month_name} ${year}" PARENT_SCOPE)
endfunction()

# Takes the first line off the variable named TEXT into the one named LINE.
macro(_tavu_next_line text line)
  string(FIND "${${text}}" "\n" _tavu_end)
  if(_tavu_end EQUAL -1)
    set(${line} "${${text}}")
    set(${text} "")
  else()
    string(SUBSTRING "${${text}}" 0 ${_tavu_end} ${line})
    math(EXPR _tavu_end "${_tavu_end} + 1")
    string(SUBSTRING "${${text}}" ${_tavu_end} -1 ${text})
  endif()
endmacro()

# Sets the error in the scope of tavu_read_release's caller, and returns
# from tavu_read_release: a macro, so that its return() is the function's.
# One message, in one argument: a list of pieces would lose a ";".
macro(_tavu_release_error file line message)
  set(${prefix}_ERROR "${file}:${line}: ${message}" PARENT_SCOPE)
  return()
endmacro()

function(_tavu_days_in_month year month out)
  set(days 31 28 31 30 31 30 31 31 30 31 30 31)
  math(EXPR index "${month} - 1")
  list(GET days ${index} count)
  math(EXPR by_4 "${year} % 4")
  math(EXPR by_100 "${year} % 100")
  math(EXPR by_400 "${year} % 400")
  if(month EQUAL 2 AND by_4 EQUAL 0 AND (NOT by_100 EQUAL 0 OR by_400 EQUAL 0))
    set(count 29)
  endif()
  set(${out} ${count} PARENT_SCOPE)
endfunction()

# Days from 1 January 1970 to the date, negative before it, for years from
# 1 on: the count of days of the proleptic Gregorian calendar from 1 March
# of year 0, taken in cycles of 400 years, with the year starting in March
# so that a leap day comes last.
function(_tavu_days_since_1970 year month day out)
  if(month LESS 3)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR year_of_era "${year} - ${era} * 400")
  math(EXPR day_of_year "(153 * ((${month} + 9) % 12) + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100
                        + ${day_of_year}")
  math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
  set(${out} ${days} PARENT_SCOPE)
endfunction()

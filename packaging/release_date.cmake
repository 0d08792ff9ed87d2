# quillmoor_rfc2822_date(<out-var> <YYYY-MM-DD>)
# The date in the form that a Debian changelog's trailer line wants ("Wed, 16 Dec 2026 ..."),
# so the release date is written once, as ISO, and both the metainfo and the changelog follow it.
function(quillmoor_rfc2822_date OUT ISO_DATE)
  if(NOT ISO_DATE MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "release date \"${ISO_DATE}\" is not YYYY-MM-DD")
  endif()
  set(day_text "${CMAKE_MATCH_3}")
  math(EXPR year "${CMAKE_MATCH_1}")
  math(EXPR month "${CMAKE_MATCH_2}")
  math(EXPR day "${CMAKE_MATCH_3}")
  if(month LESS 1 OR month GREATER 12 OR day LESS 1 OR day GREATER 31)
    message(FATAL_ERROR "release date \"${ISO_DATE}\" is not a date")
  endif()

  # Day of the week by Sakamoto's method; 0 is Sunday.
  set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${month} - 1")
  list(GET month_offsets ${index} offset)
  set(y ${year})
  if(month LESS 3)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")

  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET weekdays ${weekday} weekday_name)
  list(GET months ${index} month_name)
  # The time of day is not recorded: noon UTC reads as the same date in nearly every time zone.
  set(${OUT} "${weekday_name}, ${day_text} ${month_name} ${year} 12:00:00 +0000" PARENT_SCOPE)
endfunction()

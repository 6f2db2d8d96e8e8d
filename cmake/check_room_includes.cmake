# run with cmake -DSOURCE_DIR=... -P: fails, naming the file and the header, when a room
# includes a header it may not. the model and render include nothing of arm/; the files
# take only the formats of the tip-offset and arm-correction files from it (a library of
# their own, sv_tip_offsets);
# the arm takes nothing of the model but its units and its printf into a string
# (model/units.h, model/formatted_text.h, both header only); the
# figures (figures/) only the muscle's plain data, and none of the digitiser's rooms them.
cmake_policy(SET CMP0057 NEW)
set(problems "")
function(check_room room other allowed)
  file(GLOB sources ${SOURCE_DIR}/${room}/*.h ${SOURCE_DIR}/${room}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"${other}/")
    foreach(line ${lines})
      string(REGEX MATCH "${other}/[^\"]*" header "${line}")
      if(NOT header IN_LIST allowed)
        file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
        set(problems "${problems}\n  ${name} includes ${header}")
      endif()
    endforeach()
  endforeach()
  set(problems "${problems}" PARENT_SCOPE)
endfunction()

check_room(model arm "")
check_room(render arm "")
check_room(files arm "arm/tip_offset_file.h;arm/arm_correction_file.h;arm/settings_file.h")
check_room(arm model "model/units.h;model/formatted_text.h")
# the figures take a muscle as plain data: nothing of the editor, capture, files, arm or
# window; and nothing the digitiser builds reaches them (they are the companion's)
check_room(figures model "model/muscle.h;model/point3.h;model/units.h;model/point_space.h;model/reference_frame.h;model/fibre_measures.h")
foreach(other arm files render app)
  check_room(figures ${other} "")
endforeach()
foreach(room model files render app arm)
  check_room(${room} figures "")
endforeach()
if(problems)
  message(FATAL_ERROR "headers included where they do not belong:${problems}")
endif()
message(STATUS "model, render and files include nothing of the arm's link, the arm only the units; the figures only the muscle")

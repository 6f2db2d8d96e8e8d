# what each room may link: the model and the files are plain libraries that read and
# write muscles, so neither may reach the arm's link (serial port, protocol, sampler).
# checked when the build is configured, over every library they link, directly or not.
function(sv_linked_targets target out)
  set(seen ${${out}})
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(libs ${target} ${property})
    if(NOT libs)
      continue()
    endif()
    foreach(lib ${libs})
      if(TARGET ${lib} AND NOT lib IN_LIST seen)
        list(APPEND seen ${lib})
        sv_linked_targets(${lib} seen)
      endif()
    endforeach()
  endforeach()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(sv_forbid_link target forbidden)
  set(linked)
  sv_linked_targets(${target} linked)
  if(${forbidden} IN_LIST linked)
    message(FATAL_ERROR "${target} links ${forbidden} (all it links: ${linked}); "
                        "it must stay a plain library without it")
  endif()
endfunction()

sv_forbid_link(sv_model sv_arm)
sv_forbid_link(sv_figures sv_arm)
sv_forbid_link(sv_files sv_arm)
sv_forbid_link(sv_view sv_arm)

# the model's rooms: the muscle is a value that needs nothing else of ours; the files, the
# figures and the companion read and measure muscles, never edit or capture them
foreach(lib sv_model sv_edit sv_capture sv_arm)
  sv_forbid_link(sv_muscle ${lib})
endforeach()
foreach(target sv_model sv_files sv_figures stelvane)
  sv_forbid_link(${target} sv_edit)
  sv_forbid_link(${target} sv_capture)
endforeach()
sv_forbid_link(sv_edit sv_capture)

# the same rule for what the sources include, run as a test (see check_room_includes.cmake)
add_test(NAME room_includes
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
          -P ${PROJECT_SOURCE_DIR}/cmake/check_room_includes.cmake)

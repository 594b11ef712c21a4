# zelk_add_version_resource(TARGET DESCRIPTION): a VERSIONINFO resource and the image version
# for the image of TARGET (a DLL or an executable of the Windows build), from res/Version.rc.in and the
# project's version. Nothing in the native build, whose images carry no resources.
function(zelk_add_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  if(type STREQUAL "SHARED_LIBRARY")
    set(ZELK_RC_FILE_TYPE 0x2)  # VFT_DLL
    set(ZELK_RC_FILE_NAME ${name}.dll)
  else()
    set(ZELK_RC_FILE_TYPE 0x1)  # VFT_APP
    set(ZELK_RC_FILE_NAME ${name}.exe)
  endif()
  set(ZELK_RC_INTERNAL_NAME ${name})
  set(ZELK_RC_DESCRIPTION "${description}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/res/Version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  # The PE header's image version (what objdump -p shows): CMake links it from VERSION, 0.0
  # when unset.
  set_target_properties(${target} PROPERTIES VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
endfunction()

configure_file(${CMAKE_CURRENT_LIST_DIR}/session-readme.txt ${ZELK_FIXTURE_DIR}/session-readme.txt COPYONLY)
zelk_add_package(session)
include(${CMAKE_CURRENT_LIST_DIR}/installer-fixtures.cmake)
zelk_add_package(installer FILES ${ZELK_INSTALLER_FIXTURES})

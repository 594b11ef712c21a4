configure_file(${CMAKE_CURRENT_LIST_DIR}/session-readme.txt ${ZELK_FIXTURE_DIR}/session-readme.txt COPYONLY)
zelk_add_package(session)
